// A fast scan of a byte buffer for one literal, exact or caseless in the
// code page (the case pairs that the pattern object folds: A-Z, À-Þ but ×,
// Š, Œ, Ž, Ÿ with their small letters). It looks for the literal's rarest
// byte with memchr (or a two-byte SIMD scan for both cases) and then checks
// the whole literal there; when even that byte is common in text, it looks
// for the two rarest bytes at their distance instead, so that few places
// need the whole check.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lorvane::app::search {

// Each byte's case partner in the code page, or the byte itself.
const std::array<unsigned char, 256>& CodePageCasePartner();

class LiteralFinder {
public:
    LiteralFinder() = default;
    LiteralFinder(std::string needle, bool caseless);

    bool Empty() const { return needle_.empty(); }
    const std::string& Needle() const { return needle_; }
    bool Caseless() const { return caseless_; }

    // The first occurrence starting at or after `from`, or npos.
    size_t Find(std::string_view text, size_t from) const;
    // Occurrences without overlap, leftmost first (as a match loop counts).
    int64_t Count(std::string_view text) const;

    static constexpr size_t npos = std::string_view::npos;

private:
    bool EqualAt(const unsigned char* p) const;
    size_t FindByPair(const unsigned char* base, size_t from, size_t size) const;

    std::string needle_;
    std::string folded_;  // each byte mapped to its smaller case form
    bool caseless_ = false;
    size_t rare_ = 0;  // index of the byte the scan looks for
    unsigned char rareA_ = 0;
    unsigned char rareB_ = 0;  // its other case (== rareA_ when none or exact)
    bool pair_ = false;        // scan for the rare byte and the next rarest
    size_t second_ = 0;        // index of the next rarest byte
    unsigned char secondA_ = 0;
    unsigned char secondB_ = 0;
};

}  // namespace lorvane::app::search
