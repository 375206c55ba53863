// The one locale service: separators, date and time formats and the caseless
// collation that sorting follows. The program fills it from the desktop's
// locale at start; tests set it explicitly. It holds no Qt types so the core
// libraries can use it.
//
// Formats use the Windows picture letters the program was written for:
// d dd (day), M MM (month), yy yyyy (year), h hh (12-hour), H HH (24-hour),
// m mm (minutes), s ss (seconds), t tt (am/pm designator); "/" and ":" stand
// for the date and time separators. Quoted text is literal.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace lorvane::platform {

struct LocaleInfo {
    char decimalSeparator = '.';
    char thousandSeparator = ',';
    char dateSeparator = '/';
    char timeSeparator = ':';
    std::string shortDateFormat = "M/d/yyyy";
    std::string longTimeFormat = "h:mm:ss tt";
    std::string amDesignator = "AM";
    std::string pmDesignator = "PM";
    // Caseless comparison of two UTF-8 names in the user's order: <0, 0, >0.
    // Empty means the built-in order (see CompareNames).
    std::function<int(std::string_view, std::string_view)> collate;
};

const LocaleInfo& Locale();
void SetLocale(LocaleInfo info);

// A broken-down local time.
struct DateTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// Formats with a Windows picture (see above) and the current locale.
std::string FormatDateTime(std::string_view picture, const DateTime& dt);

// Caseless name order of the locale; equal names under the collation are
// ordered by their bytes, so the order is total and stable.
int CompareNames(std::string_view a, std::string_view b);

// Simple lower-casing of the scripts names are mostly written in (Latin,
// Greek, Cyrillic); the same in every locale.
char32_t FoldCase(char32_t c);

// The next code point of UTF-8 text at s[i], advancing i; a malformed byte
// stands for itself as Windows-1252.
char32_t NextCodePoint(std::string_view s, size_t& i);

// The built-in collation: Unicode-aware simple case folding over UTF-8, then
// code points. Used when the locale sets none.
int DefaultCollate(std::string_view a, std::string_view b);

}  // namespace lorvane::platform
