/*
 * Tests the main window's file-list and match-list actions against fake services, plus the row
 * comparison used for sorting. The fixture builds and shows a window. `SetRows` fills the file
 * model and enables the list, and `Select` makes one row both current and selected, so tests can
 * then drive clicks, keys or the action slots directly. The fakes on `win` record files opened,
 * programs started, messages and confirmations, so each test checks those records rather than real
 * effects. One test starts a real shell to read the signal mask a started program inherits.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <QTreeView>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "app/gui/filelistmodel.h"
#include "app/gui/foldertree.h"
#include "app/gui/matchlistmodel.h"
#include "platform/files/filesizesignal.h"
#include "tests/app/gui/fakeservices.h"
#include "tests/support/testsupport.h"

namespace {

// Builds a row in "/d/" whose numeric fields and their text forms agree, e.g. size 1024 also gives
// FileSize "1024", so a sort can be checked against both.
lorvane::app::search::TResultRow FileRow(std::string name, int64_t matches, int64_t size, int64_t time,
                                         std::string type = "T") {
    lorvane::app::search::TResultRow r;
    r.FileName = std::move(name);
    r.Directory = "/d/";
    r.Matches = matches;
    r.NumMatches = std::to_string(matches);
    r.Size = size;
    r.FileSize = std::to_string(size);
    r.ModifiedUnix = time;
    r.FileType = std::move(type);
    return r;
}

// Each expected value is for (small, big) with direction 1, and direction -1 must give its
// negation. Size expects -1 although the text "9" sorts after "1024", so size compares by number.
// The literal column 9 is expected to compare equal.
TEST(CompareFileRowsTest, ValuesAndTexts) {
    const lorvane::app::search::TResultRow small = FileRow("b.txt", 10, 9, 2000);
    const lorvane::app::search::TResultRow big = FileRow("A.txt", 9, 1024, 1000);
    struct Case {
        int column;
        int expected;  // for (small, big) ascending
    };
    const Case cases[] = {
        {lorvane::colFileName, 1},  // caseless: "A" before "b"
        {lorvane::colDirectory, 0}, {lorvane::colMatches, 1},
        {lorvane::colType, 0},      {lorvane::colSize, -1},  // 9 before 1,024
        {lorvane::colDate, 1},      {9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(lorvane::CompareFileRows(small, big, c.column, 1), c.expected);
        EXPECT_EQ(lorvane::CompareFileRows(small, big, c.column, -1), -c.expected);
    }
    // A time that could not be read sorts as 1 January 1980.
    lorvane::app::search::TResultRow unread = FileRow("u", 1, 1, INT64_MIN);
    // Time 0 is 1 January 1970, earlier than 1980, so it sorts before the unreadable time.
    EXPECT_LT(lorvane::CompareFileRows(FileRow("old", 1, 1, 0), unread, lorvane::colDate, 1), 0);
}

// `env` is declared before `win`, so it is built first and destroyed last. `w` borrows the window
// that `win.w` owns.
class ActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        win.Make();
        win.Show();
        w = win.w.get();
    }
    // The list is enabled so that header clicks and key presses reach it.
    void SetRows(std::vector<lorvane::app::search::TResultRow> rows) {
        w->FileRows().SetRows(std::move(rows));
        Ui(w).lstFiles1->setEnabled(true);
    }
    // Sets both the current index and the selection, since actions may read either. ClearAndSelect
    // with Rows replaces any earlier selection with the whole row.
    void Select(int row) {
        Ui(w).lstFiles1->setCurrentIndex(w->FileRows().index(row, 0));
        Ui(w).lstFiles1->selectionModel()->select(w->FileRows().index(row, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // File names in model order, which is how sort results are observed.
    std::vector<std::string> Names() const {
        std::vector<std::string> n;
        for (const auto& r : w->FileRows().Rows()) n.push_back(r.FileName);
        return n;
    }
    lorvane::guitest::Environment env;
    lorvane::guitest::Window win;
    lorvane::TfrmMain* w = nullptr;
};

// One direction flag for every column, flipped after each sort.
TEST_F(ActionsTest, HeaderClicksSortAndFlipTheDirection) {
    SetRows({FileRow("a", 3, 1024, 1), FileRow("b", 1, 9, 2), FileRow("c", 2, 100, 3)});
    auto click = [this](int column) {
        const QHeaderView* h = Ui(w).lstFiles1->header();
        // Clicks 5 pixels into the column's section, inside the header's viewport.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + 5, 5));
    };
    // Sizes 1024, 9 and 100 sort ascending to b, c, a, and the direction flips to -1. The second
    // click sorts descending. It flips the flag back to 1, so Matches (3, 1, 2) sorts ascending,
    // which shows the flag is shared across columns.
    click(lorvane::colSize);
    EXPECT_EQ(Names(), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(w->SortDirection, -1);
    click(lorvane::colSize);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c", "b"}));
    click(lorvane::colMatches);
    EXPECT_EQ(Names(), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(w->SortDirection, -1);
}

TEST_F(ActionsTest, DeleteRemovesTheSelectedRowOnly) {
    SetRows({FileRow("a", 3, 1, 1), FileRow("b", 1, 1, 2)});
    lorvane::app::search::TMatchRows one;
    one.Add(lorvane::app::search::TMatchRow{});
    // One match row is loaded so that clearing the match list on Delete can be seen.
    w->MatchRows().SetRows(std::move(one), false);
    Ui(w).pnlStatus->setText(QStringLiteral(" Found 4 matches in 2 files of 2 searched"));
    Select(0);
    Ui(w).lstFiles1->setFocus();
    QTest::keyClick(Ui(w).lstFiles1, Qt::Key_Delete);
    EXPECT_EQ(Names(), (std::vector<std::string>{"b"}));
    EXPECT_EQ(w->MatchRows().rowCount(), 0);
    EXPECT_EQ(Ui(w).pnlStatus->text(), QStringLiteral(" Found 4 matches in 2 files of 2 searched"));
    // Nothing selected now: Delete does nothing.
    QTest::keyClick(Ui(w).lstFiles1, Qt::Key_Delete);
    EXPECT_EQ(Names(), (std::vector<std::string>{"b"}));
}

// Collects every viewer request the installed hook receives.
struct Viewed {
    std::vector<lorvane::TViewerRequest> requests;
};

TEST_F(ActionsTest, DoubleClickOpensTheViewerAtTheMatch) {
    Viewed viewed;
    lorvane::TWindowHooks hooks;
    // The hook replaces the real viewer, so opening only records the request.
    hooks.showViewer = [&viewed](const lorvane::TViewerRequest& r) { viewed.requests.push_back(r); };
    w->InstallHooks(hooks);

    struct Case {
        lorvane::app::search::TResultRow row;
        std::vector<std::string> captions;
        int clicked;
        std::string file;
        int target;
        std::string cell;
        bool opened;
    };
    // Each case lists match captions, where " " marks the closing row and must come last. It also
    // gives the clicked row and the expected file, target line and cell reference. UTF-16 text
    // opens its AnsiCopyPath and a PDF its PdfTextPath. A sheet caption gives a cell reference
    // with target -1, and an archive member opens its MemberPath.
    lorvane::app::search::TResultRow text = FileRow("a.txt", 1, 1, 1);
    lorvane::app::search::TResultRow utf16 = FileRow("w.txt", 1, 1, 1, "U");
    utf16.AnsiCopyPath = "/run/UNI1";
    lorvane::app::search::TResultRow pdf = FileRow("p.pdf", 1, 1, 1, "B");
    pdf.PdfTextPath = "/run/PDF1";
    lorvane::app::search::TResultRow sheet = FileRow("s.xlsx", 2, 1, 1, "B");
    lorvane::app::search::TResultRow member = FileRow("m.bin", 2, 1, 1, "B");
    member.Directory = "/d/arc.zip";
    member.MemberPath = "/run/arc.zip/m.bin";
    const Case cases[] = {
        {text, {"57", " "}, 0, "/d/a.txt", 57, "", true},
        {text, {"57", " "}, 1, "/d/a.txt", 0, "", false},  // the closing row
        {utf16, {"3", " "}, 0, "/run/UNI1", 3, "", true},
        {pdf, {"", "", " "}, 1, "/run/PDF1", 1, "", true},
        {sheet, {"B14", "S2-C3"}, 1, "/d/s.xlsx", -1, "S2-C3", true},
        {member, {"", " "}, 0, "/run/arc.zip/m.bin", 0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.FileName + " row " + std::to_string(c.clicked));
        viewed.requests.clear();
        SetRows({c.row});
        Select(0);
        lorvane::app::search::TMatchRows rows;
        bool closing = false;
        for (const std::string& cap : c.captions) {
            if (cap == " ") closing = true;  // the closing row comes last
            else rows.Add(cap, "", {});
        }
        w->MatchRows().SetRows(std::move(rows), closing);
        Ui(w).lstLines1->setEnabled(true);
        // The clicked match is made current on column 1 before the double-click handler runs.
        Ui(w).lstLines1->setCurrentIndex(w->MatchRows().index(c.clicked, 1));
        w->lstLines1DblClick();
        ASSERT_EQ(viewed.requests.size(), c.opened ? 1u : 0u);
        if (!c.opened) continue;
        const lorvane::TViewerRequest& r = viewed.requests[0];
        EXPECT_EQ(w->FileToView, c.file);
        EXPECT_EQ(r.targetLine, c.target);
        EXPECT_EQ(r.cellRef, c.cell);
        EXPECT_EQ(r.spreadsheet, !c.cell.empty());
    }
    // The captions name the file, or the member and its archive.
    SetRows({member});
    Select(0);
    viewed.requests.clear();
    // View with no match chosen asks for target line -1.
    w->View1Click();
    ASSERT_EQ(viewed.requests.size(), 1u);
    EXPECT_EQ(viewed.requests[0].caption, "File Viewer - m.bin (in /d/arc.zip)");
    EXPECT_EQ(viewed.requests[0].targetLine, -1);
    SetRows({sheet});
    Select(0);
    w->View1Click();
    EXPECT_EQ(viewed.requests[1].caption, "Spreadsheet File Viewer - /d/s.xlsx");
    EXPECT_EQ(viewed.requests[1].cellRef, "");
}

// Open hands the original file to the desktop, not the PDF's extracted text. After the fake loses
// its association, the second Open opens nothing and shows one error.
TEST_F(ActionsTest, OpenUsesTheAssociatedApplication) {
    lorvane::app::search::TResultRow pdf = FileRow("p.pdf", 1, 1, 1, "B");
    pdf.PdfTextPath = "/run/PDF1";
    SetRows({pdf});
    Select(0);
    w->Open1Click();
    EXPECT_EQ(win.desktop->opened, QStringList{QStringLiteral("/d/p.pdf")});
    EXPECT_EQ(w->FileToView, "/d/p.pdf");

    win.desktop->association.clear();
    w->Open1Click();
    EXPECT_EQ(win.desktop->opened.size(), 1);
    ASSERT_EQ(win.prompts->messages.size(), 1u);
    EXPECT_EQ(win.prompts->messages[0].text,
              QStringLiteral("Unable to open file - no associated application exists for this extension"));
    EXPECT_EQ(win.prompts->messages[0].icon, lorvane::MsgIcon::Error);
}

// Each Open or Edit of an archive member asks first. A refusal opens nothing and starts nothing,
// and consent opens the extracted copy.
TEST_F(ActionsTest, OpenAndEditOfAMemberAskFirst) {
    lorvane::app::search::TResultRow member = FileRow("m.txt", 1, 1, 1);
    member.Directory = "/d/arc.zip";
    member.MemberPath = "/run/arc.zip/m.txt";
    SetRows({member});
    Select(0);
    win.prompts->confirmAnswer = false;
    w->Open1Click();
    w->Edit1Click();
    EXPECT_EQ(win.prompts->confirmations.size(), 2u);
    EXPECT_TRUE(win.prompts->confirmations[0].startsWith(
        QStringLiteral("When opening or editing a file extracted from an archive (ZIP/RAR/CAB) file,\n")));
    EXPECT_TRUE(win.prompts->confirmations[0].endsWith(QStringLiteral("\nDo you want to proceed?")));
    EXPECT_TRUE(win.desktop->opened.isEmpty());
    EXPECT_TRUE(win.desktop->started.empty());
    win.prompts->confirmAnswer = true;
    w->Open1Click();
    EXPECT_EQ(win.desktop->opened, QStringList{QStringLiteral("/run/arc.zip/m.txt")});
}

// The editor setting is split like a shell would; the file is one more argument.
TEST_F(ActionsTest, EditStartsTheEditorWithTheFile) {
    SetRows({FileRow("my file.txt", 1, 1, 1)});
    Select(0);
    // The quoted part keeps its blank and becomes the program. The file path is appended whole,
    // blank included.
    w->Settings.Editor = "\"/opt/my editor/ed\" --new-window";
    w->Edit1Click();
    ASSERT_EQ(win.desktop->started.size(), 1u);
    EXPECT_EQ(win.desktop->started[0].first, QStringLiteral("/opt/my editor/ed"));
    EXPECT_EQ(win.desktop->started[0].second,
              (QStringList{QStringLiteral("--new-window"), QStringLiteral("/d/my file.txt")}));
    EXPECT_TRUE(win.prompts->messages.empty());
}

// The window ignores the file size signal; a program it starts (the editor
// here; the opener and the desktop's queries start the same way) gets the
// default back and meets `ulimit -f` as it would from a shell.
TEST(DesktopServicesTest, StartedProgramsHaveTheDefaultFileSizeSignal) {
    // The old disposition is restored before any assertion can leave the test early, so other
    // tests never run with the signal ignored.
    struct sigaction old {};
    ASSERT_EQ(::sigaction(SIGXFSZ, nullptr, &old), 0);
    lorvane::platform::IgnoreFileSizeSignal();
    lorvane::testsupport::TempDir dir;
    const std::string status = dir / "status";
    const bool started = lorvane::DesktopServices().desktop->StartDetached(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("grep SigIgn /proc/self/status >\"$0.part\" && mv \"$0.part\" \"$0\""),
         QString::fromStdString(status)});
    ::sigaction(SIGXFSZ, &old, nullptr);
    ASSERT_TRUE(started);
    // Waits at most 200 × 50 ms, that is 10 seconds, for the shell.
    for (int i = 0; i < 200 && !std::filesystem::exists(status); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string line = lorvane::testsupport::ReadFile(status);  // "SigIgn:\t<hex mask>\n"
    ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
    // Skips the 7 characters of "SigIgn:"; stoull skips the tab and reads the hexadecimal mask.
    const unsigned long long ignored = std::stoull(line.substr(7), nullptr, 16);
    // Signal n is bit n-1 of the mask, so a clear bit means the started program does not ignore
    // SIGXFSZ.
    EXPECT_EQ(ignored & (1ull << (SIGXFSZ - 1)), 0u) << line;
}

// With nothing selected, none of the four actions changes FileToView or reaches the desktop.
TEST_F(ActionsTest, ActionsOnNoSelectionDoNothing) {
    SetRows({FileRow("a", 1, 1, 1)});
    Ui(w).lstFiles1->selectionModel()->clearSelection();
    w->FileToView = "before";
    w->Open1Click();
    w->Edit1Click();
    w->View1Click();
    w->lstLines1DblClick();
    EXPECT_EQ(w->FileToView, "before");
    EXPECT_TRUE(win.desktop->opened.isEmpty());
    EXPECT_TRUE(win.desktop->started.empty());
}

TEST_F(ActionsTest, GoToFolderKeepsAHistoryWithoutRepeats) {
    lorvane::testsupport::TempDir dir;
    dir.MakeDir("one");
    dir.MakeDir("two");
    const QString one = QString::fromStdString(dir / "one");
    const QString two = QString::fromStdString(dir / "two");
    // Going to one, two, then one again leaves two above one. New folders go on top, and a repeat
    // is neither added again nor moved.
    for (const QString& t : {one, two, one}) {
        Ui(w).cboFolder->setEditText(t);
        w->cmdFolderClick();
        EXPECT_EQ(Ui(w).Dir1->SelectedPath(), t + QLatin1Char('/'));
    }
    ASSERT_EQ(Ui(w).cboFolder->count(), 2);
    EXPECT_EQ(Ui(w).cboFolder->itemText(0), two);
    EXPECT_EQ(Ui(w).cboFolder->itemText(1), one);
    EXPECT_TRUE(win.prompts->messages.empty());

    // A missing folder gives one error and leaves the history at two entries.
    Ui(w).cboFolder->setEditText(one + QStringLiteral("/missing"));
    w->cmdFolderClick();
    ASSERT_EQ(win.prompts->messages.size(), 1u);
    EXPECT_EQ(win.prompts->messages[0].text, QStringLiteral("Folder does not exist"));
    EXPECT_EQ(win.prompts->messages[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(Ui(w).cboFolder->count(), 2);
}

}  // namespace
