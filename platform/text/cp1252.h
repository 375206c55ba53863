// Windows-1252 ("ANSI") and UTF-16/UTF-8 conversions.
//
// ANSI text is a std::string of Windows-1252 bytes; wide text is UTF-16 in a
// std::u16string. The five bytes that Windows-1252 leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) map to U+0081.. so that every byte survives a round
// trip. File paths never pass through this codec: they stay UTF-8 bytes.
#pragma once

#include <string>
#include <string_view>

namespace lorvane::platform {

// The UTF-16 code unit of one Windows-1252 byte.
char16_t AnsiToWideChar(unsigned char c);

// The Windows-1252 byte of one UTF-16 code unit, or -1 when it has none.
int WideToAnsiChar(char16_t c);

std::u16string AnsiToWide(std::string_view ansi);
// Characters without a Windows-1252 byte become '?'; a surrogate pair is one
// character and so one '?'.
std::string WideToAnsi(std::u16string_view wide);
// The characters of `wide` that WideToAnsi would turn into '?', each once, in
// the order they first appear; a surrogate pair is one character.
std::u16string CharsWithoutAnsi(std::u16string_view wide);

// Lenient UTF-8 decoding: a malformed byte is taken as its Windows-1252
// character, so no text is lost. 4-byte sequences become surrogate pairs.
std::u16string Utf8ToWide(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string WideToUtf8(std::u16string_view wide);

std::string AnsiToUtf8(std::string_view ansi);
std::string Utf8ToAnsi(std::string_view utf8);

// Appends the UTF-8 form of one code point (below 0x110000; a surrogate is
// written as it stands, so callers replace unpaired ones first).
void AppendUtf8(std::string& out, char32_t cp);

// Decodes one UTF-8 sequence at s[i] into cp; returns its byte length, or 0
// when it is malformed (overlong, surrogate, out of range, truncated).
size_t DecodeUtf8Char(std::string_view s, size_t i, char32_t& cp);

// True when the bytes form valid UTF-8 (shortest forms, no surrogates).
bool IsValidUtf8(std::string_view bytes);

}  // namespace lorvane::platform
