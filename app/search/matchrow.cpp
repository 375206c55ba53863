#include "app/search/matchrow.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace lorvane::app::search {

template <typename T, size_t kBlock>
const T* TMatchRows::BlockStore<T, kBlock>::Store(std::span<const T> items) {
    if (items.empty()) return nullptr;
    if (blocks_.empty() || kBlock - used_ < items.size()) {
        // Left uninitialised: a block costs memory only as rows fill it.
        blocks_.push_back(std::unique_ptr<T[]>(new T[kBlock]));
        used_ = 0;
    }
    T* at = blocks_.back().get() + used_;
    std::copy(items.begin(), items.end(), at);
    used_ += items.size();
    return at;
}

TMatchRows::TMatchRows(size_t maxLineChars)
    : maxLineChars_(std::min<size_t>(maxLineChars, std::numeric_limits<uint16_t>::max())) {}

void TMatchRows::Add(std::string_view lineNumber, std::string_view text, std::span<const MatchMark> marks,
                     bool excerpt) {
    lineNumber = lineNumber.substr(0, std::numeric_limits<uint8_t>::max());
    text = text.substr(0, maxLineChars_);
    // Marks come in order; those past the cut are not shown or printed.
    std::vector<MatchMark>& kept = kept_;
    kept.clear();
    for (const MatchMark& m : marks) {
        if (m.offset >= text.size()) break;
        kept.push_back(
            MatchMark{m.offset, std::min<uint32_t>(m.length, static_cast<uint32_t>(text.size()) - m.offset)});
    }
    Row row{};
    row.captionLength = static_cast<uint8_t>(lineNumber.size());
    row.textLength = static_cast<uint32_t>(text.size());
    row.markCount = static_cast<uint16_t>(kept.size());
    row.excerpt = excerpt;
    row.caption = chars_.Store(std::span<const char>(lineNumber.data(), lineNumber.size()));
    // A repeated cell or line gives the same text and marks row after row.
    const Row* last = rows_.empty() ? nullptr : &rows_.back();
    if (last != nullptr && last->textLength == text.size() &&
        (text.empty() || std::memcmp(last->text, text.data(), text.size()) == 0)) {
        row.text = last->text;
    } else {
        row.text = chars_.Store(std::span<const char>(text.data(), text.size()));
    }
    if (last != nullptr && last->markCount == kept.size() && std::equal(kept.begin(), kept.end(), last->marks)) {
        row.marks = last->marks;
    } else {
        row.marks = marks_.Store(kept);
    }
    rows_.push_back(row);
}

TMatchRowView TMatchRows::operator[](size_t i) const {
    const Row& r = rows_[i];
    return TMatchRowView{std::string_view(r.caption, r.captionLength), std::string_view(r.text, r.textLength),
                         std::span<const MatchMark>(r.marks, r.markCount), r.excerpt};
}

void TMatchRows::clear() {
    rows_.clear();
    chars_.Clear();
    marks_.Clear();
}

}  // namespace lorvane::app::search
