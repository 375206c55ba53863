/*
 * Converts packed DOS values to and from the framework date-time, Unix time and file times. Split
 * unpacks the six fields, and ValidDate and ValidTime reject impossible values before any
 * arithmetic is done.
 */
#include "archives/core/dosdate.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace lorvane::archives {
namespace {

// 29221 is the day number of 1 January 1980 and 1/1440 is one minute, so this value is 1980-01-01
// 00:01:00.
constexpr double kInvalidDosDate = 29221.0 + 1.0 / 1440.0;

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

struct Parts {
    int year, month, day, hour, minute, second;
};

Parts Split(uint32_t v) {
    const uint32_t date = v >> 16, time = v & 0xFFFF;
    return {1980 + static_cast<int>(date >> 9),   static_cast<int>((date >> 5) & 0x0F),
            static_cast<int>(date & 0x1F),        static_cast<int>(time >> 11),
            static_cast<int>((time >> 5) & 0x3F), static_cast<int>((time & 0x1F) * 2)};
}

bool ValidDate(const Parts& p) {
    return p.month >= 1 && p.month <= 12 && p.day >= 1 && p.day <= DaysInMonth(p.year, p.month);
}
bool ValidTime(const Parts& p) { return p.hour <= 23 && p.minute <= 59 && p.second <= 59; }

}  // namespace

double DosDateTimeToDateTime(uint32_t value) {
    // Zero becomes date 0x21 (year 0, month 1, day 1) and time 0x20 (minute 1).
    if (value == 0) value = (0x21u << 16) | 0x20u;
    const Parts p = Split(value);
    if (!ValidTime(p)) return kInvalidDosDate;
    const double timeOfDay = (p.hour * 3600.0 + p.minute * 60.0 + p.second) / 86400.0;
    // A bad date keeps the time of day but a bad time does not, because the time check runs first.
    if (!ValidDate(p)) return kInvalidDosDate + timeOfDay;
    int dayOfYear = p.day;
    for (int m = 1; m < p.month; ++m) dayOfYear += DaysInMonth(p.year, m);
    const int y = p.year - 1;
    // y*365 plus the leap days counts the days before the year from year one; subtracting 693594
    // moves the count to 30 December 1899, so 1980-01-01 gives 722815 - 693594 = 29221.
    const int days = y * 365 + y / 4 - y / 100 + y / 400 + dayOfYear - 693594;
    return days + timeOfDay;
}

bool DosDateTimeToUnix(uint32_t value, time_t& result) {
    const Parts p = Split(value);
    if (!ValidDate(p) || !ValidTime(p)) return false;
    std::tm tm{};
    tm.tm_year = p.year - 1900;
    tm.tm_mon = p.month - 1;
    tm.tm_mday = p.day;
    tm.tm_hour = p.hour;
    tm.tm_min = p.minute;
    tm.tm_sec = p.second;
    // A tm_isdst of -1 lets mktime decide on daylight saving for that date.
    tm.tm_isdst = -1;
    result = std::mktime(&tm);
    return result != static_cast<time_t>(-1);
}

uint32_t UnixToDosDateTime(time_t t) {
    std::tm tm{};
    if (!localtime_r(&t, &tm) || tm.tm_year < 80) return (0x21u << 16);
    // The year field has seven bits, so years after 2107 are held at 127.
    const int year = tm.tm_year - 80 > 127 ? 127 : tm.tm_year - 80;
    const uint32_t date = static_cast<uint32_t>((year << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    const uint32_t time = static_cast<uint32_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    return (date << 16) | time;
}

uint32_t NowDosDateTime() { return UnixToDosDateTime(std::time(nullptr)); }

uint32_t FileDosDateTime(int handle, int which) {
    if (handle < 0) return 0;
    struct statx sx {};
    if (::statx(handle, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return 0;
    time_t t = sx.stx_mtime.tv_sec;
    // For which 0, the last write time is used when no birth time is reported; 1 and any value
    // other than 0 or 2 give the last write.
    if (which == 0 && (sx.stx_mask & STATX_BTIME)) t = sx.stx_btime.tv_sec;
    if (which == 2) t = sx.stx_atime.tv_sec;
    return UnixToDosDateTime(t);
}

}  // namespace lorvane::archives
