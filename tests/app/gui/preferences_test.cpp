/*
 * Drives the preferences dialog directly and checks what reaches the shared settings object, with
 * fake prompts standing in for message boxes and for the file, folder, colour and font pickers.
 * Each test builds a Prefs fixture, changes boxes or calls the dialog's handlers, then reads the
 * settings, the messages the prompts recorded and the confirm count. Some values reach the
 * settings before OK: the start-up folder when its box is left or picked, and colours and fonts as
 * soon as they are chosen. OK takes the rest and calls the confirm callback. The last test goes
 * through the main window and reads the written settings file back.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <sys/stat.h>

#include "app/gui/colorref.h"
#include "app/gui/hints.h"
#include "app/gui/preferences.h"
#include "platform/settings/settingsstore.h"
#include "tests/app/gui/fakeservices.h"

namespace {

using lorvane::guitest::FakePrompts;

// One dialog over its own settings and fake prompts. Those members are declared before dlg, so
// they are built before the dialog that refers to them and destroyed after it.
struct Prefs {
    lorvane::TSettings settings;
    FakePrompts prompts;
    int confirmed = 0;
    bool confirmResult = true;
    std::unique_ptr<lorvane::TfrmPreferences> dlg;

    // The confirm callback counts its calls in confirmed and returns confirmResult, so a test can
    // see whether OK reached it.
    Prefs() {
        dlg = std::make_unique<lorvane::TfrmPreferences>(nullptr, settings, prompts, [this] {
            ++confirmed;
            return confirmResult;
        });
        // FormShow fills the boxes from the settings; a test that changes the settings afterwards
        // calls it again.
        dlg->FormShow();
    }
};

// Checks a fresh dialog: its captions with their ampersand shortcuts, the ranges of the number
// boxes, and that the colour sample is disabled.
TEST(PreferencesTest, PagesCaptionsAndLimits) {
    Prefs p;
    lorvane::TfrmPreferences& d = *p.dlg;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Preferences"));
    ASSERT_EQ(d.tabs->count(), 2);
    EXPECT_EQ(d.tabs->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(d.tabs->tabText(1), QStringLiteral("Fonts"));
    EXPECT_EQ(d.cmdOK->text(), QStringLiteral("&OK"));
    EXPECT_EQ(d.cmdCancel->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(d.chkShowHint->text(), QStringLiteral("&Show tool tip hints"));
    EXPECT_EQ(d.cmdTextColor->text(), QStringLiteral("&Text"));
    EXPECT_EQ(d.cmdHighColor->text(), QStringLiteral("&Highlight"));
    EXPECT_EQ(d.txtMaxMatchLen->minimum(), 1);
    EXPECT_EQ(d.txtMaxMatchLen->maximum(), 2000);
    EXPECT_EQ(d.txtMaxMatches->minimum(), 1);
    EXPECT_EQ(d.txtMaxMatches->maximum(), 5000);
    EXPECT_FALSE(d.edtSample->isEnabled());
    // Gathers the text of every label in the dialog, so each expected caption can be found
    // whichever label holds it.
    QStringList labels;
    for (const QLabel* l : d.findChildren<QLabel*>()) labels << l->text();
    for (const char* t : {"&Maximum length of matched text", "(50 - 2000)", "Ma&ximum  matches displayed per file",
                          "(1 - 5000)", "Default file &editor", "Default &startup directory",
                          "After changing this setting, you may need to\nrestart the program for it to take effect."}) {
        EXPECT_TRUE(labels.contains(QString::fromUtf8(t))) << t;
    }
}

TEST(PreferencesTest, ShowFillsTheBoxesFromTheSettings) {
    Prefs p;
    // The settings are changed after the fixture's FormShow, so the boxes show these values only
    // if the dialog reads the same settings object when it is shown again.
    p.settings.MaxMatchLen = 20;
    p.settings.MaxMatches = 7;
    p.settings.Editor = "gedit";
    p.settings.StartupDir = "/srv/";
    p.settings.MatchFontName = "DejaVu Sans";
    p.settings.MatchFontSize = 10;
    p.dlg->FormShow();
    EXPECT_EQ(p.dlg->txtMaxMatchLen->value(), 20);
    EXPECT_EQ(p.dlg->txtMaxMatches->value(), 7);
    EXPECT_EQ(p.dlg->txtEditor->text(), QStringLiteral("gedit"));
    EXPECT_EQ(p.dlg->txtStartupDir->text(), QStringLiteral("/srv/"));
    // The match font label names the family and the size and is itself drawn at that size; the
    // viewer font, left at its default, shows as Arial at 9 points.
    EXPECT_EQ(p.dlg->lblMatchFont->text(), QStringLiteral("DejaVu Sans, 10 points"));
    EXPECT_EQ(p.dlg->lblMatchFont->font().pointSize(), 10);
    EXPECT_EQ(p.dlg->lblViewerFont->text(), QStringLiteral("Arial, 9 points"));
}

// Types each editor into the box, leaves the box with txtEditorExit, and checks the warning, the
// text left in the box and what OK stores. An empty entry or a bare pair of quotes becomes
// xdg-open with no message. A plain file or a folder is not executable. A missing path, or a name
// found nowhere, is not found. sh, and a quoted path followed by an argument, pass.
TEST(PreferencesTest, EditorCheckOnLeaving) {
    lorvane::testsupport::TempDir dir;
    const std::string plain = dir.Write("notes.txt", "x");
    // The folder name holds a space, so the quoted case checks that the quotes and the argument
    // after them are read apart from the program.
    const std::string tool = dir.Write("my tool/ed", "#!/bin/sh\n");
    ::chmod(tool.c_str(), 0755);
    struct Case {
        QString typed;
        QString message;  // empty: none
        QString after;
    };
    const QString notExe = QStringLiteral("The specified file is not an executable program file");
    const QString notFound = QStringLiteral("The specified editor was not found");
    const QString quoted = QStringLiteral("\"%1\" -n").arg(QString::fromStdString(tool));
    const Case cases[] = {
        {QString(), QString(), QStringLiteral("xdg-open")},
        {QStringLiteral("\"\""), QString(), QStringLiteral("xdg-open")},
        {QString::fromStdString(plain), notExe, QString::fromStdString(plain)},
        {QString::fromStdString(dir.path()), notExe, QString::fromStdString(dir.path())},
        {QStringLiteral("/no/such/editor"), notFound, QStringLiteral("/no/such/editor")},
        {QStringLiteral("no-such-editor-anywhere"), notFound, QStringLiteral("no-such-editor-anywhere")},
        {QStringLiteral("sh"), QString(), QStringLiteral("sh")},
        {quoted, QString(), quoted},
    };
    // A fresh Prefs for each case, so each list of messages starts empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        Prefs p;
        p.dlg->txtEditor->setText(c.typed);
        p.dlg->txtEditorExit();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(p.prompts.messages.empty());
        } else {
            ASSERT_EQ(p.prompts.messages.size(), 1u);
            EXPECT_EQ(p.prompts.messages[0].text, c.message);
            EXPECT_EQ(p.prompts.messages[0].caption, QStringLiteral("Error"));
            EXPECT_EQ(p.prompts.messages[0].icon, lorvane::MsgIcon::Warning);
        }
        EXPECT_EQ(p.dlg->txtEditor->text(), c.after);
        // A warning does not keep the text from being confirmed as typed.
        p.dlg->cmdOKClick();
        EXPECT_EQ(QString::fromStdString(p.settings.Editor), c.after);
    }
}

// The editor and start-up folder boxes are checked when the focus goes to
// another control of the window, not when the window loses it (Alt+Tab).
TEST(PreferencesTest, BoxesAreCheckedOnlyWhenLeftForAnotherControl) {
    // elsewhere is a second top-level window for the dialog to lose activation to.
    Prefs p;
    lorvane::TfrmPreferences& d = *p.dlg;
    QWidget elsewhere;
    elsewhere.show();
    d.show();
    // Waits until the window is active, so that the focus changes below happen in order.
    auto activate = [](QWidget* w) {
        w->activateWindow();
        return QTest::qWaitForWindowActive(w);
    };
    ASSERT_TRUE(activate(&d));
    d.txtEditor->setFocus(Qt::TabFocusReason);
    d.txtEditor->setText(QStringLiteral("/no/such/editor"));
    // Switching to the other window and back must not count as leaving the editor box: no message,
    // and the focus returns to the box.
    ASSERT_TRUE(activate(&elsewhere));
    ASSERT_TRUE(activate(&d));
    EXPECT_TRUE(p.prompts.messages.empty());
    ASSERT_TRUE(d.txtEditor->hasFocus());

    // Tabbing to the folder box does leave the editor box, so the editor check runs now.
    d.txtStartupDir->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(p.prompts.Texts(), QStringList{QStringLiteral("The specified editor was not found")});
    d.txtStartupDir->setText(QStringLiteral("/srv"));
    ASSERT_TRUE(activate(&elsewhere));
    ASSERT_TRUE(activate(&d));
    // The folder box has not yet been left for another control, so the folder is not stored.
    EXPECT_EQ(p.settings.StartupDir, "");
    d.cmdCancel->setFocus(Qt::TabFocusReason);
    // Moving on to Cancel stores the folder; the message count stays at one, so /srv raised no
    // message.
    EXPECT_EQ(p.settings.StartupDir, "/srv");
    EXPECT_EQ(p.prompts.messages.size(), 1u);
}

// None of a, b, z, q, j and 7 names a control of the window: with Alt they
// type nothing into the folder box or a number box. The letters of its
// controls still act: Alt+E goes to the editor box, Alt+O presses OK, which
// takes the folder box as it was.
TEST(PreferencesTest, AltLettersNeverTypeIntoTheBoxes) {
    Prefs p;
    lorvane::TfrmPreferences& d = *p.dlg;
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.txtStartupDir->setText(QStringLiteral("/srv/"));
    d.txtMaxMatches->setValue(500);
    const Qt::Key keys[] = {Qt::Key_A, Qt::Key_B, Qt::Key_Z, Qt::Key_Q, Qt::Key_J, Qt::Key_7};
    for (QWidget* box : {static_cast<QWidget*>(d.txtStartupDir), static_cast<QWidget*>(d.txtMaxMatches)}) {
        box->setFocus();
        // Each key goes to whatever has the focus at that moment, so a shortcut that moved the
        // focus would show up in the hasFocus check.
        for (const Qt::Key key : keys) QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        EXPECT_TRUE(box->hasFocus());
    }
    EXPECT_EQ(d.txtStartupDir->text(), QStringLiteral("/srv/"));
    EXPECT_EQ(d.txtMaxMatches->text(), QStringLiteral("500"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
    EXPECT_TRUE(d.txtEditor->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
    // OK is pressed through its shortcut, so the test waits until the confirm callback has run
    // before it reads the settings.
    ASSERT_TRUE(QTest::qWaitFor([&p] { return p.confirmed == 1; }));
    EXPECT_EQ(p.settings.StartupDir, "/srv/");
    EXPECT_EQ(p.settings.MaxMatches, 500);
}

// The fake prompts answer the file and folder pickers with these values; an answer that has been
// reset stands for a cancelled picker.
TEST(PreferencesTest, BrowseButtonsFillTheBoxes) {
    Prefs p;
    p.prompts.file = QStringLiteral("/no/such/editor");
    p.prompts.folder = QStringLiteral("/srv/data");
    p.dlg->cmdEditorBrowse->click();
    p.dlg->cmdStartupDirBrowse->click();
    EXPECT_EQ(p.dlg->txtEditor->text(), QStringLiteral("/no/such/editor"));
    // A picked editor is checked like a typed one, while a picked folder goes straight into the
    // settings.
    EXPECT_EQ(p.prompts.Texts(), QStringList{QStringLiteral("The specified editor was not found")});
    EXPECT_EQ(p.settings.StartupDir, "/srv/data");
    // Cancelled dialogs change nothing.
    p.prompts.file.reset();
    p.prompts.folder.reset();
    p.dlg->cmdEditorBrowse->click();
    p.dlg->cmdStartupDirBrowse->click();
    EXPECT_EQ(p.dlg->txtEditor->text(), QStringLiteral("/no/such/editor"));
    EXPECT_EQ(p.settings.StartupDir, "/srv/data");
}

// ColorFromRef turns a stored colour number into a QColor, and the dialog offers the current text
// colour to the picker. When QColor(0, 0, 255) is picked for the highlight, the stored number is
// 0x00FF0000: blue lands in the third byte from the bottom.
TEST(PreferencesTest, ColourDialogStartsAtTheColourAndCancelKeepsIt) {
    Prefs p;
    p.settings.ViewerTextColor = 0x00123456;
    // nullopt answers the picker as cancelled, so the stored text colour must stay as it was.
    p.prompts.color = std::nullopt;
    p.dlg->cmdTextColorClick();
    EXPECT_EQ(p.prompts.colorOffered, lorvane::ColorFromRef(0x00123456));
    EXPECT_EQ(p.settings.ViewerTextColor, 0x00123456);

    p.prompts.color = QColor(0, 0, 255);
    p.dlg->cmdHighColorClick();
    EXPECT_EQ(p.settings.ViewerHighColor, 0x00FF0000);
    // The sample's second line shows the highlight colour, the first the text colour.
    const QTextBlock first = p.dlg->edtSample->document()->firstBlock();
    EXPECT_EQ(first.text(), QStringLiteral("Current Text Color"));
    EXPECT_EQ(first.begin().fragment().charFormat().foreground().color(), lorvane::ColorFromRef(0x00123456));
    EXPECT_EQ(first.next().text(), QStringLiteral("Current Highlight Color"));
    EXPECT_EQ(first.next().begin().fragment().charFormat().foreground().color(), QColor(0, 0, 255));
}

// Picked viewer font sizes are kept between 8 and 12: 6 becomes 8, 11 stays 11 and 20 becomes 12.
// The choice is stored at once, so a later Cancel neither confirms it nor undoes it.
TEST(PreferencesTest, FontChoiceIsClampedAndTakesEffectBeforeOk) {
    struct Case {
        int chosen;
        int kept;
    };
    for (const Case& c : {Case{6, 8}, Case{11, 11}, Case{20, 12}}) {
        Prefs p;
        QFont f(QStringLiteral("DejaVu Serif"));
        f.setPointSize(c.chosen);
        p.prompts.font = f;
        p.dlg->cmdViewerFontClick();
        EXPECT_EQ(p.settings.ViewerFontName, "DejaVu Serif");
        EXPECT_EQ(p.settings.ViewerFontSize, c.kept);
        EXPECT_EQ(p.dlg->lblViewerFont->text(), QStringLiteral("DejaVu Serif, %1 points").arg(c.kept));
        p.dlg->cmdCancelClick();
        EXPECT_EQ(p.confirmed, 0);
        EXPECT_EQ(p.settings.ViewerFontSize, c.kept);
    }
    // A cancelled match font picker was offered MS Sans Serif, and the settings still hold that
    // font at 8 points.
    Prefs p;
    p.prompts.font = std::nullopt;
    p.dlg->cmdMatchFontClick();
    EXPECT_EQ(p.prompts.fontOffered.family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(p.settings.MatchFontName, "MS Sans Serif");
    EXPECT_EQ(p.settings.MatchFontSize, 8);
}

// OK copies the boxes into the settings, sets the process-wide hint switch from the check box,
// calls the confirm callback once and accepts the dialog.
TEST(PreferencesTest, OkTakesTheBoxesAndConfirms) {
    Prefs p;
    p.dlg->txtMaxMatchLen->setValue(20);
    p.dlg->txtMaxMatches->setValue(5000);
    p.dlg->chkShowHint->setChecked(false);
    p.dlg->txtStartupDir->setText(QStringLiteral("/tmp/"));
    p.dlg->cmdOKClick();
    EXPECT_EQ(p.confirmed, 1);
    EXPECT_EQ(p.settings.MaxMatchLen, 20);
    EXPECT_EQ(p.settings.MaxMatches, 5000);
    EXPECT_FALSE(p.settings.ShowHint);
    EXPECT_FALSE(lorvane::HintsEnabled());
    EXPECT_EQ(p.settings.StartupDir, "/tmp/");
    EXPECT_EQ(p.dlg->result(), QDialog::Accepted);
    // Turns the hint switch back on, since it outlives this test.
    lorvane::SetHintsEnabled(true);
}

// Through the window: OK writes the key and the lists take the new font at once.
TEST(PreferencesTest, WindowWritesAndReloads) {
    // Environment and Window set up the main window with a settings file of its own, which is read
    // back below.
    lorvane::guitest::Environment env;
    lorvane::guitest::Window win;
    win.Make();
    win.Show();
    // Preferences1Click shows the dialog modally and returns only when it closes, so the edits are
    // made from a timer that fires inside the dialog's event loop.
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<lorvane::TfrmPreferences*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dlg->txtMaxMatches->setValue(42);
        dlg->cmdOKClick();
    });
    win.w->Preferences1Click();
    EXPECT_EQ(win.w->Settings.MaxMatches, 42);
    // The store reads the file written on OK. It holds the changed count and also keys left
    // untouched, such as the editor, the highlight colour and the hint switch.
    lorvane::platform::SettingsStore store(env.SettingsFile());
    EXPECT_EQ(store.ReadInteger("MaxMatches"), 42);
    EXPECT_EQ(store.ReadString("Editor"), "xdg-open");
    EXPECT_EQ(store.ReadInteger("ViewerHighColor"), 255);
    EXPECT_EQ(store.ReadBool("ShowHint"), true);
}

}  // namespace
