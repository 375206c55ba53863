// File-name masks: "*" any run, "?" one character, letters caseless.
// Names and masks are UTF-8; "?" stands for one character, not one byte.
#include <string_view>
#include <vector>

#include "app/core/treescan.h"
#include "platform/locale/locale.h"

namespace {

// Folded code points; a malformed byte stands for itself as Windows-1252.
std::vector<char32_t> FoldedChars(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        // The search upper-cases the masks the user types, so "É" must meet "é".
        out.push_back(lorvane::platform::FoldCase(lorvane::platform::NextCodePoint(s, i)));
    }
    return out;
}

}  // namespace

namespace lorvane::app {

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

}  // namespace lorvane::app
