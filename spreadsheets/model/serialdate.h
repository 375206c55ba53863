// Date-time serial numbers: days since 30 December 1899, the time of day as
// the fraction. Before that day the integral part counts the days back and
// the fraction still counts forward from midnight (-1.25 is 29 December
// 1899, 06:00).
#pragma once

#include "platform/locale/locale.h"

namespace lorvane::spreadsheets {

// False (and `serial` untouched) outside years 1-9999 or for an impossible
// date or time.
bool EncodeDateSerial(int year, int month, int day, double& serial);
bool EncodeTimeFraction(int hour, int minute, int second, int millisecond, double& fraction);
// Date plus time with the sign rule above.
double CombineDateTime(double date, double time);

// False for a non-finite value or one outside years 1-9999. The time is
// rounded to the millisecond.
bool DecodeSerial(double serial, platform::DateTime& out);

}  // namespace lorvane::spreadsheets
