/*
 * Parses the CLX in the table stream into a piece table. Any Prc entries are skipped until the
 * Pcdt. Its size then gives n, and n + 1 character positions followed by n descriptors are read.
 * Cursor reads little-endian values and returns false rather than reading past the stream, so any
 * cut-off or malformed part yields nullopt.
 */
#include "documents/msword/piecetable.h"

#include <algorithm>

namespace lorvane::documents {
namespace {

constexpr uint8_t kClxtPrc = 1;
constexpr uint8_t kClxtPcdt = 2;

// Little-endian reads that fail instead of running past the stream.
class Cursor {
public:
    Cursor(const platform::storage::ByteSource& s, uint64_t pos) : s_(s), pos_(pos) {}
    bool AtEnd() const { return pos_ >= s_.Size(); }
    bool Skip(uint64_t n) {
        // min keeps the subtraction from wrapping when the position is already past the end.
        if (n > s_.Size() - std::min(pos_, s_.Size())) return false;
        pos_ += n;
        return true;
    }
    template <typename T>
    bool Get(T& v) {
        unsigned char b[sizeof(T)];
        // A short read fails without moving the position.
        if (s_.ReadAt(pos_, b, sizeof b) != sizeof b) return false;
        pos_ += sizeof b;
        uint64_t x = 0;
        // Built from the last byte down, so b[0] ends up as the lowest byte.
        for (size_t i = sizeof b; i-- > 0;) x = (x << 8) | b[i];
        v = static_cast<T>(x);
        return true;
    }

private:
    const platform::storage::ByteSource& s_;
    uint64_t pos_;
};

}  // namespace

std::optional<WordPieceTable> ReadWordPieceTable(const platform::storage::ByteSource& table, uint32_t fcClx) {
    Cursor c(table, fcClx);
    uint8_t clxt = 0;
    if (!c.Get(clxt)) return std::nullopt;
    // Prc entries (property modifiers of fast saves) come first; not kept.
    while (clxt == kClxtPrc && !c.AtEnd()) {
        uint16_t cbGrpprl = 0;
        // Each Prc is a type byte, a 16-bit size and that many bytes; the loop reads the next type
        // byte after each.
        if (!c.Get(cbGrpprl) || !c.Skip(cbGrpprl) || !c.Get(clxt)) return std::nullopt;
    }
    if (clxt != kClxtPcdt) return std::nullopt;
    uint32_t lcb = 0;
    if (!c.Get(lcb) || lcb == 0) return std::nullopt;
    // Sizes below 4 wrap around to a count far over the limit.
    const uint32_t n = (lcb - 4) / 12;
    if (n == 0 || n > kMaxWordPieces) return std::nullopt;
    WordPieceTable t;
    t.cps.resize(n + 1);
    t.pieces.resize(n);
    for (int64_t& cp : t.cps) {
        uint32_t v = 0;
        if (!c.Get(v)) return std::nullopt;
        // Read as unsigned and widened, so a CP is never negative.
        cp = v;
    }
    for (TPCD& p : t.pieces) {
        if (!c.Get(p.flags) || !c.Get(p.fc) || !c.Get(p.prm)) return std::nullopt;
    }
    return t;
}

}  // namespace lorvane::documents
