// A cell's value as the 8-bit text the search matches: Null and Empty give
// an empty text, Booleans "True" or "False", integers their digits, numbers
// the general float format with the locale's decimal separator, date-times
// the locale's short date and long time (the time left out at midnight; a
// serial outside years 1-9999 prints as its number), strings in the
// Windows-1252 code page. It never throws; should memory run out the text is
// empty.
#pragma once

#include <string>

#include "spreadsheets/model/variant.h"

namespace lorvane::spreadsheets {

std::string CellText(const VariantView& value) noexcept;
inline std::string CellText(const Variant& value) noexcept { return CellText(value.View()); }

}  // namespace lorvane::spreadsheets
