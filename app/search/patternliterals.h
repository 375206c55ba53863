// What a pattern's text promises about its matches, for the whole-buffer
// prefilter: a literal that every match contains, or that every match is.
// The reading is deliberately narrow: anything it does not fully understand
// (alternation at the top, inline options, back references, \Q...) gives
// "nothing known", and the search then matches every line.
#pragma once

#include <string>
#include <string_view>

namespace lorvane::app::search {

struct PatternLiterals {
    // Every match is exactly an occurrence of `required` (no quantifiers,
    // classes, anchors or groups at all).
    bool pureLiteral = false;
    // A character that every match needs has no code-page byte: no match is
    // possible.
    bool neverMatches = false;
    // Code-page bytes that every match contains; empty when nothing is known.
    std::string required;
    bool caseless = false;
};

PatternLiterals AnalysePattern(std::string_view typedUtf8, bool caseless);

}  // namespace lorvane::app::search
