/*
 * Starts the main window under different stored settings, command-line arguments and temp-folder
 * leftovers, and checks what it selects, shows and asks. The startup notice is driven directly
 * through RunStartupNotice with a prompts object and a settings store. The folder tests read the
 * folder tree's selected path after Make and Show. The sweep tests plant the folder of a run that
 * ended without cleaning up and point TMPDIR and the data home at temporary folders. They then
 * follow the sweep that removes that folder between window events. The prompts object records
 * every message, so tests compare texts, captions and icons.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "app/gui/application.h"
#include "app/gui/filelistmodel.h"
#include "app/gui/foldertree.h"
#include "app/gui/startupnotice.h"
#include "app/search/filedate.h"
#include "platform/files/runfolder.h"
#include "platform/settings/settingsstore.h"
#include "tests/app/gui/fakeservices.h"
#include "tests/support/deadrun.h"

namespace {

using lorvane::guitest::Environment;
using lorvane::guitest::FakePrompts;

// The notice shows until it is closed with its box checked; the box's
// stored state becomes its initial state.
TEST(StartupNoticeTest, ShownUntilClosedChecked) {
    // storedCheck and storedResult are what an earlier start left in the store; userLeavesChecked
    // is how the prompt hands the box back; shown counts notices and checkedIn is the box's state
    // when the notice opens.
    struct Case {
        const char* name;
        std::optional<bool> storedCheck;
        bool storedResult;
        bool userLeavesChecked;
        int shown;
        bool checkedIn;
    };
    // Only a stored checked box together with a stored result skips the notice: the fourth case
    // shows that a checked box without a result still shows it, with the box checked.
    const Case cases[] = {
        {"first start", std::nullopt, false, true, 1, true},
        {"kept checked", true, true, true, 0, false},
        {"unchecked last time", false, true, false, 1, false},
        {"check without result", true, false, true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Environment env;
        lorvane::platform::SettingsStore store(env.SettingsFile());
        if (c.storedCheck) store.WriteBool("AdvMsgBox1Check", *c.storedCheck);
        if (c.storedResult) store.WriteInteger("AdvMsgBox1Result", 1);
        FakePrompts prompts;
        prompts.noticeCheckedOut = c.userLeavesChecked;
        lorvane::RunStartupNotice(nullptr, prompts, store);
        EXPECT_EQ(prompts.notices, c.shown);
        if (c.shown > 0) {
            EXPECT_EQ(prompts.noticeCheckedIn, c.checkedIn);
            // After a notice the store holds the box as the user left it and a result of 1, which
            // is what the next start reads.
            EXPECT_EQ(store.ReadBool("AdvMsgBox1Check"), c.userLeavesChecked);
            EXPECT_EQ(store.ReadInteger("AdvMsgBox1Result"), 1);
        }
    }
}

TEST(StartupNoticeTest, TextIsFourLinesWithTrailingBlankOnTheThird) {
    // The text is split on line feeds, so four lines means exactly three line feeds in
    // kNoticeText.
    const QStringList lines = QString::fromUtf8(lorvane::kNoticeText).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("If you are upgrading from a previous version of Lorvane"));
    // The blank at the end of the third line belongs to the text, so trimming it breaks this
    // check.
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("component ")));
    EXPECT_EQ(lines[3], QStringLiteral("with somewhat different syntax. Please read the help for details."));
}

TEST(StartupFolderTest, CommandLineFolderOrFileFolder) {
    Environment env;
    lorvane::testsupport::TempDir dir;
    dir.Write("sub/file.txt", "x");
    const QString sub = QString::fromStdString(dir.path()) + QStringLiteral("sub/");
    struct Case {
        QString arg;
        QString selected;
    };
    // A folder argument is selected as given; a file argument, existing or not, selects the folder
    // it is in, here sub/ with its trailing slash.
    const Case cases[] = {
        {sub, sub},
        {sub + QStringLiteral("file.txt"), sub},
        {sub + QStringLiteral("missing.txt"), sub},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg.toStdString());
        lorvane::guitest::Window win;
        win.Make({c.arg});
        win.Show();
        EXPECT_EQ(Ui(win.w).Dir1->SelectedPath(), c.selected);
    }
}

// A folder that is not there: the tree keeps it without selecting a node,
// not even when it takes the focus, and Search refuses it by name instead of
// searching another folder.
TEST(StartupFolderTest, MissingFolderIsKeptAndRefusedBySearch) {
    lorvane::testsupport::TempDir dir;
    dir.Write("a.txt", "cat\n");
    const QString missing = QString::fromStdString(dir.path()) + QStringLiteral("nothere/");
    // Both arguments expect the same selection, so a file name inside a missing folder is dropped
    // just as for an existing folder.
    for (const QString& arg : {missing, missing + QStringLiteral("x.txt")}) {
        SCOPED_TRACE(arg.toStdString());
        Environment env;
        lorvane::guitest::Window win;
        win.Make({arg});
        win.Show();
        lorvane::TfrmMain& w = *win.w;
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        // The focus arrives with a Tab reason, as from the keyboard; afterwards the tree must
        // still have no current index.
        Ui(w).Dir1->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(Ui(w).Dir1->SelectedPath(), missing);
        EXPECT_FALSE(Ui(w).Dir1->currentIndex().isValid());
        Ui(w).cboSearch->setEditText(QStringLiteral("cat"));
        w.cmdSearchClick();
        // The refusal names only the last component, nothere, not the full path.
        EXPECT_EQ(win.prompts->Texts(),
                  QStringList{QStringLiteral("A directory must be selected - You cannot select nothere")});
        EXPECT_EQ(w.FileRows().rowCount(), 0);
    }
}

TEST(StartupFolderTest, RelativeArgumentIsTakenFromTheCurrentFolder) {
    Environment env;
    lorvane::testsupport::TempDir dir;
    dir.MakeDir("rel/inner");
    const QString keep = QDir::currentPath();
    // The current folder is changed only around Make and restored before Show, so the relative
    // argument must be resolved while the window is made.
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.path())));
    lorvane::guitest::Window win;
    win.Make({QStringLiteral("rel/inner")});
    QDir::setCurrent(keep);
    win.Show();
    EXPECT_EQ(Ui(win.w).Dir1->SelectedPath(), QString::fromStdString(dir.path()) + QStringLiteral("rel/inner/"));
}

TEST(StartupFolderTest, StartupDirWithoutArgument) {
    lorvane::testsupport::TempDir dir;
    const QString valid = QString::fromStdString(dir.path());
    struct Case {
        const char* name;
        QString startupDir;
        QStringList args;
        QString selected;
        bool warned;
    };
    // Without an argument, a valid StartupDir is selected and an invalid one falls back to / with
    // a warning; an argument takes precedence, so a bad StartupDir then neither wins nor warns.
    const Case cases[] = {
        {"no setting", QString(), {}, QStringLiteral("/"), false},
        {"valid setting", valid, {}, valid, false},
        {"invalid setting", valid + QStringLiteral("gone"), {}, QStringLiteral("/"), true},
        {"argument wins", valid + QStringLiteral("gone"), {valid}, valid, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Environment env;
        // An empty startupDir writes nothing, so the setting is missing rather than empty.
        if (!c.startupDir.isEmpty()) {
            lorvane::platform::SettingsStore store(env.SettingsFile());
            store.WriteString("StartupDir", c.startupDir.toStdString());
        }
        lorvane::guitest::Window win;
        win.Make(c.args);
        win.Show();
        EXPECT_EQ(Ui(win.w).Dir1->SelectedPath(), c.selected);
        const QString warning = QStringLiteral(
            "Default startup directory is invalid - \nstarting in root directory\n\nPlease correct this in "
            "File/Preferences");
        const bool warned = win.prompts->Texts().contains(warning);
        EXPECT_EQ(warned, c.warned);
        if (warned) {
            EXPECT_EQ(win.prompts->messages.back().caption, QStringLiteral("Warning"));
        }
    }
}

// Sizes group their thousands with the locale's separator when it has a
// Windows-1252 byte and differs from the decimal separator, else with a blank.
TEST(StartupTest, ThousandsSeparatorFallsBackToABlank) {
    struct Case {
        const char16_t* group;
        char decimal;
        char expected;
    };
    // Traced: ',' with decimal '.' stays ','; U+00A0 maps to the single byte 0xA0; U+202F has no
    // such byte and gives a blank; a separator equal to the decimal one, or an empty one, also
    // gives a blank.
    const Case cases[] = {
        {u",", '.', ','},         {u".", ',', '.'},
        {u"\u00A0", ',', '\xA0'}, {u"\u202F", ',', ' '},  // fr_FR: a narrow no-break space
        {u",", ',', ' '},         {u"", '.', ' '},
    };
    for (const Case& c : cases) {
        const QString group = QString::fromUtf16(c.group);
        EXPECT_EQ(lorvane::GroupSeparatorByte(group, c.decimal), c.expected) << group.toStdString();
    }
    Environment env;
    // The French locale's group separator is the narrow no-break space from the case list, so
    // sizes are grouped with blanks.
    lorvane::InstallLocale(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(lorvane::platform::Locale().decimalSeparator, ',');
    EXPECT_EQ(lorvane::app::search::FormatFileSize(1048576), " 1 048 576");
    // Resetting to an empty LocaleInfo keeps the French separators from reaching later tests.
    lorvane::platform::SetLocale(lorvane::platform::LocaleInfo{});
}

TEST(StartupTest, ControlCharsAreTheControlCodesButTabLineFeedFormFeedAndReturn) {
    Environment env;
    lorvane::guitest::Window win;
    win.Make();
    std::string expected;
    // Codes 0 to 31 without 9, 10, 12 and 13 leave 32 − 4 = 28 characters, in ascending order.
    for (int c = 0; c < 32; ++c) {
        if (c != 9 && c != 10 && c != 12 && c != 13) expected.push_back(static_cast<char>(c));
    }
    EXPECT_EQ(win.w->ControlChars, expected);
    EXPECT_EQ(win.w->ControlChars.size(), 28u);
    EXPECT_EQ(win.w->SortDirection, 1);
    EXPECT_FALSE(win.w->TempFolder.empty());
    EXPECT_EQ(win.w->TempFolder.back(), '/');
}

// A large folder that a killed run left goes between the window's events:
// the window shows and takes input while it is still there, and a search
// started meanwhile first waits for it, saying so.
TEST(StartupTest, EndedRunsFolderGoesBetweenEventsAndASearchWaitsForIt) {
    namespace fs = std::filesystem;
    Environment env;
    lorvane::testsupport::TempDir data;
    data.Write("a.txt", "cat\n");
    lorvane::testsupport::TempDir temp;
    // The planted folder holds a lock file and 100 small files nested under 1/mail.zip/.
    const std::string dead = temp.path() + "lorvane-dead00/";
    for (int i = 0; i < 100; ++i) temp.Write("lorvane-dead00/1/mail.zip/m" + std::to_string(i) + ".txt", "cat\n");
    temp.Write(std::string("lorvane-dead00/") + lorvane::platform::kLockFile, "");
    ASSERT_EQ(chmod(dead.c_str(), 0700), 0);
    // TMPDIR points at the planted temp folder from before Make, so the window looks for leftovers
    // there; it is restored, or unset if it had no value, when the test ends.
    struct TempFolderHere {
        QByteArray old = qgetenv("TMPDIR");
        explicit TempFolderHere(const std::string& path) { qputenv("TMPDIR", QByteArray::fromStdString(path)); }
        ~TempFolderHere() {
            if (old.isNull()) qunsetenv("TMPDIR");
            else qputenv("TMPDIR", old);
        }
    } here(temp.path());

    lorvane::guitest::Window win;
    win.Make({QString::fromStdString(data.path())});
    lorvane::TfrmMain& w = *win.w;
    int stepsHeld = 0;
    struct {
        QString status;
        int rows = -1;
        bool deadThere = false;
    } waiting;
    // While no search runs, the hook counts the step and returns true, and the test then finds the
    // folder still in place; once a search is running, it records the status text, row count and
    // folder presence at its first call only and returns false.
    lorvane::guitest::MainWindowProbe::Sweep(w).HoldBack([&] {
        if (!w.SearchRunning()) {
            ++stepsHeld;
            return true;
        }
        if (waiting.rows < 0) waiting = {Ui(w).pnlStatus->text(), w.FileRows().rowCount(), fs::exists(dead)};
        return false;
    });
    win.Show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::keyClicks(Ui(w).cboSearch, QStringLiteral("cat"));
    QApplication::processEvents();
    EXPECT_EQ(Ui(w).cboSearch->currentText(), QStringLiteral("cat"));
    EXPECT_GT(stepsHeld, 0);
    EXPECT_TRUE(fs::exists(dead + "1/mail.zip/m0.txt"));

    // The values recorded at the first call show the search waiting on the sweep with an empty
    // list and the folder still there; once the click returns, the folder is gone and the search's
    // one match is listed.
    QTest::mouseClick(Ui(w).cmdSearch, Qt::LeftButton);
    EXPECT_EQ(waiting.status, QStringLiteral("Deleting temporary files"));
    EXPECT_EQ(waiting.rows, 0);
    EXPECT_TRUE(waiting.deadThere);
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_EQ(w.FileRows().rowCount(), 1);
    EXPECT_TRUE(fs::exists(w.TempFolder)) << "this run's own folder stays";
}

// A start after a run that was killed while it wrote a file in place: the
// original goes to the kept folder, and the window says so once, before
// anything else is asked.
TEST(StartupSweepTest, OriginalLeftByAKilledReplaceIsToldOnce) {
    Environment env;
    lorvane::testsupport::TempDir temp;
    lorvane::testsupport::TempDir data;
    // TMPDIR and XDG_DATA_HOME point at folders this test owns, so the dead run and the kept
    // folder are both found there.
    const lorvane::testsupport::ScopedEnv tmpdir("TMPDIR", temp.path());
    const lorvane::testsupport::ScopedEnv dataHome("XDG_DATA_HOME", data.path());
    // The returned path is the planted run's folder, which the sweep must later remove; an empty
    // path means planting failed.
    const std::string run = lorvane::testsupport::DeadRunWithCopy(temp.path(), "/home/someone/a.txt", "the original\n");
    ASSERT_FALSE(run.empty());

    lorvane::guitest::Window first;
    first.Make();
    std::vector<std::string> kept;
    std::error_code ec;
    // The error-code form of directory_iterator yields no entries instead of throwing when the
    // kept folder is missing, so the count assertion reports that case.
    for (const auto& e : std::filesystem::directory_iterator(data / "Lorvane/kept", ec)) kept.push_back(e.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(lorvane::testsupport::ReadFile(kept[0]), "the original\n");
    ASSERT_EQ(first.prompts->messages.size(), 1u);
    EXPECT_EQ(first.prompts->messages[0].icon, lorvane::MsgIcon::Warning);
    EXPECT_EQ(first.prompts->messages[0].text.toStdString(),
              "Lorvane ended while it was writing \"/home/someone/a.txt\"; that file may be incomplete. Its content "
              "from before the replace is kept in \"" +
                  kept[0] + "\".");
    // The rest of the folder goes between the window's events.
    while (!lorvane::guitest::MainWindowProbe::Sweep(*first.w).Done()) QApplication::processEvents();
    EXPECT_FALSE(std::filesystem::exists(run));
    // Destroying the window ends this start; the next start finds nothing left to tell and shows
    // no message.
    first.w.reset();

    lorvane::guitest::Window second;
    second.Make();
    EXPECT_TRUE(second.prompts->messages.empty());
}

// A box that the program's end closed (every event loop ends at once on a
// signal) does not count as told: the next start tells the original again,
// and once the user has closed its box no start tells it any more.
TEST(StartupSweepTest, OriginalWhoseBoxTheEndClosedIsToldAgain) {
    Environment env;
    lorvane::testsupport::TempDir temp;
    lorvane::testsupport::TempDir data;
    const lorvane::testsupport::ScopedEnv tmpdir("TMPDIR", temp.path());
    const lorvane::testsupport::ScopedEnv dataHome("XDG_DATA_HOME", data.path());
    const std::string run = lorvane::testsupport::DeadRunWithCopy(temp.path(), "/home/someone/a.txt", "the original\n");
    ASSERT_FALSE(run.empty());

    lorvane::guitest::Window first;
    // With closedByUser false, the prompts report the box as closed by the program's end, not by
    // the user.
    first.prompts->closedByUser = false;
    first.Make();
    ASSERT_EQ(first.prompts->messages.size(), 1u);
    first.w.reset();

    lorvane::guitest::Window second;
    second.Make();
    std::vector<std::string> kept;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(data / "Lorvane/kept", ec)) kept.push_back(e.path());
    // Still one entry: the second start keeps the original again without leaving a second copy
    // beside the first.
    ASSERT_EQ(kept.size(), 1u) << "kept again";
    ASSERT_EQ(second.prompts->messages.size(), 1u);
    EXPECT_EQ(second.prompts->messages[0].text, first.prompts->messages[0].text);
    EXPECT_TRUE(second.prompts->messages[0].text.contains(QString::fromStdString(kept[0])));
    while (!lorvane::guitest::MainWindowProbe::Sweep(*second.w).Done()) QApplication::processEvents();
    EXPECT_FALSE(std::filesystem::exists(run));
    second.w.reset();

    // The second start's box used the default closedByUser, so it counts as told and the third
    // start stays silent.
    lorvane::guitest::Window third;
    third.Make();
    EXPECT_TRUE(third.prompts->messages.empty());
}

}  // namespace
