// The match list of one result row, rebuilt from the row's converted text or
// the file itself with the current pattern: one row per matching line of a
// text file, one excerpt per match of a binary file (at most MaxMatches,
// none for a match longer than MaxMatchLen), one row per matching cell of a
// spreadsheet. The display adds the formatting from the marks. A row keeps
// no more of its line than the rows' MaxLineChars.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/search/matchrow.h"
#include "app/search/pcreregex.h"
#include "app/search/resultrow.h"
#include "app/search/searchservices.h"

namespace lorvane::app::search {

struct MatchListSettings {
    int MaxMatchLen = 300;
    int MaxMatches = 500;
};

// The control characters removed from binary text for display: codes 0 to
// 31 except tab, line feed, form feed and carriage return.
const std::string& ControlChars();

// Appends the rows to `rows` and returns the count (matches of a text file,
// matches examined in a binary file, matching cells of a spreadsheet).
// Throws std::runtime_error when the text file to read cannot be opened.
int64_t BuildMatchRows(const TResultRow& row, TPcreRegEx& pattern, const SearchServices& services,
                       const MatchListSettings& settings, TMatchRows& rows);

}  // namespace lorvane::app::search
