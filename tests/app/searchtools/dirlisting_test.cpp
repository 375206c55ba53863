/*
 * Tests the folder-listing dialog in two parts. The first is a pure function that breaks a folder
 * path over two fixed-width labels. The second is a fixture-based dialog built over a main window
 * whose tree points at a temporary folder. Each dialog test constructs TfrmDirListing only after
 * SetUp has selected that folder, because construction reads the tree's selection to fill its
 * labels and file list. The Select button writes the chosen names back into the main window's
 * file-mask box. A right click on the tree, wired through the hooks from InstallSearchTools, opens
 * the same dialog modally.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "app/gui/foldertree.h"
#include "app/searchtools/dirlisting.h"
#include "app/searchtools/searchtools.h"
#include "tests/app/gui/fakeservices.h"

namespace {

using lorvane::TfrmDirListing;

TEST(DirListingSplit, PathOverTwoLabels) {
    const QFontMetrics fm(QApplication::font());
    const int width = TfrmDirListing::kLabelWidth;

    // A path narrower than the label stays whole on the first label, and the second label is left
    // empty.
    const auto [shortFirst, shortSecond] = lorvane::SplitPathForLabels(QStringLiteral("/tmp/"), fm, width);
    EXPECT_EQ(shortFirst, QStringLiteral("/tmp/"));
    EXPECT_TRUE(shortSecond.isEmpty());

    QString deep = QStringLiteral("/");
    for (int i = 1; i <= 12; ++i) deep += QStringLiteral("folder%1/").arg(i);
    // Twelve "folderN/" pieces make the path wider than the label; this assert keeps the checks
    // below from passing trivially if the font happened to fit the whole path.
    ASSERT_GT(fm.horizontalAdvance(deep), width);
    const auto [first, second] = lorvane::SplitPathForLabels(deep, fm, width);
    EXPECT_TRUE(first.endsWith(QLatin1Char('/')));
    EXPECT_EQ(first + second, deep);
    // The first line is the longest run of whole folders that stays narrower
    // than the label: one more folder would not fit.
    EXPECT_LT(fm.horizontalAdvance(first.chopped(1)), width - 2);
    // Searching for the next '/' from the end of `first` finds the slash that closes the following
    // folder, so `withNext` is `first` plus exactly one more whole folder.
    const QString withNext = deep.left(deep.indexOf(QLatin1Char('/'), first.size()) + 1);
    EXPECT_GE(fm.horizontalAdvance(withNext), width - 2);

    // One name wider than the label: the root alone, the rest below (cut by the label).
    const QString wide = QStringLiteral("/") + QString(80, QLatin1Char('w'));
    // The result is compared as an exact pair, so no piece of the over-wide name may be carried on
    // the first label.
    EXPECT_EQ(lorvane::SplitPathForLabels(wide, fm, width),
              std::make_pair(QStringLiteral("/"), QString(80, QLatin1Char('w'))));
}

class DirListingTest : public ::testing::Test {
protected:
    // Files are written out of name order, with mixed letter case in the extensions and one
    // subfolder, so that the listing's ordering and its skipping of folders both show. The assert
    // ends the test early if the tree cannot select the folder, since every dialog reads that
    // selection.
    void SetUp() override {
        win.Make();
        win.Show();
        folders.Write("b.txt", "b");
        folders.Write("A.txt", "a");
        folders.Write("c.TXT", "c");
        folders.Write("sub/inner.txt", "inner");
        ASSERT_TRUE(Ui(win.w).Dir1->SelectPath(QString::fromStdString(folders.path())));
    }
    // Reads the list's item texts in display order, which is the order the ordering checks rely
    // on.
    QStringList Names(const TfrmDirListing& d) {
        QStringList out;
        for (int i = 0; i < d.File1->count(); ++i) out << d.File1->item(i)->text();
        return out;
    }

    lorvane::guitest::Environment env;
    lorvane::guitest::Window win;
    lorvane::testsupport::TempDir folders;
};

TEST_F(DirListingTest, ListsTheFolderFilesOnlyInNameOrder) {
    TfrmDirListing d(*win.w);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Files in Directory"));
    EXPECT_EQ(d.cmdSelect->text(), QStringLiteral("&Select"));
    EXPECT_EQ(d.cmdClose->text(), QStringLiteral("&Close"));
    EXPECT_EQ(d.lblDirName1->width(), 202);
    EXPECT_EQ(d.lblDirName2->width(), 202);
    EXPECT_EQ(d.File1->selectionMode(), QAbstractItemView::ExtendedSelection);
    // The subfolder "sub" holding inner.txt does not appear: only plain files of the selected
    // folder are listed.
    EXPECT_EQ(Names(d), QStringList({"A.txt", "b.txt", "c.TXT"}));
    // A folder that does not exist yields an empty list rather than a failure.
    EXPECT_TRUE(lorvane::FolderFileNames(folders / "missing/").empty());
}

TEST_F(DirListingTest, SelectAppendsToTheFileMasks) {
    TfrmDirListing d(*win.w);
    // Rows 0 and 1 are A.txt and b.txt, given the name order checked in the previous test.
    d.File1->item(0)->setSelected(true);
    d.File1->item(1)->setSelected(true);

    Ui(win.w).txtFilespec->setText(QStringLiteral("*.*"));
    // Each click appends the selected names, comma-joined, after the existing text and a comma.
    // Nothing is de-duplicated, so a second click repeats both names.
    d.cmdSelectClick();
    EXPECT_EQ(Ui(win.w).txtFilespec->text(), QStringLiteral("*.*,A.txt,b.txt"));
    d.cmdSelectClick();
    EXPECT_EQ(Ui(win.w).txtFilespec->text(), QStringLiteral("*.*,A.txt,b.txt,A.txt,b.txt"));

    Ui(win.w).txtFilespec->clear();
    // With an empty box the names are written with no leading comma.
    d.cmdSelectClick();
    EXPECT_EQ(Ui(win.w).txtFilespec->text(), QStringLiteral("A.txt,b.txt"));

    d.File1->clearSelection();
    // With nothing selected the click leaves the box exactly as it was.
    d.cmdSelectClick();
    EXPECT_EQ(Ui(win.w).txtFilespec->text(), QStringLiteral("A.txt,b.txt"));
}

TEST_F(DirListingTest, DeepPathIsSplitOverTheLabels) {
    // The three long folder names make the path overflow one label; the deepest folder is empty,
    // so the list shows no rows.
    const std::string deep = folders.MakeDir("a-rather-long-folder-name/another-long-folder-name/and-one-more-level");
    ASSERT_TRUE(Ui(win.w).Dir1->SelectPath(QString::fromStdString(deep)));
    TfrmDirListing d(*win.w);
    EXPECT_TRUE(d.lblDirName1->text().endsWith(QLatin1Char('/')));
    EXPECT_FALSE(d.lblDirName2->text().isEmpty());
    // Joining the two labels must give back the tree's selected path exactly: the split neither
    // drops nor adds a character.
    EXPECT_EQ(d.lblDirName1->text() + d.lblDirName2->text(), Ui(win.w).Dir1->SelectedPath());
    EXPECT_EQ(d.File1->count(), 0);
}

// Just above the main window's status panel wherever the main window is.
TEST_F(DirListingTest, OpensAboveTheStatusPanel) {
    lorvane::TfrmMain& w = *win.w;
    // Two different tops show the dialog follows the main window's position rather than sitting at
    // a fixed place.
    for (int top : {20, 260}) {
        w.move(40, top);
        QApplication::processEvents();
        TfrmDirListing d(w);
        const QRect main = w.frameGeometry();
        EXPECT_EQ(d.x(), main.x() + Ui(w).txtFilespec->mapTo(&w, QPoint(0, 0)).x()) << top;
        // The dialog's bottom edge, plus a 15-pixel gap and the status panel's height, lands on
        // the main frame's bottom edge.
        EXPECT_EQ(d.y() + d.height() + 15 + Ui(w).pnlStatus->height(), main.y() + main.height()) << top;
    }
}

TEST_F(DirListingTest, RightClickOnTheTreeOpensTheModalWindow) {
    lorvane::TWindowHooks hooks;
    lorvane::InstallSearchTools(*win.w, hooks);
    win.w->InstallHooks(hooks);
    int opened = 0;
    QStringList names;
    // The zero-delay timer fires inside the modal loop that the right click starts. It records
    // what the dialog listed and then closes it, so the click call can return; if no modal widget
    // is up, nothing is counted.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TfrmDirListing*>(QApplication::activeModalWidget());
        if (!d) return;
        ++opened;
        names = Names(*d);
        d->cmdCloseClick();
    });
    // A left click must not open the dialog; only the right click does, which is why `opened` must
    // be exactly 1.
    win.w->Dir1MouseDown(Qt::LeftButton);
    win.w->Dir1MouseDown(Qt::RightButton);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(names, QStringList({"A.txt", "b.txt", "c.TXT"}));
    // Once closed, no TfrmDirListing is left among the main window's children.
    EXPECT_TRUE(win.w->findChildren<TfrmDirListing*>().isEmpty());
}

}  // namespace
