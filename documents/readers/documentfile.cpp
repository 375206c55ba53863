#include "readers/documentfile.h"

#include "base/documenterror.h"

namespace documents {

void OpenDocumentFile(const std::string& path, std::ifstream& stream) {
    stream.open(path, std::ios::in | std::ios::binary);
    if (!stream.is_open()) throw EDocumentError("Cannot open file " + path + ".");
}

}  // namespace documents
