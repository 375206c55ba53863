/*
 * Turns file bytes into text the viewer can show. It builds strip sets and cleans raw binary
 * bytes, reads whole files or line-aligned pieces (throwing with a user message on failure), and
 * maps each code-page byte to one editor character. TDocumentLoader fills a QTextDocument in
 * pieces inside one edit block with undo switched off. LoadDocumentText is the one-call form of
 * the loader.
 */
#include "views/fileviewer/viewertext.h"

#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "app/core/lvstr.h"
#include "app/search/filereader.h"
#include "platform/text/cp1252.h"
#include "platform/text/wordperfect.h"

namespace lorvane {

std::string ViewerStripSet(std::string_view controlChars) {
    std::string set(controlChars);
    // The set is the given control characters followed by the 129 bytes 127 to 255, so three
    // control characters give a set of 132.
    for (int c = 127; c <= 255; ++c) set += static_cast<char>(c);
    return set;
}

void CleanRawBinaryText(std::string& bytes, std::string_view stripSet) {
    if (platform::BlankWordPerfectCodes(bytes)) {
        // The pair is as long as CR LF, so the text keeps its length here.
        app::lvstr::ReplaceAll(bytes, std::string_view("\xD0\x04", 2), "\r\n");
        // RemoveChar returns the new length, and resize drops the tail that is left over.
        bytes.resize(static_cast<size_t>(app::lvstr::RemoveChar(bytes, '\0')));
    }
    // The routine leaves the string alone for a set it cannot use (empty, or
    // longer than the 256 byte values); only a used set gives a length.
    if (bytes.empty() || stripSet.empty() || stripSet.size() > 256) return;
    bytes.resize(static_cast<size_t>(app::lvstr::RemoveChars(bytes, stripSet)));
}

void ReadViewerFileInPieces(const std::string& path, size_t pieceBytes,
                            const std::function<bool(std::string_view)>& piece) {
    app::search::ReadOnlyFile file(path);
    if (!file.IsOpen()) {
        // errno is kept at once, before building the message can change it.
        const int err = errno;
        throw std::runtime_error("Cannot open file \"" + path + "\". " + std::strerror(err));
    }
    if (!file.ReadLinePieces(pieceBytes, piece)) throw std::runtime_error("Cannot read file \"" + path + "\".");
}

std::string ReadViewerFile(const std::string& path) {
    app::search::ReadOnlyFile file(path);
    if (!file.IsOpen()) {
        const int err = errno;
        throw std::runtime_error("Cannot open file \"" + path + "\". " + std::strerror(err));
    }
    std::string bytes;
    if (!file.ReadAll(bytes)) throw std::runtime_error("Cannot read file \"" + path + "\".");
    return bytes;
}

QString AnsiToEditorText(std::string_view ansi) {
    // The string is made at full length and every slot is written below, so it needs no fill
    // first; a byte offset is the same QChar offset.
    QString text(static_cast<qsizetype>(ansi.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : ansi) *out++ = QChar(platform::AnsiToWideChar(static_cast<unsigned char>(c)));
    return text;
}

TDocumentLoader::TDocumentLoader(QTextDocument& doc) : doc_(doc), undo_(doc.isUndoRedoEnabled()) {
    // The earlier undo setting is kept in undo_ and restored by the destructor.
    doc_.setUndoRedoEnabled(false);
    doc_.clear();
    cursor_ = QTextCursor(&doc_);
    // The edit block stays open until the destructor ends it, so the document reports all the
    // appended pieces as one change.
    cursor_.beginEditBlock();
}

TDocumentLoader::~TDocumentLoader() {
    cursor_.endEditBlock();
    doc_.setUndoRedoEnabled(undo_);
}

void TDocumentLoader::Append(std::string_view ansi) {
    for (size_t at = 0; at < ansi.size();) {
        size_t end = std::min(ansi.size(), at + kDocumentPieceBytes);
        // A piece that would end between a CR and its LF takes the LF too. For example, a CR at
        // the last byte of a 4 MiB piece pulls in the next byte, so the pair becomes one line
        // break instead of two.
        if (end < ansi.size() && ansi[end - 1] == '\r' && ansi[end] == '\n') ++end;
        cursor_.insertText(AnsiToEditorText(ansi.substr(at, end - at)));
        at = end;
    }
}

void LoadDocumentText(QTextDocument& doc, std::string_view ansi) {
    TDocumentLoader loader(doc);
    loader.Append(ansi);
}

}  // namespace lorvane
