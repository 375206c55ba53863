/*
 * Turns the "Files to search" and exclude texts into mask lists: CommaSplit cuts at unquoted
 * commas, TrimBlanks strips each token, and IncludeMasks widens the include text with the format
 * table's archive masks.
 */
#include "app/search/masks.h"

#include "app/core/lvstr.h"
#include "app/search/formattable.h"

namespace lorvane::app::search {

std::vector<std::string> CommaSplit(std::string_view text) {
    std::vector<std::string> out;
    std::string token;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Each quote flips the state and is still kept in the token; an unclosed quote makes the
        // rest of the text one token.
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) {
            out.push_back(token);
            token.clear();
            continue;
        }
        token += c;
    }
    // Examples: "a,,b" gives a, an empty token, and b; "a," gives only a; an empty text gives no
    // token at all.
    if (!text.empty() && !(text.back() == ',' && !quoted && token.empty())) out.push_back(token);
    return out;
}

std::string UpperAscii(std::string_view text) {
    std::string s(text);
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return s;
}

std::string TrimBlanks(std::string_view text) {
    size_t b = 0;
    size_t e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    return std::string(text.substr(b, e - b));
}

std::string IncludeMasks(std::string_view fileSpec, bool searchArchives) {
    std::string s = UpperAscii(fileSpec);
    // rfind at position 0 is a starts-with test: "*.TXT,*.*" collapses to "*.*", which the archive
    // masks then leave alone.
    if (s.rfind("*.*", 0) == 0 || s.find(",*.*") != std::string::npos) s = "*.*";
    if (searchArchives && s != "*.*") {
        for (const FormatRow& row : Formats()) {
            if (!IsArchive(row)) continue;
            std::string mask(1, '*');
            mask += row.extension;
            // A plain substring test against the whole spec; missing masks are appended in the
            // order Formats() returns.
            if (s.find(mask) == std::string::npos) {
                s += ',';
                s += mask;
            }
        }
    }
    return s;
}

std::vector<std::string> WalkMasks(std::string_view includeSpec) {
    std::vector<std::string> masks = CommaSplit(includeSpec);
    for (std::string& m : masks) m = TrimBlanks(m);
    return masks;
}

std::vector<std::string> ExcludeMasks(std::string_view excludeText) {
    const std::string text = TrimBlanks(excludeText);
    if (text.empty()) return {};
    if (text.find(',') == std::string::npos) return {text};
    return WalkMasks(text);
}

std::vector<std::string> ArchivePhaseMasks(std::string_view fileSpec) {
    const std::string s = UpperAscii(fileSpec);
    std::vector<std::string> masks;
    // pos is a 1-based position that NextToken advances; an empty spec never enters the loop and
    // gives no masks.
    int pos = 1;
    while (pos > 0 && pos <= static_cast<int>(s.size())) {
        std::string token;
        app::lvstr::NextToken(s, ",", pos, token);
        masks.push_back(TrimBlanks(token));
    }
    return masks;
}

}  // namespace lorvane::app::search
