/*
 * Replaces one or every match of a pattern in a UTF-16 string, copying the text between matches
 * and the rest after the last one into a new string.
 */
#include "spreadsheets/common/widereplace.h"

#include <algorithm>

namespace lorvane::spreadsheets {
namespace {

char16_t FoldAscii(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

size_t Find(std::u16string_view s, std::u16string_view pattern, size_t from, bool ignoreCase) {
    if (!ignoreCase) return s.find(pattern, from);
    // The caseless search compares each pair of units after FoldAscii, so only a-z match A-Z.
    const auto it = std::search(s.begin() + static_cast<std::ptrdiff_t>(from), s.end(), pattern.begin(), pattern.end(),
                                [](char16_t a, char16_t b) { return FoldAscii(a) == FoldAscii(b); });
    return it == s.end() ? std::u16string_view::npos : static_cast<size_t>(it - s.begin());
}

}  // namespace

std::u16string WideStringReplace(std::u16string_view s, std::u16string_view oldPattern, std::u16string_view newPattern,
                                 bool ignoreCase, bool replaceAll) {
    if (oldPattern.empty()) return std::u16string(s);
    std::u16string result;
    size_t from = 0;
    while (from < s.size()) {
        const size_t at = Find(s, oldPattern, from, ignoreCase);
        if (at == std::u16string_view::npos) break;
        result.append(s.substr(from, at - from));
        result.append(newPattern);
        // Searching resumes after the match, so matches never overlap: "aaa" with pattern "aa",
        // replacement "b" and replaceAll gives "ba".
        from = at + oldPattern.size();
        if (!replaceAll) break;
    }
    if (from < s.size()) result.append(s.substr(from));
    return result;
}

}  // namespace lorvane::spreadsheets
