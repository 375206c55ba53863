// Counts the matches of the search pattern in a file's text, as the match
// loop of the pattern object would (MatchFirst, then MatchNext until false),
// but fast: a literal that every match needs is first looked for in the
// whole buffer, and only the lines that hold it are matched; a pattern that
// is a plain literal is counted by the scan alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/search/literalscan.h"
#include "app/search/patternliterals.h"

namespace lorvane::app::search {

class TPcreRegEx;

class MatchCounter {
public:
    // Compiles the pattern (throws TPcreRegExError) and reads its literals.
    explicit MatchCounter(TPcreRegEx& pattern);

    // Text split into lines at CR, LF or CR LF; every match of every line.
    int64_t CountLines(std::string_view text);
    // The whole text as one subject.
    int64_t CountWhole(std::string_view text);

private:
    int64_t CountSubject(std::string_view bytes);

    TPcreRegEx& pattern_;
    PatternLiterals literals_;
    LiteralFinder finder_;
    std::u16string wide_;
};

}  // namespace lorvane::app::search
