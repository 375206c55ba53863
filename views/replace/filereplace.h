// Replacing every match of the last search's pattern in a text file, line by
// line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lorvane::app::search {
class TPcreRegEx;
}
namespace lorvane::platform {
class RunFolder;
}

namespace lorvane::views::replace {

// The text with every match of `re` replaced by the expansion of its
// replacement text, line by line (a line ends at CR LF, CR or LF). Each line
// keeps its own line end and a last line without one stays so: outside the
// replaced matches the text is unchanged. As for the search, the text ends
// at its first NUL byte: the bytes from there on are kept as they are. Adds
// the number of replaced matches to `occurrences`.
std::string ReplaceInText(app::search::TPcreRegEx& re, std::string_view text, int64_t& occurrences);

// Reads the file, replaces and writes it back (RewriteTextFile, which may
// keep a passing copy in `copies`); a file in which nothing was
// replaced is not written (its bytes and time stay as they were). Returns
// the number of replaced matches. Throws TFileError when the file
// cannot be read or written; the file is then as it was.
int64_t ReplaceInFile(app::search::TPcreRegEx& re, const std::string& path, const platform::RunFolder& copies);

}  // namespace lorvane::views::replace
