#include "app/search/textlines.h"

#include <algorithm>
#include <cstring>

#include "platform/text/cp1252.h"

namespace lorvane::app::search {

std::string_view CutAtNul(std::string_view text) {
    const void* nul = std::memchr(text.data(), '\0', text.size());
    return nul == nullptr ? text : text.substr(0, static_cast<size_t>(static_cast<const char*>(nul) - text.data()));
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(text.substr(start, i - start));
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

size_t LineEnd(std::string_view text, size_t from) {
    const char* base = text.data();
    const char* end = base + text.size();
    const char* lf = static_cast<const char*>(std::memchr(base + from, '\n', text.size() - from));
    const char* stop = lf != nullptr ? lf : end;
    const char* cr =
        static_cast<const char*>(std::memchr(base + from, '\r', static_cast<size_t>(stop - (base + from))));
    return static_cast<size_t>((cr != nullptr ? cr : stop) - base);
}

size_t CountLineBreaks(std::string_view text) {
    const char* base = text.data();
    const char* end = base + text.size();
    size_t breaks = static_cast<size_t>(std::count(base, end, '\n'));
    for (const char* p = base; p < end;) {
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(end - p)));
        if (cr == nullptr) break;
        if (cr + 1 == end || cr[1] != '\n') ++breaks;
        p = cr + 1;
    }
    return breaks;
}

size_t LineStart(std::string_view text, size_t floor, size_t at) {
    const char* base = text.data();
    const void* lf = memrchr(base + floor, '\n', at - floor);
    const size_t afterLf = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - base) + 1 : floor;
    const void* cr = memrchr(base + afterLf, '\r', at - afterLf);
    return cr != nullptr ? static_cast<size_t>(static_cast<const char*>(cr) - base) + 1 : afterLf;
}

std::string JoinLinesCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::string_view line : SplitLines(text)) {
        out.append(line);
        out.append("\r\n");
    }
    return out;
}

std::string PdfSearchText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::string_view line : SplitLines(CutAtNul(text))) {
        size_t b = 0;
        size_t e = line.size();
        while (b < e && static_cast<unsigned char>(line[b]) <= ' ') ++b;
        while (e > b && static_cast<unsigned char>(line[e - 1]) <= ' ') --e;
        out.append(line.substr(b, e - b));
        out += ' ';
    }
    return out;
}

std::string CrLfToBlank(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += ' ';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace lorvane::app::search
