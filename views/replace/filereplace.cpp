#include "filereplace.h"

#include "pcreregex.h"
#include "textfilerewrite.h"
#include "textlines.h"

namespace replace {

std::string ReplaceInText(search::TPcreRegEx& re, std::string_view text, int64_t& occurrences) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    // A NUL byte is kept as an ordinary character: cutting the text there
    // would drop the rest of the file when it is written back.
    for (std::string_view line : search::SplitLines(text)) {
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
        out += "\r\n";
    }
    return out;
}

int64_t ReplaceInFile(search::TPcreRegEx& re, const std::string& path) {
    const std::string text = ReadTextFile(path);
    int64_t occurrences = 0;
    const std::string replaced = ReplaceInText(re, text, occurrences);
    RewriteTextFile(path, replaced);
    return occurrences;
}

}  // namespace replace
