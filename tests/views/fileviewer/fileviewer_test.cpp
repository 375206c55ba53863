/*
 * Drives the file viewer form through a real main window built by the fake GUI environment. Each
 * test sets a search pattern, writes a file into a temporary directory, makes it the one selected
 * result row, and then shows a viewer on it. SelectFile and Open must run in that order, because
 * the viewer reads the pattern, the selected row and FileToView from the main window when FormShow
 * runs. The checks then look at the editor's text, the stored match table (MatchPositions and
 * LineStarts, indexed from 1 up to MatchCount), the highlight formats, and any error prompts the
 * fake services captured. Modal paths are driven by a polling timer that acts on whichever modal
 * window appears.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/gui/filelistmodel.h"
#include "app/search/formattable.h"
#include "app/search/pcreregex.h"
#include "tests/app/gui/fakeservices.h"
#include "tests/app/search/formatkinds.h"
#include "tests/support/testzip.h"
#include "views/fileviewer/fileviewer.h"
#include "views/fileviewer/showfileviewer.h"
#include "views/fileviewer/texthighlight.h"

namespace {

// Characters of the document that carry a highlight.
int HighlightedChars(const QTextDocument& doc) {
    // Sums the lengths of the format ranges attached to each block's layout, so each highlighted
    // character is counted once, in the block that holds it.
    int n = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (const auto& f : b.layout()->formats()) n += f.length;
    }
    return n;
}

QString TextAt(const QTextDocument& doc, int pos, int length) {
    // QTextCursor takes a non-const document, but the cursor only selects and reads, so the
    // document is not changed; KeepAnchor selects the length characters that follow pos.
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    c.setPosition(pos);
    c.setPosition(pos + length, QTextCursor::KeepAnchor);
    return c.selectedText();
}

// Runs `inside` on the first modal window to come up, polling so that a slow
// start cannot leave a window open.
class WhenModal {
public:
    // The timer keeps firing while a modal dialog runs its own event loop, so the check happens
    // inside that loop. It stops before calling inside, so inside runs at most once. timer_ is
    // owned by the object, so destroying the WhenModal ends the polling.
    explicit WhenModal(std::function<void(QWidget*)> inside) {
        QObject::connect(&timer_, &QTimer::timeout, [this, inside = std::move(inside)] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr) return;
            timer_.stop();
            inside(modal);
        });
        timer_.start(10);
    }

private:
    QTimer timer_;
};

class FileViewerTest : public ::testing::Test {
protected:
    // Every test starts from a freshly made main window; w is a borrowed pointer into win and is
    // valid for the fixture's lifetime.
    void SetUp() override {
        win.Make();
        w = win.w.get();
    }
    void Pattern(const std::string& re) {
        lorvane::app::search::TPcreRegEx& p = w->PcreRegEx1();
        p.SetRegEx(re);
        // Matching ignores case and is ungreedy, which later tests rely on, for example 'abc' also
        // finding 'ABC'.
        p.SetOptions(lorvane::app::search::preCaseLess | lorvane::app::search::preUnGreedy);
    }
    // One selected result row for `path`, which is also the file to view.
    void SelectFile(const std::string& path, const std::string& type) {
        lorvane::app::search::TResultRow r;
        // The path is split at its last slash, and the slash stays in Directory: '/tmp/x/t.txt'
        // gives '/tmp/x/' and 't.txt'. With no slash, npos + 1 wraps to 0, so Directory is empty
        // and FileName is the whole path.
        const size_t slash = path.find_last_of('/');
        r.Directory = path.substr(0, slash + 1);
        r.FileName = path.substr(slash + 1);
        r.FileType = type;
        r.NumMatches = "1";
        r.Matches = 1;
        w->FileRows().SetRows({r});
        // The viewer reads the selected row, so the row is selected as well as set; ClearAndSelect
        // drops any selection left from an earlier SelectFile in the same test.
        Ui(w).lstFiles1->selectionModel()->select(w->FileRows().index(0, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        w->FileToView = path;
    }
    std::unique_ptr<lorvane::TfrmViewer> Open(int targetLine = -1,
                                              const QString& caption = QStringLiteral("File Viewer - /x/file.txt")) {
        // The viewer is parented to the main window but held by a unique_ptr, so it is deleted
        // when the test drops it. TargetLine must be set before FormShow, which loads the file and
        // places the caret; -1 means no target.
        auto v = std::make_unique<lorvane::TfrmViewer>(*w, w);
        v->setWindowTitle(caption);
        v->TargetLine = targetLine;
        v->FormShow();
        return v;
    }
    // blockNumber is 0-based, so adding 1 gives the 1-based line that lblLine shows.
    static int CaretLine(const lorvane::TfrmViewer& v) { return v.edtFile->textCursor().blockNumber() + 1; }
    static int Caret(const lorvane::TfrmViewer& v) { return v.edtFile->textCursor().position(); }

    lorvane::guitest::Environment env;
    lorvane::guitest::Window win;
    lorvane::TfrmMain* w = nullptr;
    lorvane::testsupport::TempDir dir;
};

TEST_F(FileViewerTest, ControlsAsDesigned) {
    lorvane::TfrmViewer v(*w, w);
    EXPECT_EQ(v.windowTitle(), QStringLiteral("File Viewer"));
    EXPECT_EQ(v.size(), QSize(799, 571));
    EXPECT_TRUE(v.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(v.edtFile->isReadOnly());
    EXPECT_EQ(v.lblLine->text(), QStringLiteral("Line 0"));
    EXPECT_EQ(v.lblHelp->text(),
              QStringLiteral("You may copy the file, or any portion of it, to the clipboard by selecting it with\n"
                             "the mouse or keyboard then pressing Ctrl-C. To select the entire file, press Ctrl-A."));
    EXPECT_EQ(v.cmdPrev->text(), QStringLiteral("&Previous Match"));
    EXPECT_EQ(v.cmdNext->text(), QStringLiteral("&Next Match"));
    EXPECT_EQ(v.cmdPrint->text(), QStringLiteral("&Print"));
    EXPECT_EQ(v.cmdClose->text(), QStringLiteral("&Close"));
    EXPECT_EQ(v.TargetLine, -1);
}

TEST_F(FileViewerTest, CompactLayoutAndResize) {
    // The compact layout is chosen for an 800-pixel width but not for 1280; applying it moves the
    // form to the top of the screen at 800 by 575.
    EXPECT_TRUE(lorvane::TfrmViewer::WantsCompactLayout(800));
    EXPECT_FALSE(lorvane::TfrmViewer::WantsCompactLayout(1280));
    lorvane::TfrmViewer v(*w, w);
    v.ApplyCompactLayout();
    EXPECT_EQ(v.y(), 0);
    EXPECT_EQ(v.size(), QSize(800, 575));
    EXPECT_EQ(v.edtFile->size(), QSize(790, 475));
    EXPECT_EQ(v.pnlButtons->pos(), QPoint(170, 490));

    v.resize(1001, 700);
    v.FormResize();
    // FormResize lays out from the bottom. With height 700, the buttons and line label sit 57
    // pixels plus the help label's height above the bottom, and the help label sits 6 pixels under
    // the buttons. The editor takes the full width and ends 15 pixels above the buttons. Centring
    // uses half of 1001, which integer division makes 500.
    const int top = 700 - v.lblHelp->height() - 57;
    EXPECT_EQ(v.pnlButtons->pos(), QPoint(500 - v.pnlButtons->width() / 2, top));
    EXPECT_EQ(v.lblLine->y(), top);
    EXPECT_EQ(v.lblHelp->pos(), QPoint(500 - v.lblHelp->width() / 2, top + v.pnlButtons->height() + 6));
    EXPECT_EQ(v.edtFile->size(), QSize(1001, top - 15));
}

TEST_F(FileViewerTest, TextViewOpensAtTargetLineAndStepsThroughMatchingLines) {
    Pattern("needle");
    std::string text;
    for (int i = 1; i <= 50; ++i) {
        text += (i == 3 || i == 10 || i == 42) ? std::string("a needle here") : "line " + std::to_string(i);
        text += "\r\n";
    }
    SelectFile(dir.Write("t.txt", text), "T");
    auto v = Open(10);
    ASSERT_TRUE(win.prompts->messages.empty());
    EXPECT_FALSE(v->BinaryView);
    EXPECT_EQ(v->edtFile->lineWrapMode(), QPlainTextEdit::NoWrap);
    ASSERT_EQ(v->MatchCount, 3);
    const QTextDocument& doc = *v->edtFile->document();
    // MatchPositions holds 0-based line numbers and LineStarts holds the editor position where
    // each of those lines starts, both indexed from 1.
    const int lines[] = {2, 9, 41};
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(v->MatchPositions[static_cast<size_t>(k)], lines[k - 1]);
        EXPECT_EQ(v->LineStarts[static_cast<size_t>(k)], doc.findBlockByNumber(lines[k - 1]).position());
    }
    EXPECT_EQ(Caret(*v), doc.findBlockByNumber(9).position());
    EXPECT_FALSE(v->edtFile->textCursor().hasSelection());
    EXPECT_EQ(v->lblLine->text(), QStringLiteral("Line 10"));
    EXPECT_FALSE(v->lblLine->isHidden());

    struct Step {
        QPushButton* button;
        int line;
    };
    const Step steps[] = {{v->cmdNext, 42}, {v->cmdPrev, 10}, {v->cmdPrev, 3}, {v->cmdPrev, 3},
                          {v->cmdNext, 10}, {v->cmdNext, 42}, {v->cmdNext, 42}};
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(++n);
        s.button->click();
        EXPECT_EQ(CaretLine(*v), s.line);
        EXPECT_EQ(Caret(*v), doc.findBlockByNumber(s.line - 1).position());
        EXPECT_EQ(v->lblLine->text(), QStringLiteral("Line ") + QString::number(s.line));
    }

    // Without a target the caret starts at the top; a target past the end
    // leaves it at the end.
    auto top = Open(-1);
    EXPECT_EQ(Caret(*top), 0);
    EXPECT_EQ(top->lblLine->text(), QStringLiteral("Line 1"));
    auto past = Open(500);
    EXPECT_EQ(CaretLine(*past), 50);
}

TEST_F(FileViewerTest, TextLinesEndLikeTheSearchCountsThem) {
    Pattern("needle");
    // CR, LF and CR LF each end a line; a NUL ends the text.
    SelectFile(dir.Write("mixed.txt", std::string("one\rtwo\nneedle\r\nfour\0needle\n", 28)), "T");
    auto v = Open(-1);
    EXPECT_EQ(v->edtFile->toPlainText(), QStringLiteral("one\ntwo\nneedle\nfour"));
    ASSERT_EQ(v->MatchCount, 1);
    EXPECT_EQ(v->MatchPositions[1], 2);
    EXPECT_EQ(v->LineStarts[1], 8);
}

TEST_F(FileViewerTest, LineWithThreeMatchesIsStoredOnceAndFullyHighlighted) {
    Pattern("abc");
    // The colour settings keep red in the low byte: 0x0000FF00 is green, and 0x00800000 is blue
    // 128, as the palette check below shows.
    w->Settings.ViewerHighColor = 0x0000FF00;  // green
    w->Settings.ViewerTextColor = 0x00800000;  // dark blue
    w->Settings.ViewerFontName = "Courier New";
    w->Settings.ViewerFontSize = 11;
    SelectFile(dir.Write("three.txt", "first\r\nx abc y ABC z abc\r\nlast abc\r\n"), "T");
    auto v = Open();
    ASSERT_EQ(v->MatchCount, 2);
    EXPECT_EQ(v->MatchPositions[1], 1);
    EXPECT_EQ(v->MatchPositions[2], 2);
    const QTextDocument& doc = *v->edtFile->document();
    const int line2 = 6;
    for (int at : {2, 8, 14}) {
        for (int i = 0; i < 3; ++i) EXPECT_EQ(lorvane::HighlightAt(doc, line2 + at + i), QColor(0, 255, 0)) << at + i;
    }
    for (int at : {0, 1, 5, 7, 11, 13}) EXPECT_FALSE(lorvane::HighlightAt(doc, line2 + at).isValid()) << at;
    EXPECT_EQ(HighlightedChars(doc), 12);
    // Highlighting colours only: the text and the font stay as they are.
    EXPECT_EQ(v->edtFile->toPlainText(), QStringLiteral("first\nx abc y ABC z abc\nlast abc"));
    EXPECT_EQ(v->edtFile->font().family(), QStringLiteral("Courier New"));
    EXPECT_EQ(v->edtFile->font().pointSize(), 11);
    EXPECT_EQ(v->edtFile->palette().color(QPalette::Text), QColor(0, 0, 128));
}

TEST_F(FileViewerTest, TextViewStoresTheFirst5000MatchingLinesAndHighlightsAll) {
    Pattern("abc");
    std::string text;
    for (int i = 0; i < 5003; ++i) text += "abc\n";
    SelectFile(dir.Write("many.txt", text), "T");
    auto v = Open();
    EXPECT_EQ(v->MatchCount, 5000);
    EXPECT_EQ(v->MatchPositions[5000], 4999);
    EXPECT_EQ(HighlightedChars(*v->edtFile->document()), 5003 * 3);
}

class BinaryViewTest : public FileViewerTest {
protected:
    // 800 matches, a CR LF after every tenth.
    void WriteMatches() {
        std::string bytes;
        for (int i = 0; i < 800; ++i) {
            bytes += "abc.";
            if (i % 10 == 9) bytes += "\r\n";
        }
        Pattern("abc");
        // File type 'B' opens the binary view.
        SelectFile(dir.Write("data.bin", bytes), "B");
    }
    // Each match takes four bytes, and every tenth is followed by CR LF, so 0-based match k starts
    // at byte 4k + 2·(k/10); match 10 starts at 42. In the editor a CR LF is one character, so the
    // same match starts at 4k + k/10, which is 41.
    static int Offset(int match) { return match * 4 + match / 10 * 2; }  // 0-based match
    static int EditorPos(int match) { return match * 4 + match / 10; }
};

TEST_F(BinaryViewTest, HighlightsAndStoresUpToMaxMatches) {
    WriteMatches();
    struct Case {
        int maxMatches;
        int highlighted;
        int stored;
    };
    // MaxMatches caps both highlighting and storage, except that 0 highlights all 800 matches
    // while storing none; a cap above 800 changes nothing.
    const Case cases[] = {{500, 500, 500}, {0, 800, 0}, {6000, 800, 800}, {1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxMatches);
        w->Settings.MaxMatches = c.maxMatches;
        auto v = Open();
        EXPECT_TRUE(v->BinaryView);
        EXPECT_TRUE(v->lblLine->isHidden());
        EXPECT_EQ(v->edtFile->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        EXPECT_EQ(HighlightedChars(*v->edtFile->document()), c.highlighted * 3);
        ASSERT_EQ(v->MatchCount, c.stored);
        for (int k = 1; k <= c.stored; ++k) {
            // The stored positions are byte offsets into the file's text, not editor positions.
            ASSERT_EQ(v->MatchPositions[static_cast<size_t>(k)], Offset(k - 1)) << k;
        }
        const QTextDocument& doc = *v->edtFile->document();
        // The last highlighted match carries a colour, and when the cap cut the list short, the
        // match just after it carries none.
        EXPECT_TRUE(lorvane::HighlightAt(doc, EditorPos(c.highlighted - 1)).isValid());
        if (c.highlighted < 800) {
            EXPECT_FALSE(lorvane::HighlightAt(doc, EditorPos(c.highlighted)).isValid());
        }
    }
}

TEST_F(BinaryViewTest, StepsByOffsetAcrossLineBreaks) {
    WriteMatches();
    w->Settings.MaxMatches = 500;
    auto v = Open(-1);
    const QTextDocument& doc = *v->edtFile->document();
    // With no target the caret starts at position 0, which is where the first match begins.
    EXPECT_EQ(Caret(*v), 0);
    // The first match sits at the caret, so Next goes to the second.
    v->cmdNextClick();
    EXPECT_EQ(Caret(*v), EditorPos(1));
    for (int i = 0; i < 9; ++i) v->cmdNextClick();
    EXPECT_EQ(Caret(*v), EditorPos(10));
    EXPECT_EQ(TextAt(doc, Caret(*v), 3), QStringLiteral("abc"));
    v->cmdPrevClick();
    EXPECT_EQ(Caret(*v), EditorPos(9));
    EXPECT_EQ(TextAt(doc, Caret(*v), 3), QStringLiteral("abc"));
    // The binary view hides lblLine, and stepping leaves it at its designed text.
    EXPECT_EQ(v->lblLine->text(), QStringLiteral("Line 0"));  // no line numbers here

    // With a target the last highlighted match stays selected; nothing stored
    // lies beyond it.
    auto t = Open(7);
    const QTextCursor sel = t->edtFile->textCursor();
    EXPECT_EQ(sel.selectionStart(), EditorPos(499));
    EXPECT_EQ(sel.selectedText(), QStringLiteral("abc"));
    t->cmdNextClick();
    // Next from the last stored match has nowhere to go, so the selection stays; Previous then
    // moves the caret to match 498.
    EXPECT_EQ(t->edtFile->textCursor().selectionStart(), EditorPos(499));
    t->cmdPrevClick();
    EXPECT_EQ(Caret(*t), EditorPos(498));
}

TEST_F(FileViewerTest, RawBinaryTextIsCleanedBeforeItIsShown) {
    Pattern("two");
    // The byte literal carries its length, 23, so its NULs and high bytes reach the file
    // unchanged.
    SelectFile(dir.Write("letter.wpd", std::string("\xFFWPCone\xD0\x04two\x80three\xCF!\x01\xE9\0", 23)), "B");
    auto v = Open();
    EXPECT_EQ(v->edtFile->toPlainText(), QStringLiteral("WPCone\ntwo three !"));
    ASSERT_EQ(v->MatchCount, 1);
    EXPECT_EQ(v->MatchPositions[1], 8);  // after "WPCone" CR LF
    const QTextDocument& doc = *v->edtFile->document();
    // Byte 8 becomes editor position 7 because the CR LF before it is one editor character;
    // position 6 is that line break and takes no colour.
    EXPECT_TRUE(lorvane::HighlightAt(doc, 7).isValid());
    EXPECT_FALSE(lorvane::HighlightAt(doc, 6).isValid());

    // Not WordPerfect: the pair is no line break and 0x80 no blank; all
    // control characters but TAB, LF, FF and CR go, and so does 127..255.
    SelectFile(dir.Write("plain.bin", std::string("a\x01\tb\x7F\xE9two\x80\xD0\x04"
                                                  "c\x0C\r\n",
                                                  16)),
               "B");
    auto raw = Open();
    // The trailing CR LF shows as one line break, and 'two' is found once.
    EXPECT_EQ(raw->edtFile->toPlainText(), QStringLiteral("a\tbtwoc\x0C\n"));
    EXPECT_EQ(raw->MatchCount, 1);
}

TEST_F(FileViewerTest, PdfRowShowsItsWholeConvertedText) {
    // The row's size is the PDF's; the converted text is read to its end.
    Pattern("page");
    // The converted text is kept in its own temporary file. The row's PdfTextPath and FileToView
    // point at it, while the row itself still names report.pdf.
    const std::string converted = dir.Write("PDF1a2b.tmp", "first page\r\nsecond page\r\nthird page\r\n");
    SelectFile(dir / "report.pdf", "B");
    lorvane::app::search::TResultRow r = w->FileRows().Row(0);
    r.PdfTextPath = converted;
    // A size of 3 is far smaller than the converted text, so the test fails if the viewer stops
    // reading at the row's size.
    r.FileSize = "         3";
    r.Size = 3;
    w->FileRows().SetRows({r});
    Ui(w).lstFiles1->selectionModel()->select(w->FileRows().index(0, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    w->FileToView = converted;
    auto v = Open();
    // Here the final line break is kept, and each of the three lines holds 'page'.
    EXPECT_EQ(v->edtFile->toPlainText(), QStringLiteral("first page\nsecond page\nthird page\n"));
    EXPECT_EQ(v->MatchCount, 3);
}

TEST_F(FileViewerTest, DocxTextComesFromTheReaderUnstripped) {
    Pattern("abc");
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
        "<w:p><w:r><w:t>Cr\xC3\xA8me abc</w:t></w:r></w:p><w:p><w:r><w:t>second abc</w:t></w:r></w:p>"
        "</w:body></w:document>";
    SelectFile(
        dir.Write("doc.docx", lorvane::testzip::Build({{.name = "word/document.xml", .content = xml, .flag = 6}})),
        "B");
    auto v = Open();
    ASSERT_TRUE(win.prompts->messages.empty()) << win.prompts->Texts().join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(v->edtFile->toPlainText(), QStringLiteral("Cr\u00E8me abc\nsecond abc\n"));
    ASSERT_EQ(v->MatchCount, 2);
    // Both positions are byte offsets in the reader's text. 'Crème ' takes six bytes, so the
    // accented letter is one byte there. Then 'abc', CR LF and 'second ' bring the second match to
    // 18.
    EXPECT_EQ(v->MatchPositions[1], 6);
    EXPECT_EQ(v->MatchPositions[2], 18);
    // The reader's CR LF is one editor character: byte 18 is editor position 17.
    EXPECT_TRUE(lorvane::HighlightAt(*v->edtFile->document(), 17).isValid());
    EXPECT_FALSE(lorvane::HighlightAt(*v->edtFile->document(), 16).isValid());
}

TEST_F(FileViewerTest, RealDocumentsOpenThroughTheirReaders) {
    Pattern("e");
    // Each fixture is optional and is skipped if absent; the test as a whole skips only when none
    // of them is present.
    const char* files[] = {"doc/tika_testWORD.doc", "odt/tika_testFooter.odt", "epub/tika_testEPUB.epub",
                           "docx/tika_testWORD.docx"};
    int opened = 0;
    for (const char* rel : files) {
        SCOPED_TRACE(rel);
        const std::string path = lorvane::testsupport::SharedFixture(rel);
        if (path.empty()) continue;
        ++opened;
        SelectFile(path, "B");
        auto v = Open();
        EXPECT_TRUE(win.prompts->messages.empty()) << win.prompts->Texts().join(QStringLiteral("; ")).toStdString();
        EXPECT_FALSE(v->edtFile->toPlainText().isEmpty());
        EXPECT_GT(v->MatchCount, 0);
        // Only the EPUB file leaves ViewerEpubReader set.
        EXPECT_EQ(v->ViewerEpubReader != nullptr, std::string(rel).find(".epub") != std::string::npos);
        // The prompts are cleared so the next file's check sees only its own messages.
        win.prompts->messages.clear();
    }
    if (opened == 0) GTEST_SKIP() << "shared fixtures missing";
}

TEST_F(FileViewerTest, ReaderErrorsAreReportedAndTheWindowStillOpens) {
    Pattern("abc");
    struct Case {
        const char* what;
        std::string path;
        std::string type;
        // An empty QString is contained in every string, so the docx case accepts any message text
        // as long as exactly one message appears.
        QString text;  // part of the message
    };
    std::vector<Case> cases = {
        {"not a Word file", dir.Write("junk.doc", "this is not a word document at all, abc"), "B",
         QStringLiteral("is not valid MS Word document")},
        {"missing text file", dir / "gone.txt", "T", QStringLiteral("Cannot open file")},
        {"missing binary file", dir / "gone.bin", "B", QStringLiteral("Cannot open file")},
        {"docx that is no ZIP", dir.Write("bad.docx", "plain text"), "B", QString()},
    };
    const std::string encrypted = lorvane::testsupport::SharedFixture("doc/poi_password_tika_binaryrc4.doc");
    // The password-protected case runs only when its shared fixture exists.
    if (!encrypted.empty()) {
        cases.push_back(
            {"password protected", encrypted, "B", QStringLiteral("Could not read the password protected file")});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        win.prompts->messages.clear();
        SelectFile(c.path, c.type);
        auto v = Open(3);
        ASSERT_EQ(win.prompts->messages.size(), 1u);
        EXPECT_EQ(win.prompts->messages[0].caption, QStringLiteral("Lorvane"));
        EXPECT_EQ(win.prompts->messages[0].icon, lorvane::MsgIcon::Error);
        EXPECT_TRUE(win.prompts->messages[0].text.contains(c.text)) << win.prompts->messages[0].text.toStdString();
        EXPECT_TRUE(v->edtFile->toPlainText().isEmpty());
        EXPECT_EQ(v->MatchCount, 0);
        // The error path leaves no override cursor behind.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // Nothing stored, so the buttons do nothing.
        v->cmdNextClick();
        v->cmdPrevClick();
        EXPECT_EQ(Caret(*v), 0);
    }
}

TEST_F(FileViewerTest, DamagedDocumentsGiveAnErrorOrNoTextNeverACrash) {
    Pattern("abc");
    const std::string zip =
        lorvane::testzip::Build({{.name = "word/document.xml", .content = std::string(4000, 'a')},
                                 {.name = "content.xml", .content = "<office:body>abc</office:body>"},
                                 {.name = "META-INF/container.xml", .content = "<container/>"}});
    std::string noise;
    // A fixed seed makes the noise identical on every run, so any failure can be repeated.
    uint32_t x = 12345;
    for (int i = 0; i < 5000; ++i) {
        x = x * 1103515245u + 12345u;
        noise += static_cast<char>(x >> 24);
    }
    // The bodies are the first half of a valid ZIP, the same ZIP with its last ten bytes cut off,
    // pure noise, and noise behind two fixed headers, so the readers fail at different depths.
    const std::string bodies[] = {zip.substr(0, zip.size() / 2), zip.substr(0, zip.size() - 10), noise,
                                  "PK\x03\x04" + noise, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + noise};
    int n = 0;
    for (const lorvane::app::search::FormatRow& row : lorvane::app::search::Formats()) {
        // Only formats with a document reader are tried, and each one gets all five bodies under
        // its own extension.
        if (row.document == lorvane::app::search::DocumentKind::None) continue;
        const std::string ext(row.extension);
        for (const std::string& body : bodies) {
            SCOPED_TRACE(ext + " #" + std::to_string(n));
            win.prompts->messages.clear();
            // n numbers every file, so no two cases share a name in the directory.
            SelectFile(dir.Write(std::string("d").append(std::to_string(n++)).append(ext), body), "B");
            auto v = Open(2);
            // A damaged file may load as no text or report one error, never more than one, must
            // leave no override cursor, and must survive both step buttons.
            EXPECT_LE(win.prompts->messages.size(), 1u);
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            v->cmdNextClick();
            v->cmdPrevClick();
        }
    }
}

// Every document kind opens through a reader of its own, whether the form
// keeps a member for its kind or not.
TEST_F(FileViewerTest, EveryDocumentKindOpensItsSample) {
    Pattern("paragraph");
    // ConformanceSample picks a sample for each kind by the FormatRow's document field; the sample
    // must load with no prompt, contain 'Last paragraph.' and store exactly one match.
    for (const lorvane::app::search::DocumentKind kind : lorvane::formatkinds::DocumentKinds()) {
        const std::string file =
            lorvane::formatkinds::ConformanceSample(kind, &lorvane::app::search::FormatRow::document);
        SCOPED_TRACE(file);
        win.prompts->messages.clear();
        SelectFile(lorvane::testsupport::TestData("documents/" + file), "B");
        auto v = Open();
        EXPECT_TRUE(win.prompts->messages.empty()) << win.prompts->Texts().join(QStringLiteral("; ")).toStdString();
        EXPECT_TRUE(v->edtFile->toPlainText().contains(QStringLiteral("Last paragraph."))) << file;
        EXPECT_EQ(v->MatchCount, 1);
    }
}

// A factory without a reader for the kind is reported as a reader's error
// is, and the window still opens.
TEST_F(FileViewerTest, NoReaderFromTheFactoryIsReportedLikeAReaderError) {
    Pattern("paragraph");
    SelectFile(lorvane::testsupport::TestData("documents/conformance.odt"), "B");
    lorvane::TfrmViewer v(*w, w);
    // The factory is replaced before FormShow asks it for a reader; returning an empty unique_ptr
    // gives FormShow no reader for the kind.
    v.MakeReader = [](lorvane::app::search::DocumentKind) {
        return std::unique_ptr<lorvane::documents::TMSWBaseDocument>();
    };
    v.FormShow();
    ASSERT_EQ(win.prompts->messages.size(), 1u);
    EXPECT_EQ(win.prompts->messages[0].icon, lorvane::MsgIcon::Error);
    EXPECT_TRUE(win.prompts->messages[0].text.contains(QStringLiteral("has no reader")))
        << win.prompts->messages[0].text.toStdString();
    EXPECT_TRUE(v.edtFile->toPlainText().isEmpty());
    EXPECT_EQ(v.MatchCount, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    v.cmdNextClick();
    v.cmdPrevClick();
}

TEST_F(FileViewerTest, PrintPreviewTitleHeaderAndFont) {
    Pattern("abc");
    w->Settings.ViewerFontName = "Courier New";
    w->Settings.ViewerFontSize = 10;
    SelectFile(dir.Write("p.txt", "one abc\r\ntwo\r\n"), "T");
    // A 130-character directory name makes the path longer than 100 characters, so the title and
    // header keep only its first 100.
    const QString longPath = QStringLiteral("/") + QString(130, QLatin1Char('d')) + QStringLiteral("/file.txt");
    struct Case {
        QString caption;
        QString title;
    };
    const Case cases[] = {
        {QStringLiteral("File Viewer - /a/p.txt"), QStringLiteral("/a/p.txt")},
        {QStringLiteral("File Viewer - ") + longPath, longPath.left(100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        auto v = Open(-1, c.caption);
        int shown = 0;
        // ShowPreview is replaced, so Print hands the prepared preview printer to the checks
        // instead of opening a window; shown proves the checks ran exactly once.
        v->ShowPreview = [&](lorvane::platform::TPreviewPrinter& p) {
            ++shown;
            EXPECT_EQ(p.Title, QStringLiteral("Print Preview - ") + c.title);
            EXPECT_EQ(p.Header, c.title);
            EXPECT_EQ(p.Font.family(), QStringLiteral("Courier New"));
            EXPECT_EQ(p.Font.pointSize(), 10);
            // The printed text is the editor's text, which has no final line break.
            EXPECT_EQ(p.Text(), QStringLiteral("one abc\ntwo"));
            EXPECT_EQ(p.PageNumberText, QStringLiteral("Page %d"));
        };
        v->cmdPrint->click();
        EXPECT_EQ(shown, 1);
    }
}

TEST_F(FileViewerTest, MainWindowOpensTheViewerModally) {
    std::vector<lorvane::TViewerRequest> sheets;
    lorvane::TWindowHooks hooks;
    // This lambda records spreadsheet requests. The empty sheets check later confirms that opening
    // a text file went to the file viewer and not here.
    hooks.showViewer = [&sheets](const lorvane::TViewerRequest& r) { sheets.push_back(r); };
    lorvane::InstallFileViewer(*w, hooks);
    w->InstallHooks(hooks);

    Pattern("needle");
    SelectFile(dir.Write("m.txt", "first\nthe needle\nlast\n"), "T");
    QString title;
    QString label;
    int caretLine = 0;
    // OpenViewer blocks in the modal's own loop, so the checks run from the polling timer; any
    // other modal window is closed so the test cannot hang.
    WhenModal check([&](QWidget* modal) {
        auto* v = qobject_cast<lorvane::TfrmViewer*>(modal);
        if (v == nullptr) {
            modal->close();
            return;
        }
        title = v->windowTitle();
        label = v->lblLine->text();
        caretLine = CaretLine(*v);
        v->cmdClose->click();
    });
    w->OpenViewer(2);
    EXPECT_TRUE(title.startsWith(QStringLiteral("File Viewer - "))) << title.toStdString();
    EXPECT_TRUE(title.endsWith(QStringLiteral("m.txt"))) << title.toStdString();
    EXPECT_EQ(label, QStringLiteral("Line 2"));
    EXPECT_EQ(caretLine, 2);
    EXPECT_TRUE(sheets.empty());

    // A spreadsheet still goes to the viewer installed before.
    lorvane::TViewerRequest sheet;
    sheet.spreadsheet = true;
    sheet.cellRef = "B2";
    // The hook is called as InstallFileViewer left it, and a spreadsheet request must still reach
    // the earlier lambda with its cell reference.
    hooks.showViewer(sheet);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].cellRef, "B2");
}

}  // namespace
