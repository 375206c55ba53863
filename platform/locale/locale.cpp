/*
 * Keeps one process-wide LocaleInfo that the rest of the program reads through Locale() and
 * replaces through SetLocale(), and builds name ordering and date formatting on top of it.
 * FormatDateTime reads the separators and designators from the current LocaleInfo. CompareNames
 * uses the locale's collate function when one is set and otherwise falls back to DefaultCollate.
 * DefaultCollate walks both strings with NextCodePoint and FoldCase, so malformed UTF-8 and upper
 * case still order predictably. Whatever SetLocale stores is what every later call sees.
 */
#include "platform/locale/locale.h"

#include <utility>

#include "platform/text/cp1252.h"

namespace lorvane::platform {
namespace {

// A function-local static, built on first use, so a call made before any SetLocale gets the
// LocaleInfo defaults.
LocaleInfo& Current() {
    static LocaleInfo info;
    return info;
}

// Zeros are only added on the left and nothing is cut: Pad(7, 2) gives "07", but Pad(2024, 2)
// stays "2024".
std::string Pad(int value, int width) {
    std::string s = std::to_string(value);
    while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
    return s;
}

}  // namespace

char32_t FoldCase(char32_t c) {
    // Only ASCII A to Z move here, 32 up: 'A' (0x41) becomes 'a' (0x61).
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    // In these ranges upper and lower case alternate: 0x100 is even and becomes 0x101, while 0x101
    // is odd and is returned unchanged.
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

char32_t NextCodePoint(std::string_view s, size_t& i) {
    char32_t cp = 0;
    const size_t len = DecodeUtf8Char(s, i, cp);
    if (len == 0) {
        // A byte that does not start valid UTF-8 is taken alone through the Windows-1252 table.
        // Advancing by one byte keeps the callers' loops moving. The caller must keep i <
        // s.size().
        cp = AnsiToWideChar(static_cast<unsigned char>(s[i]));
        i += 1;
    } else {
        i += len;
    }
    return cp;
}

const LocaleInfo& Locale() { return Current(); }

void SetLocale(LocaleInfo info) { Current() = std::move(info); }

std::string FormatDateTime(std::string_view pic, const DateTime& dt) {
    const LocaleInfo& loc = Locale();
    std::string out;
    size_t i = 0;
    while (i < pic.size()) {
        const char c = pic[i];
        size_t run = 1;
        while (i + run < pic.size() && pic[i + run] == c) ++run;
        switch (c) {
            case 'd': out += Pad(dt.day, run >= 2 ? 2 : 1); break;
            case 'M': out += Pad(dt.month, run >= 2 ? 2 : 1); break;
            // A run of 3 also gives four digits. For year 2024, "yy" gives "24".
            case 'y': out += run <= 2 ? Pad(dt.year % 100, 2) : Pad(dt.year, 4); break;
            case 'h': {
                int h = dt.hour % 12;
                // On a 12-hour clock, hour 0 and hour 12 both show as 12: 00:05 with "h:mm tt"
                // gives "12:05 AM".
                if (h == 0) h = 12;
                out += Pad(h, run >= 2 ? 2 : 1);
                break;
            }
            case 'H': out += Pad(dt.hour, run >= 2 ? 2 : 1); break;
            case 'm': out += Pad(dt.minute, run >= 2 ? 2 : 1); break;
            case 's': out += Pad(dt.second, run >= 2 ? 2 : 1); break;
            case 't': {
                const std::string& d = dt.hour < 12 ? loc.amDesignator : loc.pmDesignator;
                out += run >= 2 ? d : d.substr(0, 1);
                break;
            }
            case '/': out.append(run, loc.dateSeparator); break;
            case ':': out.append(run, loc.timeSeparator); break;
            case '\'':
            case '"': {
                // Quoted text is copied without the quotes. An unclosed quote takes the rest of
                // the picture. Two quotes in a row add nothing, since end is i + 1.
                const size_t end = pic.find(c, i + 1);
                const size_t stop = end == std::string_view::npos ? pic.size() : end;
                out.append(pic.substr(i + 1, stop - i - 1));
                i = end == std::string_view::npos ? pic.size() : end + 1;
                continue;
            }
            default: out.append(run, c); break;
        }
        i += run;
    }
    return out;
}

int DefaultCollate(std::string_view a, std::string_view b) {
    size_t i = 0;
    size_t j = 0;
    // Both strings advance one code point per turn, even where their UTF-8 lengths differ.
    while (i < a.size() && j < b.size()) {
        const char32_t ca = FoldCase(NextCodePoint(a, i));
        const char32_t cb = FoldCase(NextCodePoint(b, j));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // When one string runs out first, it sorts first: "abc" against "ABCd" gives -1.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

int CompareNames(std::string_view a, std::string_view b) {
    const LocaleInfo& loc = Locale();
    const int r = loc.collate ? loc.collate(a, b) : DefaultCollate(a, b);
    if (r != 0) return r < 0 ? -1 : 1;
    // Names that the collation calls equal are split by their bytes: "a" against "A" gives 1,
    // since 'a' (0x61) is above 'A' (0x41).
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace lorvane::platform
