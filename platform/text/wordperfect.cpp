#include "platform/text/wordperfect.h"

#include <string_view>

namespace lorvane::platform {

bool BlankWordPerfectCodes(std::string& bytes) {
    constexpr std::string_view kSignature("\xFFWPC", 4);
    if (bytes.size() < kSignature.size() || bytes.compare(0, kSignature.size(), kSignature) != 0) return false;
    for (char& c : bytes) {
        if (c == '\x80' || c == '\xCF') c = ' ';
    }
    return true;
}

}  // namespace lorvane::platform
