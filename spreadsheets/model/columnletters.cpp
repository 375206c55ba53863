#include "spreadsheets/model/columnletters.h"

#include <cstdint>

namespace lorvane::spreadsheets {

int ColumnLettersToIndex(std::string_view letters, int limit) {
    if (letters.empty()) return limit >= 1 ? 0 : -1;
    int64_t number = 0;
    for (char c : letters) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (c < 'A' || c > 'Z') return -1;
        number = number * 26 + (c - 'A' + 1);
        // Stop before the number can overflow; it is already too large.
        if (number > limit) return -1;
    }
    return static_cast<int>(number - 1);
}

}  // namespace lorvane::spreadsheets
