#include "matchcounter.h"

#include <cstring>

#include "pcreregex.h"

namespace search {
namespace {

// The first CR or LF at or after `from`, or text.size().
size_t LineEnd(std::string_view text, size_t from) {
    const char* base = text.data();
    const char* end = base + text.size();
    const char* lf = static_cast<const char*>(std::memchr(base + from, '\n', text.size() - from));
    const char* stop = lf != nullptr ? lf : end;
    const char* cr = static_cast<const char*>(std::memchr(base + from, '\r', static_cast<size_t>(stop - (base + from))));
    return static_cast<size_t>((cr != nullptr ? cr : stop) - base);
}

// The start of the line holding `at`, looking back no further than `floor`.
size_t LineStart(std::string_view text, size_t floor, size_t at) {
    const char* base = text.data();
    const void* lf = memrchr(base + floor, '\n', at - floor);
    const size_t afterLf = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - base) + 1 : floor;
    const void* cr = memrchr(base + afterLf, '\r', at - afterLf);
    return cr != nullptr ? static_cast<size_t>(static_cast<const char*>(cr) - base) + 1 : afterLf;
}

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
            if (end >= text.size()) return total;
            pos = end + 1;
        }
    }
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
        if (finder_.Find(text, 0) == LiteralFinder::npos) return 0;
    }
    return CountSubject(text);
}

}  // namespace search
