/*
 * Tests for the print/export window, run over a main window that has searched four small text
 * files in a temporary folder. The fixture writes the files, shows the main window and sets the
 * spec to "*.txt". Each test usually runs Search, opens the form through Form, checks an option
 * button and calls a command. It then checks what the recording dialogs, the prompts, the prepared
 * report bands and the exported files hold. FakePrintDialogs is handed to the form so that saving,
 * previewing and printing record their calls and never open a dialog.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <array>
#include <cstdio>

#include "app/gui/filelistmodel.h"
#include "app/gui/foldertree.h"
#include "platform/report/exportfilters.h"
#include "platform/report/textmetrics.h"
#include "tests/app/gui/fakeservices.h"
#include "tests/views/sheetviewer/sheetbooks.h"
#include "views/print/frmprint.h"
#include "views/print/installprint.h"

namespace {

// Counts each dialog call and keeps the arguments of the latest one, overwriting those of earlier
// calls.
class FakePrintDialogs final : public lorvane::TPrintDialogs {
public:
    // Returned unchanged by SaveFile; left empty it acts as a cancelled dialog, so nothing is
    // written and the window still closes.
    std::optional<lorvane::TSaveChoice> save;
    int saveAsked = 0;
    QString saveTitle;
    QStringList saveFilters;
    QString saveDefaultExt;
    int previews = 0;
    int prints = 0;
    // Points into the report passed to the latest Preview or Print, so it is only valid while that
    // report lives.
    const lorvane::platform::report::TPreparedReport* shown = nullptr;

    std::optional<lorvane::TSaveChoice> SaveFile(QWidget*, const QString& title, const QStringList& filters,
                                                 const QString& defaultExt) override {
        ++saveAsked;
        saveTitle = title;
        saveFilters = filters;
        saveDefaultExt = defaultExt;
        return save;
    }
    void Preview(QWidget*, const lorvane::platform::report::TReport& r) override {
        ++previews;
        shown = &r.Pages();
    }
    void Print(QWidget*, const lorvane::platform::report::TReport& r) override {
        ++prints;
        shown = &r.Pages();
    }
};

class PrintWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("a.txt", "one cat\nno\ncat and cat\n");
        dir.Write("b.txt", "the cat's tail\n");
        dir.Write("c.txt", "cat\n");
        dir.Write("d.txt", "dog\n");
        win.Make({QString::fromStdString(dir.path())});
        win.Show();
        w = win.w.get();
        // The spec becomes the tail of every heading, as Heading() spells out.
        Ui(w).txtFilespec->setText(QStringLiteral("*.txt"));
    }
    // A fatal ASSERT here returns only from this helper, so the calling test goes on after a
    // failed search.
    void Search(const QString& text) {
        Ui(w).cboSearch->setEditText(text);
        QTest::mouseClick(Ui(w).cmdSearch, Qt::LeftButton);
        ASSERT_TRUE(win.prompts->messages.empty());
    }
    // The main window is the parent and the unique_ptr owns the form too, so the form must be
    // destroyed while the main window still lives. That holds because test locals go before
    // fixture members. FormShow is called directly because the form is not shown.
    std::unique_ptr<lorvane::TfrmPrint> Form() {
        auto f = std::make_unique<lorvane::TfrmPrint>(*w, dialogs, w);
        f->FormShow();
        return f;
    }
    // The filter number counts from 1 in ExportFilters: 1 is text, 3 is PDF (saveFilters.at(2)), 4
    // is CSV and 6 is HTML.
    void SaveAs(const std::string& name, int filter) {
        dialogs->save = lorvane::TSaveChoice{QString::fromStdString(out / name), filter};
    }
    QString Heading() const {
        return QStringLiteral("Search for: \"cat\" in ") + QString::fromStdString(dir.path()) + "*.txt";
    }

    // Members are built in this order and destroyed in reverse, so the window goes before both
    // temporary folders and env goes last.
    lorvane::guitest::Environment env;
    lorvane::testsupport::TempDir dir;
    lorvane::testsupport::TempDir out;
    lorvane::guitest::Window win;
    lorvane::TfrmMain* w = nullptr;
    std::shared_ptr<FakePrintDialogs> dialogs = std::make_shared<FakePrintDialogs>();
};

TEST_F(PrintWindowTest, ControlsAsTheWindowOpens) {
    auto f = Form();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Print/Export"));
    EXPECT_EQ(f->optPrint->title(), QStringLiteral(" Include: "));
    EXPECT_TRUE(f->optFileList->isChecked());
    // Option() numbers the buttons from 0: file list, selected file's matches, all files' matches.
    EXPECT_EQ(f->Option(), 0);
    EXPECT_EQ(f->optSelectedMatches->text(), QStringLiteral("Matches for currently selected file"));
    EXPECT_EQ(f->optAllMatches->text(), QStringLiteral("Matches for all files"));
    EXPECT_EQ(f->cmdPrint->text(), QStringLiteral("&Print"));
    EXPECT_EQ(f->cmdPreview->text(), QStringLiteral("Pre&view"));
    EXPECT_EQ(f->cmdFile->text(), QStringLiteral("&Export to File"));
    EXPECT_EQ(f->cmdCancel->text(), QStringLiteral("&Cancel"));
    EXPECT_TRUE(f->tblFiles.Active());
    EXPECT_TRUE(f->tblMatches.Active());
    EXPECT_EQ(lorvane::TfrmPrint::ExportFilters().size(), 6);
}

TEST_F(PrintWindowTest, FileListExportsThreeRowsUnderTheHeading) {
    Search(QStringLiteral("cat"));
    ASSERT_EQ(w->FileRows().rowCount(), 3);
    SaveAs("list.txt", 1);
    auto f = Form();
    // The slot is called directly rather than through a mouse click.
    f->cmdFileClick();
    EXPECT_TRUE(f->Closed());
    EXPECT_EQ(dialogs->saveTitle, QStringLiteral("Print to File"));
    EXPECT_EQ(dialogs->saveDefaultExt, QStringLiteral("txt"));
    EXPECT_EQ(dialogs->saveFilters.at(2), QStringLiteral("PDF files (*.pdf)"));
    // Only one confirmation was asked, and its default answer leads to the exported file being
    // opened.
    ASSERT_EQ(win.prompts->confirmations.size(), 1u);
    const QString file = QString::fromStdString(out / "list.txt");
    EXPECT_EQ(win.prompts->confirmations[0],
              QStringLiteral("Export to ") + file + QStringLiteral(" is complete.\nDo you want to open the file?"));
    EXPECT_EQ(win.desktop->opened, QStringList{file});

    const QList<QByteArray> lines =
        QByteArray::fromStdString(lorvane::testsupport::ReadFile(file.toStdString())).split('\n');
    ASSERT_EQ(lines.size(), 6);  // heading, titles, three rows, end
    // The heading is cut by its 188 mm box only when it is long; this one fits.
    EXPECT_TRUE(lines[0].startsWith(Heading().left(lorvane::platform::report::TextColumns(188)).toUtf8()))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[2].startsWith("a.txt"));
    EXPECT_TRUE(lines[3].startsWith("b.txt"));
    EXPECT_TRUE(lines[4].startsWith("c.txt"));
}

TEST_F(PrintWindowTest, PreviewShowsOneLandscapePageWithTheHeading) {
    Search(QStringLiteral("cat"));
    auto f = Form();
    f->cmdPreviewClick();
    ASSERT_EQ(dialogs->previews, 1);
    EXPECT_TRUE(f->Closed());
    // The tables are emptied as the window closes; the report's pages stay.
    EXPECT_EQ(f->tblFiles.RecordCount(), 0u);
    const lorvane::platform::report::TPreparedReport& p = f->frxFiles.Pages();
    EXPECT_TRUE(p.landscape);
    ASSERT_EQ(p.pages.size(), 1u);
    int rows = 0;
    // One Data band per listed file: a.txt, b.txt and c.txt, with d.txt left out.
    for (const auto& b : p.pages[0].bands) rows += b.kind == lorvane::platform::report::TBandKind::Data ? 1 : 0;
    EXPECT_EQ(rows, 3);
    // The first text of the first band on the page is the heading.
    EXPECT_EQ(p.pages[0].bands[0].texts[0].text, Heading());
}

TEST_F(PrintWindowTest, SingleQuoteInTheSearchTextShowsInTheHeading) {
    Search(QStringLiteral("cat's"));
    auto f = Form();
    // Only the matches report is printed, yet the check below expects the files report to have the
    // same heading.
    f->optAllMatches->setChecked(true);
    f->cmdPrintClick();
    ASSERT_EQ(dialogs->prints, 1);
    EXPECT_EQ(f->frxMatches.Variable("Heading"),
              QStringLiteral("Search for: \"cat's\" in ") + QString::fromStdString(dir.path()) + "*.txt");
    EXPECT_EQ(f->frxFiles.Variable("Heading"), f->frxMatches.Variable("Heading"));
    EXPECT_EQ(f->frxMatches.Pages().pages[0].bands[0].texts[0].text, f->frxMatches.Variable("Heading"));
}

TEST_F(PrintWindowTest, RootFolderHeadingHasOneSeparator) {
    // No search has run: the heading quotes an empty text.
    ASSERT_TRUE(Ui(w).Dir1->SelectPath(QStringLiteral("/")));
    auto f = Form();
    f->cmdPreviewClick();
    EXPECT_EQ(f->frxFiles.Variable("Heading"), QStringLiteral("Search for: \"\" in /*.txt"));
}

TEST_F(PrintWindowTest, MatchesForAllFilesGiveOneGroupPerFile) {
    Search(QStringLiteral("cat"));
    SaveAs("all.csv", 4);
    // Answering no to the confirmation must keep the exported file from being opened.
    win.prompts->confirmAnswer = false;
    auto f = Form();
    f->optAllMatches->setChecked(true);
    f->cmdFileClick();
    EXPECT_TRUE(win.desktop->opened.isEmpty());
    EXPECT_TRUE(PrintFeed(w).tblMatches.empty());
    std::vector<QString> groups;
    for (const auto& page : f->frxMatches.Pages().pages) {
        for (const auto& b : page.bands) {
            if (b.kind == lorvane::platform::report::TBandKind::GroupHeader) groups.push_back(b.texts[0].text);
        }
    }
    const QString d = QString::fromStdString(dir.path());
    EXPECT_EQ(groups,
              (std::vector<QString>{d + "a.txt - 3 matches", d + "b.txt - 1 matches", d + "c.txt - 1 matches"}));
    const std::string csv = lorvane::testsupport::ReadFile(out / "all.csv");
    EXPECT_NE(csv.find("\r\n1,one cat\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\r\n3,cat and cat\r\n"), std::string::npos);
    EXPECT_NE(csv.find("\r\n1,the cat's tail\r\n"), std::string::npos);
}

// A match in the last cell an .xlsx sheet is read to (column SR, the last
// row), on the second sheet: its cell reference reaches the report of the
// matches whole, and the box it prints in holds all of it.
TEST_F(PrintWindowTest, ALongCellReferencePrintsWhole) {
    dir.Write("book.xlsx", lorvane::sheetviewtest::Xlsx({{"One", {{"B2", "a cat"}}}, {"Two", {{"SR1048576", "cat"}}}}));
    Ui(w).txtFilespec->setText(QStringLiteral("*.xlsx"));
    Search(QStringLiteral("cat"));
    ASSERT_EQ(w->FileRows().rowCount(), 1);
    auto f = Form();
    // No row was picked here, yet the selected-file option gives no error, unlike
    // NoSelectedFileIsAnErrorAndTheWindowStays.
    f->optSelectedMatches->setChecked(true);
    f->cmdPrintClick();
    ASSERT_EQ(dialogs->prints, 1);
    std::vector<const lorvane::platform::report::TReportText*> numbers;
    for (const auto& page : f->frxMatches.Pages().pages) {
        for (const auto& b : page.bands) {
            if (b.kind == lorvane::platform::report::TBandKind::Data) numbers.push_back(&b.texts.at(0));
        }
    }
    ASSERT_EQ(numbers.size(), 2u);
    // The number text is "S", the sheet's position counted from 1, a dash, then the cell
    // reference.
    EXPECT_EQ(numbers[0]->text, QStringLiteral("S1-B2"));
    EXPECT_EQ(numbers[1]->text, QStringLiteral("S2-SR1048576"));
    for (const auto* n : numbers) {
        SCOPED_TRACE(n->text.toStdString());
        // Each box must be at least as wide as its text measures in its font size and weight.
        EXPECT_GE(n->box.width(), lorvane::platform::report::TextWidthMm(n->text, n->points, n->bold));
    }
}

TEST_F(PrintWindowTest, MatchesOfTheSelectedFileAreBold) {
    Search(QStringLiteral("cat"));
    // Row 1 is the second file, b.txt.
    Ui(w).lstFiles1->setCurrentIndex(w->FileRows().index(1, 0));
    SaveAs("sel.html", 6);
    auto f = Form();
    f->optSelectedMatches->setChecked(true);
    f->cmdFileClick();
    const std::string html = lorvane::testsupport::ReadFile(out / "sel.html");
    EXPECT_NE(html.find("the <b>cat</b>'s tail"), std::string::npos) << html;
    // Only the selected file's matches are exported, so a.txt must not appear.
    EXPECT_EQ(html.find("a.txt"), std::string::npos);
    EXPECT_EQ(PrintFeed(w).lstFiles2.size(), 3u);
    EXPECT_EQ(PrintFeed(w).lstFiles2Selected, 1);
}

TEST_F(PrintWindowTest, NoSelectedFileIsAnErrorAndTheWindowStays) {
    Search(QStringLiteral("cat"));
    Ui(w).lstFiles1->selectionModel()->clearSelection();
    SaveAs("none.txt", 1);
    auto f = Form();
    f->optSelectedMatches->setChecked(true);
    // The check for a selected file runs before the save dialog, so saveAsked stays 0 and no
    // report is prepared.
    f->cmdFileClick();
    ASSERT_EQ(win.prompts->messages.size(), 1u);
    EXPECT_EQ(win.prompts->messages[0].icon, lorvane::MsgIcon::Error);
    EXPECT_EQ(win.prompts->messages[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(win.prompts->messages[0].text, QStringLiteral("No file is currently selected"));
    EXPECT_FALSE(f->Closed());
    EXPECT_EQ(dialogs->saveAsked, 0);
    EXPECT_FALSE(f->frxMatches.Prepared());
}

TEST_F(PrintWindowTest, CancellingTheSaveDialogWritesNothingAndCloses) {
    Search(QStringLiteral("cat"));
    dialogs->save.reset();
    auto f = Form();
    f->cmdFileClick();
    EXPECT_EQ(dialogs->saveAsked, 1);
    EXPECT_TRUE(f->Closed());
    EXPECT_TRUE(win.prompts->confirmations.empty());
    EXPECT_FALSE(f->frxFiles.Prepared());
    // The cancelled export leaves the output folder with no entries at all.
    EXPECT_TRUE(QDir(QString::fromStdString(out.path())).isEmpty());
}

TEST_F(PrintWindowTest, PdfExportHasItsDocumentInformation) {
    Search(QStringLiteral("cat"));
    SaveAs("m.pdf", 3);
    auto f = Form();
    f->optAllMatches->setChecked(true);
    f->cmdFileClick();
    const std::string pdf = lorvane::testsupport::ReadFile(out / "m.pdf");
    // rfind from position 0 only tests whether the file starts with "%PDF-".
    ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u);
    // UTF-16BE hex of "Lorvane" and "Search export" in the appended information.
    const size_t info = pdf.rfind("/Author <FEFF004C006F007200760061006E0065>");
    ASSERT_NE(info, std::string::npos);
    EXPECT_NE(pdf.find("/Subject <FEFF0053006500610072006300680020006500780070006F00720074>", info), std::string::npos);
}

TEST_F(PrintWindowTest, AnExportErrorIsReportedAndTheWindowStays) {
    Search(QStringLiteral("cat"));
    // The folder does not exist, so creating the file fails.
    dialogs->save = lorvane::TSaveChoice{QString::fromStdString(out / "no/such/folder.txt"), 1};
    auto f = Form();
    QTest::mouseClick(f->cmdFile, Qt::LeftButton);
    ASSERT_EQ(win.prompts->messages.size(), 1u);
    // Unlike the "Error" caption of a missing selection, a failed export is shown under the
    // program's name.
    EXPECT_EQ(win.prompts->messages[0].caption, QStringLiteral("Lorvane"));
    EXPECT_TRUE(win.prompts->messages[0].text.startsWith(QStringLiteral("Cannot create file")));
    EXPECT_FALSE(f->Closed());
    // The busy cursor must also be taken down on the failure path.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The window stays open after a failed export; the next attempt lists each
// file and each match group once, not once more for every attempt.
TEST_F(PrintWindowTest, RetryAfterAFailedExportListsEachRowOnce) {
    Search(QStringLiteral("cat"));
    const QString d = QString::fromStdString(dir.path());
    struct Case {
        int option;
        lorvane::platform::report::TBandKind kind;
        std::vector<QString> texts;  // the first text of each band of that kind
    };
    // Option 0 lists files in Data bands and option 2 puts one GroupHeader per file; option 1 is
    // not covered here.
    const Case cases[] = {
        {0, lorvane::platform::report::TBandKind::Data, {"a.txt", "b.txt", "c.txt"}},
        {2,
         lorvane::platform::report::TBandKind::GroupHeader,
         {d + "a.txt - 3 matches", d + "b.txt - 1 matches", d + "c.txt - 1 matches"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        win.prompts->messages.clear();
        auto f = Form();
        const std::array<QRadioButton*, 3> options{f->optFileList, f->optSelectedMatches, f->optAllMatches};
        // The array follows the Option() numbering, so the index picks the matching button.
        options.at(static_cast<size_t>(c.option))->setChecked(true);
        ASSERT_EQ(f->Option(), c.option);
        dialogs->save = lorvane::TSaveChoice{QString::fromStdString(out / "no/such/folder.txt"), 1};
        // click() emits the button's signal the way a user's click does, unlike calling the slot.
        f->cmdFile->click();
        ASSERT_EQ(win.prompts->messages.size(), 1u);
        ASSERT_FALSE(f->Closed());
        SaveAs("retry.txt", 1);
        f->cmdFile->click();
        // Still one message means the second attempt added none.
        EXPECT_EQ(win.prompts->messages.size(), 1u);
        ASSERT_TRUE(f->Closed());
        const lorvane::platform::report::TReport& r = c.option == 0 ? f->frxFiles : f->frxMatches;
        std::vector<QString> texts;
        for (const auto& page : r.Pages().pages) {
            for (const auto& b : page.bands) {
                if (b.kind == c.kind) texts.push_back(b.texts.at(0).text);
            }
        }
        EXPECT_EQ(texts, c.texts);
    }
}

// A file moved or deleted since the search gives no records in the matches
// of all files; the others are still reported.
TEST_F(PrintWindowTest, MatchesForAllFilesSkipAFileThatIsGone) {
    Search(QStringLiteral("cat"));
    // std::remove returns 0 on success; b.txt is gone after it was listed.
    ASSERT_EQ(std::remove((dir / "b.txt").c_str()), 0);
    SaveAs("all.txt", 1);
    win.prompts->confirmAnswer = false;
    auto f = Form();
    f->optAllMatches->setChecked(true);
    f->cmdFileClick();
    EXPECT_TRUE(win.prompts->messages.empty()) << win.prompts->Texts().join("|").toStdString();
    EXPECT_TRUE(f->Closed());
    std::vector<QString> groups;
    for (const auto& page : f->frxMatches.Pages().pages) {
        for (const auto& b : page.bands) {
            if (b.kind == lorvane::platform::report::TBandKind::GroupHeader) groups.push_back(b.texts[0].text);
        }
    }
    const QString d = QString::fromStdString(dir.path());
    // b.txt gets no group, and a.txt and c.txt keep their counts.
    EXPECT_EQ(groups, (std::vector<QString>{d + "a.txt - 3 matches", d + "c.txt - 1 matches"}));
    EXPECT_NE(lorvane::testsupport::ReadFile(out / "all.txt").find("cat and cat"), std::string::npos);
}

TEST_F(PrintWindowTest, CancelAndEscClose) {
    auto f = Form();
    // The form is closed through the slot without being shown.
    f->cmdCancelClick();
    EXPECT_TRUE(f->Closed());
    auto g = Form();
    // The second form is shown so that it gets the Escape key.
    g->show();
    QTest::keyClick(g.get(), Qt::Key_Escape);
    EXPECT_TRUE(g->Closed());
}

TEST_F(PrintWindowTest, AnOpenWindowGoesWithTheMainWindow) {
    // Raw new is used because the main window, as parent, deletes the form; a unique_ptr here
    // would delete it a second time.
    auto* f = new lorvane::TfrmPrint(*w, dialogs, w);
    f->FormShow();
    // An appended and posted record leaves the table with a row while its owner goes away.
    f->tblFiles.Append();
    f->tblFiles.Post();
    win.w.reset();  // deletes the print window as its child
    w = nullptr;
    // Reaching this line without a crash is the whole check.
    SUCCEED();
}

TEST_F(PrintWindowTest, TheHookOpensTheWindowModally) {
    lorvane::TWindowHooks hooks;
    lorvane::InstallPrint(*w, hooks, dialogs);
    // InstallPrint must fill the print hook before the main window takes the hooks.
    ASSERT_TRUE(static_cast<bool>(hooks.print));
    w->InstallHooks(hooks);
    Search(QStringLiteral("cat"));
    EXPECT_TRUE(Ui(w).cmdPrint->isEnabled());
    QString title;
    // The click below blocks while the modal form runs its own event loop. This zero timer fires
    // inside that loop, reads the title and previews, which closes the form.
    QTimer::singleShot(0, [&title] {
        if (auto* d = qobject_cast<lorvane::TfrmPrint*>(QApplication::activeModalWidget())) {
            title = d->windowTitle();
            d->cmdPreviewClick();
        }
    });
    QTest::mouseClick(Ui(w).cmdPrint, Qt::LeftButton);
    EXPECT_EQ(title, QStringLiteral("Print/Export"));
    EXPECT_EQ(dialogs->previews, 1);
    // Once the preview has closed the form, no modal widget is left.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
