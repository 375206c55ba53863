/*
 * Checks a search's inputs in the window's order and turns the search text into the pattern and
 * options passed to the regex object. CheckFolder runs first, CheckInputs second, and
 * BuildSearchPattern escapes the text for Literal and wraps it for whole words.
 */
#include "app/search/searchpattern.h"

#include <filesystem>

#include "app/search/pcreregex.h"
#include "app/search/searchrequest.h"

namespace lorvane::app::search {

const char kNoDirectoryMessage[] = "A directory must be selected - You cannot select ";
const char kSpecAndTextMessage[] = "File specification and search text must be entered";

std::optional<std::string> CheckFolder(const SearchRequest& request) {
    std::error_code ec;
    // An error while testing the folder counts as no folder. The message ends with the selected
    // node's text.
    if (request.folder.empty() || request.folderIsTreeRoot || !std::filesystem::is_directory(request.folder, ec)) {
        return std::string(kNoDirectoryMessage) + request.selectedNodeText;
    }
    return std::nullopt;
}

std::optional<std::string> CheckInputs(const SearchRequest& request) {
    // The file specification may be empty only for a listed-files search.
    if (request.fileSpec.empty() && !request.searchListedOnly) return std::string(kSpecAndTextMessage);
    if (request.searchText.empty()) return std::string(kSpecAndTextMessage);
    if (!request.literal) {
        // Only a search text equal to one of these is refused; "a*" passes.
        static const char* const lone[] = {"+", "*", ".", "^", "$", ".+", ".*", "?"};
        for (const char* s : lone) {
            if (request.searchText == s) {
                return "Regular expression error:\nSearch pattern cannot consist only of \"" + request.searchText +
                       "\"\nunless you check the Literal option";
            }
        }
    }
    return std::nullopt;
}

// For "a.b\", the backslash pass gives "a.b\\" and the '.' pass then gives "a\.b\\". With '.'
// first, the backslash pass would double the added escape, giving "a\\.b\\".
std::string EscapeLiteral(std::string_view text) {
    // One pass per character in this order; the backslash goes first so
    // that the backslashes added later are not doubled.
    static const char order[] = "\\|&^$.*+-[]}{)(?";
    std::string s(text);
    for (const char* c = order; *c != '\0'; ++c) {
        std::string out;
        out.reserve(s.size() + 8);
        for (char x : s) {
            if (x == *c) out += '\\';
            out += x;
        }
        s.swap(out);
    }
    return s;
}

std::string BuildSearchPattern(std::string_view text, bool literal, bool wholeWords) {
    std::string p = literal ? EscapeLiteral(text) : std::string(text);
    if (wholeWords) p = "\\b" + p + "\\b";
    return p;
}

// Lazy quantifiers always; caseless is added unless case-sensitive is asked.
unsigned PatternOptions(bool caseSensitive) { return preUnGreedy | (caseSensitive ? 0u : unsigned{preCaseLess}); }

}  // namespace lorvane::app::search
