// The program as started: every window installed into the main window, so
// that no command stays disabled and each reaches its own window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "app/gui/filelistmodel.h"
#include "tests/app/gui/fakeservices.h"
#include "views/windows.h"

namespace {

class InstalledWindowsTest : public ::testing::Test {
protected:
    // a.txt, containing "cat", is the single file the test's search is expected to match.
    void SetUp() override {
        dir.Write("a.txt", "one cat\n");
        win.Make({QString::fromStdString(dir.path())});
        lorvane::InstallWindows(*win.w);
        win.Show();
    }
    // Runs `open` and returns the title of the modal window it showed.
    QString Opened(const std::function<void()>& open) {
        QString title;
        // A zero-delay timer runs only once the event loop does, which is inside the modal loop
        // that open() starts; it reads the title and rejects the dialog so that open() returns.
        QTimer::singleShot(0, [&title] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                title = m->windowTitle();
                if (auto* d = qobject_cast<QDialog*>(m)) d->reject();
            }
        });
        open();
        // Empty if no modal widget was active when the timer ran.
        return title;
    }

    // Members are built in declaration order and destroyed in reverse, so env outlives win.
    lorvane::guitest::Environment env;
    lorvane::testsupport::TempDir dir;
    lorvane::guitest::Window win;
};

TEST_F(InstalledWindowsTest, EveryCommandIsEnabledAndOpensItsWindow) {
    lorvane::TfrmMain& w = *win.w;
    for (QAction* a :
         {Ui(w).RetrieveSearch1, Ui(w).SaveSearch1, Ui(w).HowtoFixProblemAccessingHelp1, Ui(w).About1, Ui(w).View1}) {
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    }
    EXPECT_TRUE(Ui(w).cmdRegexp->isEnabled());

    // Searching for "cat" yields the one row for a.txt, and the Print, Replace and Copy/Move
    // buttons are checked only once that result exists.
    Ui(w).cboSearch->setEditText(QStringLiteral("cat"));
    QTest::mouseClick(Ui(w).cmdSearch, Qt::LeftButton);
    ASSERT_EQ(w.FileRows().rowCount(), 1);
    for (QPushButton* b : {Ui(w).cmdPrint, Ui(w).cmdReplace, Ui(w).cmdCopyMove}) {
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    }

    EXPECT_EQ(Opened([&] { Ui(w).RetrieveSearch1->trigger(); }), QStringLiteral("Retrieve Search"));
    EXPECT_EQ(Opened([&] { Ui(w).About1->trigger(); }), QStringLiteral("About"));
    EXPECT_EQ(Opened([&] { Ui(w).HowtoFixProblemAccessingHelp1->trigger(); }),
              QStringLiteral("How to Fix Problem Accessing Help"));
    EXPECT_EQ(Opened([&] { Ui(w).cmdPrint->click(); }), QStringLiteral("Print/Export"));
    EXPECT_EQ(Opened([&] { Ui(w).cmdReplace->click(); }), QStringLiteral("Replace"));
    EXPECT_EQ(Opened([&] { Ui(w).cmdCopyMove->click(); }), QStringLiteral("Copy or Move Files"));
    // The viewer's title is the prefix followed by the file's full path, dir.path() joined
    // directly to the file name.
    EXPECT_EQ(Opened([&] { Ui(w).View1->trigger(); }),
              QStringLiteral("File Viewer - ") + QString::fromStdString(dir.path()) + QStringLiteral("a.txt"));
    // No command may have shown a message through the fake prompts along the way; the texts are
    // joined with | so that a failure shows them.
    EXPECT_TRUE(win.prompts->messages.empty()) << win.prompts->Texts().join(QLatin1Char('|')).toStdString();
}

}  // namespace
