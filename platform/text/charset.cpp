#include "platform/text/charset.h"

#include <iconv.h>

#include <cerrno>

namespace lorvane::platform {
namespace {

iconv_t Handle(void* h) { return static_cast<iconv_t>(h); }
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

std::unique_ptr<CharsetToUtf8> CharsetToUtf8::Open(const std::string& name) {
    const iconv_t h = iconv_open("UTF-8", name.c_str());
    if (h == reinterpret_cast<iconv_t>(-1)) return nullptr;
    return std::unique_ptr<CharsetToUtf8>(new CharsetToUtf8(h));
}

CharsetToUtf8::~CharsetToUtf8() { iconv_close(Handle(handle_)); }

void CharsetToUtf8::Convert(std::string_view bytes, bool last, std::string& out) {
    std::string joined;
    if (!pending_.empty()) {
        joined = std::move(pending_);
        joined.append(bytes);
        bytes = joined;
        pending_.clear();
    }
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    // Converted in rounds through a fixed buffer; a full buffer (E2BIG)
    // only starts the next round.
    char buffer[16384];
    while (inLeft > 0) {
        char* o = buffer;
        size_t oLeft = sizeof buffer;
        const size_t r = iconv(Handle(handle_), &in, &inLeft, &o, &oLeft);
        out.append(buffer, static_cast<size_t>(o - buffer));
        if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
        if (errno == EINVAL && !last) {
            pending_.assign(in, inLeft);
            return;
        }
        out += kReplacement;
        if (errno != EILSEQ) break;  // a sequence cut off by the end of the text
        ++in;
        --inLeft;
    }
    if (last) {
        // Whatever a stateful set still holds back.
        char* o = buffer;
        size_t oLeft = sizeof buffer;
        iconv(Handle(handle_), nullptr, nullptr, &o, &oLeft);
        out.append(buffer, static_cast<size_t>(o - buffer));
    }
}

}  // namespace lorvane::platform
