// The piece table of a Word 97 document: where each run of the text lies
// in the Word stream. Read from the CLX in the table stream.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/storage/bytesource.h"

namespace lorvane::documents {

// One piece descriptor as stored: two flag bytes, the file position (bit
// 30 set: one byte per character at half the position) and a property
// modifier. Only fc is used.
struct TPCD {
    uint16_t flags = 0;
    uint32_t fc = 0;
    uint16_t prm = 0;
};

struct WordPieceTable {
    std::vector<int64_t> cps;  // n + 1 character positions
    std::vector<TPCD> pieces;  // n pieces
};

// More pieces than this and the table is dropped for the single piece.
inline constexpr uint32_t kMaxWordPieces = 500;

// The piece table of the CLX at `fcClx`, or nothing when the CLX holds no
// usable one: no Pcdt, a size that gives no pieces or more than
// kMaxWordPieces, or any part of it lying outside the table stream. A
// damaged CLX never fails; the caller falls back to the single piece.
std::optional<WordPieceTable> ReadWordPieceTable(const platform::storage::ByteSource& table, uint32_t fcClx);

}  // namespace lorvane::documents
