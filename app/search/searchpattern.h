// The checks of a search's inputs and the pattern built from the search text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lorvane::app::search {

struct SearchRequest;

extern const char kNoDirectoryMessage[];  // followed by the selected node's text
extern const char kSpecAndTextMessage[];

// The folder check: the message, or nullopt when a folder is selected and
// is on the disk (a chosen folder may have been deleted since).
std::optional<std::string> CheckFolder(const SearchRequest& request);
// The checks after the folder, in their order: the message of the first that
// fails, or nullopt.
std::optional<std::string> CheckInputs(const SearchRequest& request);

// Every \ | & ^ $ . * + - [ ] } { ) ( ? escaped with a backslash.
std::string EscapeLiteral(std::string_view text);
// The pattern of a search text: escaped with Literal, wrapped in \b for
// whole words.
std::string BuildSearchPattern(std::string_view text, bool literal, bool wholeWords);
// The pattern object's options: lazy quantifiers, caseless unless asked.
unsigned PatternOptions(bool caseSensitive);

}  // namespace lorvane::app::search
