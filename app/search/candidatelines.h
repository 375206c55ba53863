// The lines of a text that can hold a match of the search pattern, split as
// SplitLines splits them (at CR, LF or CR LF; a final line break adds no
// line), found without running the pattern on every line: when every match
// needs a literal, only the lines holding it are visited, the others are
// counted past. Showing a large file's matches then costs a scan of its
// bytes, not a pattern run and a copy per line.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace lorvane::app::search {

class TPcreRegEx;

struct CandidateLine {
    size_t index = 0;   // 0-based line number
    size_t offset = 0;  // of the line's first byte in the text
    std::string_view text;
};

// Calls `visit` in order for every line that may hold a match; the caller
// runs the pattern on it (the pattern object is free for that). Compiles the
// pattern first (throws TPcreRegExError as MatchFirst would).
void ForEachCandidateLine(TPcreRegEx& pattern, std::string_view text,
                          const std::function<void(const CandidateLine&)>& visit);

}  // namespace lorvane::app::search
