#include "readers/documentfile.h"

#include "base/documenterror.h"
#include "files/regularfile.h"

namespace documents {

void OpenDocumentFile(const std::string& path, std::ifstream& stream) {
    if (!platform::OpenRegularFileStream(path, stream)) throw EDocumentError("Cannot open file " + path + ".");
}

}  // namespace documents
