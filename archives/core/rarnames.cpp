/*
 * Unpacks the Unicode name that RAR stores after the ANSI name in a header's name field. A flag
 * byte holds four 2-bit kinds, read from the high bits down, and each kind builds the next output
 * character in one of four ways: a plain byte, a byte with the stored high byte, two bytes low
 * first, or a run copied from the ANSI text, optionally with a correction added.
 * DecodeRarUnicodeNameField splits the field at its first zero and feeds the bytes after it. Every
 * read checks pos against encSize, and output stops at limit.
 */
#include "archives/core/rarnames.h"

#include <algorithm>

namespace lorvane::archives {

std::u16string RarUnicodeDecode(std::string_view ansi, const uint8_t* enc, size_t encSize, size_t maxLength) {
    // Capping at 512 keeps the output at most 511 characters, whatever the caller asks.
    maxLength = std::min<size_t>(maxLength, 512);
    std::u16string out;
    if (enc == nullptr || encSize == 0 || maxLength == 0) return out;
    const auto ansiAt = [&](size_t i) -> unsigned {
        return i < ansi.size() ? static_cast<unsigned char>(ansi[i]) : 0u;
    };
    // The last slot of the caller's name buffer holds the terminator.
    const size_t limit = maxLength - 1;
    // The first encoded byte is the shared high byte; the flag bytes and characters follow it.
    const unsigned high = enc[0];
    size_t pos = 1;
    unsigned flags = 0;
    int flagBits = 0;
    const auto next = [&](unsigned& b) {
        if (pos >= encSize) return false;
        b = enc[pos++];
        return true;
    };
    while (pos < encSize && out.size() < limit) {
        if (flagBits == 0) {
            // After four kinds a fresh flag byte is read; running out of bytes ends the name.
            if (!next(flags)) break;
            flagBits = 8;
        }
        unsigned a = 0, b = 0;
        switch ((flags >> 6) & 3) {
            case 0:
                // Encoded data that ends in the middle of a character returns what was decoded so
                // far.
                if (!next(a)) return out;
                out += static_cast<char16_t>(a);
                break;
            case 1:
                if (!next(a)) return out;
                // With a high byte of 0x04 and a byte of 0x10 this gives U+0410.
                out += static_cast<char16_t>(a + (high << 8));
                break;
            case 2:
                if (!next(a) || !next(b)) return out;
                out += static_cast<char16_t>(a + (b << 8));
                break;
            default: {
                unsigned len = 0;
                if (!next(len)) return out;
                // With bit 7 set, (len & 0x7F) + 2 characters are copied, each being the ANSI byte
                // at the same output position plus corr, wrapped to 8 bits, under the high byte;
                // len 0x81 copies 3.
                if (len & 0x80) {
                    unsigned corr = 0;
                    if (!next(corr)) return out;
                    for (unsigned n = (len & 0x7F) + 2; n > 0 && out.size() < limit; --n)
                        out += static_cast<char16_t>(((ansiAt(out.size()) + corr) & 0xFF) + (high << 8));
                } else {
                    // Without bit 7, len + 2 ANSI bytes are copied unchanged, at most 129 in one
                    // run.
                    for (unsigned n = len + 2; n > 0 && out.size() < limit; --n)
                        out += static_cast<char16_t>(ansiAt(out.size()));
                }
                break;
            }
        }
        // The shift brings the next 2-bit kind to the top, and the mask keeps the flags within one
        // byte.
        flags = (flags << 2) & 0xFF;
        flagBits -= 2;
    }
    return out;
}

std::u16string DecodeRarUnicodeNameField(std::string_view nameField, size_t fieldSize) {
    fieldSize = std::min(fieldSize, nameField.size());
    nameField = nameField.substr(0, fieldSize);
    const size_t zero = nameField.find('\0');
    // A field "ab\0" with fieldSize 3 has its zero at 2 and nothing after it, so the name is
    // empty.
    if (zero == std::string_view::npos || zero + 1 >= fieldSize) return {};
    const auto* enc = reinterpret_cast<const uint8_t*>(nameField.data()) + zero + 1;
    // The whole field serves as the ANSI text, and fieldSize - 1 also caps the output length.
    std::u16string name = RarUnicodeDecode(nameField, enc, fieldSize - zero - 1, std::min<size_t>(fieldSize - 1, 512));
    // A decoded zero ends the name, as it would in a C string.
    const size_t nul = name.find(u'\0');
    if (nul != std::u16string::npos) name.resize(nul);
    return name;
}

}  // namespace lorvane::archives
