/*
 * Converts stored member-name bytes between CP437, Windows-1252 and UTF-8 by way of UTF-16. A
 * CP437 byte of 0x80 or more is looked up in a 128-entry table at index byte minus 0x80, and the
 * way back searches that same table. MemberNameToUtf8 cuts the name at its first NUL and then
 * picks one decoding, and OemToAnsiName builds on it by turning slashes into backslashes.
 */
#include "archives/core/membernames.h"

#include "archives/core/paths.h"
#include "platform/text/cp1252.h"
#include "platform/text/cp437.h"

namespace lorvane::archives {
namespace {

std::string_view UpToNul(std::string_view s) {
    const size_t nul = s.find('\0');
    return nul == std::string_view::npos ? s : s.substr(0, nul);
}

bool HasHighByte(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

}  // namespace

std::string Cp437ToUtf8(std::string_view oem) {
    std::u16string wide;
    wide.reserve(oem.size());
    for (char c : oem) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes below 0x80 are their own code unit, so 0x41 stays 'A'; a byte 0x80 + k takes table
        // entry k.
        wide += b < 0x80 ? static_cast<char16_t>(b) : platform::kCp437High[b - 0x80];
    }
    return platform::WideToUtf8(wide);
}

std::string Utf8ToCp437(std::string_view utf8) {
    const std::u16string wide = platform::Utf8ToWide(utf8);
    std::string out;
    out.reserve(wide.size());
    for (size_t i = 0; i < wide.size(); ++i) {
        const char16_t c = wide[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        char mapped = '?';
        // A linear search of the table; the first matching entry gives byte 0x80 + k, and no match
        // leaves '?'.
        for (int k = 0; k < 128; ++k)
            if (platform::kCp437High[k] == c) {
                mapped = static_cast<char>(0x80 + k);
                break;
            }
        // A high surrogate takes its following low half with it, so a character outside the BMP
        // yields exactly one output byte.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size()) ++i;  // one '?' per character
        out += mapped;
    }
    return out;
}

std::string MemberNameToUtf8(std::string_view raw, bool utf8Flag, bool translateOem, bool guessUtf8) {
    raw = UpToNul(raw);
    if (utf8Flag)
        return platform::IsValidUtf8(raw) ? std::string(raw) : platform::WideToUtf8(platform::Utf8ToWide(raw));
    if (!translateOem) return platform::AnsiToUtf8(raw);
    // An all-ASCII name decodes the same on either path, so only names with a high byte need the
    // UTF-8 test.
    if (guessUtf8 && HasHighByte(raw) && platform::IsValidUtf8(raw)) return std::string(raw);
    return Cp437ToUtf8(raw);
}

std::string OemToAnsiName(std::string_view name, bool translate) {
    if (name.empty()) return {};
    // No UTF-8 flag is passed, so the name goes through the Windows-1252 or CP437/UTF-8 guessing
    // branches.
    return SlashToBackslash(MemberNameToUtf8(name, false, translate));
}

std::string AnsiToOemName(std::string_view name, bool translate) {
    return translate ? Utf8ToCp437(name) : std::string(name);
}

}  // namespace lorvane::archives
