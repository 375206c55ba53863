/*
 * Drives the main search window end to end over a temporary folder. The fixture writes the files,
 * opens the window on that folder and makes it active; Search types the text into the search box
 * and clicks Search. Results are read back from the models of file rows and match rows, the status
 * label, the history box and the fake prompts. The fake prompts record every message and answer
 * pickers and password prompts. Installed hooks stand in for Replace, Print and the viewer, and
 * several tests post input or close the window from timers or model signals while a search is
 * running.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "app/gui/dateedit.h"
#include "app/gui/elidedlabel.h"
#include "app/gui/filelistmodel.h"
#include "app/gui/foldertree.h"
#include "app/gui/matchlistmodel.h"
#include "app/gui/richtextdelegate.h"
#include "app/gui/services.h"
#include "app/search/searchpattern.h"
#include "platform/settings/settingsstore.h"
#include "tests/app/gui/fakeservices.h"

namespace {

// The message of a search without its mask or its text.
QString MissingInputs() { return QString::fromUtf8(lorvane::app::search::kSpecAndTextMessage); }

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // a.txt: matches on lines 1 and 3; b.txt: none; c.bin: binary (a control byte),
        // its match at the tenth character once the control bytes are gone.
        dir.Write("a.txt", "one cat\nno\ncat and cat\n");
        dir.Write("b.txt", "dog\n");
        dir.Write("c.bin",
                  "\xAA\xAA\xAA\xAA\xAA\xAA\xAA\xAA\xAA"
                  "cat\x01\ttail");
        // The window opens on the temporary folder, so searches start from it.
        win.Make({QString::fromStdString(dir.path())});
        win.Show();
        w = win.w.get();
        // The keyboard tests need the window active; the result of the wait is not checked.
        w->activateWindow();
        (void)QTest::qWaitForWindowActive(w);
    }
    // Sets the box's edit text and clicks the real button, so the search runs through the same
    // path as a user's click.
    void Search(const QString& text) {
        Ui(w).cboSearch->setEditText(text);
        QTest::mouseClick(Ui(w).cmdSearch, Qt::LeftButton);
    }
    // The display text of one column for each file row, from top to bottom.
    QStringList Column(int column) const {
        QStringList out;
        for (int r = 0; r < w->FileRows().rowCount(); ++r) out << w->FileRows().index(r, column).data().toString();
        return out;
    }
    QStringList MatchCaptions() const {
        QStringList out;
        for (int r = 0; r < w->MatchRows().rowCount(); ++r) out << w->MatchRows().index(r, 0).data().toString();
        return out;
    }
    // A match row keeps its marks under kMarksRole in column 1. Each mark is an offset, a length
    // and a flag that is true on binary excerpts.
    lorvane::TMarks Marks(int row) const {
        return w->MatchRows().index(row, 1).data(lorvane::kMarksRole).value<lorvane::TMarks>();
    }

    // Members are built in order: the environment first, then the folder, then the window, which
    // SetUp opens on that folder.
    lorvane::guitest::Environment env;
    lorvane::testsupport::TempDir dir;
    lorvane::guitest::Window win;
    lorvane::TfrmMain* w = nullptr;
};

TEST_F(SearchTest, ListsFilesSelectsTheFirstAndShowsItsMatches) {
    Search(QStringLiteral("cat"));
    EXPECT_EQ(Column(lorvane::colFileName), (QStringList{"a.txt", "c.bin"}));
    EXPECT_EQ(Column(lorvane::colMatches), (QStringList{"3", "1"}));
    EXPECT_EQ(Column(lorvane::colType), (QStringList{"T", "B"}));
    EXPECT_TRUE(
        Ui(w).pnlStatus->text().startsWith(QStringLiteral(" Found 4 matches in 2 files of 3 searched - elapsed time ")))
        << Ui(w).pnlStatus->text().toStdString();
    EXPECT_TRUE(Ui(w).pnlStatus->text().endsWith(QStringLiteral(" seconds")));
    EXPECT_TRUE(win.prompts->messages.empty());

    // The first row is selected, focused, and its matches are listed.
    ASSERT_NE(w->SelectedRow(), nullptr);
    EXPECT_EQ(w->SelectedRow()->FileName, "a.txt");
    EXPECT_TRUE(Ui(w).lstFiles1->hasFocus());
    EXPECT_TRUE(Ui(w).lstFiles1->isEnabled());
    EXPECT_TRUE(Ui(w).lstLines1->isEnabled());
    EXPECT_TRUE(Ui(w).lblMatches->isVisible());
    EXPECT_EQ(Ui(w).lblMatches->text(),
              QStringLiteral("Matches in: ") + QString::fromStdString(dir.path()) + QStringLiteral("a.txt"));
    // The captions are the numbers of a.txt's matching lines, followed by one closing row
    // captioned with a space.
    EXPECT_EQ(MatchCaptions(), (QStringList{"1", "3", " "}));
    // In "one cat" the match starts at offset 4 and runs 3 characters; in "cat and cat" the
    // matches start at 0 and 8.
    EXPECT_EQ(Marks(0), (lorvane::TMarks{{4, 3, false}}));
    EXPECT_EQ(Marks(1), (lorvane::TMarks{{0, 3, false}, {8, 3, false}}));
    EXPECT_EQ(w->MatchRows().index(1, 2).data().toString(), QStringLiteral("cat and cat"));
    EXPECT_EQ(Ui(w).lstLines1->columnWidth(0), 60);

    EXPECT_TRUE(Ui(w).chkSearchListed->isEnabled());
    EXPECT_FALSE(Ui(w).chkSearchListed->isChecked());
    EXPECT_FALSE(Ui(w).cmdStop->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The search text went into the history box once.
    EXPECT_EQ(Ui(w).cboSearch->count(), 1);
}

// The keys of a user on a fresh window: Alt+E goes to the search text, and
// Alt+R, Alt+P and Alt+M, whose controls are disabled or none, type nothing
// into it, so the search (Alt+S) looks for what was typed. Once it has
// results, Alt+R opens Replace.
TEST_F(SearchTest, AltLettersOfDisabledControlsTypeNothingIntoTheSearch) {
    // The replace hook counts its calls, so Alt+R can be seen to open Replace; the print hook does
    // nothing.
    int replaces = 0;
    lorvane::TWindowHooks hooks;
    hooks.replace = [&replaces] { ++replaces; };
    hooks.print = [] {};
    w->InstallHooks(hooks);
    ASSERT_FALSE(Ui(w).cmdReplace->isEnabled());
    ASSERT_FALSE(Ui(w).cmdPrint->isEnabled());
    Ui(w).txtFilespec->setFocus();
    const auto alt = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier); };
    alt(Qt::Key_E);
    EXPECT_TRUE(Ui(w).cboSearch->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("cat"));
    // Each of these keys must leave the typed cat untouched.
    for (const Qt::Key key : {Qt::Key_R, Qt::Key_P, Qt::Key_M}) alt(key);
    EXPECT_EQ(Ui(w).cboSearch->currentText(), QStringLiteral("cat"));

    alt(Qt::Key_S);
    // Alt+S runs the search through its shortcut, so the test waits until the window has taken the
    // search text.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !w->RawSearchText().empty(); }));
    EXPECT_EQ(w->RawSearchText(), "cat");
    EXPECT_EQ(Column(lorvane::colFileName), (QStringList{"a.txt", "c.bin"}));
    ASSERT_TRUE(Ui(w).cmdReplace->isEnabled());
    // Once results have enabled Replace, the same Alt+R reaches the hook and still types nothing
    // into the box.
    alt(Qt::Key_R);
    EXPECT_TRUE(QTest::qWaitFor([&replaces] { return replaces == 1; }));
    EXPECT_EQ(Ui(w).cboSearch->currentText(), QStringLiteral("cat"));
}

// A file whose path is far wider than the screen (five folders of 200
// characters): its row names the whole path in the label's text and
// tooltip, and the label draws it shortened in its middle to the room it
// has, so that the window keeps the width it had and can be made narrower.
TEST_F(SearchTest, ALongPathNeverWidensTheWindow) {
    // Five nested folders, named with 200 repeats of a, b, c, d and e in turn, hold long.txt.
    std::string folders;
    for (const char c : std::string("abcde")) folders += std::string(200, c) + '/';
    const std::string file = dir.Write(folders + "long.txt", "cat\n");
    // The file lies in subfolders, so the search has to include them.
    Ui(w).chkInclSub->setChecked(true);
    Search(QStringLiteral("cat"));
    const int row = static_cast<int>(Column(lorvane::colFileName).indexOf(QStringLiteral("long.txt")));
    ASSERT_GE(row, 0);
    const int widthBefore = w->width();
    const QModelIndex index = w->FileRows().index(row, 0);
    // The row is made current and then clicked at its centre, as a user would, before the label is
    // read.
    Ui(w).lstFiles1->setCurrentIndex(index);
    QTest::mouseClick(Ui(w).lstFiles1->viewport(), Qt::LeftButton, {}, Ui(w).lstFiles1->visualRect(index).center());
    ASSERT_EQ(w->SelectedRow()->FileName, "long.txt");
    // Lets pending layout and paint events run before any width is read.
    QApplication::processEvents();

    const QString label = QStringLiteral("Matches in: ") + QString::fromStdString(file);
    EXPECT_EQ(Ui(w).lblMatches->text(), label);
    EXPECT_EQ(Ui(w).lblMatches->toolTip(), label);
    EXPECT_EQ(w->width(), widthBefore);
    const QRect free = w->screen()->availableGeometry();
    EXPECT_LE(w->minimumSizeHint().width(), free.width());
    // At each narrower width the window takes that width exactly. The label draws a shortened
    // text: its start and the file name are kept with one ellipsis between them, it is no wider
    // than the label's contents, and the label stays over half the window's width.
    for (const int narrower : {900, 800}) {
        SCOPED_TRACE(narrower);
        w->resize(narrower, w->height());
        QApplication::processEvents();
        EXPECT_EQ(w->width(), narrower);
        const lorvane::TElidedLabel& shown = *Ui(w).lblMatches;
        const QString drawn = shown.ShownText();
        EXPECT_TRUE(drawn.startsWith(QStringLiteral("Matches in: /"))) << drawn.toStdString();
        EXPECT_TRUE(drawn.endsWith(QStringLiteral("/long.txt"))) << drawn.toStdString();
        EXPECT_EQ(drawn.count(QChar(0x2026)), 1);
        EXPECT_LE(shown.fontMetrics().horizontalAdvance(drawn), shown.contentsRect().width());
        EXPECT_GT(shown.width(), narrower / 2);
    }
    // Maximised, the window's frame stays within the free area of the screen.
    w->showMaximized();
    QApplication::processEvents();
    EXPECT_LE(w->frameGeometry().width(), free.width());
}

// Row 1 is c.bin, after a.txt; it is made current and clicked so that its matches are shown.
TEST_F(SearchTest, BinaryRowShowsExcerptsMarkedOnYellow) {
    Search(QStringLiteral("cat"));
    Ui(w).lstFiles1->setCurrentIndex(w->FileRows().index(1, 0));
    QTest::mouseClick(Ui(w).lstFiles1->viewport(), Qt::LeftButton, {},
                      Ui(w).lstFiles1->visualRect(w->FileRows().index(1, 0)).center());
    ASSERT_EQ(w->SelectedRow()->FileName, "c.bin");
    // A binary excerpt row has an empty caption and is followed by the closing row.
    EXPECT_EQ(MatchCaptions(), (QStringList{"", " "}));
    // The excerpt starts at the first character: the mark is at the tenth.
    EXPECT_EQ(Marks(0), (lorvane::TMarks{{9, 3, true}}));
    const QString excerpt = w->MatchRows().index(0, 1).data().toString();
    // The nine leading bytes show as dots, the control byte \x01 is gone and the tab stays, so the
    // mark at offset 9 falls on cat.
    EXPECT_EQ(excerpt, QStringLiteral(".........cat\ttail"));
}

// A Down key moves the file list from a.txt to c.bin and shows c.bin's matches without a click.
TEST_F(SearchTest, EveryKeyButDeleteShowsTheRowsMatches) {
    Search(QStringLiteral("cat"));
    QTest::keyClick(Ui(w).lstFiles1, Qt::Key_Down);
    ASSERT_EQ(w->SelectedRow()->FileName, "c.bin");
    EXPECT_EQ(MatchCaptions(), (QStringList{"", " "}));
}

TEST_F(SearchTest, HistoryTakesEverySearchAndListedOnlySearchesTheRows) {
    Search(QStringLiteral("cat"));
    // d.txt is written after the first search, so only a search of the whole folder would find it.
    dir.Write("d.txt", "cat\n");  // not in the list: a listed-files search passes it over
    Ui(w).chkSearchListed->setChecked(true);
    Search(QStringLiteral("cat"));
    // The listed-only search keeps the same two rows, the print feed's file list holds two rows,
    // and the check box clears itself once the search is done.
    EXPECT_EQ(Column(lorvane::colFileName), (QStringList{"a.txt", "c.bin"}));
    EXPECT_EQ(PrintFeed(w).lstFiles2.size(), 2u);
    EXPECT_FALSE(Ui(w).chkSearchListed->isChecked());
    // The history keeps both searches even though their texts are the same.
    EXPECT_EQ(Ui(w).cboSearch->count(), 2);
    EXPECT_EQ(Ui(w).cboSearch->itemText(0), QStringLiteral("cat"));
    EXPECT_EQ(Ui(w).cboSearch->itemText(1), QStringLiteral("cat"));
}

// A mask that finds no file and a text found nowhere each give one information message with its
// own caption. Each leaves the list empty and disabled, the listed-only box disabled and the match
// label hidden.
TEST_F(SearchTest, EndMessagesDisableTheList) {
    struct Case {
        const char* spec;
        const char* text;
        const char* message;
        const char* caption;
        lorvane::MsgIcon icon;
    };
    const Case cases[] = {
        {"*.none", "cat", "No files found", "Message", lorvane::MsgIcon::Information},
        {"*.*", "zebra", "No matches found", "Information", lorvane::MsgIcon::Information},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        win.prompts->messages.clear();
        Ui(w).txtFilespec->setText(QString::fromUtf8(c.spec));
        Search(QString::fromUtf8(c.text));
        ASSERT_EQ(win.prompts->messages.size(), 1u);
        EXPECT_EQ(win.prompts->messages[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(win.prompts->messages[0].caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(win.prompts->messages[0].icon, c.icon);
        EXPECT_FALSE(Ui(w).lstFiles1->isEnabled());
        EXPECT_FALSE(Ui(w).chkSearchListed->isEnabled());
        EXPECT_FALSE(Ui(w).lblMatches->isVisible());
        EXPECT_EQ(w->FileRows().rowCount(), 0);
    }
}

// A missing text, a missing mask and a pattern of only .* are each refused with one error message
// before anything changes: no history entry is added and the list stays disabled.
TEST_F(SearchTest, ValidationStopsBeforeAnyChange) {
    struct Case {
        QString text;
        QString spec;
        bool literal;
        QString message;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("*.*"), false, MissingInputs()},
        {QStringLiteral("cat"), QString(), false, MissingInputs()},
        {QStringLiteral(".*"), QStringLiteral("*.*"), false,
         QStringLiteral("Regular expression error:\nSearch pattern cannot consist only of \".*\"\nunless you check the "
                        "Literal option")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        win.prompts->messages.clear();
        Ui(w).txtFilespec->setText(c.spec);
        Ui(w).chkLiteral->setChecked(c.literal);
        Search(c.text);
        ASSERT_EQ(win.prompts->messages.size(), 1u);
        EXPECT_EQ(win.prompts->messages[0].text, c.message);
        EXPECT_EQ(win.prompts->messages[0].icon, lorvane::MsgIcon::Error);
        EXPECT_EQ(Ui(w).cboSearch->count(), 0);
        EXPECT_FALSE(Ui(w).lstFiles1->isEnabled());
    }
    // With Literal the same text searches.
    Ui(w).txtFilespec->setText(QStringLiteral("*.*"));
    Ui(w).chkLiteral->setChecked(true);
    win.prompts->messages.clear();
    Search(QStringLiteral(".*"));
    // No file holds the two literal characters, so this search ends with No matches found rather
    // than an error.
    EXPECT_EQ(win.prompts->Texts(), QStringList{QStringLiteral("No matches found")});
}

// An invalid current index leaves no folder chosen, so the message ends with nothing after select.
TEST_F(SearchTest, NoSelectedFolderIsRefused) {
    Ui(w).Dir1->setCurrentIndex(QModelIndex());
    Search(QStringLiteral("cat"));
    EXPECT_EQ(win.prompts->Texts(), QStringList{QStringLiteral("A directory must be selected - You cannot select ")});
    EXPECT_EQ(Ui(w).cboSearch->count(), 0);
}

// A chosen folder deleted from the disk stays the choice: the tree does not
// pass it to a neighbour, the focus does not pick its first node, and Search
// refuses the folder by name.
TEST_F(SearchTest, DeletedFolderStaysChosenAndIsRefusedByName) {
    // pick gets three subfolders; first and last each hold a match.
    for (const char* name : {"first", "gone", "last"}) dir.MakeDir(std::string("pick/") + name);
    dir.Write("pick/first/f.txt", "cat\n");
    dir.Write("pick/last/l.txt", "cat\n");
    const QString pick = QString::fromStdString(dir / "pick/");
    const QString gone = pick + QStringLiteral("gone/");
    lorvane::TFolderTree* tree = Ui(w).Dir1;
    // The file system model loads folders in the background, so the test waits until pick's three
    // children appear.
    ASSERT_TRUE(tree->SelectPath(gone));
    const QModelIndex parent = tree->FileSystemModel()->index(pick);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->FileSystemModel()->rowCount(parent) == 3; }, 5000));

    ASSERT_TRUE(QDir().rmdir(gone));
    // After the folder is removed, the test waits until the model lists only two children.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->FileSystemModel()->rowCount(parent) == 2; }, 10000));
    // The tree still reports gone as its path and name, while no index is current for it.
    EXPECT_EQ(tree->SelectedPath(), gone);
    EXPECT_EQ(tree->SelectedText(), QStringLiteral("gone"));
    EXPECT_FALSE(tree->currentIndex().isValid());
    // Tab focus on the tree must not make its first node current.
    tree->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(tree->SelectedPath(), gone);

    Search(QStringLiteral("cat"));
    EXPECT_EQ(win.prompts->Texts(),
              QStringList{QStringLiteral("A directory must be selected - You cannot select gone")});
    EXPECT_EQ(w->FileRows().rowCount(), 0);
    EXPECT_EQ(Ui(w).cboSearch->count(), 0);

    // Choosing a folder again ends the hold.
    ASSERT_TRUE(tree->SelectPath(pick + QStringLiteral("last")));
    EXPECT_EQ(tree->SelectedPath(), pick + QStringLiteral("last/"));
    win.prompts->messages.clear();
    Search(QStringLiteral("cat"));
    // Only l.txt is found, so the search ran in last.
    EXPECT_EQ(Column(lorvane::colFileName), QStringList{QStringLiteral("l.txt")});
}

// A file gone since the search: its error is shown, and the window is usable.
TEST_F(SearchTest, VanishedFileReportsItsErrorWhenSelected) {
    Search(QStringLiteral("cat"));
    ASSERT_EQ(w->FileRows().rowCount(), 2);
    // a.txt is removed after the search listed it, so showing its matches has to fail when it is
    // opened.
    std::remove((dir / "a.txt").c_str());
    w->lstFiles1Click();
    ASSERT_EQ(win.prompts->messages.size(), 1u);
    EXPECT_EQ(win.prompts->messages[0].caption, QStringLiteral("Lorvane"));
    EXPECT_FALSE(win.prompts->messages[0].text.isEmpty());
    // Even though the row failed, the busy cursor is taken down and updates are turned back on,
    // and the list can still move on to c.bin.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(w->updatesEnabled());
    QTest::keyClick(Ui(w).lstFiles1, Qt::Key_Down);
    EXPECT_EQ(MatchCaptions(), (QStringList{"", " "}));
}

// An unreadable From date stops the search with a message and leaves no rows.
TEST_F(SearchTest, UnreadableDateStopsTheSearch) {
    Ui(w).chkDateRange->setChecked(true);
    Ui(w).txtFromDate->setText(QStringLiteral("13/45/2009"));
    Search(QStringLiteral("cat"));
    ASSERT_EQ(win.prompts->messages.size(), 1u);
    EXPECT_EQ(win.prompts->messages[0].text, QStringLiteral("'13/45/2009' is not a valid date"));
    EXPECT_EQ(win.prompts->messages[0].caption, QStringLiteral("Lorvane"));
    EXPECT_EQ(w->FileRows().rowCount(), 0);
    // The date is checked last; the search text is taken before it.
    EXPECT_EQ(w->RawSearchText(), "cat");
    // The other checks come before the date. With the bad date still set, each of these cases gets
    // its own message instead, and the raw search text is taken as typed, even when empty.
    struct Case {
        QString text;
        QString spec;
        QString message;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("*.*"), MissingInputs()},
        {QStringLiteral("dog"), QString(), MissingInputs()},
        {QStringLiteral("*"), QStringLiteral("*.*"),
         QStringLiteral("Regular expression error:\nSearch pattern cannot consist only of \"*\"\nunless you check the "
                        "Literal option")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        win.prompts->messages.clear();
        Ui(w).txtFilespec->setText(c.spec);
        Search(c.text);
        EXPECT_EQ(win.prompts->Texts(), QStringList{c.message});
        EXPECT_EQ(w->RawSearchText(), c.text.toStdString());
    }
    Ui(w).txtFilespec->setText(QStringLiteral("*.*"));
    // A blank bound is open.
    win.prompts->messages.clear();
    Ui(w).txtFromDate->clear();
    // With the From date cleared and the To date set to tomorrow, both files written in SetUp fall
    // within the range, and no message is shown.
    Ui(w).txtToDate->SetDate(QDate::currentDate().addDays(1));
    Search(QStringLiteral("cat"));
    EXPECT_TRUE(win.prompts->messages.empty());
    EXPECT_EQ(w->FileRows().rowCount(), 2);
}

// A zero timer fires once the search is running and handling events. It notes whether Stop is
// shown in Search's place, then clicks Stop.
TEST_F(SearchTest, StopDuringTheSearchCancelsAndRestoresTheWindow) {
    bool stopVisible = false;
    QTimer::singleShot(0, w, [this, &stopVisible] {
        stopVisible = Ui(w).cmdStop->isVisible() && Ui(w).cmdStop->geometry() == Ui(w).cmdSearch->geometry();
        QTest::mouseClick(Ui(w).cmdStop, Qt::LeftButton);
    });
    Search(QStringLiteral("cat"));
    EXPECT_TRUE(stopVisible);
    // The status ends with the cancel note, Stop is hidden again and the busy cursor is gone.
    EXPECT_TRUE(Ui(w).pnlStatus->text().endsWith(QStringLiteral(" - search canceled")))
        << Ui(w).pnlStatus->text().toStdString();
    EXPECT_FALSE(Ui(w).cmdStop->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// While the last file is searched the window reads no input: a click on
// Stop or a key waits. Once the search has ended it reaches nothing, not
// Search (back under the pointer) nor the list that has the focus. Nor
// does input that comes while the first row's matches are built: Stop is
// hidden by then, but still drawn until the window repaints.
TEST_F(SearchTest, InputThatWaitedOnTheSearchIsDroppedAtItsEnd) {
    // Input is posted to the window's QWindow, so it waits in the queue and is delivered like
    // input from the system, not sent straight to a widget.
    QWindow* window = w->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint atSearch = Ui(w).cmdSearch->mapTo(w, Ui(w).cmdSearch->rect().center());
    // Posts a left-button press and release at the centre of the Search button, in window
    // coordinates.
    const auto click = [&] {
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
            QCoreApplication::postEvent(window, new QMouseEvent(type, atSearch, w->mapToGlobal(atSearch),
                                                                Qt::LeftButton, held, Qt::NoModifier));
        }
    };
    const auto down = [&] {
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
    };
    const std::pair<const char*, std::function<void()>> inputs[] = {{"click on Search", click}, {"key", down}};
    // When the input comes: with c.bin, the last file searched, after which
    // no message is handled; or once the first row's matches are listed.
    const auto lastFile = [&](const std::function<void()>& input) {
        // rowsInserted reaches two rows when c.bin, the second file listed, is added.
        return QObject::connect(&w->FileRows(), &QAbstractItemModel::rowsInserted, w, [&, input] {
            if (w->FileRows().rowCount() == 2) input();
        });
    };
    const auto firstMatches = [&](const std::function<void()>& input) {
        // A modelReset that leaves rows fires when the match list is built for the first row.
        return QObject::connect(&w->MatchRows(), &QAbstractItemModel::modelReset, w, [&, input] {
            if (w->MatchRows().rowCount() > 0) input();
        });
    };
    // Each moment is tried with each input, four runs in all.
    const std::pair<const char*, std::function<QMetaObject::Connection(const std::function<void()>&)>> moments[] = {
        {"last file", lastFile}, {"first row's matches", firstMatches}};
    for (const auto& [when, hookAt] : moments) {
        for (const auto& [name, input] : inputs) {
            SCOPED_TRACE(std::string(when) + ", " + name);
            bool posted = false;
            // posted keeps a signal that fires again in the same run from posting a second input.
            const QMetaObject::Connection hook = hookAt([&, input = input] {
                if (posted) return;
                posted = true;
                input();
            });
            const int history = Ui(w).cboSearch->count();
            Search(QStringLiteral("cat"));
            // Delivers any input still queued once Search returns, so whatever the window would do
            // with it happens before the checks.
            QCoreApplication::processEvents();
            // The hook is disconnected before posted goes out of scope, since the connected lambda
            // holds a reference to it.
            QObject::disconnect(hook);
            ASSERT_TRUE(posted);
            // Only one search ran, the current row is still the first, and the status shows a
            // finished search rather than a cancel.
            EXPECT_EQ(Ui(w).cboSearch->count(), history + 1);  // one search, not two
            EXPECT_EQ(Ui(w).lstFiles1->currentIndex().row(), 0);
            EXPECT_EQ(w->FileRows().rowCount(), 2);
            EXPECT_TRUE(Ui(w).pnlStatus->text().contains(QStringLiteral(" - elapsed time ")));
        }
    }
    // Input that comes after the end works as ever.
    QTest::keyClick(Ui(w).lstFiles1, Qt::Key_Down);
    EXPECT_EQ(Ui(w).lstFiles1->currentIndex().row(), 1);
}

// The window is closed from a zero timer while the search runs; it ends hidden and the status
// shows that the search was cancelled.
TEST_F(SearchTest, ClosingDuringTheSearchStopsItFirst) {
    QTimer::singleShot(0, w, [this] { w->close(); });
    Search(QStringLiteral("cat"));
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(Ui(w).pnlStatus->text().endsWith(QStringLiteral(" - search canceled")));
}

// ShowMatches(true) builds the print rows for the print feed's selected file and leaves the
// screen's match list as it was.
TEST_F(SearchTest, PrintFeedHasNoClosingRowAndCountsInTheFileName) {
    Search(QStringLiteral("cat"));
    PrintFeed(w).lstFiles2 = w->FileRows().Rows();
    PrintFeed(w).lstFiles2Selected = 0;
    const int screenRows = w->MatchRows().rowCount();
    w->ShowMatches(true);
    EXPECT_EQ(w->MatchRows().rowCount(), screenRows);  // the screen list stays as it was
    // Two line rows for a.txt's two matching lines, without the closing row that the screen list
    // has.
    ASSERT_EQ(PrintFeed(w).lstLines2.size(), 2u);
    ASSERT_EQ(PrintFeed(w).tblMatches.size(), 2u);
    // Each print record names its file with the match count appended: 3 matches for a.txt.
    const std::string file = dir.path() + "a.txt - 3 matches";
    EXPECT_EQ(PrintFeed(w).tblMatches[0].FileName, file);
    EXPECT_EQ(PrintFeed(w).tblMatches[0].LineNumber, "1");
    EXPECT_EQ(PrintFeed(w).tblMatches[1].MatchText, "cat and cat");
    EXPECT_EQ(PrintFeed(w).tblMatches[1].Spans.size(), 2u);
    // The next file's records follow.
    PrintFeed(w).lstFiles2Selected = 1;
    w->ShowMatches(true);
    // Three records now: a.txt's two and c.bin's one, whose span is yellow as a binary match.
    ASSERT_EQ(PrintFeed(w).tblMatches.size(), 3u);
    EXPECT_EQ(PrintFeed(w).tblMatches[2].FileName, dir.path() + "c.bin - 1 matches");
    EXPECT_TRUE(PrintFeed(w).tblMatches[2].Spans.at(0).yellow);
}

// An archive's password prompt offers the password in use: the window hands
// it on, and the real dialog shows it as the entry's text, which OK returns.
TEST_F(SearchTest, PasswordPromptOffersThePasswordInUse) {
    // Two members under two passwords: the second prompt comes with the first answer.
    dir.Write("twopass.zip", lorvane::testsupport::ReadFile(lorvane::testsupport::TestData("zip/twopass.zip")));
    // Archives are searched only with the zip box checked.
    Ui(w).chkSearchZip->setChecked(true);
    // The fake answers the two password prompts in turn with these values.
    win.prompts->passwords = {QStringLiteral("one"), QStringLiteral("two")};
    Search(QStringLiteral("needle"));
    // passwordsOffered records what each prompt was handed: an empty string, then one.
    EXPECT_EQ(win.prompts->passwordsOffered, (std::vector<QString>{QString(), QStringLiteral("one")}));

    QString shown;
    // AskPassword blocks in the dialog's own event loop. A timer polling every 10 ms finds the
    // visible input dialog, reads the offered text, checks the echo mode, stops and accepts the
    // dialog.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QInputDialog*>(top);
            if (!dialog || !dialog->isVisible()) continue;
            answer.stop();
            shown = dialog->textValue();
            EXPECT_EQ(dialog->textEchoMode(), QLineEdit::Password);
            dialog->accept();
        }
    });
    answer.start(10);
    // These are the desktop prompts themselves, not the fakes installed in the window.
    const std::optional<QString> entered = lorvane::DesktopServices().prompts->AskPassword(
        w, QStringLiteral("Password required"), QStringLiteral("Enter password"), QStringLiteral("secret"));
    EXPECT_EQ(shown, "secret");
    EXPECT_EQ(entered, std::optional<QString>(QStringLiteral("secret")));
}

// The sample workbook's match lies on its second sheet. Its row is captioned S2-C5, marked over
// all 12 characters of second sheet, and listed as type B.
TEST_F(SearchTest, SpreadsheetRowsNameTheirCellsAndOpenTheGridViewer) {
    lorvane::testsupport::WriteFile(
        dir / "book.xlsx", lorvane::testsupport::ReadFile(lorvane::testsupport::TestData("spreadsheets/sample.xlsx")));
    std::vector<lorvane::TViewerRequest> viewed;
    lorvane::TWindowHooks hooks;
    hooks.showViewer = [&viewed](const lorvane::TViewerRequest& r) { viewed.push_back(r); };
    w->InstallHooks(hooks);
    Search(QStringLiteral("second sheet"));
    ASSERT_EQ(Column(lorvane::colFileName), QStringList{QStringLiteral("book.xlsx")});
    EXPECT_EQ(Column(lorvane::colType), QStringList{QStringLiteral("B")});
    EXPECT_EQ(MatchCaptions(), QStringList{QStringLiteral("S2-C5")});
    EXPECT_EQ(Marks(0), (lorvane::TMarks{{0, 12, false}}));
    // Double-clicking the match asks the viewer hook for a grid view at that cell, with the file's
    // full path in its caption.
    Ui(w).lstLines1->setCurrentIndex(w->MatchRows().index(0, 1));
    w->lstLines1DblClick();
    ASSERT_EQ(viewed.size(), 1u);
    EXPECT_TRUE(viewed[0].spreadsheet);
    EXPECT_EQ(viewed[0].cellRef, "S2-C5");
    EXPECT_EQ(viewed[0].caption, "Spreadsheet File Viewer - " + dir.path() + "book.xlsx");
}

// The settings are written to the environment's file as if confirmed. A second window is then made
// in the same environment and has to read them.
TEST_F(SearchTest, ReopenedWindowKeepsTheConfirmedSettings) {
    w->Settings.MaxMatches = 42;
    w->Settings.MatchFontSize = 10;
    lorvane::TSettings confirmed = w->Settings;
    {
        lorvane::platform::SettingsStore store(env.SettingsFile());
        lorvane::WriteSettings(store, confirmed);
    }
    lorvane::guitest::Window again;
    again.Make();
    again.Show();
    EXPECT_EQ(again.w->Settings.MaxMatches, 42);
    // The match font size that was read back is applied to the match list.
    EXPECT_EQ(Ui(again.w).lstLines1->font().pointSize(), 10);
    // The notice was answered with its box checked in the first window.
    EXPECT_EQ(again.prompts->notices, 0);
}

}  // namespace
