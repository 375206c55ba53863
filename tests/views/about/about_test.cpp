/*
 * Checks the help-problem and about dialogs against fake prompt and desktop services: their
 * titles, sizes, fonts and texts, that their buttons and links pass paths to the desktop service,
 * and that a refused start shows exactly one warning. The last test installs the about hooks on a
 * real main window and triggers each menu action. Because the dialogs run modally, a zero-delay
 * timer queued before each trigger fires inside the dialog's event loop, records the active modal
 * dialog's title and rejects it so the trigger can return.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "tests/app/gui/fakeservices.h"
#include "views/about/aboutwindow.h"
#include "views/about/helpproblemwindow.h"
#include "views/about/installabout.h"
#include "views/about/linklabel.h"

namespace {

// A desktop whose browser cannot be started.
class RefusingDesktop final : public lorvane::TDesktop {
public:
    // Every path passed to OpenWithAssociated, in call order, recorded even though each attempt is
    // refused.
    QStringList opened;
    QString AssociatedApplication(const QString&) override { return {}; }
    // Returning false here is what the help-problem window must turn into its warning in
    // FailedStartIsReported.
    bool OpenWithAssociated(const QString& path) override {
        opened << path;
        return false;
    }
    bool StartDetached(const QString&, const QStringList&) override { return false; }
};

// The form is built with no parent and the fakes, so nothing reaches a real browser or message
// box.
TEST(HelpProblemTest, LayoutAndTexts) {
    lorvane::guitest::FakePrompts prompts;
    lorvane::guitest::FakeDesktop desktop;
    lorvane::TfrmHelpProblem form(nullptr, prompts, desktop);
    EXPECT_EQ(form.windowTitle(), "How to Fix Problem Accessing Help");
    EXPECT_EQ(form.size(), QSize(334, 202));
    EXPECT_EQ(form.cmdGetFix->text(), "&Get Update");
    EXPECT_EQ(form.cmdClose->text(), "Close");
    EXPECT_TRUE(form.lblText->wordWrap());
    EXPECT_EQ(form.lblText->font().pointSize(), 8);
    const QString text = form.lblText->text();
    // Only checks that each fragment occurs somewhere in the wrapped text, so the wording around
    // them may change; the streamed part names the fragment that is missing.
    for (const char* part : {"HTML Help", "Windows 95", "Windows 98, ME or NT", "Get Update"}) {
        EXPECT_TRUE(text.contains(QLatin1String(part))) << part;
    }
}

TEST(HelpProblemTest, GetUpdateOpensThePageAndStaysOpen) {
    lorvane::guitest::FakePrompts prompts;
    lorvane::guitest::FakeDesktop desktop;
    lorvane::TfrmHelpProblem form(nullptr, prompts, desktop);
    form.show();
    // A real click on the shown form goes through the button's signal, while the next test calls
    // the slot directly.
    QTest::mouseClick(form.cmdGetFix, Qt::LeftButton);
    EXPECT_EQ(desktop.opened, QStringList{QString::fromLatin1(lorvane::kHelpFixPage)});
    EXPECT_TRUE(prompts.messages.empty());
    // Get Update opens the page but leaves the dialog open.
    EXPECT_TRUE(form.isVisible());
}

TEST(HelpProblemTest, FailedStartIsReported) {
    lorvane::guitest::FakePrompts prompts;
    RefusingDesktop desktop;
    lorvane::TfrmHelpProblem form(nullptr, prompts, desktop);
    form.show();
    // The desktop still receives exactly one request, and its false result must yield one warning
    // and no other message.
    form.cmdGetFixClick();
    EXPECT_EQ(desktop.opened.size(), 1);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].icon, lorvane::MsgIcon::Warning);
    EXPECT_EQ(prompts.messages[0].caption, "Error");
    EXPECT_EQ(prompts.messages[0].text, "Unable to connect to Web page");
    EXPECT_TRUE(form.isVisible());
    QTest::mouseClick(form.cmdClose, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    // Close hides the dialog with a rejected result, unlike OK in the about window, which accepts.
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST(AboutTest, LayoutAndTexts) {
    lorvane::guitest::FakeDesktop desktop;
    lorvane::TfrmAbout form(nullptr, desktop);
    EXPECT_EQ(form.windowTitle(), "About");
    EXPECT_EQ(form.size(), QSize(298, 173));
    EXPECT_EQ(form.lblProduct->text(), "Lorvane");
    EXPECT_TRUE(form.lblProduct->font().bold());
    EXPECT_EQ(form.lblProduct->font().pointSize(), 12);
    // The product label's text colour is compared as an exact RGB value in the palette.
    EXPECT_EQ(form.lblProduct->palette().color(QPalette::WindowText), QColor(0, 0, 0x80));
    EXPECT_EQ(form.lblVersion->text(), "Version 3.14");
    EXPECT_TRUE(form.lblVersion->font().bold());
    EXPECT_EQ(form.lblVersion->font().pointSize(), 9);
    EXPECT_FALSE(form.lblAuthor->text().isEmpty());
    // Both link labels share the same styling: bold, underlined, hand cursor and centred text.
    for (const lorvane::TLinkLabel* link : {form.lblWebPage, form.lblEmail}) {
        EXPECT_TRUE(link->font().bold());
        EXPECT_TRUE(link->font().underline());
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_TRUE(link->alignment() & Qt::AlignHCenter);
    }
    // OK being the default button lets Enter accept the dialog.
    EXPECT_TRUE(form.cmdOK->isDefault());
}

TEST(AboutTest, LinksOpenThroughTheDesktop) {
    lorvane::guitest::FakeDesktop desktop;
    lorvane::TfrmAbout form(nullptr, desktop);
    form.show();
    // The clicks reach the labels only because the form is shown.
    QTest::mouseClick(form.lblWebPage, Qt::LeftButton);
    QTest::mouseClick(form.lblEmail, Qt::LeftButton);
    // Only the left button follows a link.
    QTest::mouseClick(form.lblEmail, Qt::RightButton);
    // The opened list follows click order; the right click adds nothing to it.
    EXPECT_EQ(desktop.opened,
              (QStringList{QString::fromLatin1(lorvane::kMakerWebPage), QString::fromLatin1(lorvane::kMakerEmail)}));
    EXPECT_TRUE(form.isVisible());
    QTest::mouseClick(form.cmdOK, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// The menu items open the windows modally, and each window is gone once it
// has been closed.
TEST(AboutTest, MenuItemsShowModalWindows) {
    // The window's prompts are recorded in win.prompts, which the last check reads.
    lorvane::guitest::Environment env;
    lorvane::guitest::Window win;
    win.Make();
    win.Show();
    lorvane::TWindowHooks hooks;
    // InstallAbout only fills the hooks; both must be set before InstallHooks hands them to the
    // window.
    lorvane::InstallAbout(*win.w, hooks);
    ASSERT_TRUE(hooks.about);
    ASSERT_TRUE(hooks.helpProblem);
    win.w->InstallHooks(hooks);

    struct Case {
        QAction* action;
        const char* title;
    };
    for (const Case& c : {Case{Ui(win.w).About1, "About"},
                          Case{Ui(win.w).HowtoFixProblemAccessingHelp1, "How to Fix Problem Accessing Help"}}) {
        SCOPED_TRACE(c.title);
        QString seen;
        QPointer<QWidget> shown;
        // Queued before the trigger, this runs inside the modal dialog's event loop while
        // trigger() is still blocked; without the reject that loop would never end and the test
        // would hang.
        QTimer::singleShot(0, [&] {
            QWidget* const modal = QApplication::activeModalWidget();
            shown = modal;
            // If no dialog is modal, seen stays empty and the title check below fails.
            if (auto* const dialog = qobject_cast<QDialog*>(modal)) {
                seen = dialog->windowTitle();
                dialog->reject();
            }
        });
        ASSERT_TRUE(c.action->isEnabled());
        c.action->trigger();
        EXPECT_EQ(seen, QString::fromLatin1(c.title));
        // A QPointer turns null once its widget is deleted, so this checks the dialog is destroyed
        // after closing, not just hidden.
        EXPECT_TRUE(shown.isNull());
    }
    EXPECT_TRUE(win.prompts->messages.empty());
}

}  // namespace
