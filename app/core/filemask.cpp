// File-name masks: "*" any run, "?" one character, letters caseless.
// Names and masks are UTF-8; "?" stands for one character, not one byte.
#include <string_view>
#include <vector>

#include "text/cp1252.h"
#include "treescan.h"

namespace {

// Simple lower-casing of the scripts file names are mostly written in, the
// same in every locale (the search upper-cases the masks the user types, so
// "É" must meet "é").
char32_t Fold(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c >= 0x100 && c <= 0x137 && c % 2 == 0) return c + 1;
    if (c >= 0x139 && c <= 0x148 && c % 2 == 1) return c + 1;
    if (c >= 0x14A && c <= 0x177 && c % 2 == 0) return c + 1;
    if (c == 0x178) return 0xFF;
    if (c >= 0x179 && c <= 0x17E && c % 2 == 1) return c + 1;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

// Folded code points; a malformed byte stands for itself as Windows-1252.
std::vector<char32_t> FoldedChars(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        char32_t cp = 0;
        const size_t len = platform::DecodeUtf8Char(s, i, cp);
        if (len == 0) {
            cp = platform::AnsiToWideChar(static_cast<unsigned char>(s[i]));
            i += 1;
        } else {
            i += len;
        }
        out.push_back(Fold(cp));
    }
    return out;
}

}  // namespace

bool MatchesFileMask(std::string_view name, std::string_view mask) {
    // "*.*" also takes names without a dot.
    if (mask == "*.*") return true;
    const std::vector<char32_t> n = FoldedChars(name);
    const std::vector<char32_t> m = FoldedChars(mask);

    // Greedy scan that returns to the last "*" on a mismatch; each "*" only
    // ever moves forward, so the work is at most |name| * |mask|.
    size_t ni = 0;
    size_t mi = 0;
    size_t starMask = m.size();  // none yet
    size_t starName = 0;
    while (ni < n.size()) {
        if (mi < m.size() && m[mi] == U'*') {
            starMask = mi++;
            starName = ni;
        } else if (mi < m.size() && (m[mi] == U'?' || m[mi] == n[ni])) {
            ++mi;
            ++ni;
        } else if (starMask != m.size()) {
            mi = starMask + 1;
            ni = ++starName;
        } else {
            return false;
        }
    }
    while (mi < m.size() && m[mi] == U'*') ++mi;
    return mi == m.size();
}
