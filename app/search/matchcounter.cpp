/*
 * Counts pattern matches without running the regex on text that cannot match. AnalysePattern
 * yields a required literal, and the LiteralFinder locates it. Only the lines holding that
 * literal, or the whole text when the literal is present, go through CountWide on a widened copy.
 */
#include "app/search/matchcounter.h"

#include <cstring>

#include "app/search/pcreregex.h"
#include "app/search/textlines.h"

namespace lorvane::app::search {
namespace {

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

}  // namespace

MatchCounter::MatchCounter(TPcreRegEx& pattern) : pattern_(pattern) {
    pattern_.Compile();
    literals_ = AnalysePattern(pattern_.RegEx(), (pattern_.Options() & preCaseLess) != 0);
    if (!literals_.required.empty()) finder_ = LiteralFinder(literals_.required, literals_.caseless);
}

int64_t MatchCounter::CountSubject(std::string_view bytes) {
    if (bytes.empty()) return 0;
    WidenSubject(bytes, wide_);
    return pattern_.CountWide(wide_);
}

int64_t MatchCounter::CountLines(std::string_view text) {
    if (literals_.neverMatches) return 0;
    if (!finder_.Empty()) {
        // A line never holds a line break, so neither does a match.
        if (HasLineBreak(literals_.required)) return 0;
        if (literals_.pureLiteral) return finder_.Count(text);
        int64_t total = 0;
        size_t pos = 0;
        for (;;) {
            const size_t hit = finder_.Find(text, pos);
            if (hit == LiteralFinder::npos) return total;
            const size_t start = LineStart(text, pos, hit);
            const size_t end = LineEnd(text, hit);
            total += CountSubject(text.substr(start, end - start));
            // Searching resumes after the line's end, so a line with several hits is matched once;
            // a line that reaches the end of the text stops the loop.
            if (end >= text.size()) return total;
            pos = end + 1;
        }
    }
    // Without a required literal, every line is matched one by one.
    int64_t total = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = LineEnd(text, pos);
        total += CountSubject(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return total;
}

int64_t MatchCounter::CountWhole(std::string_view text) {
    if (literals_.neverMatches) return 0;
    if (!finder_.Empty()) {
        if (literals_.pureLiteral) return finder_.Count(text);
        // A regex that needs the literal cannot match where the literal is absent, so the regex
        // run is skipped.
        if (finder_.Find(text, 0) == LiteralFinder::npos) return 0;
    }
    return CountSubject(text);
}

}  // namespace lorvane::app::search
