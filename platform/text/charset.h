// Text in a character set named at run time (an XML declaration's encoding,
// say) turned into UTF-8 through iconv, piece by piece: a sequence cut off
// by the end of one piece is completed by the next.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace lorvane::platform {

class CharsetToUtf8 {
public:
    // Null when iconv does not know the name.
    static std::unique_ptr<CharsetToUtf8> Open(const std::string& name);
    ~CharsetToUtf8();
    CharsetToUtf8(const CharsetToUtf8&) = delete;
    CharsetToUtf8& operator=(const CharsetToUtf8&) = delete;

    // Appends the UTF-8 of `bytes` to `out`. A byte that starts no valid
    // sequence becomes U+FFFD and the conversion goes on; a sequence still
    // open at the end is kept for the next call, or becomes U+FFFD when
    // `last` is set.
    void Convert(std::string_view bytes, bool last, std::string& out);

private:
    explicit CharsetToUtf8(void* handle) : handle_(handle) {}

    void* handle_;         // iconv_t
    std::string pending_;  // the start of a sequence cut off by the last piece
};

}  // namespace lorvane::platform
