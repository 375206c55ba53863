// The raw bytes of a WordPerfect file made searchable: the search, its match
// list and the file viewer all read such a file as raw bytes and must agree
// on where its words stand.
#pragma once

#include <span>

namespace lorvane::platform {

// True when `bytes` are a WordPerfect file (they start with FF "WPC"); its
// bytes 80 and CF hex, which part its words, then become blanks in place.
// Anything else is left as it is.
bool BlankWordPerfectCodes(std::span<char> bytes);

}  // namespace lorvane::platform
