/*
 * Checks the four-byte signature and, only when it matches, blanks the two byte values that part
 * the words, so every reader sees the same spaces.
 */
#include "platform/text/wordperfect.h"

#include <string_view>

namespace lorvane::platform {

bool BlankWordPerfectCodes(std::span<char> bytes) {
    constexpr std::string_view kSignature("\xFFWPC", 4);
    if (bytes.size() < kSignature.size() || std::string_view(bytes.data(), kSignature.size()) != kSignature)
        return false;
    for (char& c : bytes) {
        if (c == '\x80' || c == '\xCF') c = ' ';
    }
    return true;
}

}  // namespace lorvane::platform
