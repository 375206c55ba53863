// The 8-bit copy of a UTF-16 little-endian text file, which the search
// counts and keeps in its run folder for the match list, the viewers and
// Replace. It is made a piece at a time, so that a large file costs no more
// memory than a piece and its longest line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/search/filereader.h"

namespace lorvane::app::search {

// UTF-16 little-endian bytes to the code page: an odd last byte dropped, a
// surrogate pair and a character without a byte become "?".
std::string Utf16LeToAnsi(std::string_view bytes);

enum class Utf16CopyResult {
    Written,            // the whole text is in the copy
    Unreadable,         // reading failed: the copy is left empty, as of an empty text
    NotKept,            // it did not fit in the room or a write failed: the copy is removed
    OverFileSizeLimit,  // a write went past the process's file size limit: the copy is removed
};

// Reads the UTF-16 text of `file` from its start about `pieceBytes` at a time
// and writes it, converted by Utf16LeToAnsi without its first character (the
// byte-order mark), into the existing file `copyPath`, as long as the copy
// stays within `room` bytes (no bound when nullopt). Each piece of the copy
// that ends after a line break, or at the end of the text, is handed to
// `lines`: no piece parts a line, a CR LF or a surrogate pair. `buffer` is
// the caller's, kept for the next file unless this one was large. After
// Unreadable the pieces handed out stand for no text.
Utf16CopyResult WriteUtf16Copy(const ReadOnlyFile& file, ReadBuffer& buffer, const std::string& copyPath,
                               std::optional<uint64_t> room, size_t pieceBytes,
                               const std::function<void(std::string_view)>& lines);

}  // namespace lorvane::app::search
