/*
 * Finds a byte literal in a buffer, either exactly or caselessly over a fixed table of code-page
 * case pairs. The constructor scores the literal's bytes by how common they are in text. It then
 * scans either for the rarest byte alone or, when that byte is common, for the two rarest bytes at
 * their fixed distance. Each hit the scan yields is confirmed by EqualAt.
 */
#include "app/search/literalscan.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lorvane::app::search {
namespace {

// Starts from the identity, so a byte with no case partner maps to itself; each pair is set both
// ways, so looking a byte up twice returns it.
std::array<unsigned char, 256> MakePartners() {
    std::array<unsigned char, 256> t{};
    for (int b = 0; b < 256; ++b) t[static_cast<size_t>(b)] = static_cast<unsigned char>(b);
    auto pair = [&t](int upper, int lower) {
        t[static_cast<size_t>(upper)] = static_cast<unsigned char>(lower);
        t[static_cast<size_t>(lower)] = static_cast<unsigned char>(upper);
    };
    for (int c = 'A'; c <= 'Z'; ++c) pair(c, c + 32);
    for (int c = 0xC0; c <= 0xDE; ++c) {
        if (c != 0xD7) pair(c, c + 32);
    }
    pair(0x8A, 0x9A);  // Š š
    pair(0x8C, 0x9C);  // Œ œ
    pair(0x8E, 0x9E);  // Ž ž
    pair(0x9F, 0xFF);  // Ÿ ÿ
    return t;
}

// How common a byte is in text and source files; the scan looks for the
// rarest byte of the literal so that few places need checking.
int Commonness(unsigned char b) {
    static const char* const common = " etaoinsrhldcumfpgwybvk_.,;()=\n\t\"'-/*ETAOINSRHLDCUMFPGWYBVK0123456789";
    const char* p = std::strchr(common, static_cast<char>(b));
    // strchr also finds the terminating NUL, so byte 0 is ruled out explicitly; a byte outside the
    // list scores 0, the rarest, and the list's first entry (space) scores 100.
    if (b == 0 || p == nullptr) return 0;
    return 100 - static_cast<int>(p - common);
}

const unsigned char* FindEither(const unsigned char* p, const unsigned char* end, unsigned char a, unsigned char b) {
    // For a single byte memchr does the work; otherwise each 16 bytes are compared with both bytes
    // at once, and the lowest set bit of the mask is the first hit.
    if (a == b) return static_cast<const unsigned char*>(std::memchr(p, a, static_cast<size_t>(end - p)));
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(static_cast<char>(a));
    const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
    while (end - p >= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb)));
        if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        if (*p == a || *p == b) return p;
    }
    return nullptr;
}

#if defined(__SSE2__)
// Sixteen starts at a time from `s`, each reading no further than the last:
// the first start whose bytes at i1 and i2 are key bytes and for which
// `equal` holds, or nullptr with `s` at the first start not looked at. A
// literal without case needs one comparison per key byte.
template <bool kTwoCases, class Equal>
const unsigned char* ScanPairs(const unsigned char*& s, const unsigned char* last, size_t i1, unsigned char a1,
                               unsigned char b1, size_t i2, unsigned char a2, unsigned char b2, const Equal& equal) {
    const __m128i va1 = _mm_set1_epi8(static_cast<char>(a1));
    const __m128i vb1 = _mm_set1_epi8(static_cast<char>(b1));
    const __m128i va2 = _mm_set1_epi8(static_cast<char>(a2));
    const __m128i vb2 = _mm_set1_epi8(static_cast<char>(b2));
    // Sixteen starts s..s+15 remain, all at or before last; a load at s + i ends by last + i,
    // which is inside the buffer because i is below the literal's length.
    while (last - s >= 15) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i1));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i2));
        __m128i first = _mm_cmpeq_epi8(x, va1);
        __m128i second = _mm_cmpeq_epi8(y, va2);
        if constexpr (kTwoCases) {
            first = _mm_or_si128(first, _mm_cmpeq_epi8(x, vb1));
            second = _mm_or_si128(second, _mm_cmpeq_epi8(y, vb2));
        }
        // Set bits are starts whose two key bytes match; they are tried lowest first, so the
        // leftmost match is returned.
        for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(first, second))); mask != 0;
             mask &= mask - 1) {
            const unsigned char* start = s + __builtin_ctz(mask);
            if (equal(start)) return start;
        }
        s += 16;
    }
    return nullptr;
}
#endif

}  // namespace

const std::array<unsigned char, 256>& CodePageCasePartner() {
    static const std::array<unsigned char, 256> table = MakePartners();
    return table;
}

LiteralFinder::LiteralFinder(std::string needle, bool caseless) : needle_(std::move(needle)), caseless_(caseless) {
    const auto& partner = CodePageCasePartner();
    folded_ = needle_;
    for (char& c : folded_) {
        const auto u = static_cast<unsigned char>(c);
        // Folding keeps the smaller byte of each pair, so 'A' (0x41) and 'a' (0x61) both become
        // 0x41; EqualAt folds the text the same way.
        if (caseless_ && partner[u] < u) c = static_cast<char>(partner[u]);
    }
    auto score = [&](size_t i) {
        const auto u = static_cast<unsigned char>(needle_[i]);
        int result = Commonness(u);
        // Caseless, a byte counts as common as both its forms together, plus one; the +1 makes a
        // rare letter with two forms lose to an equally rare byte with one form, which memchr
        // finds alone.
        if (caseless_ && partner[u] != u) result += Commonness(partner[u]) + 1;
        return result;
    };
    int best = 1 << 30;
    // Strict < keeps the first of equally rare bytes. For the exact literal "the", h scores 91, t
    // 98 and e 99, so rare_ is 1.
    for (size_t i = 0; i < needle_.size(); ++i) {
        if (score(i) < best) {
            best = score(i);
            rare_ = i;
        }
    }
    if (needle_.empty()) return;
    rareA_ = static_cast<unsigned char>(needle_[rare_]);
    rareB_ = caseless_ ? partner[rareA_] : rareA_;
    // A byte that text seldom holds is found fastest alone; a common one
    // would stop the scan every few bytes.
    pair_ = needle_.size() >= 2 && Commonness(rareA_) + Commonness(rareB_) > 0;
    // In that example h scores 91, so pair_ is set and second_ becomes 0 (t); in "qz" both bytes
    // score 0, so pair_ stays false and the scan looks for q alone.
    if (!pair_) return;
    best = 1 << 30;
    for (size_t i = 0; i < needle_.size(); ++i) {
        if (i != rare_ && score(i) < best) {
            best = score(i);
            second_ = i;
        }
    }
    secondA_ = static_cast<unsigned char>(needle_[second_]);
    secondB_ = caseless_ ? partner[secondA_] : secondA_;
}

bool LiteralFinder::EqualAt(const unsigned char* p) const {
    if (!caseless_) return std::memcmp(p, needle_.data(), needle_.size()) == 0;
    const auto& partner = CodePageCasePartner();
    const auto* f = reinterpret_cast<const unsigned char*>(folded_.data());
    for (size_t i = 0; i < folded_.size(); ++i) {
        unsigned char c = p[i];
        if (partner[c] < c) c = partner[c];
        if (c != f[i]) return false;
    }
    return true;
}

size_t LiteralFinder::FindByPair(const unsigned char* base, size_t from, size_t size) const {
    // s runs over the places where the literal could start.
    const unsigned char* s = base + from;
    const unsigned char* last = base + size - needle_.size();
#if defined(__SSE2__)
    const bool twoCases = rareA_ != rareB_ || secondA_ != secondB_;
    const auto equal = [this](const unsigned char* start) { return EqualAt(start); };
    const unsigned char* found =
        twoCases ? ScanPairs<true>(s, last, rare_, rareA_, rareB_, second_, secondA_, secondB_, equal)
                 : ScanPairs<false>(s, last, rare_, rareA_, rareB_, second_, secondA_, secondB_, equal);
    // When the SIMD scan finds nothing, s is left at the first unchecked start, and the loop below
    // covers the remaining starts, fewer than 16.
    if (found != nullptr) return static_cast<size_t>(found - base);
#endif
    for (; s <= last; ++s) {
        const unsigned char c1 = s[rare_];
        const unsigned char c2 = s[second_];
        if ((c1 == rareA_ || c1 == rareB_) && (c2 == secondA_ || c2 == secondB_) && EqualAt(s)) {
            return static_cast<size_t>(s - base);
        }
    }
    return npos;
}

size_t LiteralFinder::Find(std::string_view text, size_t from) const {
    const size_t n = needle_.size();
    if (n == 0 || from > text.size() || text.size() - from < n) return npos;
    const auto* base = reinterpret_cast<const unsigned char*>(text.data());
    if (pair_) return FindByPair(base, from, text.size());
    // The rare byte of a candidate lies in [from + rare_, size - (n - rare_) ].
    const unsigned char* p = base + from + rare_;
    // Example with from 0, size 10, n 3 and rare_ 1: p starts at 1 and end is 9, so q lies in 1..8
    // and start = q - 1 lies in 0..7, leaving room for all 3 bytes.
    const unsigned char* end = base + text.size() - (n - rare_ - 1);
    while (p < end) {
        const unsigned char* q = FindEither(p, end, rareA_, rareB_);
        if (q == nullptr) return npos;
        const unsigned char* start = q - rare_;
        if (EqualAt(start)) return static_cast<size_t>(start - base);
        p = q + 1;
    }
    return npos;
}

int64_t LiteralFinder::Count(std::string_view text) const {
    int64_t count = 0;
    size_t pos = 0;
    for (;;) {
        const size_t at = Find(text, pos);
        if (at == npos) return count;
        ++count;
        // Resuming after the whole match keeps matches from overlapping: "aa" counts 2 in "aaaa",
        // not 3.
        pos = at + needle_.size();
    }
}

}  // namespace lorvane::app::search
