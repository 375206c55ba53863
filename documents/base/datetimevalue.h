// Date-time values as the readers store them: days since 30 December 1899,
// the time of day as the fraction of a day.
#pragma once

#include <string_view>

namespace lorvane::documents {

using TDateTimeValue = double;

// False (and `out` untouched) when a field is out of range (years 1-9999).
bool EncodeDateTimeValue(int year, int month, int day, int hour, int minute, int second, TDateTimeValue& out);

// "YYYY-MM-DDTHH:MM:SS" by character position; a time-zone designator
// after it is ignored. Empty text, or any field missing, not a number or
// out of range, gives 0.
TDateTimeValue XmlDateToDateTime(std::string_view s);

}  // namespace lorvane::documents
