// Column letters read as a zero-based column index: bijective base 26
// ("A" 0, "Z" 25, "AA" 26), ASCII letters in either case. -1 for any other
// character or a column whose one-based number exceeds `limit`; no letters
// at all give 0.
#pragma once

#include <string_view>

namespace lorvane::spreadsheets {

int ColumnLettersToIndex(std::string_view letters, int limit);

}  // namespace lorvane::spreadsheets
