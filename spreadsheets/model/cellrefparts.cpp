/*
 * Builds and parses the textual cell references of search results: ColumnLetters and CellRef write
 * them, and SplitCellRef takes them apart, with StrToInt reading the numbers.
 */
#include "spreadsheets/model/cellrefparts.h"

#include <charconv>

namespace lorvane::spreadsheets {

std::string ColumnLetters(int column) {
    std::string letters;
    // Each step takes the last letter from (n - 1) % 26 and moves on to (n - 1) / 26: 28 gives B,
    // then 1 gives A, so AB.
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters;
}

std::string CellRef(int sheetNumber, int column, int row, bool severalSheets) {
    std::string ref;
    if (severalSheets) {
        ref += 'S';
        ref += std::to_string(sheetNumber);
        ref += '-';
    }
    ref += ColumnLetters(column);
    ref += std::to_string(row);
    return ref;
}

int StrToInt(std::string_view text) {
    std::string_view s = text;
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int value = 0;
    const auto result = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars takes a "-" but no "+", so "+-5" is caught here as well.
    if (s.empty() || s.front() == '+' || result.ec != std::errc() || result.ptr != s.data() + s.size()) {
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    }
    return value;
}

CellRefParts SplitCellRef(std::string_view ref) {
    CellRefParts out;
    std::string_view rest = ref;
    const size_t dash = ref.find('-');
    if (!ref.empty() && ref.front() == 'S' && dash != std::string_view::npos) {
        // The sheet number is the text between "S" and the first "-": "S2-B14" gives 2.
        out.sheetNumber = StrToInt(ref.substr(1, dash - 1));
        rest = ref.substr(dash + 1);
    }
    size_t letters = 0;
    while (letters < rest.size() && rest[letters] >= 'A' && rest[letters] <= 'Z') ++letters;
    out.letters = std::string(rest.substr(0, letters));
    // A reference with no digits after the letters throws, since StrToInt rejects an empty text.
    out.row = StrToInt(rest.substr(letters));
    return out;
}

}  // namespace lorvane::spreadsheets
