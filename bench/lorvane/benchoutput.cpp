/*
 * Escapes a file name byte by byte so it fits in one tab-separated row. Backslash, tab and newline
 * get two-character escapes, and other control bytes and DEL become \xHH in uppercase hex.
 */
#include "bench/lorvane/benchoutput.h"

namespace lorvane::bench {

std::string EscapeName(std::string_view name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(name.size());
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace lorvane::bench
