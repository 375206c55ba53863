#include "cellref.h"

#include <cstdint>
#include <limits>

namespace sheetsearch {
namespace {

// Leading decimal digits of s from i, advancing i; false when there are
// none or they do not fit an int.
bool ReadNumber(std::string_view s, size_t& i, int& out) {
    const size_t start = i;
    int64_t n = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        n = n * 10 + (s[i] - '0');
        if (n > std::numeric_limits<int>::max()) return false;
        ++i;
    }
    out = static_cast<int>(n);
    return i > start;
}

}  // namespace

std::string ColumnLetters(int column) {
    std::string letters;
    for (int n = column; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters;
}

std::string CellRef(int sheetNumber, int column, int row, bool severalSheets) {
    std::string ref = severalSheets ? "S" + std::to_string(sheetNumber) + "-" : std::string();
    return ref + ColumnLetters(column) + std::to_string(row);
}

bool ParseCellRef(std::string_view ref, int& sheetNumber, int& column, int& row) {
    size_t i = 0;
    sheetNumber = 1;
    if (ref.size() > 1 && ref[0] == 'S' && ref[1] >= '0' && ref[1] <= '9') {
        i = 1;
        if (!ReadNumber(ref, i, sheetNumber) || i >= ref.size() || ref[i] != '-' || sheetNumber < 1) return false;
        ++i;
    }
    int64_t col = 0;
    const size_t lettersStart = i;
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z') {
        col = col * 26 + (ref[i] - 'A' + 1);
        if (col > std::numeric_limits<int>::max()) return false;
        ++i;
    }
    if (i == lettersStart || !ReadNumber(ref, i, row) || i != ref.size() || row < 1) return false;
    column = static_cast<int>(col);
    return true;
}

}  // namespace sheetsearch
