#include "views/replace/filereplace.h"

#include "app/search/pcreregex.h"
#include "app/search/textlines.h"
#include "views/replace/textfilerewrite.h"

namespace lorvane::views::replace {
namespace {

// The line end that follows `line` in `text`: CR LF, CR, LF, or nothing for
// a last line without one.
std::string_view LineEnd(std::string_view text, std::string_view line) {
    const size_t end = static_cast<size_t>(line.data() - text.data()) + line.size();
    if (end >= text.size()) return {};
    const size_t length = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1;
    return text.substr(end, length);
}

}  // namespace

std::string ReplaceInText(app::search::TPcreRegEx& re, std::string_view text, int64_t& occurrences) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    // The search's text of a file ends at its first NUL byte, also in the
    // middle of a line: only what it counted and listed is replaced, and
    // every byte from the NUL on is written back as it was.
    const std::string_view searched = app::search::CutAtNul(text);
    for (std::string_view line : app::search::SplitLines(searched)) {
        re.SetSubjectText(std::string(line));
        if (re.MatchFirst()) {
            re.ReplaceMatch();
            ++occurrences;
            while (re.MatchNext()) {
                re.ReplaceMatch();
                ++occurrences;
            }
            out += re.SubjectText();
        } else {
            out += line;
        }
        // Each line keeps its own end: a shell script with LF ends must still
        // run, and a file that mixes them must not change where nothing matched.
        out += LineEnd(searched, line);
    }
    out += text.substr(searched.size());
    return out;
}

int64_t ReplaceInFile(app::search::TPcreRegEx& re, const std::string& path, const platform::RunFolder& copies) {
    const std::string text = ReadTextFile(path);
    int64_t occurrences = 0;
    const std::string replaced = ReplaceInText(re, text, occurrences);
    if (occurrences > 0) RewriteTextFile(path, replaced, copies);
    return occurrences;
}

}  // namespace lorvane::views::replace
