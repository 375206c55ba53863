// The rows of the match list, without their formatting: the display turns
// the marks into bold runs (and a yellow background for excerpts).
//
// A list can hold millions of rows (every matching cell of a workbook), so
// the rows are kept compact: a row keeps at most the part of its line that
// the list shows or prints, marks inside that part only, and its texts and
// marks live in shared blocks, a text or mark list equal to the previous
// row's stored once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lorvane::app::search {

struct MatchMark {
    uint32_t offset;  // 0-based in LineText
    uint32_t length;
    bool operator==(const MatchMark&) const = default;
};

// One row on its own, as a caller builds it.
struct TMatchRow {
    // Text rows: the 1-based line number; spreadsheet rows: the CellRef;
    // binary excerpts: empty.
    std::string LineNumber;
    // The plain text: the line, the excerpt or the cell text.
    std::string LineText;
    std::vector<MatchMark> Marks;
    bool Excerpt = false;  // a binary excerpt (marks get a yellow background)
};

// A row held by TMatchRows: views into the list, valid while it lives.
struct TMatchRowView {
    std::string_view LineNumber;
    std::string_view LineText;
    std::span<const MatchMark> Marks;
    bool Excerpt = false;
};

class TMatchRows {
public:
    // No screen shows more of a line, and the print feed keeps less.
    static constexpr size_t kMaxLineChars = 4000;

    explicit TMatchRows(size_t maxLineChars = kMaxLineChars);

    // How much of a line a row keeps.
    size_t MaxLineChars() const { return maxLineChars_; }

    // Appends a row: the text cut to MaxLineChars, the marks that begin
    // beyond the cut dropped and one that reaches past it shortened. A
    // caption longer than 255 characters is cut.
    void Add(std::string_view lineNumber, std::string_view text, std::span<const MatchMark> marks,
             bool excerpt = false);
    void Add(const TMatchRow& row) { Add(row.LineNumber, row.LineText, row.Marks, row.Excerpt); }

    size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    TMatchRowView operator[](size_t i) const;
    void clear();

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TMatchRowView;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = TMatchRowView;
        const_iterator() = default;
        const_iterator(const TMatchRows* rows, size_t i) : rows_(rows), i_(i) {}
        TMatchRowView operator*() const { return (*rows_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++i_;
            return old;
        }
        bool operator==(const const_iterator& other) const { return i_ == other.i_; }

    private:
        const TMatchRows* rows_ = nullptr;
        size_t i_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, rows_.size()}; }

private:
    // Fixed blocks that never move, so a row's pointers stay valid while
    // the list grows and a growing list is never copied over.
    template <typename T, size_t kBlock>
    class BlockStore {
    public:
        const T* Store(std::span<const T> items);
        void Clear() {
            blocks_.clear();
            used_ = kBlock;
        }

    private:
        std::vector<std::unique_ptr<T[]>> blocks_;
        size_t used_ = kBlock;
    };

    struct Row {
        const char* caption;
        const char* text;
        const MatchMark* marks;
        uint32_t textLength;
        uint16_t markCount;
        uint8_t captionLength;
        bool excerpt;
    };
    static_assert(sizeof(Row) == 32, "a stored row is meant to take 32 bytes");

    size_t maxLineChars_;
    std::deque<Row> rows_;
    std::vector<MatchMark> kept_;  // the marks of the row being added
    BlockStore<char, 1u << 20> chars_;
    BlockStore<MatchMark, 1u << 14> marks_;
};

}  // namespace lorvane::app::search
