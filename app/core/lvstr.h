// Byte-string routines for the search, the match display, the viewers, the
// preferences and the saved searches. Strings are ANSI (Windows-1252) bytes
// and positions are 1-based. Several routines edit the caller's string in
// place without shortening it and return its new logical length instead;
// callers cut the string when they need to.
//
// Caseless comparison here means ASCII letters only (A-Z with a-z), through
// CaseSwapTable, independent of locale and code page.
//
// Limits: positions and lengths are int; strings are at most INT_MAX bytes.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace lorvane::app::lvstr {

// 65..90 <-> 97..122, every other byte to itself.
extern const std::array<unsigned char, 256> CaseSwapTable;

int RemoveChar(std::string& s, char ch);
int RemoveCharsFrom(std::string& s, std::string_view chars, int start);
int RemoveChars(std::string& s, std::string_view chars);
void ReplaceCharsFrom(std::string& s, std::string_view chars, int start, char newChar);
void ReplaceChars(std::string& s, std::string_view chars, char newChar);
void ReplaceChar(std::string& s, char oldCh, char newCh);

int FindExact(std::string_view s, std::string_view pattern, int start);
// A negative start also makes the comparison caseless; "?" in the pattern
// matches any one byte.
int FindWildcard(std::string_view s, std::string_view pattern, int start);
// First delimiter at or after start that is outside double quotes; 0 if none.
int FindDelimiter(std::string_view s, std::string_view delimiters, int start);

int ReplaceAllEx(std::string& s, std::string_view find, std::string_view repl, bool ignoreCase);
int ReplaceAll(std::string& s, std::string_view find, std::string_view repl);

void NextToken(std::string_view s, std::string_view delimiters, int& pos, std::string& token);
std::string GetField(std::string_view s, std::string_view delimiters, int n, bool keepDelimiter);
void ExpandCharRange(std::string_view spec, std::string& chars);

}  // namespace lorvane::app::lvstr
