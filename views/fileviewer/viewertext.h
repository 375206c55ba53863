// The texts the file viewer shows: the raw bytes of a file made readable,
// the lines of a plain-text file, and 8-bit text as editor characters.
#pragma once

#include <QString>
#include <QTextCursor>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class QTextDocument;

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

// Every byte of a file read a piece at a time (others may read and write it
// meanwhile): each piece of about `pieceBytes` ends just after a line break
// (a CR LF is never parted), or at the end of the file; a line longer than a
// piece makes its piece longer. `piece` returns false to stop reading.
// Throws as ReadViewerFile does.
void ReadViewerFileInPieces(const std::string& path, size_t pieceBytes,
                            const std::function<bool(std::string_view)>& piece);

// One editor character per code-page byte, so that a byte offset of the
// text is a character offset of the editor (before line breaks are taken
// into account, see TTextPositions).
QString AnsiToEditorText(std::string_view ansi);

// Fills a document with 8-bit text a piece at a time, so that a file of
// hundreds of megabytes never exists as a whole in UTF-16 beside the
// document's own copy: the document is emptied when the loader is made and
// hears of the change once, when it goes. Line breaks (CR, LF, CR LF) end
// blocks as with setPlainText; a CR LF must not be parted between pieces.
// Loading is no edit to undo.
class TDocumentLoader {
public:
    explicit TDocumentLoader(QTextDocument& doc);
    ~TDocumentLoader();
    TDocumentLoader(const TDocumentLoader&) = delete;
    TDocumentLoader& operator=(const TDocumentLoader&) = delete;
    void Append(std::string_view ansi);

private:
    QTextDocument& doc_;
    QTextCursor cursor_;
    bool undo_;
};

// The whole of `ansi` through a loader.
void LoadDocumentText(QTextDocument& doc, std::string_view ansi);
inline constexpr size_t kDocumentPieceBytes = 4u << 20;

}  // namespace lorvane
