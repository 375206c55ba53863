/*
 * Turns an EPUB manifest reference into a container member name. It cuts off the fragment and
 * query, refuses references with a URI scheme, percent-decodes, joins the result to the package
 * folder unless it starts with '/', and resolves the segments. For example, folder "OEBPS/" and
 * href "../img/a%20b.xhtml#x" give "img/a b.xhtml".
 */
#include "documents/readers/epubpath.h"

#include <vector>

namespace lorvane::documents {
namespace {

// Gives the value of one hex digit in either case, or -1 for any other character.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string PercentDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // An escape needs two hex digits after '%'; a malformed or cut-off one such as "%zz" or
        // "%4" is copied as written.
        if (s[i] == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// A scheme is a letter, then letters, digits, '+', '-' or '.', up to a ':'. So "c:x" counts as a
// scheme, while "a/b:c" does not because '/' ends the check.
bool HasScheme(std::string_view href) {
    for (size_t i = 0; i < href.size(); ++i) {
        const char c = href[i];
        if (c == ':') return i > 0;
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!letter && !(i > 0 && other)) return false;
    }
    return false;
}

}  // namespace

std::string ResolveEpubHref(std::string_view folder, std::string_view href) {
    const size_t cut = href.find_first_of("#?");
    if (cut != std::string_view::npos) href = href.substr(0, cut);
    if (href.empty() || HasScheme(href)) return {};
    const std::string decoded = PercentDecode(href);
    // A leading '/' makes the reference absolute, so the folder is not put in front of it.
    const std::string joined = !decoded.empty() && decoded[0] == '/' ? decoded : std::string(folder) + decoded;
    std::vector<std::string_view> segments;
    std::string_view rest = joined;
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view seg = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        // Empty segments, from leading or doubled slashes, and "." segments are dropped.
        if (seg.empty() || seg == ".") continue;
        if (seg == "..") {
            if (!segments.empty()) segments.pop_back();
            continue;
        }
        segments.push_back(seg);
    }
    std::string out;
    for (const auto& seg : segments) {
        if (!out.empty()) out += '/';
        out += seg;
    }
    return out;
}

}  // namespace lorvane::documents
