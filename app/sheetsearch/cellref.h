// Cell references of the match list: "S", the sheet's one-based number and
// "-" when the workbook has several sheets, then the column letters and the
// one-based row ("B14", "S2-B14"). The spreadsheet viewer reads them back
// with SplitCellRef (model/cellrefparts.h).
#pragma once

#include <string>

namespace lorvane::app::sheetsearch {

// Letters of a one-based column number in bijective base 26: 1 is A, 26 Z,
// 27 AA, 702 ZZ, 703 AAA. Empty for numbers below 1.
std::string ColumnLetters(int column);

std::string CellRef(int sheetNumber, int column, int row, bool severalSheets);

}  // namespace lorvane::app::sheetsearch
