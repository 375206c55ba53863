#include "app/search/wildcard.h"

#include <vector>

#include "platform/text/cp1252.h"

namespace lorvane::app::search {
namespace {

// One character of a name or mask: its bytes, upper-cased for a to z.
std::vector<std::string_view> Characters(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        char32_t cp = 0;
        size_t len = platform::DecodeUtf8Char(s, i, cp);
        if (len == 0) len = 1;  // a malformed byte is a character of its own
        out.push_back(s.substr(i, len));
        i += len;
    }
    return out;
}

bool SameCharacter(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

bool WildcardMatch(std::string_view name, std::string_view mask) {
    const std::vector<std::string_view> n = Characters(name);
    const std::vector<std::string_view> m = Characters(mask);
    size_t i = 0;  // in name
    size_t j = 0;  // in mask
    size_t starJ = SIZE_MAX;
    size_t starI = 0;
    while (i < n.size()) {
        if (j < m.size() && m[j] == "*") {
            starJ = j++;
            starI = i;
        } else if (j < m.size() && (m[j] == "?" || SameCharacter(m[j], n[i]))) {
            ++i;
            ++j;
        } else if (starJ != SIZE_MAX) {
            // Let the last star take one more character and try again.
            j = starJ + 1;
            i = ++starI;
        } else {
            return false;
        }
    }
    while (j < m.size() && m[j] == "*") ++j;
    return j == m.size();
}

}  // namespace lorvane::app::search
