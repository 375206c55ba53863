// A match row's cell reference read back into its parts, as the spreadsheet
// viewer takes it to position its grid: "B14", "AB3", or "S2-C7" for the
// second of several sheets (the spreadsheet search writes them).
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
