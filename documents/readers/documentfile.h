// Opening a document file for a reader.
#pragma once

#include <fstream>
#include <string>

namespace lorvane::documents {

// Opens `path` for binary reading; raises EDocumentError "Cannot open file
// <path>." when that fails or `path` is not a regular file.
void OpenDocumentFile(const std::string& path, std::ifstream& stream);

}  // namespace lorvane::documents
