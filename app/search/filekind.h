// The kind of a found file: by its extension, and for every other extension
// by its first 2000 bytes.
#pragma once

#include <string>
#include <string_view>

#include "app/search/formattable.h"

namespace lorvane::app::search {

// Bytes read to decide between text, UTF-16 text and binary.
constexpr size_t kKindProbeBytes = 2000;

// The extension with its dot, letters a to z upper-cased; empty without one.
std::string UpperExtension(std::string_view fileName);
// The same for the file name at the end of a path (a dot in a folder's name
// is no extension).
std::string UpperPathExtension(std::string_view path);

// The kind given by the extension alone (the format table's row); Text
// means "decide by content".
FileKind KindByExtension(std::string_view upperExt);

// Text, Utf16 or RawBinary from the first bytes of a file.
FileKind KindByContent(std::string_view firstBytes);

// "T", "U" or "B".
const char* FileTypeLetter(FileKind kind);

// The first bytes an archive must have to be queued when archives are
// searched (the format table's row); empty for other extensions.
std::string_view ArchiveSignature(std::string_view upperExt);

}  // namespace lorvane::app::search
