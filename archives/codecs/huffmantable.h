// Canonical prefix-code lookup tables (RFC 1951 code assignment) for codes
// read least significant bit first: a root table indexed by the next
// `rootBits` bits, and one sub-table per root entry whose codes are longer.
// Codes may be up to 16 bits long (implode's trees reach 16).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lorvane::archives::codecs {

// A leaf (sub == 0): `value` is the symbol and `bits` the bits it takes
// (in a sub-table: the bits after the root's). A link (sub > 0): `value` is
// the sub-table's offset and `sub` its index bits. bits == 0 marks a bit
// pattern that no code reaches.
struct HuffEntry {
    uint16_t value;
    uint8_t bits;
    uint8_t sub;
};

enum class HuffShape {
    Complete,        // every bit pattern leads to a symbol
    Incomplete,      // some patterns lead nowhere (marked invalid)
    OverSubscribed,  // the lengths cannot form a prefix code; no table
    Empty,           // no symbol has a code
};

class HuffmanTable {
public:
    static constexpr unsigned kMaxBits = 16;

    // lengths[i] (0 = no code, else 1..16) for the symbols 0..count-1.
    HuffShape Build(const uint8_t* lengths, size_t count, unsigned rootBits);

    unsigned RootBits() const { return root_; }
    const HuffEntry* Entries() const { return entries_.data(); }

    // Looks up the code at the low bits of `bits`: the symbol, or -1 when no
    // code matches; `used` receives the code's length.
    int Decode(uint32_t bits, unsigned& used) const {
        HuffEntry e = entries_[bits & rootMask_];
        if (e.sub == 0) {
            used = e.bits;
            return e.bits ? e.value : -1;
        }
        e = entries_[e.value + ((bits >> root_) & ((1u << e.sub) - 1))];
        used = root_ + e.bits;
        return e.bits ? e.value : -1;
    }

private:
    unsigned root_ = 0;
    uint32_t rootMask_ = 0;
    std::vector<HuffEntry> entries_;
};

}  // namespace lorvane::archives::codecs
