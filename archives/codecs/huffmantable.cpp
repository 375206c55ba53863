/*
 * Builds a HuffmanTable from per-symbol bit lengths. It counts the codes at each length, checks
 * that they fit the code space, and assigns canonical codes. Those codes are reversed for
 * least-significant-first reading. The root table is laid out with the sub-tables after it, and
 * then every entry that a code reaches is filled.
 */
#include "archives/codecs/huffmantable.h"

#include <array>

namespace lorvane::archives::codecs {
namespace {

// Example: Reverse(0b110, 3) gives 0b011.
uint32_t Reverse(uint32_t code, unsigned length) {
    uint32_t r = 0;
    for (unsigned i = 0; i < length; ++i) {
        r = (r << 1) | (code & 1);
        code >>= 1;
    }
    return r;
}

constexpr HuffEntry kInvalid{0xFFFF, 0, 0};

}  // namespace

HuffShape HuffmanTable::Build(const uint8_t* lengths, size_t count, unsigned rootBits) {
    root_ = rootBits;
    rootMask_ = (1u << rootBits) - 1;
    // Every entry starts invalid (bits 0), so patterns that no code reaches decode as -1.
    entries_.assign(size_t{1} << rootBits, kInvalid);

    std::array<uint32_t, kMaxBits + 1> perLength{};
    for (size_t i = 0; i < count; ++i) {
        if (lengths[i] > kMaxBits) return HuffShape::OverSubscribed;
        ++perLength[lengths[i]];
    }
    // Symbols without a code take no code space.
    perLength[0] = 0;
    // left is the unused code space at each length. Lengths {1, 2, 2} go 2-1 = 1, then 2-2 = 0,
    // which is a complete code; a negative value means more codes than space.
    int64_t left = 1;
    uint32_t coded = 0;
    for (unsigned len = 1; len <= kMaxBits; ++len) {
        left = left * 2 - perLength[len];
        if (left < 0) return HuffShape::OverSubscribed;
        coded += perLength[len];
    }
    if (coded == 0) return HuffShape::Empty;

    std::array<uint32_t, kMaxBits + 2> next{};
    uint32_t code = 0;
    for (unsigned len = 1; len <= kMaxBits; ++len) {
        // This is the canonical first code for each length, as RFC 1951 assigns it.
        code = (code + perLength[len - 1]) << 1;
        next[len] = code;
    }

    // Reversed codes, and the longest code behind each root pattern.
    std::vector<uint32_t> reversed(count, 0);
    std::vector<uint8_t> longest(size_t{1} << rootBits, 0);
    for (size_t i = 0; i < count; ++i) {
        const unsigned len = lengths[i];
        if (len == 0) continue;
        reversed[i] = Reverse(next[len]++, len);
        if (len > rootBits) {
            // Each root pattern's sub-table gets as many index bits as its longest code has beyond
            // the root.
            uint8_t& l = longest[reversed[i] & rootMask_];
            if (len > l) l = static_cast<uint8_t>(len);
        }
    }
    size_t size = entries_.size();
    for (uint32_t p = 0; p <= rootMask_; ++p) {
        if (longest[p] == 0) continue;
        const unsigned sub = longest[p] - rootBits;
        // Offsets live in 16 bits; the tables this project builds stay far
        // below that, so a larger one can only come from misuse.
        if (size + (size_t{1} << sub) > 0xFFFF) return HuffShape::OverSubscribed;
        entries_[p] = HuffEntry{static_cast<uint16_t>(size), static_cast<uint8_t>(rootBits), static_cast<uint8_t>(sub)};
        size += size_t{1} << sub;
    }
    entries_.resize(size, kInvalid);

    for (size_t i = 0; i < count; ++i) {
        const unsigned len = lengths[i];
        if (len == 0) continue;
        const uint32_t r = reversed[i];
        if (len <= rootBits) {
            // A code shorter than the root fills every root index sharing its low len bits: root 9
            // and len 7 give 4 entries, r, r+128, r+256 and r+384.
            for (uint32_t idx = r; idx <= rootMask_; idx += 1u << len)
                entries_[idx] = HuffEntry{static_cast<uint16_t>(i), static_cast<uint8_t>(len), 0};
        } else {
            const HuffEntry link = entries_[r & rootMask_];
            const unsigned subLen = len - rootBits;
            // The code's bits beyond the root index its sub-table, and the entry is repeated the
            // same way up to that sub-table's size.
            for (uint32_t idx = r >> rootBits; idx < (1u << link.sub); idx += 1u << subLen)
                entries_[link.value + idx] = HuffEntry{static_cast<uint16_t>(i), static_cast<uint8_t>(subLen), 0};
        }
    }
    // Unused code space leaves invalid entries behind and is reported as Incomplete.
    return left > 0 ? HuffShape::Incomplete : HuffShape::Complete;
}

}  // namespace lorvane::archives::codecs
