// Line handling shared by the per-file search and the match list: lines end
// at CR, LF or CR LF, and a NUL byte ends a loaded text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lorvane::app::search {

// The text up to its first NUL byte.
std::string_view CutAtNul(std::string_view text);

// The lines of a text (a final line break adds no empty line).
std::vector<std::string_view> SplitLines(std::string_view text);

// The first CR or LF at or after `from`, or text.size(): where the line
// holding `from` ends.
size_t LineEnd(std::string_view text, size_t from);
// The line breaks in a text, a CR LF counting once.
size_t CountLineBreaks(std::string_view text);
// The start of the line holding `at`, looking back no further than `floor`.
size_t LineStart(std::string_view text, size_t floor, size_t at);

// Each line followed by CR LF.
std::string JoinLinesCrLf(std::string_view text);

// The searched text of a converted PDF: every line without leading and
// trailing blanks and control characters, each followed by one blank.
std::string PdfSearchText(std::string_view text);

// Every CR LF replaced by one blank.
std::string CrLfToBlank(std::string_view text);

}  // namespace lorvane::app::search
