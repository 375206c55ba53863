// The "Date/Time" and "Size" columns: the date-time format derived from the
// locale, its formatting, the size format, and local times of files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/locale/locale.h"

namespace lorvane::app::search {

// From the short date format's first letter: "M" gives "mm/dd/yyyy  h:mm",
// "D" "dd/mm/yyyy  h:mm", "Y" "yyyy/mm/dd  h:mm"; a time format (its first
// 15 characters) starting with a lower-case "h" appends "am/pm". Any other
// first letter gives the empty format (the locale's short date and long
// time, which already carry their am/pm), also with a 12-hour time format.
std::string DeriveDateTimeFormat(std::string_view shortDateFormat, std::string_view timeFormat);
// The same from the current locale.
std::string DeriveDateTimeFormat();

// Formats with such a format: "dd" "mm" "yyyy" day, month, year; "h" the
// hour (12-hour with "am/pm"), "mm" after it the minutes; "/" and ":" the
// locale's separators. Also d m yy hh n nn s ss a/p. An empty format gives
// the locale's short date, a blank and its long time.
std::string FormatFileDateTime(std::string_view format, const platform::DateTime& dt);

// "%10.0n": the locale's thousands grouping, right-aligned in ten places.
std::string FormatFileSize(int64_t bytes);

// The broken-down local time of a time since the epoch.
std::optional<platform::DateTime> LocalDateTime(int64_t unixSeconds);

// A local wall-clock time as one ordered number (whole seconds).
int64_t LocalKey(int year, int month, int day, int hour, int minute, int second);
inline int64_t LocalKey(const platform::DateTime& dt) {
    return LocalKey(dt.year, dt.month, dt.day, dt.hour, dt.minute, dt.second);
}

// The text shown for a time that cannot be read: 1 January 1980 00:00.
std::string UnreadableFileDate(std::string_view format);

}  // namespace lorvane::app::search
