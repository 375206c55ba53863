// Opening a document file, and its container, for a reader.
#pragma once

#include <fstream>
#include <istream>
#include <string>

namespace lorvane::documents {

class TMSWBaseDocument;
class TZipArchive;

// Opens `path` for binary reading; raises EDocumentError "Cannot open file
// <path>." when that fails or `path` is not a regular file.
void OpenDocumentFile(const std::string& path, std::ifstream& stream);

// Reads the directory of the document's container from `stream`, its parts
// to be read whole within the reader's MaxPartSize.
void LoadDocumentContainer(const TMSWBaseDocument& reader, std::istream& stream, TZipArchive& zip);

}  // namespace lorvane::documents
