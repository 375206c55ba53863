/*
 * Formats one-based spreadsheet positions as text cell references for the match list.
 */
#include "app/sheetsearch/cellref.h"

namespace lorvane::app::sheetsearch {

std::string ColumnLetters(int column) {
    std::string letters;
    // For 28: (28-1)%26 = 1 gives B, then n = 27/26 = 1 and (1-1)%26 = 0 puts A in front, giving
    // AB.
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters;
}

std::string CellRef(int sheetNumber, int column, int row, bool severalSheets) {
    std::string ref = severalSheets ? "S" + std::to_string(sheetNumber) + "-" : std::string();
    return ref + ColumnLetters(column) + std::to_string(row);
}

}  // namespace lorvane::app::sheetsearch
