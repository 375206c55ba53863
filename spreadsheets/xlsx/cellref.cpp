/*
 * Turns a reference such as B14 into zero-based row 13 and column 1 in one left-to-right pass over
 * quotes, letters and digits.
 */
#include "spreadsheets/xlsx/cellref.h"

#include <cstdint>
#include <string>

#include "spreadsheets/model/columnletters.h"

namespace lorvane::spreadsheets {

void ParseCellRef(std::u16string_view ref, int& row, int& column) {
    size_t i = 0;
    while (i < ref.size() && (ref[i] == u'"' || ref[i] == u'\'')) ++i;
    std::string letters;
    // Past three letters no column can be within the limit; the count only
    // needs to show that.
    const auto isLetter = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
    while (i < ref.size() && isLetter(ref[i])) {
        // Extra letters are still consumed, so the digits are found after them.
        if (letters.size() < 4) letters += static_cast<char>(ref[i]);
        ++i;
    }
    int64_t number = 0;
    bool tooLarge = false;
    while (i < ref.size() && ref[i] >= u'0' && ref[i] <= u'9') {
        // Once past the limit the number stops growing, so a long run of digits cannot overflow.
        if (!tooLarge) number = number * 10 + (ref[i] - u'0');
        if (number > kXlsxRowLimit) tooLarge = true;
        ++i;
    }
    // No digits leave number at 0 and give -1; for B14, 14 - 1 gives 13.
    row = tooLarge ? -1 : static_cast<int>(number) - 1;
    column = ColumnLettersToIndex(letters, kXlsxColumnLimit);
}

}  // namespace lorvane::spreadsheets
