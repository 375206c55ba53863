/*
 * Decodes the _xHHHH_ escapes of string texts, copying the text between escapes unchanged.
 */
#include "spreadsheets/xlsx/stringescapes.h"

namespace lorvane::spreadsheets {
namespace {

constexpr size_t kEscapeLength = 7;  // "_x" HHHH "_"

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// The code unit of an escape at the start of `s`, or -1.
int EscapedUnit(std::u16string_view s) {
    // All seven units must be there, so a text ending in "_x00" keeps it as written.
    if (s.size() < kEscapeLength || s[0] != u'_' || s[1] != u'x' || s[6] != u'_') return -1;
    int unit = 0;
    for (size_t i = 2; i < 6; ++i) {
        const int d = HexDigit(s[i]);
        if (d < 0) return -1;
        unit = unit * 16 + d;
    }
    return unit;
}

}  // namespace

void AppendUnescaped(std::u16string& out, std::u16string_view text) {
    size_t from = 0;
    for (size_t at = text.find(u"_x"); at != std::u16string_view::npos; at = text.find(u"_x", at)) {
        const int unit = EscapedUnit(text.substr(at));
        if (unit < 0) {
            // Not an escape: the search resumes one unit on, so "_x_x0041_" still finds the escape
            // at its second underscore.
            ++at;
            continue;
        }
        out.append(text.substr(from, at - from));
        out += static_cast<char16_t>(unit);
        // The decoded unit is never rescanned, so "_x005F_x0041_" gives "_" then the literal
        // "x0041_".
        at += kEscapeLength;
        from = at;
    }
    out.append(text.substr(from));
}

}  // namespace lorvane::spreadsheets
