/*
 * Builds and applies the Date/Time column's format: DeriveDateTimeFormat picks a pattern from the
 * locale's short date, and FormatFileDateTime expands it token by token with the locale's
 * separators. Sizes are grouped and right-aligned, and file times become fields and sortable keys.
 */
#include "app/search/filedate.h"

#include <ctime>

namespace lorvane::app::search {
namespace {

// Zero-pads the magnitude and puts the sign before the padding: Pad(-5, 2) gives "-05".
std::string Pad(int value, int width) {
    std::string s = std::to_string(value < 0 ? -value : value);
    while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
    return value < 0 ? "-" + s : s;
}

// Only `s` is lower-cased, so `what` must already be lower-case; reaching past the end counts as a
// mismatch.
bool StartsWithCaseless(std::string_view s, size_t i, std::string_view what) {
    if (i + what.size() > s.size()) return false;
    for (size_t k = 0; k < what.size(); ++k) {
        char a = s[i + k];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
        if (a != what[k]) return false;
    }
    return true;
}

}  // namespace

std::string DeriveDateTimeFormat(std::string_view shortDateFormat, std::string_view timeFormat) {
    std::string format;
    const char first = shortDateFormat.empty() ? '\0' : shortDateFormat[0];
    switch (first) {
        case 'M':
        case 'm': format = "mm/dd/yyyy  h:mm"; break;
        case 'D':
        case 'd': format = "dd/mm/yyyy  h:mm"; break;
        case 'Y':
        case 'y': format = "yyyy/mm/dd  h:mm"; break;
        // Any other first letter, or an empty format, returns "", so FormatFileDateTime falls back
        // to the locale's own formats.
        default: return format;
    }
    const std::string_view time = timeFormat.substr(0, 15);
    // The suffix is appended with no blank, giving "mm/dd/yyyy  h:mmam/pm".
    if (!time.empty() && time[0] == 'h') format += "am/pm";
    return format;
}

std::string DeriveDateTimeFormat() {
    const platform::LocaleInfo& l = platform::Locale();
    return DeriveDateTimeFormat(l.shortDateFormat, l.longTimeFormat);
}

std::string FormatFileDateTime(std::string_view format, const platform::DateTime& dt) {
    const platform::LocaleInfo& l = platform::Locale();
    if (format.empty()) {
        return platform::FormatDateTime(l.shortDateFormat, dt) + " " + platform::FormatDateTime(l.longTimeFormat, dt);
    }
    bool ampm = false;
    for (size_t i = 0; i < format.size(); ++i) {
        // An am/pm or a/p anywhere in the format switches every h to the 12-hour clock, even an h
        // that comes before it.
        if (StartsWithCaseless(format, i, "am/pm") || StartsWithCaseless(format, i, "a/p")) ampm = true;
    }
    // Midnight and noon give 12, and 13 gives 1.
    const int hour12 = dt.hour % 12 == 0 ? 12 : dt.hour % 12;
    const int hour = ampm ? hour12 : dt.hour;
    std::string out;
    bool afterHour = false;
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        const char lc = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        size_t run = 1;
        // A run is one letter repeated in either case, so "Mm" counts as two.
        while (i + run < format.size() &&
               ((format[i + run] >= 'A' && format[i + run] <= 'Z') ? format[i + run] + 32 : format[i + run]) == lc) {
            ++run;
        }
        if (lc == 'a' && StartsWithCaseless(format, i, "am/pm")) {
            const bool pm = dt.hour >= 12;
            std::string t = pm ? "pm" : "am";
            // Only an upper-case first letter gives upper case: "AM/PM" and "Am/pm" both give
            // "PM".
            if (format[i] == 'A') t = pm ? "PM" : "AM";
            out += t;
            i += 5;
            continue;
        }
        if (lc == 'a' && StartsWithCaseless(format, i, "a/p")) {
            const bool pm = dt.hour >= 12;
            out += format[i] == 'A' ? (pm ? "P" : "A") : (pm ? "p" : "a");
            i += 3;
            continue;
        }
        switch (lc) {
            case 'd': out += run >= 2 ? Pad(dt.day, 2) : std::to_string(dt.day); break;
            case 'm':
                // An m means minutes only while the last date or time letter was h. In "h:mm", the
                // colon keeps the flag; after the minutes it is cleared, so a later m is a month.
                if (afterHour) {
                    out += run >= 2 ? Pad(dt.minute, 2) : std::to_string(dt.minute);
                } else {
                    out += run >= 2 ? Pad(dt.month, 2) : std::to_string(dt.month);
                }
                break;
            case 'n': out += run >= 2 ? Pad(dt.minute, 2) : std::to_string(dt.minute); break;
            // Three or more y give four digits; one or two give the last two digits, so 2024 shows
            // as 24.
            case 'y': out += run >= 3 ? Pad(dt.year, 4) : Pad(dt.year % 100, 2); break;
            case 'h': out += run >= 2 ? Pad(hour, 2) : std::to_string(hour); break;
            case 's': out += run >= 2 ? Pad(dt.second, 2) : std::to_string(dt.second); break;
            case '/': out.append(run, l.dateSeparator); break;
            case ':': out.append(run, l.timeSeparator); break;
            case '"':
            case '\'': {
                // Quoted text is copied without its quotes, and an unclosed quote runs to the end
                // of the format.
                const size_t close = format.find(c, i + 1);
                const size_t end = close == std::string_view::npos ? format.size() : close;
                out.append(format.substr(i + 1, end - i - 1));
                i = close == std::string_view::npos ? format.size() : close + 1;
                continue;
            }
            default: out.append(format.substr(i, run)); break;
        }
        if (lc == 'h') afterHour = true;
        else if (lc == 'd' || lc == 'y' || lc == 'm' || lc == 's' || lc == 'n') afterHour = false;
        i += run;
    }
    return out;
}

std::string FormatFileSize(int64_t bytes) {
    const bool negative = bytes < 0;
    // Negating in unsigned arithmetic also covers the most negative value, whose magnitude fits no
    // int64_t.
    uint64_t v = negative ? 0 - static_cast<uint64_t>(bytes) : static_cast<uint64_t>(bytes);
    std::string digits = std::to_string(v);
    std::string grouped;
    const char sep = platform::Locale().thousandSeparator;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit that has a multiple of three digits after it, so
        // 1234567 gives 1,234,567; a null separator groups nothing.
        if (i > 0 && (digits.size() - i) % 3 == 0 && sep != '\0') grouped += sep;
        grouped += digits[i];
    }
    if (negative) grouped.insert(grouped.begin(), '-');
    // Padded on the left to ten places; longer strings are kept whole.
    if (grouped.size() < 10) grouped.insert(0, 10 - grouped.size(), ' ');
    return grouped;
}

std::optional<platform::DateTime> LocalDateTime(int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr) return std::nullopt;
    platform::DateTime dt;
    dt.year = tm.tm_year + 1900;
    dt.month = tm.tm_mon + 1;
    dt.day = tm.tm_mday;
    dt.hour = tm.tm_hour;
    dt.minute = tm.tm_min;
    // A leap second of 60 is held at 59.
    dt.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
    return dt;
}

int64_t LocalKey(int year, int month, int day, int hour, int minute, int second) {
    // Each multiplier exceeds the range of the field it multiplies, so keys order as the times do,
    // but differences between keys are not elapsed seconds.
    return ((((static_cast<int64_t>(year) * 13 + month) * 32 + day) * 24 + hour) * 60 + minute) * 60 + second;
}

std::string UnreadableFileDate(std::string_view format) {
    platform::DateTime dt;
    dt.year = 1980;
    dt.month = 1;
    dt.day = 1;
    return FormatFileDateTime(format, dt);
}

}  // namespace lorvane::app::search
