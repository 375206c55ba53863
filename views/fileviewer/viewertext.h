// The texts the file viewer shows: the raw bytes of a file made readable,
// the lines of a plain-text file, and 8-bit text as editor characters.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace lorvane {

// The characters taken out of a raw binary text: the given control
// characters and every character from 127 to 255.
std::string ViewerStripSet(std::string_view controlChars);

// Makes the raw bytes of a binary file readable, in place: a WordPerfect
// file (first bytes FF "WPC") gets blanks for the bytes 80 and CF hex, a
// line break for each byte pair D0 04 and loses its NUL bytes; then every
// character of `stripSet` is removed.
void CleanRawBinaryText(std::string& bytes, std::string_view stripSet);

// Every byte of a file (others may read and write it meanwhile). Throws
// std::runtime_error with the user's message when it cannot be read.
std::string ReadViewerFile(const std::string& path);

// One editor character per code-page byte, so that a byte offset of the
// text is a character offset of the editor (before line breaks are taken
// into account, see TTextPositions).
QString AnsiToEditorText(std::string_view ansi);

}  // namespace lorvane
