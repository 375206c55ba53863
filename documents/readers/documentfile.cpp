#include "documents/readers/documentfile.h"

#include "documents/base/documenterror.h"
#include "platform/files/regularfile.h"

namespace lorvane::documents {

void OpenDocumentFile(const std::string& path, std::ifstream& stream) {
    if (!platform::OpenRegularFileStream(path, stream)) throw EDocumentError("Cannot open file " + path + ".");
}

}  // namespace lorvane::documents
