// Cell references of the match list: "S", the sheet's one-based number and
// "-" when the workbook has several sheets, then the column letters and the
// one-based row ("B14", "S2-B14").
#pragma once

#include <string>
#include <string_view>

namespace sheetsearch {

// Letters of a one-based column number in bijective base 26: 1 is A, 26 Z,
// 27 AA, 702 ZZ, 703 AAA. Empty for numbers below 1.
std::string ColumnLetters(int column);

std::string CellRef(int sheetNumber, int column, int row, bool severalSheets);

// Reads a reference back: one-based sheet (1 when there is no sheet
// prefix), column and row. False for anything that is not a reference.
bool ParseCellRef(std::string_view ref, int& sheetNumber, int& column, int& row);

}  // namespace sheetsearch
