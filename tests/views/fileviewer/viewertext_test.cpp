/*
 * Tests the viewer's text helpers without any form. They cover the set of bytes stripped from raw
 * binary text and the cleaning that uses it, upper-case path extensions, and the mapping between
 * file offsets and editor positions around CR LF. They also cover highlighting of editor ranges,
 * which blocks that highlighting lays out again, and loading text into a document in pieces. The
 * piece loader is checked against QTextDocument::setPlainText on the same converted text.
 */
#include <gtest/gtest.h>

#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/search/filekind.h"
#include "app/search/matchlist.h"
#include "views/fileviewer/texthighlight.h"
#include "views/fileviewer/textpositions.h"
#include "views/fileviewer/viewertext.h"

namespace {

TEST(ViewerTextTest, StripSetIsControlCharactersAndUpperHalf) {
    const std::string set = lorvane::ViewerStripSet(lorvane::app::search::ControlChars());
    // Bytes 0..31 are 32 control characters, of which TAB, LF, FF and CR are kept, leaving 28;
    // bytes 127..255 add 129 more.
    EXPECT_EQ(set.size(), 28u + 129u);
    for (int c = 0; c < 256; ++c) {
        const bool kept = c == 9 || c == 10 || c == 12 || c == 13 || (c >= 32 && c < 127);
        // With 99 kept bytes, 157 of the 256 remain, which matches the size, so no byte is listed
        // twice.
        EXPECT_EQ(set.find(static_cast<char>(c)) == std::string::npos, kept) << c;
    }
}

TEST(ViewerTextTest, RawBinaryTextCleaning) {
    const std::string strip = lorvane::ViewerStripSet(lorvane::app::search::ControlChars());
    struct Case {
        const char* what;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"WordPerfect: blanks, line breaks, no NULs", std::string("\xFFWPC\x80x\xCFy\xD0\x04z\0w", 13),
         "WPC x y\r\nzw"},
        {"WordPerfect marker must open the file", std::string("a\xFFWPC\x80\xD0\x04", 8), "aWPC"},
        {"tab, LF, FF and CR stay; other controls and 127..255 go",
         std::string("a\x01\tb\n\x0C\r\x7F\xE9\x80\x1F"
                     "c\0",
                     13),
         "a\tb\n\x0C\r"
         "c"},
        {"too short for the marker", "\xFFWP", "WP"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // CleanRawBinaryText works in place, so each case cleans its own copy.
        std::string s = c.in;
        lorvane::CleanRawBinaryText(s, strip);
        EXPECT_EQ(s, c.out);
    }
}

TEST(ViewerTextTest, UpperExtension) {
    EXPECT_EQ(lorvane::app::search::UpperPathExtension("/a/b.docx"), ".DOCX");
    EXPECT_EQ(lorvane::app::search::UpperPathExtension("/a/Book.Epub"), ".EPUB");
    // A dot in a directory name is not an extension; only the part after the file name's last dot
    // counts, so 'x.tar.doc' gives '.DOC'.
    EXPECT_EQ(lorvane::app::search::UpperPathExtension("/a.d/noext"), "");
    EXPECT_EQ(lorvane::app::search::UpperPathExtension("/a/x.tar.doc"), ".DOC");
}

TEST(ViewerTextTest, EditorPositionsAroundCrLf) {
    // Editor text: "a" "\n" "b" "\n" "\n" "c" "\r" "d" -- each CR LF is one line
    // break, a lone CR is one too.
    const std::string text = "a\r\nb\r\n\r\nc\rd";
    const lorvane::TTextPositions p(text);
    // Both bytes of a CR LF map to one editor position, so offsets 1 and 2 both give 1. The lone
    // CR at offset 9 keeps its own position, 6, and the end offset 11 maps to 8.
    const int editor[] = {0, 1, 1, 2, 3, 3, 4, 4, 5, 6, 7};
    for (int offset = 0; offset < static_cast<int>(text.size()); ++offset) {
        EXPECT_EQ(p.ToEditor(offset), editor[offset]) << offset;
    }
    EXPECT_EQ(p.ToEditor(11), 8);
    // Back: a line break made of CR LF gives the CR.
    const int back[] = {0, 1, 3, 4, 6, 8, 9, 10, 11};
    for (int pos = 0; pos <= 8; ++pos) EXPECT_EQ(p.ToText(pos), back[pos]) << pos;
    // Text with no CR maps each offset to itself in both directions.
    const lorvane::TTextPositions none("plain");
    EXPECT_EQ(none.ToEditor(3), 3);
    EXPECT_EQ(none.ToText(3), 3);
}

TEST(ViewerTextTest, HighlightsRunOverLineBreaksAndStopAtTheEnd) {
    QTextDocument doc;
    // A plain-text layout gives one block per line, as the viewer's editor does.
    doc.setDocumentLayout(new QPlainTextDocumentLayout(&doc));
    doc.setPlainText(QStringLiteral("abc\ndef\n\nghi"));
    // "c", break, "d"; an empty line's break and "g"; "i" and on past the
    // end of the text. Line breaks take no colour.
    lorvane::HighlightRanges(doc, {{2, 3}, {8, 2}, {11, 50}}, Qt::red);
    const QString expected = QStringLiteral("..x.x....x.x.");  // one mark per position 0..12
    for (int pos = 0; pos < expected.size(); ++pos) {
        EXPECT_EQ(lorvane::HighlightAt(doc, pos).isValid(), expected[pos] == QLatin1Char('x')) << pos;
    }
    // The stored colour is exactly the one passed in.
    EXPECT_EQ(lorvane::HighlightAt(doc, 2), QColor(Qt::red));
}

// A plain-text layout that records the ranges it is asked to lay out again.
class RecordingLayout final : public QPlainTextDocumentLayout {
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;
    std::vector<std::pair<int, int>> changed;  // from, length

protected:
    void documentChanged(int from, int removed, int added) override {
        // max(removed, added) covers the span the layout must redo whether the change shrank or
        // grew the text; the call is then passed on so the layout still happens.
        changed.emplace_back(from, std::max(removed, added));
        QPlainTextDocumentLayout::documentChanged(from, removed, added);
    }
};

TEST(ViewerTextTest, HighlightingLaysOutOnlyTheColouredLines) {
    QTextDocument doc;
    auto* layout = new RecordingLayout(&doc);
    doc.setDocumentLayout(layout);
    QString text;
    for (int i = 0; i < 2000; ++i) text += QStringLiteral("line %1\n").arg(i, 4, 10, QLatin1Char('0'));
    doc.setPlainText(text);
    // Loading the text records changes of its own, so clearing leaves only the changes caused by
    // highlighting.
    layout->changed.clear();
    const std::vector<std::pair<int, int>>& changed = layout->changed;
    // Line 10, and a range over the break from line 500 into 501.
    const int line10 = doc.findBlockByNumber(10).position();
    const int line500 = doc.findBlockByNumber(500).position();
    lorvane::HighlightRanges(doc, {{line10 + 5, 4}, {line500 + 7, 4}}, Qt::red);
    EXPECT_EQ(lorvane::HighlightAt(doc, line10 + 5), QColor(Qt::red));
    EXPECT_EQ(lorvane::HighlightAt(doc, doc.findBlockByNumber(501).position()), QColor(Qt::red));
    ASSERT_FALSE(changed.empty());
    // Each recorded change must lie inside one block, and that block must be one of the three
    // coloured ones, so highlighting must reach only the lines it colours.
    for (const auto& [from, length] : changed) {
        const QTextBlock first = doc.findBlock(from);
        const QTextBlock last = doc.findBlock(from + length - 1);
        EXPECT_TRUE(first.blockNumber() == 10 || first.blockNumber() == 500 || first.blockNumber() == 501)
            << from << "+" << length;
        EXPECT_EQ(first, last) << from << "+" << length;
    }
}

TEST(ViewerTextTest, DocumentTextIsLoadedInPiecesLikeSetPlainText) {
    // Line ends of every kind, one CR LF across the border of two pieces,
    // and code-page characters.
    const size_t border = lorvane::kDocumentPieceBytes;
    std::string across(border + 10, 'a');
    // The CR LF sits at bytes border-1 and border, so one piece ends on the CR and the next begins
    // with the LF; the loader must still produce a single line break.
    across.replace(border - 1, 2, "\r\n");
    const std::string cases[] = {"", "one", "a\rb\nc\r\nd", "\r\n\r\n", "x\n\n", std::string("\x80\xE9\x9F"), across};
    for (const std::string& ansi : cases) {
        SCOPED_TRACE(ansi.size());
        QTextDocument expected;
        expected.setPlainText(lorvane::AnsiToEditorText(ansi));
        QTextDocument doc;
        doc.setDocumentLayout(new QPlainTextDocumentLayout(&doc));
        // Old text is set first, so the loader must replace it rather than append to it.
        doc.setPlainText(QStringLiteral("old\ntext"));
        lorvane::LoadDocumentText(doc, ansi);
        EXPECT_EQ(doc.blockCount(), expected.blockCount());
        EXPECT_TRUE(doc.toPlainText() == expected.toPlainText());
        // Loading must leave no undo step behind.
        EXPECT_FALSE(doc.isUndoAvailable());
    }
}

}  // namespace
