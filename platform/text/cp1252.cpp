/*
 * Converts between Windows-1252 bytes, UTF-16 and UTF-8 through one 32-entry table for bytes
 * 0x80..0x9F; every other byte stands for the code point of equal value. A strict private UTF-8
 * decoder serves IsValidUtf8 and the lenient Utf8ToWide, which falls back to a byte's Windows-1252
 * character wherever the decoder refuses. WideCharLength lets WideToAnsi and CharsWithoutAnsi step
 * over surrogate pairs in the same way, so both agree on what one character is. Utf8ToAnsi goes
 * through UTF-16 and so inherits both fallbacks.
 */
#include "platform/text/cp1252.h"

#include <array>
#include <set>

namespace lorvane::platform {
namespace {

// 0x80..0x9F; the undefined positions keep their C1 control code point.
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The lead byte fixes the length and the payload bits, and each continuation byte shifts in six
// more: E2 82 AC gives 0x2, then (0x2 << 6) | 0x02 = 0x82, then (0x82 << 6) | 0x2C = 0x20AC, with
// length 3.
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t len;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // Checked before any continuation byte is read, so a sequence cut off by the end of s is
    // refused instead of read past the view.
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // min rejects overlong forms, so C0 80 decodes to 0, which is below 0x80, and returns 0; the
    // other tests refuse values past 0x10FFFF and UTF-16 surrogates.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // Example: 0xE9 gives 0xC0 | (0xE9 >> 6) = 0xC3, then 0x80 | 0x29 = 0xA9.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

size_t DecodeUtf8Char(std::string_view s, size_t i, char32_t& cp) { return DecodeUtf8(s, i, cp); }

char16_t AnsiToWideChar(unsigned char c) {
    if (c >= 0x80 && c <= 0x9F) return kHigh[c - 0x80];
    return c;
}

int WideToAnsiChar(char16_t c) {
    // Only bytes 0x80..0x9F differ from Latin-1. Any other code unit is looked up linearly in the
    // table and maps back to 0x80 plus its index, so a C1 code point returns a byte only if the
    // table holds it.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
    for (size_t k = 0; k < kHigh.size(); ++k) {
        if (kHigh[k] == c) return static_cast<int>(0x80 + k);
    }
    return -1;
}

std::u16string AnsiToWide(std::string_view ansi) {
    std::u16string out;
    // Each byte gives exactly one code unit, so the output is sized once and filled by index.
    out.resize(ansi.size());
    for (size_t i = 0; i < ansi.size(); ++i) {
        out[i] = AnsiToWideChar(static_cast<unsigned char>(ansi[i]));
    }
    return out;
}

namespace {

// The length in code units of the character at wide[i]: 2 for a surrogate
// pair, else 1.
size_t WideCharLength(std::u16string_view wide, size_t i) {
    const char16_t c = wide[i];
    const bool pair =
        c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF;
    return pair ? 2 : 1;
}

}  // namespace

std::string WideToAnsi(std::u16string_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (size_t i = 0; i < wide.size(); i += WideCharLength(wide, i)) {
        // A surrogate pair is stepped over as one unit and is never given a byte, so it yields a
        // single '?'. A code unit without a byte, a lone surrogate among them, also becomes '?'.
        const int b = WideCharLength(wide, i) == 1 ? WideToAnsiChar(wide[i]) : -1;
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

std::u16string CharsWithoutAnsi(std::u16string_view wide) {
    std::u16string out;
    // The set holds views into `wide` that compare by content, so a repeated character, pair or
    // single unit, is added to out only on its first insert.
    std::set<std::u16string_view> seen;
    for (size_t i = 0; i < wide.size(); i += WideCharLength(wide, i)) {
        const std::u16string_view c = wide.substr(i, WideCharLength(wide, i));
        if (c.size() == 1 && WideToAnsiChar(c[0]) >= 0) continue;
        if (seen.insert(c).second) out += c;
    }
    return out;
}

std::u16string Utf8ToWide(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        const size_t len = DecodeUtf8(utf8, i, cp);
        // Where strict decoding refuses, only that one byte is consumed and read as Windows-1252:
        // a lone E9 becomes U+00E9, and decoding restarts at the next byte.
        if (len == 0) {
            out += AnsiToWideChar(static_cast<unsigned char>(utf8[i]));
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // Example: 0x1F600 - 0x10000 = 0xF600, giving a high unit of 0xD800 + 0x3D = 0xD83D
            // and a low unit of 0xDC00 + 0x200 = 0xDE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += len;
    }
    return out;
}

std::string WideToUtf8(std::u16string_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (size_t i = 0; i < wide.size(); ++i) {
        char32_t cp = wide[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
            // The reverse of Utf8ToWide: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            // The extra ++i skips the low unit.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A lone surrogate is replaced here, so AppendUtf8 never writes one.
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::string AnsiToUtf8(std::string_view ansi) {
    std::string out;
    out.reserve(ansi.size());
    for (const char ch : ansi) AppendUtf8(out, AnsiToWideChar(static_cast<unsigned char>(ch)));
    return out;
}

std::string Utf8ToAnsi(std::string_view utf8) { return WideToAnsi(Utf8ToWide(utf8)); }

bool IsValidUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        char32_t cp = 0;
        const size_t len = DecodeUtf8(bytes, i, cp);
        // Stops at the first refused sequence; empty input is valid.
        if (len == 0) return false;
        i += len;
    }
    return true;
}

}  // namespace lorvane::platform
