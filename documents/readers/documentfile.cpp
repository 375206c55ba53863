/*
 * Opens a document file for a reader, raising EDocumentError on failure, and loads its ZIP
 * container with the size of each member capped.
 */
#include "documents/readers/documentfile.h"

#include <algorithm>

#include "documents/base/documenterror.h"
#include "documents/base/mswbase.h"
#include "documents/zip/ziparchive.h"
#include "platform/files/regularfile.h"

namespace lorvane::documents {

void OpenDocumentFile(const std::string& path, std::ifstream& stream) {
    if (!platform::OpenRegularFileStream(path, stream)) throw EDocumentError("Cannot open file " + path + ".");
}

void LoadDocumentContainer(const TMSWBaseDocument& reader, std::istream& stream, TZipArchive& zip) {
    // The smaller limit is taken, so the reader's MaxPartSize can only lower the container's own
    // limit and never raise it.
    zip.MaxMemberSize = std::min(zip.MaxMemberSize, reader.MaxPartSize);
    zip.LoadFromStream(stream);
}

}  // namespace lorvane::documents
