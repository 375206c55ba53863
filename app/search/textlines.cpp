/*
 * Splits and counts text by its line breaks, where CR, LF and CR LF each end a line. SplitLines
 * underlies JoinLinesCrLf and PdfSearchText, while LineEnd, LineStart and CountLineBreaks find or
 * count breaks in place without building a list of lines. Offsets are byte positions in the given
 * view, and no function keeps state.
 */
#include "app/search/textlines.h"

#include <algorithm>
#include <cstring>

#include "platform/text/cp1252.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lorvane::app::search {

// A text that begins with NUL gives an empty view, and a text without one is returned whole.
std::string_view CutAtNul(std::string_view text) {
    const void* nul = std::memchr(text.data(), '\0', text.size());
    return nul == nullptr ? text : text.substr(0, static_cast<size_t>(static_cast<const char*>(nul) - text.data()));
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(text.substr(start, i - start));
            // Skipping the LF of a CR LF keeps the pair as one break: "a\r\nb\n" gives "a" and
            // "b", with no empty line after the final break.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

size_t LineEnd(std::string_view text, size_t from) {
    const char* base = text.data();
    const char* end = base + text.size();
    // The CR search stops at the first LF, so the earlier break wins: "ab\r\ncd" from 0 gives 2.
    // `from` must not pass text.size().
    const char* lf = static_cast<const char*>(std::memchr(base + from, '\n', text.size() - from));
    const char* stop = lf != nullptr ? lf : end;
    const char* cr =
        static_cast<const char*>(std::memchr(base + from, '\r', static_cast<size_t>(stop - (base + from))));
    return static_cast<size_t>((cr != nullptr ? cr : stop) - base);
}

size_t CountLineBreaks(std::string_view text) {
    // A byte ends a line when it is LF, or CR without LF after it. One pass
    // over the text decides that for 16 bytes at a time and adds the flags up
    // in byte lanes, which hold the counts of 255 blocks before they are
    // summed; a count in 64-bit lanes would cost eight times the adding.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    size_t breaks = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    // Each block also reads the byte after it, so the last one is left over.
    while (end - p > 16) {
        // The minus one keeps each `next` load inside the text, and the cap of 255 keeps a byte
        // lane from wrapping; with 33 bytes left this runs 2 blocks and leaves 1 byte to the tail.
        size_t blocks = std::min<size_t>(static_cast<size_t>(end - p - 1) / 16, 255);
        __m128i lanes = zero;
        for (; blocks > 0; --blocks, p += 16) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
            const __m128i lone = _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(here, cr));
            // A compare yields 0xFF, which is -1 as a byte, so subtracting the mask adds one to
            // that lane for each break.
            lanes = _mm_sub_epi8(lanes, _mm_or_si128(_mm_cmpeq_epi8(here, lf), lone));
        }
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        breaks += static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
                  static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
#endif
    for (; p < end; ++p) {
        // The tail also takes whole texts of 16 bytes or fewer; a CR as the last byte counts,
        // since no LF can follow it.
        if (*p == '\n' || (*p == '\r' && (p + 1 == end || p[1] != '\n'))) ++breaks;
    }
    return breaks;
}

size_t LineStart(std::string_view text, size_t floor, size_t at) {
    const char* base = text.data();
    // Needs floor <= at <= text.size(). A CR after the last LF wins over that LF: "ab\r\ncd" with
    // at 5 gives 4.
    const void* lf = memrchr(base + floor, '\n', at - floor);
    const size_t afterLf = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - base) + 1 : floor;
    const void* cr = memrchr(base + afterLf, '\r', at - afterLf);
    return cr != nullptr ? static_cast<size_t>(static_cast<const char*>(cr) - base) + 1 : afterLf;
}

std::string JoinLinesCrLf(std::string_view text) {
    std::string out;
    // The extra sixteenth is room for the CR LF added after each line; a last line without a break
    // gets one too, and an empty text stays empty.
    out.reserve(text.size() + text.size() / 16);
    for (std::string_view line : SplitLines(text)) {
        out.append(line);
        out.append("\r\n");
    }
    return out;
}

std::string PdfSearchText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // All lines become one: "  a \r\nb" gives "a b ", and a blank line leaves a lone blank.
    for (std::string_view line : SplitLines(CutAtNul(text))) {
        size_t b = 0;
        size_t e = line.size();
        while (b < e && static_cast<unsigned char>(line[b]) <= ' ') ++b;
        while (e > b && static_cast<unsigned char>(line[e - 1]) <= ' ') --e;
        out.append(line.substr(b, e - b));
        out += ' ';
    }
    return out;
}

std::string CrLfToBlank(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A lone CR or LF is copied as it is.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += ' ';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace lorvane::app::search
