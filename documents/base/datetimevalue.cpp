#include "documents/base/datetimevalue.h"

#include <cstdint>

namespace lorvane::documents {
namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// The digits at 1-based positions [from, from + count); false when any is
// missing or not a digit.
bool Field(std::string_view s, size_t from, size_t count, int& out) {
    if (s.size() < from - 1 + count) return false;
    int v = 0;
    for (size_t k = 0; k < count; ++k) {
        const char c = s[from - 1 + k];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

}  // namespace

bool EncodeDateTimeValue(int year, int month, int day, int hour, int minute, int second, TDateTimeValue& out) {
    if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
    if (day < 1 || day > DaysInMonth(year, month)) return false;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return false;
    const int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - DaysFromCivil(1899, 12, 30);
    const double fraction = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    // Before the epoch the fraction counts away from zero, as the stored
    // value's integral part is the day and its fraction the time.
    out = days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
    return true;
}

TDateTimeValue XmlDateToDateTime(std::string_view s) {
    if (s.empty()) return 0;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    if (!Field(s, 1, 4, y) || !Field(s, 6, 2, mo) || !Field(s, 9, 2, d) || !Field(s, 12, 2, h) ||
        !Field(s, 15, 2, mi) || !Field(s, 18, 2, se))
        return 0;
    TDateTimeValue v = 0;
    return EncodeDateTimeValue(y, mo, d, h, mi, se, v) ? v : 0;
}

}  // namespace lorvane::documents
