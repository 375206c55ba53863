// The Unicode names of RAR 2.x/3.x file headers: the name field holds a name
// in the ANSI code page, a zero byte, then the Unicode name packed against
// that ANSI name. Every read stays inside the given field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lorvane::archives {

// Unpacks `enc` (its first byte is the high byte used by kinds 1 and 3)
// against `ansi`, the whole name field, read at the output position (bytes
// beyond it count as 0). At most maxLength - 1 characters come out, and at
// most 511.
std::u16string RarUnicodeDecode(std::string_view ansi, const uint8_t* enc, size_t encSize, size_t maxLength);

// The wide name of a whole name field of `fieldSize` bytes (fieldSize larger
// than the field is cut to it). A field without a zero byte, or with nothing
// after it, gives an empty name.
std::u16string DecodeRarUnicodeNameField(std::string_view nameField, size_t fieldSize);

}  // namespace lorvane::archives
