// The cell references of the match list: "S", the sheet's one-based number
// and "-" when the workbook has several sheets, then the column letters and
// the one-based row ("B14", "S2-B14"). The spreadsheet search writes them;
// the spreadsheet viewer reads them back into their parts to position its
// grid.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace lorvane::spreadsheets {

// A number in a reference that is not an integer.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Letters of a one-based column number in bijective base 26: 1 is A, 26 Z,
// 27 AA, 702 ZZ, 703 AAA. Empty for numbers below 1.
std::string ColumnLetters(int column);

std::string CellRef(int sheetNumber, int column, int row, bool severalSheets);

struct CellRefParts {
    int sheetNumber = 0;  // one-based; 0 when the reference names no sheet
    std::string letters;  // the column's letters as written
    int row = 0;          // one-based as written (not checked against any sheet)
};

// A sheet prefix is "S", a number and "-"; a reference without "-" that
// starts with S is a column's letters (S5, SA12). The letters are the
// leading A-Z run of the rest and the row everything after them. Throws
// EConvertError ("'x' is not a valid integer value") when the sheet number
// or the row is not an integer.
CellRefParts SplitCellRef(std::string_view ref);

// Trimmed of blanks and control characters, an optional sign and decimal
// digits that fit an int; EConvertError otherwise.
int StrToInt(std::string_view text);

}  // namespace lorvane::spreadsheets
