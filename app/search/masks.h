// File masks of a search: the include masks, the exclude masks and
// the masks of the archive phase, all cut by the quote-aware comma split.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lorvane::app::search {

// Cuts at every comma outside double quotes. Quotes stay in the tokens; two
// adjacent commas give an empty token; a comma at the very end adds none.
std::vector<std::string> CommaSplit(std::string_view text);

// Letters a to z upper-cased, every other byte kept.
std::string UpperAscii(std::string_view text);
// Without leading and trailing blanks and control characters.
std::string TrimBlanks(std::string_view text);

// The include masks S (the "Files to search" text): upper-cased; "*.*" when
// it starts with "*.*" or holds ",*.*"; with archives searched (and S not "*.*") extended by
// the mask of every archive extension of the format table (",*.ZIP",
// ",*.RAR", ",*.CAB") unless S names it already.
std::string IncludeMasks(std::string_view fileSpec, bool searchArchives);

// One walk mask per token of S, each trimmed.
std::vector<std::string> WalkMasks(std::string_view includeSpec);

// The exclude masks in the order typed, each trimmed (an empty token gives an
// empty mask, which never matches); none for a blank text.
std::vector<std::string> ExcludeMasks(std::string_view excludeText);

// The masks of the archive phase: the "Files to search" text as typed, upper-
// cased, cut into tokens (quote-aware), each trimmed.
std::vector<std::string> ArchivePhaseMasks(std::string_view fileSpec);

}  // namespace lorvane::app::search
