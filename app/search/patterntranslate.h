// Turns a typed pattern (UTF-8) into the UTF-16 pattern that PCRE2 compiles
// over byte-mapped subjects (see pcreregex.h). Only what means a code-page
// byte changes: escapes \xHH, \x{HH}, \o{...} and octal escapes whose value
// lies in 0x80..0x9F become the code page's characters there, and a class
// range whose ends are code-page bytes becomes the set of those bytes'
// characters (so [\x80-\xFF] keeps meaning "bytes 0x80 to 0xFF"). Everything
// else is copied unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lorvane::app::search {

struct TranslatedPattern {
    std::u16string text;
    // For every code unit of `text` (and one more for its end): the
    // 0-based character position in the typed pattern it came from.
    std::vector<size_t> sourceChar;
};

TranslatedPattern TranslatePattern(std::string_view typedUtf8);

}  // namespace lorvane::app::search
