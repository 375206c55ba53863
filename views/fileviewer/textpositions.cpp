#include "views/fileviewer/textpositions.h"

#include <algorithm>

namespace lorvane {

TTextPositions::TTextPositions(std::string_view text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '\r' && text[i + 1] == '\n') {
            pairs_.push_back(static_cast<int>(i));
            ++i;
        }
    }
}

int TTextPositions::ToEditor(int offset) const {
    // Every pair that ends at or before `offset` has given up one character.
    const auto n = std::upper_bound(pairs_.begin(), pairs_.end(), offset - 1) - pairs_.begin();
    return offset - static_cast<int>(n);
}

int TTextPositions::ToText(int pos) const {
    // Pair k (0-based) sits at editor position pairs_[k] - k.
    int lo = 0;
    int hi = static_cast<int>(pairs_.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (pairs_[static_cast<size_t>(mid)] - mid < pos) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return pos + lo;
}

}  // namespace lorvane
