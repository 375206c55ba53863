/*
 * Copies the start of the Word stream into a fixed 738-byte buffer, zero where the stream is
 * shorter. It then derives the version from wIdent and nFib and picks the offset table for the
 * fields whose position differs between layouts. Fields at the same place in every layout are read
 * at fixed offsets, so all reads stay inside the buffer.
 */
#include "documents/msword/wordfib.h"

#include <array>

namespace lorvane::documents {
namespace {

// The Word 97 FIB is 738 bytes; the older layouts are shorter.
constexpr size_t kFibSize = 738;

struct Layout {
    // An offset of 0 marks a field the layout lacks, and I32 returns 0 for it.
    size_t ccpText, ccpFtn, ccpHdd, ccpAtn, ccpEdn, ccpHdrTxbx;  // 0: not present
    size_t fcPlcfFldMcr, fcClx;                                  // each followed by its 32-bit size
    size_t lidFE;
};

// Word 97 layout; the last entry places lidFE, which the other layouts lack.
constexpr Layout kWord97 = {0x4C, 0x50, 0x54, 0x5C, 0x60, 0x68, 0x13A, 0x1A2, 0x3C};
constexpr Layout kWord6 = {0x34, 0x38, 0x3C, 0x44, 0x48, 0x50, 0xF8, 0x160, 0};
constexpr Layout kWord2 = {0x34, 0x38, 0x3C, 0x44, 0, 0, 0xF0, 0x158, 0};

class FibBytes {
public:
    explicit FibBytes(const platform::storage::ByteSource& stream) { stream.ReadAt(0, bytes_.data(), bytes_.size()); }
    uint16_t U16(size_t at) const { return static_cast<uint16_t>(bytes_[at] | (bytes_[at + 1] << 8)); }
    uint32_t U32(size_t at) const {
        return static_cast<uint32_t>(bytes_[at]) | (static_cast<uint32_t>(bytes_[at + 1]) << 8) |
               (static_cast<uint32_t>(bytes_[at + 2]) << 16) | (static_cast<uint32_t>(bytes_[at + 3]) << 24);
    }
    // Offset 0 is the absent marker, so such a field reads as 0 instead of the bytes at the start
    // of the FIB.
    int32_t I32(size_t at) const { return at == 0 ? 0 : static_cast<int32_t>(U32(at)); }

private:
    std::array<unsigned char, kFibSize> bytes_{};
};

}  // namespace

int WordVersionOf(uint16_t wIdent, uint16_t nFib) {
    // wIdent decides version 5 before nFib is looked at.
    if (wIdent == 0x37FE) return 5;
    if (nFib < 101) return 2;
    // For example, nFib 100 gives 2, 101 gives 6, 103 gives 0 and 104 gives 7. 102, and any value
    // from 105 up, give 8.
    switch (nFib) {
        case 101: return 6;
        case 103: return 0;
        case 104: return 7;
        default: return 8;
    }
}

WordFib ReadWordFib(const platform::storage::ByteSource& stream, int& version) {
    const FibBytes b(stream);
    WordFib fib;
    fib.wIdent = b.U16(0x00);
    fib.nFib = b.U16(0x02);
    version = WordVersionOf(fib.wIdent, fib.nFib);
    // Versions 0 and 8 use the Word 97 layout, 2 uses Word 2.0, and 5, 6 and 7 use the Word 6.0
    // layout.
    const Layout& l = (version == 0 || version == 8) ? kWord97 : version == 2 ? kWord2 : kWord6;
    fib.lid = b.U16(0x06);
    fib.flags = b.U16(0x0A);
    fib.fcMin = b.U32(0x18);
    fib.fcMac = b.U32(0x1C);
    // Only the Word 97 layout places lidFE; for the others it is 0.
    fib.lidFE = l.lidFE == 0 ? 0 : b.U16(l.lidFE);
    fib.ccpText = b.I32(l.ccpText);
    fib.ccpFtn = b.I32(l.ccpFtn);
    fib.ccpHdd = b.I32(l.ccpHdd);
    fib.ccpAtn = b.I32(l.ccpAtn);
    fib.ccpEdn = b.I32(l.ccpEdn);
    fib.ccpHdrTxbx = b.I32(l.ccpHdrTxbx);
    fib.fcPlcfFldMcr = b.I32(l.fcPlcfFldMcr);
    // Each fc is followed by its 32-bit size, so the size is read 4 bytes on.
    fib.lcbPlcfFldMcr = b.I32(l.fcPlcfFldMcr + 4);
    fib.fcClx = b.U32(l.fcClx);
    fib.lcbClx = b.U32(l.fcClx + 4);
    return fib;
}

}  // namespace lorvane::documents
