/*
 * Turns a RAR name field into UTF-8. The field is cut at its first zero byte and kept as it is
 * when it is valid UTF-8 holding some non-ASCII byte. Otherwise each byte is decoded through a
 * CP437 or Windows-1252 table. Backslashes become slashes either way.
 */
#include "archives/rarlib/namecodec.h"

#include <cstdint>

#include "platform/text/cp437.h"

namespace lorvane::archives::rarlib {
namespace {

// The bytes 0x80 to 0x9F of Windows-1252; the five it leaves undefined map
// to the C1 control of the same value, as the system's own codec does.
constexpr char16_t kCp1252C1[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Encodes one code point in one to three bytes; a char16_t never needs four. For example, 0xE9
// gives 0xC3 0xA9 and 0x20AC gives 0xE2 0x82 0xAC.
void AppendUtf8(std::string& out, char16_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        size_t len;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > text.size()) return false;
        for (size_t k = 1; k < len; ++k) {
            auto t = static_cast<unsigned char>(text[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        // The smallest value each length may carry, indexed by len. A longer encoding of a smaller
        // value is overlong, so C0 80 (value 0) fails.
        static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        // Values past 0x10FFFF are refused (F4 90 80 80 gives 0x110000), and so are surrogates (ED
        // A0 80 gives 0xD800).
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

std::string RawNameToUtf8(std::string_view raw, bool ansiNames) {
    size_t zero = raw.find('\0');
    if (zero != std::string_view::npos) raw = raw.substr(0, zero);
    bool ascii = true;
    for (char c : raw)
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    std::string out;
    if (!ascii && IsValidUtf8(raw)) {
        out.assign(raw);
    } else {
        // With ansiNames, bytes 0xA0 to 0xFF map to the code point of the same value, so 0xE9
        // becomes 0xC3 0xA9. Pure ASCII input is copied unchanged on this path.
        out.reserve(raw.size() * 2);
        for (char ch : raw) {
            auto c = static_cast<unsigned char>(ch);
            if (c < 0x80) out += ch;
            else if (!ansiNames) AppendUtf8(out, platform::kCp437High[c - 0x80]);
            else if (c < 0xA0) AppendUtf8(out, kCp1252C1[c - 0x80]);
            else AppendUtf8(out, c);
        }
    }
    // Runs on both paths, so a name kept as UTF-8 gets slashes too.
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

}  // namespace lorvane::archives::rarlib
