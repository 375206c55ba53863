#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "app/gui/filelistmodel.h"
#include "tests/app/gui/fakeservices.h"
#include "views/replace/replacewindow.h"

namespace {

lorvane::app::search::TResultRow Row(std::string dir, std::string name, std::string type) {
    lorvane::app::search::TResultRow r;
    r.Directory = std::move(dir);
    r.FileName = std::move(name);
    r.FileType = std::move(type);
    r.NumMatches = "1";
    r.Matches = 1;
    return r;
}

QStringList Entries(const lorvane::TfrmReplace& f) {
    QStringList out;
    for (int i = 0; i < f.lstFiles->count(); ++i) {
        out << f.lstFiles->item(i)->text() + (f.lstFiles->item(i)->checkState() == Qt::Checked ? "+" : "-");
    }
    return out;
}

class ReplaceWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        win.Make({QString::fromStdString(dir.path())});
        win.Show();
        w = win.w.get();
    }
    // A search as the user runs it, with Literal checked.
    void SearchLiteral(const QString& text) {
        Ui(w).chkLiteral->setChecked(true);
        Ui(w).cboSearch->setEditText(text);
        w->cmdSearchClick();
        ASSERT_TRUE(win.prompts->messages.empty()) << win.prompts->Texts().join("|").toStdString();
    }
    QStringList Messages() const { return win.prompts->Texts(); }

    lorvane::guitest::Environment env;
    lorvane::testsupport::TempDir dir;
    lorvane::guitest::Window win;
    lorvane::TfrmMain* w = nullptr;
};

TEST_F(ReplaceWindowTest, OffersCheckedPlainTextFilesOnly) {
    lorvane::app::search::TResultRow member = Row("/d/arc.zip", "m.txt", "T");
    member.MemberPath = "/run/arc.zip/m.txt";
    lorvane::app::search::TResultRow pdf = Row("/d/", "p.pdf", "T");
    pdf.PdfTextPath = "/run/PDF1";
    w->FileRows().SetRows({Row("/d/", "a.txt", "T"), Row("/d/", "b.doc", "B"), Row("/e/", "c.txt", "T"), member, pdf,
                           Row("/d/", "w.txt", "U"), Row("/d/", "a.txt", "T")});
    Ui(w).cboSearch->setEditText(QStringLiteral("<b>typed</b> & more"));

    const std::unique_ptr<lorvane::TfrmReplace> f = lorvane::NewReplaceWindow(*w);
    EXPECT_EQ(Entries(*f), (QStringList{"/d/a.txt+", "/e/c.txt+"}));
    EXPECT_EQ(f->lblSearchText->text(), QStringLiteral("<b>typed</b> & more"));
    EXPECT_EQ(f->lblSearchText->textFormat(), Qt::PlainText);
    EXPECT_TRUE(f->lblSearchText->font().bold());
    EXPECT_TRUE(f->txtReplace->text().isEmpty());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Replace"));
    EXPECT_EQ(f->parent(), w);

    const std::pair<QWidget*, QString> texts[] = {
        {f->lblFiles, "Select files in which to replace"},
        {f->lblSearch, "Search text:"},
        {f->lblReplace, "Replace with:"},
        {f->cmdSelectAll, "Select\n&All Files"},
        {f->cmdUnselectAll, "&Unselect\nAll Files"},
        {f->cmdReplace, "&Replace"},
        {f->cmdClose, "Close"},
        {f->lblWarning,
         "WARNING: Replacement cannot be undone, so it is higly recommended\n"
         "that you backup your files before doing a mass replacement."},
        {f->lblNote,
         "Replacement is only available in plain text files, not binary files such as word "
         "processing\ndocuments. It is not available in files extracted from ZIP/RAR/CAB archives."},
    };
    for (const auto& [widget, text] : texts) {
        if (auto* b = qobject_cast<QPushButton*>(widget)) {
            EXPECT_EQ(b->text(), text);
            EXPECT_FALSE(b->autoDefault());
        } else {
            EXPECT_EQ(qobject_cast<QLabel*>(widget)->text(), text);
        }
    }
    EXPECT_TRUE(f->lblWarning->font().bold());

    f->lstFiles->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(f->CheckedFiles(), (std::vector<std::string>{"/e/c.txt"}));
    QTest::mouseClick(f->cmdUnselectAll, Qt::LeftButton);
    EXPECT_TRUE(f->CheckedFiles().empty());
    QTest::mouseClick(f->cmdSelectAll, Qt::LeftButton);
    EXPECT_EQ(f->CheckedFiles(), (std::vector<std::string>{"/d/a.txt", "/e/c.txt"}));
}

// The last search's pattern as it was compiled (literal, caseless), not the
// text now in the search box; each line keeps its own line end.
TEST_F(ReplaceWindowTest, ReplacesInTheCheckedFilesWithTheLastSearchsPattern) {
    const std::string one = dir.Write("one.txt", "a.b and A.B\nxaxb\r\nlast a.b");
    const std::string two = dir.Write("two.txt", "a.b\r\n");
    dir.Write("three.bin", "\x01\x02 a.b");
    SearchLiteral(QStringLiteral("a.b"));
    ASSERT_EQ(w->FileRows().rowCount(), 3);
    Ui(w).cboSearch->setEditText(QStringLiteral("zzz"));

    const std::unique_ptr<lorvane::TfrmReplace> f = lorvane::NewReplaceWindow(*w);
    ASSERT_EQ(f->lstFiles->count(), 2);
    EXPECT_EQ(f->FilePath(0), one);
    EXPECT_EQ(f->FilePath(1), two);
    EXPECT_EQ(f->lblSearchText->text(), QStringLiteral("zzz"));
    f->lstFiles->item(1)->setCheckState(Qt::Unchecked);
    f->txtReplace->setText(QStringLiteral("<$0>"));
    QTest::mouseClick(f->cmdReplace, Qt::LeftButton);

    EXPECT_EQ(lorvane::testsupport::ReadFile(one), "<a.b> and <A.B>\nxaxb\r\nlast <a.b>");
    EXPECT_EQ(lorvane::testsupport::ReadFile(two), "a.b\r\n");
    ASSERT_EQ(win.prompts->messages.size(), 1u);
    EXPECT_EQ(win.prompts->messages[0].icon, lorvane::MsgIcon::Information);
    EXPECT_EQ(win.prompts->messages[0].caption, QStringLiteral("Information"));
    EXPECT_EQ(Messages(), QStringList{"Replaced 3 occurrences in 1 files"});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Again: the changed file is replaced in once more; a replacement text
    // in the code page (é) is written as its byte.
    f->lstFiles->item(1)->setCheckState(Qt::Checked);
    f->txtReplace->setText(QStringLiteral("\u00E9"));
    QTest::mouseClick(f->cmdReplace, Qt::LeftButton);
    EXPECT_EQ(lorvane::testsupport::ReadFile(one), "<\xE9> and <\xE9>\nxaxb\r\nlast <\xE9>");
    EXPECT_EQ(lorvane::testsupport::ReadFile(two), "\xE9\r\n");
    EXPECT_EQ(Messages().back(), QStringLiteral("Replaced 4 occurrences in 2 files"));

    // A checked file without a match is left as it is but counted all the
    // same.
    lorvane::testsupport::WriteFile(two, "plain\nlast");
    QTest::mouseClick(f->cmdReplace, Qt::LeftButton);
    EXPECT_EQ(lorvane::testsupport::ReadFile(two), "plain\nlast");
    EXPECT_EQ(Messages().back(), QStringLiteral("Replaced 0 occurrences in 2 files"));
}

TEST_F(ReplaceWindowTest, NothingCheckedTouchesNothing) {
    const std::string one = dir.Write("one.txt", "cat\n");
    SearchLiteral(QStringLiteral("cat"));
    const std::unique_ptr<lorvane::TfrmReplace> f = lorvane::NewReplaceWindow(*w);
    f->cmdUnselectAllClick();
    f->txtReplace->setText(QStringLiteral("dog"));
    f->cmdReplaceClick();
    EXPECT_EQ(lorvane::testsupport::ReadFile(one), "cat\n");
    EXPECT_EQ(Messages(), QStringList{"Replaced 0 occurrences in 0 files"});
}

// A file that cannot be read ends the run: the files before it stay
// rewritten, the ones after it are not touched, and no summary is shown.
TEST_F(ReplaceWindowTest, UnreadableFileEndsTheRunWithItsError) {
    const std::string a = dir.Write("a.txt", "cat\n");
    const std::string b = dir.Write("b.txt", "cat\n");
    const std::string c = dir.Write("c.txt", "cat\n");
    SearchLiteral(QStringLiteral("cat"));
    const std::unique_ptr<lorvane::TfrmReplace> f = lorvane::NewReplaceWindow(*w);
    ASSERT_EQ(f->lstFiles->count(), 3);
    std::remove(b.c_str());
    f->txtReplace->setText(QStringLiteral("dog"));

    EXPECT_THROW(f->cmdReplaceClick(), std::runtime_error);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(lorvane::testsupport::ReadFile(a), "dog\n");
    EXPECT_EQ(lorvane::testsupport::ReadFile(c), "cat\n");

    // Through the button the error is shown as the program's error report.
    lorvane::testsupport::WriteFile(a, "cat\n");
    QTest::mouseClick(f->cmdReplace, Qt::LeftButton);
    ASSERT_EQ(win.prompts->messages.size(), 1u);
    EXPECT_EQ(win.prompts->messages[0].icon, lorvane::MsgIcon::Error);
    EXPECT_EQ(win.prompts->messages[0].caption, QStringLiteral("Lorvane"));
    EXPECT_EQ(Messages()[0].toStdString(), "Cannot open file \"" + b + "\". No such file or directory");
    EXPECT_EQ(lorvane::testsupport::ReadFile(a), "dog\n");
    EXPECT_EQ(lorvane::testsupport::ReadFile(c), "cat\n");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A file the walk reaches under several names (a symbolic link to it, a
// second hard link) is offered once, under its first name, so the
// replacement is not applied to its own result.
TEST_F(ReplaceWindowTest, FileReachedUnderSeveralNamesIsReplacedOnce) {
    const std::string a = dir.Write("a.txt", "cat\n");
    const std::string b = dir.Write("b.txt", "cat\n");
    ASSERT_EQ(::symlink(a.c_str(), (dir / "link.txt").c_str()), 0);
    ASSERT_EQ(::link(a.c_str(), (dir / "hard.txt").c_str()), 0);
    SearchLiteral(QStringLiteral("cat"));
    ASSERT_EQ(w->FileRows().rowCount(), 4);

    const std::unique_ptr<lorvane::TfrmReplace> f = lorvane::NewReplaceWindow(*w);
    ASSERT_EQ(f->lstFiles->count(), 2);
    EXPECT_EQ(f->FilePath(0), a);
    EXPECT_EQ(f->FilePath(1), b);
    f->txtReplace->setText(QStringLiteral("cats"));
    f->cmdReplaceClick();
    EXPECT_EQ(lorvane::testsupport::ReadFile(a), "cats\n");
    EXPECT_EQ(lorvane::testsupport::ReadFile(b), "cats\n");
    // Still one file under its three names.
    EXPECT_EQ(lorvane::testsupport::ReadFile(dir / "hard.txt"), "cats\n");
    EXPECT_EQ(Messages(), QStringList{"Replaced 2 occurrences in 2 files"});
}

// A NUL byte past the first 2000 bytes leaves the file a text file whose
// searched text ends there, in the middle of its line: Replace changes what
// the search counted and nothing after it, so the summary agrees with the
// rows.
TEST_F(ReplaceWindowTest, TextEndsAtTheFirstNulByteAsInTheSearch) {
    using namespace std::string_literals;
    const std::string head = std::string(2100, '.') + "\ncat and c";
    const std::string tail = "\0at cat\r\ncat\n"s;
    const std::string file = dir.Write("nul.txt", head + tail);
    SearchLiteral(QStringLiteral("cat"));
    ASSERT_EQ(w->FileRows().rowCount(), 1);
    ASSERT_EQ(w->FileRows().Rows()[0].FileType, "T");
    ASSERT_EQ(w->FileRows().Rows()[0].NumMatches, "1");

    const std::unique_ptr<lorvane::TfrmReplace> f = lorvane::NewReplaceWindow(*w);
    f->txtReplace->setText(QStringLiteral("dog"));
    f->cmdReplaceClick();
    EXPECT_EQ(lorvane::testsupport::ReadFile(file), std::string(2100, '.') + "\ndog and c" + tail);
    EXPECT_EQ(Messages(), QStringList{"Replaced 1 occurrences in 1 files"});
}

// A replacement text with characters the files' code page lacks would be
// written as "?" for good: it is refused before any file is read or written.
TEST_F(ReplaceWindowTest, CharactersWithoutAnAnsiByteAreRefused) {
    const std::string a = dir.Write("a.txt", "cat\n");
    SearchLiteral(QStringLiteral("cat"));
    const std::unique_ptr<lorvane::TfrmReplace> f = lorvane::NewReplaceWindow(*w);
    f->txtReplace->setText(QString::fromUtf8("\xE2\x82\xAC \xE4\xB8\xAD\xC5\x81\xE4\xB8\xAD \xF0\x9F\x98\x80"));
    QTest::mouseClick(f->cmdReplace, Qt::LeftButton);
    ASSERT_EQ(win.prompts->messages.size(), 1u);
    EXPECT_EQ(win.prompts->messages[0].icon, lorvane::MsgIcon::Error);
    EXPECT_EQ(Messages()[0], QString::fromUtf8("The replacement text contains characters that cannot be saved in "
                                               "the files: \xE4\xB8\xAD\xC5\x81\xF0\x9F\x98\x80"));
    EXPECT_EQ(lorvane::testsupport::ReadFile(a), "cat\n");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The main window's button opens the window modally and frees it on close.
TEST_F(ReplaceWindowTest, ReplaceButtonOpensTheWindowModally) {
    dir.Write("a.txt", "cat\n");
    lorvane::TWindowHooks hooks;
    lorvane::InstallReplace(*w, hooks);
    w->InstallHooks(hooks);
    SearchLiteral(QStringLiteral("cat"));
    ASSERT_TRUE(Ui(w).cmdReplace->isEnabled());

    QStringList seen;
    bool modal = false;
    QTimer::singleShot(0, w, [&] {
        auto* f = w->findChild<lorvane::TfrmReplace*>();
        ASSERT_NE(f, nullptr);
        modal = f->isModal() && f->isVisible();
        seen = Entries(*f);
        QTest::mouseClick(f->cmdClose, Qt::LeftButton);
    });
    QTest::mouseClick(Ui(w).cmdReplace, Qt::LeftButton);
    EXPECT_TRUE(modal);
    EXPECT_EQ(seen, QStringList{QString::fromStdString(dir.path()) + "a.txt+"});
    EXPECT_EQ(w->findChild<lorvane::TfrmReplace*>(), nullptr);
    EXPECT_TRUE(win.prompts->messages.empty());
}

}  // namespace
