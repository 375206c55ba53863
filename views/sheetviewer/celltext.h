// The texts the spreadsheet viewer shows and how it judges them. Unlike the
// search, which matches a number in its general format, the viewer shows
// floating-point cells with two decimals.
#pragma once

#include <string>
#include <string_view>

#include "spreadsheets/model/variant.h"

namespace lorvane::views::sheetviewer {

// Booleans "True" or "False", floating-point numbers with two decimals and
// the locale's decimal separator ("INF", "-INF", "NAN" for the values that
// are not finite), Null and Empty an empty text, anything else the text the
// search matches (integers, date-times, strings in Windows-1252).
std::string ViewerCellText(const spreadsheets::VariantView& value);

// True when, blanks and control characters trimmed from both ends, the text
// starts with a digit or "-" and goes on with digits and the locale's decimal
// separator only. An empty text counts as numeric.
bool IsNumericText(std::string_view s);

}  // namespace lorvane::views::sheetviewer
