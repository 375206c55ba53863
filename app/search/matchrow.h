// One row of the match list, without its formatting: the display turns the
// marks into bold runs (and a yellow background for excerpts).
#pragma once

#include <string>
#include <vector>

namespace search {

struct MatchMark {
    size_t offset = 0;  // 0-based in LineText
    size_t length = 0;
};

struct TMatchRow {
    // Text rows: the 1-based line number; spreadsheet rows: the CellRef;
    // binary excerpts: empty.
    std::string LineNumber;
    // The plain text: the line, the excerpt or the cell text.
    std::string LineText;
    std::vector<MatchMark> Marks;
    bool Excerpt = false;  // a binary excerpt (marks get a yellow background)
};

}  // namespace search
