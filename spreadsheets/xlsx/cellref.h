// A cell reference of an .xlsx worksheet ("B14") as zero-based row and
// column. Leading quotes and apostrophes are skipped; the column letters
// (either case), then the digits are read and anything after them ignored.
//
// Limits: the column is read with the limit of 512 columns (SR), so any
// column past it gives -1; a row above 1,048,576, or digits that do not fit,
// give row -1. No digits give row -1 as well, and no letters column 0.
#pragma once

#include <string_view>

namespace lorvane::spreadsheets {

constexpr int kXlsxColumnLimit = 512;
constexpr int kXlsxRowLimit = 1048576;

void ParseCellRef(std::u16string_view ref, int& row, int& column);

}  // namespace lorvane::spreadsheets
