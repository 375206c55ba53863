/*
 * Visits the lines of a text that can hold a match. When every match needs a literal,
 * LiteralFinder jumps from hit to hit instead of walking each line. Without such a literal, every
 * line is visited. Line indexes stay exact because the breaks skipped between hits are counted.
 */
#include "app/search/candidatelines.h"

#include <algorithm>
#include <cstring>

#include "app/search/literalscan.h"
#include "app/search/patternliterals.h"
#include "app/search/pcreregex.h"
#include "app/search/textlines.h"

namespace lorvane::app::search {
namespace {

// Where the line after the one ending at `end` (a CR or LF) begins.
size_t NextLine(std::string_view text, size_t end) {
    // A CR followed by LF is one break: in "a\r\nb", the line ending at 1 is followed by one
    // starting at 3.
    return text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? end + 2 : end + 1;
}

}  // namespace

void ForEachCandidateLine(TPcreRegEx& pattern, std::string_view text,
                          const std::function<void(const CandidateLine&)>& visit) {
    pattern.Compile();
    const PatternLiterals literals = AnalysePattern(pattern.RegEx(), (pattern.Options() & preCaseLess) != 0);
    if (literals.neverMatches) return;
    if (literals.required.find_first_of("\r\n") != std::string::npos) return;  // a line holds no line break
    if (literals.required.empty()) {
        size_t index = 0;
        for (size_t pos = 0; pos < text.size(); ++index) {
            const size_t end = LineEnd(text, pos);
            visit(CandidateLine{index, pos, text.substr(pos, end - pos)});
            // A last line without a break ends the walk here; a text ending in a break stops at
            // the loop test, so no empty line is added.
            if (end >= text.size()) return;
            pos = NextLine(text, end);
        }
        return;
    }
    const LiteralFinder finder(literals.required, literals.caseless);
    size_t index = 0;  // of the line starting at `pos`
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t hit = finder.Find(text, pos);
        if (hit == LiteralFinder::npos) return;
        const size_t start = LineStart(text, pos, hit);
        // The index catches up by the breaks between pos and the hit's line: with pos 0 in
        // "a\nb\nxfoo", the hit at 5 starts its line at 4, giving index 2.
        index += CountLineBreaks(text.substr(pos, start - pos));
        const size_t end = LineEnd(text, hit);
        visit(CandidateLine{index, start, text.substr(start, end - start)});
        if (end >= text.size()) return;
        pos = NextLine(text, end);
        ++index;
    }
}

}  // namespace lorvane::app::search
