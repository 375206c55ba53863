/*
 * Converts between calendar dates and day-count serials, counting days from 30 December 1899
 * through days-since-1970 helpers and giving the time as a fraction of a day in milliseconds.
 */
#include "spreadsheets/model/serialdate.h"

#include <cmath>
#include <cstdint>

namespace lorvane::spreadsheets {
namespace {

constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kFirstDay = -693593;  // 1 January 0001
constexpr int64_t kLastDay = 2958465;   // 31 December 9999

// Days from 1970-01-01 to a civil date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // The year is taken to start in March, so a leap day falls last and each 400-year era has
    // 146097 days.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(yoe + era * 400 + (m <= 2));
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

// kEpoch is 1899-12-30 as days from 1970; a serial is a day count minus it.
const int64_t kEpoch = DaysFromCivil(1899, 12, 30);

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

bool EncodeDateSerial(int year, int month, int day, double& serial) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    // February has 29 days only in leap years: 1900 is not one, 2000 is.
    const int limit = month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
    if (day > limit) return false;
    // 1 January 1900 gives 2, two days after the epoch.
    serial = static_cast<double>(DaysFromCivil(year, month, day) - kEpoch);
    return true;
}

bool EncodeTimeFraction(int hour, int minute, int second, int millisecond, double& fraction) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        return false;
    // 06:00 gives 21600000 ms of 86400000, so 0.25.
    fraction = ((hour * 3600.0 + minute * 60.0 + second) * 1000.0 + millisecond) / static_cast<double>(kMsPerDay);
    return true;
}

// For a date before the epoch the time is subtracted: -1 and 0.25 give -1.25.
double CombineDateTime(double date, double time) { return date >= 0 ? date + time : date - time; }

bool DecodeSerial(double serial, platform::DateTime& out) {
    if (!std::isfinite(serial)) return false;
    // This first check bounds the serial before it is scaled to milliseconds, so llround gets a
    // value in range; the exact check on days follows.
    if (serial < static_cast<double>(kFirstDay - 1) || serial > static_cast<double>(kLastDay + 1)) return false;
    const int64_t total = std::llround(serial * static_cast<double>(kMsPerDay));
    // -1.25 gives total -108000000: days -1 and ms -21600000, made positive to 06:00, so the
    // fraction still counts forward.
    const int64_t days = total / kMsPerDay;  // toward zero
    int64_t ms = total % kMsPerDay;
    if (ms < 0) ms = -ms;
    if (days < kFirstDay || days > kLastDay) return false;
    CivilFromDays(days + kEpoch, out.year, out.month, out.day);
    out.hour = static_cast<int>(ms / 3600000);
    out.minute = static_cast<int>(ms / 60000 % 60);
    out.second = static_cast<int>(ms / 1000 % 60);
    out.millisecond = static_cast<int>(ms % 1000);
    return true;
}

}  // namespace lorvane::spreadsheets
