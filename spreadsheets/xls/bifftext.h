// Texts and numbers as BIFF records store them. Every reader here stays
// within the record: a count that runs past its end is cut there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "spreadsheets/xls/recordview.h"

namespace lorvane::spreadsheets::xls {

// eightBit: `count` bytes from `offset` (one byte later when the byte at
// `offset` is 0, the "compressed" flag of a BIFF8 string) as Windows-1252
// text. Otherwise `count` 16-bit characters from offset + 1, narrowed to
// Windows-1252 and widened again.
std::u16string ReadByteString(const RecordView& rec, size_t offset, size_t count, bool eightBit);
// wide: byteCount bytes from `offset` as UTF-16 (byteCount / 2 characters);
// otherwise each byte is the character of the same code (0 to 255).
std::u16string ReadUnicodeString(const RecordView& rec, size_t offset, size_t byteCount, bool wide);
// `count` bytes from `offset` as they are.
std::string ReadRawBytes(const RecordView& rec, size_t offset, size_t count);

// The text of a cell error code ("#DIV/0!" for 7, ...); unknown codes give
// "Unknown error code " and the code.
std::string ErrorText(int code);

// An RK number: a 30-bit integer or the upper 30 bits of a double, divided
// by 100 when bit 0 is set.
double DecodeRK(uint32_t rk);

}  // namespace lorvane::spreadsheets::xls
