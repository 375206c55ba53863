// The packed MS-DOS date and time of archive headers: date in the high 16
// bits (day 0-4, month 5-8, year-1980 9-15), time in the low 16 bits
// (seconds/2 0-4, minutes 5-10, hours 11-15), in local time.
#pragma once

#include <cstdint>
#include <ctime>

namespace lorvane::archives {

// The framework date-time (days since 30 December 1899, time as the
// fraction). 0 is taken as 1 January 1980 00:01:00; an impossible date gives
// 29221.000694 plus the time of day, an impossible time exactly 29221.000694.
double DosDateTimeToDateTime(uint32_t value);

// The moment of a DOS value in local time; false when it is impossible.
bool DosDateTimeToUnix(uint32_t value, time_t& result);
// The DOS value of a moment in local time (years before 1980 give 1980-01-01,
// odd seconds round down).
uint32_t UnixToDosDateTime(time_t t);
uint32_t NowDosDateTime();

// One time of an open file as a DOS value: 0 creation (the birth time where
// the file system keeps one, else the last write), 1 last write, 2 last
// access. 0 when the handle is not open.
uint32_t FileDosDateTime(int handle, int which);

}  // namespace lorvane::archives
