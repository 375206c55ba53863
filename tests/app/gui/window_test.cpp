/*
 * Builds the main window in a fresh test environment and checks what it shows and how it reacts.
 * This covers captions, hints, menus and shortcuts, and the state before any search. It also
 * covers Ctrl+V and Alt-key routing, the commands enabled by installed hooks, the help file,
 * folder refresh, the compact layout, the hint switch and the date boxes. Most tests use the
 * WindowTest fixture, which makes and shows one window per test; tests that need other arguments
 * or no shown window make their own. Hooks installed with InstallHooks receive the window's
 * requests, so a test can count calls instead of opening other windows.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QToolTip>
#include <QTreeView>
#include <QWindow>
#include <string>
#include <utility>

#include "app/gui/dateedit.h"
#include "app/gui/elidedlabel.h"
#include "app/gui/filelistmodel.h"
#include "app/gui/foldertree.h"
#include "app/gui/hints.h"
#include "tests/app/gui/fakeservices.h"

#include <QTest>

namespace {

class WindowTest : public ::testing::Test {
protected:
    // SetUp runs before each test body, so every fixture test starts from a made and shown window.
    void SetUp() override {
        win.Make();
        win.Show();
    }
    // Members are built in declaration order and destroyed in reverse, so env exists before the
    // window is made and outlives it.
    lorvane::guitest::Environment env;
    lorvane::guitest::Window win;
};

TEST_F(WindowTest, CaptionsOfControls) {
    lorvane::TfrmMain& w = *win.w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Lorvane"));
    // Each pair holds a button and its full text, with & before the mnemonic letter and \n where
    // the caption breaks.
    const std::pair<QAbstractButton*, const char*> buttons[] = {
        {Ui(w).chkInclSub, "&Include subdirectories"},
        {Ui(w).chkSearchListed, "Search listed files &only"},
        {Ui(w).chkSearchZip, "Search &ZIP/RAR/CAB files"},
        {Ui(w).chkCase, "&Case-sensitive search"},
        {Ui(w).chkWord, "Match &whole words only"},
        {Ui(w).chkLiteral, "&Literal (no regular expressions)"},
        {Ui(w).chkTextFiles, "Te&xt"},
        {Ui(w).chkBinaryFiles, "&Binary"},
        {Ui(w).chkDateRange, "Inclu&de only files"},
        {Ui(w).cmdFolder, "OK"},
        {Ui(w).cmdSearch, "&Search"},
        {Ui(w).cmdPrint, "&Print/\nExport"},
        {Ui(w).cmdReplace, "&Replace"},
        {Ui(w).cmdCopyMove, "Copy or \nMove Files"},
        {Ui(w).cmdRegexp, "Insert Regular\n  Expressions"},
    };
    for (const auto& [button, text] : buttons) EXPECT_EQ(button->text(), QString::fromUtf8(text));
    EXPECT_EQ(Ui(w).grpOptions->title(), QStringLiteral(" Options "));
    EXPECT_EQ(Ui(w).grpFileTypes->title(), QStringLiteral(" File Types "));
    EXPECT_EQ(Ui(w).cmdStop->text(), QString());
    EXPECT_FALSE(Ui(w).cmdStop->icon().isNull());

    QStringList labels;
    // Texts are gathered from every child label, so the check does not depend on which widget
    // holds each label.
    for (const QLabel* l : w.findChildren<QLabel*>()) labels << l->text();
    for (const char* t : {"S&earch for:", "Fi&les to search:", "Exclude files:", "in date range", "From", "To",
                          "Go to folder", "Matches in:"}) {
        EXPECT_TRUE(labels.contains(QString::fromUtf8(t))) << t;
    }
    // Header order is column order: column 0 is File Name and column 5 is Date/Time.
    const QStringList headers = {"File Name", "Directory", "Matches", "Type", "Size", "Date/Time"};
    for (int c = 0; c < headers.size(); ++c) {
        EXPECT_EQ(Ui(w).lstFiles1->model()->headerData(c, Qt::Horizontal).toString(), headers[c]);
    }
    EXPECT_FALSE(Ui(w).lstLines1->header()->isVisible());
}

TEST_F(WindowTest, HintsOfControls) {
    lorvane::TfrmMain& w = *win.w;
    // Tooltips are compared exactly, with their line breaks and double blanks, so any change to
    // their wording must be matched here.
    EXPECT_EQ(Ui(w).lstFiles1->toolTip(),
              QStringLiteral("Click the right mouse button\nfor a menu of file options.\n\nClick on a column header "
                             "to\nsort by that column (successive\nclicks will swtich between\nascending and "
                             "descending)."));
    EXPECT_EQ(
        Ui(w).lstLines1->toolTip(),
        QStringLiteral("Double-click on any match  to view the\nfile with the viewer  positioned at that match."));
    EXPECT_EQ(Ui(w).Dir1->toolTip(), QStringLiteral("Right-click for list of files in current directory"));
    EXPECT_TRUE(
        Ui(w).cboSearch->toolTip().startsWith(QStringLiteral("If your search text contains any regular expression\n")));
    const QString spec = QStringLiteral(
        "Multiple file specs may be entered\nby separating them with commas\n(i.e., \" *.txt , *.doc \").");
    EXPECT_EQ(Ui(w).txtFilespec->toolTip(), spec);
    EXPECT_EQ(Ui(w).txtExclude->toolTip(), spec);
    EXPECT_EQ(Ui(w).chkSearchListed->toolTip(),
              QStringLiteral("Search only in the list of files\nreturned by the previous search\n(ignores the entered "
                             "file spec)"));
    EXPECT_EQ(Ui(w).chkLiteral->toolTip(), QStringLiteral("Treat all regular expression\ncharacters as normal text"));
    EXPECT_TRUE(Ui(w).chkWord->toolTip().endsWith(QStringLiteral("when combined with any regular expressions)")));
    EXPECT_TRUE(Ui(w).grpFileTypes->toolTip().endsWith(QStringLiteral("Binary must be checked.")));
}

TEST_F(WindowTest, MenusAndShortcuts) {
    lorvane::TfrmMain& w = *win.w;
    const QList<QAction*> menus = w.menuBar()->actions();
    // Only File and Help sit on the menu bar; the file list's View, Open and Edit are among the
    // items checked below.
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->text(), QStringLiteral("&File"));
    EXPECT_EQ(menus[1]->text(), QStringLiteral("&Help"));
    struct Item {
        QAction* action;
        const char* caption;
        QKeySequence key;
        bool enabled;
    };
    // The enabled column is the state with no hooks installed: items such as Save Search and View
    // stay disabled until InstallHooks supplies their hook.
    const Item items[] = {
        {Ui(w).RetrieveSearch1, "&Retrieve Search", QKeySequence(QStringLiteral("Ctrl+R")), false},
        {Ui(w).SaveSearch1, "&Save Search", QKeySequence(QStringLiteral("Ctrl+S")), false},
        {Ui(w).Refresh1, "Re&fresh", QKeySequence(QStringLiteral("F5")), true},
        {Ui(w).Preferences1, "&Preferences", QKeySequence(QStringLiteral("Ctrl+P")), true},
        {Ui(w).Exit1, "E&xit", QKeySequence(), true},
        {Ui(w).Contents1, "&Contents", QKeySequence(QStringLiteral("F1")), true},
        {Ui(w).HowtoFixProblemAccessingHelp1, "&How to Fix Problem Accessing Help", QKeySequence(), false},
        {Ui(w).About1, "&About", QKeySequence(), false},
        {Ui(w).View1, "&View", QKeySequence(QStringLiteral("Ctrl+V")), false},
        {Ui(w).Open1, "&Open", QKeySequence(QStringLiteral("Ctrl+O")), true},
        {Ui(w).Edit1, "&Edit", QKeySequence(QStringLiteral("Ctrl+E")), true},
    };
    for (const Item& i : items) {
        SCOPED_TRACE(i.caption);
        EXPECT_EQ(i.action->text(), QString::fromUtf8(i.caption));
        EXPECT_EQ(i.action->shortcut(), i.key);
        EXPECT_EQ(i.action->isEnabled(), i.enabled);
    }
    // The file list's shortcuts belong to the list alone.
    for (QAction* a : {Ui(w).View1, Ui(w).Open1, Ui(w).Edit1}) {
        // With Qt::WidgetShortcut, Ctrl+V, Ctrl+O and Ctrl+E fire only while the file list has
        // focus, which leaves Ctrl+V free to paste elsewhere.
        EXPECT_EQ(a->shortcutContext(), Qt::WidgetShortcut);
        EXPECT_TRUE(Ui(w).lstFiles1->actions().contains(a));
    }
    // About comes after a separator.
    const QList<QAction*> help = menus[1]->menu()->actions();
    ASSERT_EQ(help.size(), 4);
    // Four actions with a separator at index 2 put About at index 3.
    EXPECT_TRUE(help[2]->isSeparator());
}

TEST_F(WindowTest, StateAtStart) {
    lorvane::TfrmMain& w = *win.w;
    EXPECT_FALSE(Ui(w).lstFiles1->isEnabled());
    EXPECT_FALSE(Ui(w).lstLines1->isEnabled());
    EXPECT_FALSE(Ui(w).lblMatches->isVisible());
    EXPECT_FALSE(Ui(w).cmdStop->isVisible());
    EXPECT_FALSE(Ui(w).chkSearchListed->isEnabled());
    for (QCheckBox* c : {Ui(w).chkInclSub, Ui(w).chkSearchListed, Ui(w).chkSearchZip, Ui(w).chkCase, Ui(w).chkWord,
                         Ui(w).chkLiteral, Ui(w).chkDateRange}) {
        EXPECT_FALSE(c->isChecked()) << c->text().toStdString();
    }
    EXPECT_TRUE(Ui(w).chkTextFiles->isChecked());
    EXPECT_TRUE(Ui(w).chkBinaryFiles->isChecked());
    EXPECT_EQ(Ui(w).txtFilespec->text(), QStringLiteral("*.*"));
    EXPECT_FALSE(Ui(w).cmdPrint->isEnabled());
    EXPECT_FALSE(Ui(w).cmdReplace->isEnabled());
    EXPECT_FALSE(Ui(w).cmdCopyMove->isEnabled());
    // With no argument and no StartupDir, the tree selects /.
    EXPECT_EQ(Ui(w).Dir1->SelectedPath(), QStringLiteral("/"));
    EXPECT_FALSE(w.IsCompact());
    // Full-size widths of the six file list columns; CompactLayoutTest checks the narrower compact
    // widths.
    const int widths[] = {250, 297, 70, 50, 81, 140};
    for (int c = 0; c < 6; ++c) EXPECT_EQ(Ui(w).lstFiles1->columnWidth(c), widths[c]);
    EXPECT_TRUE(Ui(w).lstLines1->isColumnHidden(2));
}

TEST_F(WindowTest, ControlVPastesInTheSearchBoxAndViewsInTheFileList) {
    lorvane::TfrmMain& w = *win.w;
    int views = 0;
    lorvane::TWindowHooks hooks;
    // The hook counts viewer requests, so a view triggered by Ctrl+V shows up in views.
    hooks.showViewer = [&views](const lorvane::TViewerRequest&) { ++views; };
    w.InstallHooks(hooks);
    lorvane::app::search::TResultRow row;
    row.FileName = "a.txt";
    row.Directory = "/d/";
    row.FileType = "T";
    // The list starts disabled, so the row is set and selected and the list is enabled before View
    // can act on it.
    w.FileRows().SetRows({row});
    Ui(w).lstFiles1->setEnabled(true);
    Ui(w).lstFiles1->selectionModel()->select(w.FileRows().index(0, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    w.activateWindow();
    Ui(w).cboSearch->setFocus();
    // With focus in the search box, Ctrl+V pastes the clipboard text and does not view.
    QTest::keyClick(Ui(w).cboSearch->lineEdit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Ui(w).cboSearch->currentText(), QStringLiteral("pasted"));
    EXPECT_EQ(views, 0);

    Ui(w).lstFiles1->setFocus();
    QTest::keyClick(Ui(w).lstFiles1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(views, 1);
    // FileToView joins the row's Directory and FileName: "/d/" + "a.txt" = "/d/a.txt".
    EXPECT_EQ(w.FileToView, "/d/a.txt");
}

// A key sent to each text field of the window, and what it types there. An
// Alt+letter belongs to the window's controls: one that no enabled control
// takes (Replace and Print/Export are disabled until a search has results;
// M, 1 and the space name no control) types nothing. Plain keys still
// type, and so does AltGr, which X11 gives as the group switch and
// Windows-style layouts as Ctrl+Alt; Alt+Down still opens a box's list.
TEST_F(WindowTest, AltLettersNeverTypeIntoTheTextFields) {
    lorvane::TfrmMain& w = *win.w;
    lorvane::TWindowHooks hooks;
    // No-op replace and print hooks are installed, yet both buttons stay disabled, so Alt+R and
    // Alt+P have no enabled control to go to.
    hooks.replace = [] {};
    hooks.print = [] {};
    w.InstallHooks(hooks);
    ASSERT_FALSE(Ui(w).cmdReplace->isEnabled());
    ASSERT_FALSE(Ui(w).cmdPrint->isEnabled());
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        const char* typed;
    };
    // Each row gives the key, its modifiers, the text the event carries and what the field must
    // hold afterwards; an empty typed value means nothing may be inserted.
    const Key keys[] = {
        {Qt::Key_R, Qt::AltModifier, "r", ""},
        {Qt::Key_P, Qt::AltModifier, "p", ""},
        {Qt::Key_M, Qt::AltModifier, "m", ""},
        {Qt::Key_M, Qt::AltModifier | Qt::ShiftModifier, "M", ""},
        {Qt::Key_1, Qt::AltModifier, "1", ""},
        {Qt::Key_Space, Qt::AltModifier, " ", ""},
        {Qt::Key_M, Qt::NoModifier, "m", "m"},
        {Qt::Key_M, Qt::ShiftModifier, "M", "M"},
        {Qt::Key_E, Qt::GroupSwitchModifier, "\u20ac", "\u20ac"},
        {Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier, "@", "@"},
    };
    QComboBox* boxes[] = {Ui(w).cboSearch, Ui(w).cboFolder};
    const std::pair<QWidget*, const char*> fields[] = {{Ui(w).cboSearch, "cboSearch"},
                                                       {Ui(w).txtFilespec, "txtFilespec"},
                                                       {Ui(w).txtExclude, "txtExclude"},
                                                       {Ui(w).cboFolder, "cboFolder"}};
    for (const auto& [field, name] : fields) {
        auto* box = qobject_cast<QComboBox*>(field);
        QLineEdit* edit = box != nullptr ? box->lineEdit() : qobject_cast<QLineEdit*>(field);
        ASSERT_NE(edit, nullptr);
        for (const Key& k : keys) {
            SCOPED_TRACE(std::string(name) + " " + QKeySequence(k.key | k.modifiers).toString().toStdString());
            // Each key starts from an emptied field that has been focused again, so one key's text
            // cannot carry over to the next.
            edit->clear();
            field->setFocus();
            ASSERT_TRUE(field->hasFocus());
            // The key goes to the application's focus widget rather than to field, which is where
            // a real key would arrive.
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), k.key, QString::fromUtf8(k.text),
                                k.modifiers);
            EXPECT_EQ(edit->text(), QString::fromUtf8(k.typed));
            // Focus staying on the field also shows that the Alt key did not move it to another
            // control.
            EXPECT_TRUE(field->hasFocus());
        }
    }
    for (QComboBox* box : boxes) {
        // An item is added so the box has a list to open.
        box->addItem(QStringLiteral("listed"));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
        EXPECT_TRUE(box->view()->isVisible());
        box->hidePopup();
    }
}

TEST_F(WindowTest, InstalledWindowsEnableTheirCommands) {
    lorvane::TfrmMain& w = *win.w;
    int saved = 0;
    lorvane::TWindowHooks hooks;
    hooks.saveSearch = [&saved] { ++saved; };
    hooks.showViewer = [](const lorvane::TViewerRequest&) {};
    w.InstallHooks(hooks);
    // Installing the hooks enables the commands they serve; Retrieve Search has no hook here and
    // stays disabled.
    EXPECT_TRUE(Ui(w).SaveSearch1->isEnabled());
    EXPECT_TRUE(Ui(w).View1->isEnabled());
    EXPECT_FALSE(Ui(w).RetrieveSearch1->isEnabled());
    Ui(w).SaveSearch1->trigger();
    EXPECT_EQ(saved, 1);
}

TEST(HelpTest, ContentsOpensTheHelpFileBesideTheProgramWhenPresent) {
    lorvane::guitest::Environment env;
    lorvane::testsupport::TempDir program;
    lorvane::guitest::Window win;
    // The second Make argument is the program folder, empty here, so Contents first finds no help
    // file and neither opens anything nor shows a message.
    win.Make({}, program.path());
    Ui(win.w).Contents1->trigger();
    EXPECT_TRUE(win.desktop->opened.isEmpty());
    EXPECT_TRUE(win.prompts->messages.empty());
    const std::string help = program.Write("DUNMARSH.CHM", "x");
    Ui(win.w).Contents1->trigger();
    // Once the file exists beside the program, Contents passes its full path to the desktop
    // service.
    EXPECT_EQ(win.desktop->opened, QStringList{QString::fromStdString(help)});
}

TEST_F(WindowTest, RefreshKeepsTheSelectedFolder) {
    lorvane::testsupport::TempDir dir;
    const QString path = QString::fromStdString(dir.MakeDir("keep")) + QLatin1Char('/');
    // SelectPath reports whether the folder was found; keep/ exists, so it succeeds.
    ASSERT_TRUE(Ui(win.w).Dir1->SelectPath(path));
    dir.MakeDir("keep/new");
    // keep/new is created after keep/ was selected; after Refresh the selection stays on keep/ and
    // the new folder can be selected.
    Ui(win.w).Refresh1->trigger();
    EXPECT_EQ(Ui(win.w).Dir1->SelectedPath(), path);
    EXPECT_TRUE(Ui(win.w).Dir1->SelectPath(path + QStringLiteral("new")));
    // A missing path returns false and leaves the selection on keep/new/, as the next line checks.
    EXPECT_FALSE(Ui(win.w).Dir1->SelectPath(path + QStringLiteral("missing")));
    EXPECT_EQ(Ui(win.w).Dir1->SelectedPath(), path + QStringLiteral("new/"));
}

TEST(CompactLayoutTest, ChosenForScreensOf800WideOr600High) {
    // Only an exact width of 800 or an exact height of 600 selects the compact layout: 800×768 and
    // 1024×600 do, while 1024×768 and 799×599 do not.
    const std::pair<QSize, bool> cases[] = {
        {QSize(800, 600), true},   {QSize(800, 768), true},    {QSize(1024, 600), true},
        {QSize(1024, 768), false}, {QSize(1280, 1024), false}, {QSize(799, 599), false},
    };
    for (const auto& [size, compact] : cases) EXPECT_EQ(lorvane::TfrmMain::WantsCompactLayout(size), compact);
}

TEST(CompactLayoutTest, SizesAndColumnWidths) {
    lorvane::guitest::Environment env;
    lorvane::guitest::Window win;
    win.Make();
    win.Show();
    lorvane::TfrmMain& w = *win.w;
    // ApplyCompactLayout is called directly, so the test does not depend on the real screen size.
    w.ApplyCompactLayout();
    QApplication::processEvents();
    EXPECT_TRUE(w.IsCompact());
    EXPECT_EQ(w.size(), QSize(800, 575));
    // The frame, not the client area, is at the top left.
    const QMargins frame = w.windowHandle()->frameMargins();
    EXPECT_EQ(w.frameGeometry().topLeft(), QPoint(0, 0));
    // geometry() is the client area, so its top left lies inside the frame by the frame's left and
    // top margins.
    EXPECT_EQ(w.geometry().topLeft(), QPoint(frame.left(), frame.top()));
    const int widths[] = {208, 232, 66, 50, 70, 140};
    for (int c = 0; c < 6; ++c) EXPECT_EQ(Ui(w).lstFiles1->columnWidth(c), widths[c]);
    EXPECT_EQ(Ui(w).lstLines1->columnWidth(0), 45);
    // Every input stays inside the window and keeps its size.
    for (QWidget* c :
         std::initializer_list<QWidget*>{Ui(w).cboSearch, Ui(w).txtFilespec, Ui(w).txtExclude, Ui(w).cboFolder,
                                         Ui(w).cmdFolder, Ui(w).cmdSearch, Ui(w).cmdPrint, Ui(w).grpOptions,
                                         Ui(w).grpFileTypes, Ui(w).txtFromDate, Ui(w).txtToDate, Ui(w).cmdRegexp}) {
        const QRect r(c->mapTo(&w, QPoint(0, 0)), c->size());
        EXPECT_TRUE(w.rect().contains(r)) << c->metaObject()->className();
        // A button only needs room for its text; the style asks for more.
        auto* button = qobject_cast<QPushButton*>(c);
        // For a button, needed is the width of its text without the & plus 6 pixels; for any other
        // widget it is the widget's own minimum size hint.
        const int needed = button != nullptr
                               ? button->fontMetrics().size(0, button->text().remove(QLatin1Char('&'))).width() + 6
                               : c->minimumSizeHint().width();
        EXPECT_GE(c->width(), needed) << c->metaObject()->className();
    }
    EXPECT_EQ(Ui(w).cmdSearch->width(), 88);
}

TEST_F(WindowTest, HintSwitchSwallowsToolTips) {
    QLineEdit* target = Ui(win.w).txtFilespec;
    // hover hides any earlier tooltip, sends a tooltip help event at (2, 2) of the spec box and
    // returns the text then shown, which is empty if none.
    auto hover = [target] {
        QToolTip::hideText();
        QHelpEvent e(QEvent::ToolTip, QPoint(2, 2), target->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(target, &e);
        return QToolTip::text();
    };
    lorvane::SetHintsEnabled(false);
    EXPECT_EQ(hover(), QString());
    // Hints are switched back on, which also leaves them on for later tests.
    lorvane::SetHintsEnabled(true);
    EXPECT_EQ(hover(), target->toolTip());
    // Hiding the last tooltip keeps it from showing during later tests.
    QToolTip::hideText();
}

// A date box is checked when the focus goes to another control of the
// window, not when the window loses it (Alt+Tab).
TEST_F(WindowTest, DateBoxIsCheckedOnlyWhenLeftForAnotherControl) {
    lorvane::TfrmMain& w = *win.w;
    // A second top-level window gives the focus somewhere to go outside the main window, as
    // Alt+Tab would.
    QWidget elsewhere;
    elsewhere.show();
    auto activate = [](QWidget* target) {
        target->activateWindow();
        return QTest::qWaitForWindowActive(target);
    };
    ASSERT_TRUE(activate(&w));
    for (lorvane::TDateEdit* box : {Ui(w).txtFromDate, Ui(w).txtToDate}) {
        SCOPED_TRACE(box == Ui(w).txtFromDate ? "From" : "To");
        win.prompts->messages.clear();
        box->setFocus(Qt::TabFocusReason);
        // 13/45/2009 has a month or day out of range whichever order is read, so a check of it
        // must report it.
        box->setText(QStringLiteral("13/45/2009"));
        ASSERT_TRUE(activate(&elsewhere));
        ASSERT_TRUE(activate(&w));
        EXPECT_TRUE(win.prompts->messages.empty());
        // The focus is back on the box after the window returns, so the check has not run yet.
        ASSERT_TRUE(box->hasFocus());
        Ui(w).txtFilespec->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(win.prompts->Texts(), QStringList{QStringLiteral("'13/45/2009' is not a valid date")});
        // Clearing the box keeps the invalid text from being checked again when the focus moves in
        // the next round or at teardown.
        box->clear();
    }
}

TEST(DateEditTest, OrderBlankAndValidity) {
    struct Case {
        std::string format;
        lorvane::DateOrder order;
        const char* typed;
        QDate date;
    };
    // Typed digits fill the fields in the box's order: 12312009, 31122009 and 20091231 all give 31
    // December 2009; an empty format gives year-month-day, where 20090230 is 30 February and gives
    // no date.
    const Case cases[] = {
        {"mm/dd/yyyy  h:mm", lorvane::DateOrder::MonthDayYear, "12312009", QDate(2009, 12, 31)},
        {"dd/mm/yyyy  h:mm", lorvane::DateOrder::DayMonthYear, "31122009", QDate(2009, 12, 31)},
        {"yyyy/mm/dd  h:mm", lorvane::DateOrder::YearMonthDay, "20091231", QDate(2009, 12, 31)},
        {"", lorvane::DateOrder::YearMonthDay, "20090230", QDate()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        lorvane::TDateEdit e;
        e.SetOrder(lorvane::DateOrderOf(c.format), '/');
        EXPECT_EQ(lorvane::DateOrderOf(c.format), c.order);
        EXPECT_TRUE(e.IsBlank());
        EXPECT_FALSE(e.Date().has_value());
        // Typing starts at position 0 so the digits fill the fields from the first one.
        e.setCursorPosition(0);
        QTest::keyClicks(&e, QString::fromUtf8(c.typed));
        EXPECT_FALSE(e.IsBlank());
        EXPECT_EQ(e.Date().value_or(QDate()), c.date);
    }
}

}  // namespace
