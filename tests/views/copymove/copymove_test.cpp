/*
 * Tests the copy-and-move window: the path helpers it relies on, its controls and texts, copying
 * and moving checked files into a chosen folder of a temporary directory, the per-file errors and
 * the final count, new folders made in the destination tree, and the main-window hook that fills
 * the list from search results. RecordingPrompts stands in for every dialog, answers confirmations
 * with a settable value and notes the status bar text at each message, so tests can check the
 * progress shown while files are processed. The fixture builds a fresh form and an empty Out
 * folder for each test.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "app/gui/filelistmodel.h"
#include "tests/app/gui/fakeservices.h"
#include "views/copymove/copymovepaths.h"
#include "views/copymove/copymovewindow.h"
#include "views/copymove/destinationtree.h"
#include "views/copymove/installcopymove.h"

namespace {

namespace fs = std::filesystem;

// Looks at the disk directly, not through the form, so results are seen as the file system has
// them.
bool Exists(const std::string& path) { return fs::exists(fs::path(path)); }

// A '/' is appended only when the path is non-empty and does not already end in one.
TEST(CopyMovePathsTest, AddBackslash) {
    EXPECT_EQ(lorvane::AddBackslash(""), "");
    EXPECT_EQ(lorvane::AddBackslash("/"), "/");
    EXPECT_EQ(lorvane::AddBackslash("/Out"), "/Out/");
    EXPECT_EQ(lorvane::AddBackslash("/Out/"), "/Out/");
}

// The file's folder, without its leading '/', goes below the destination, e.g. /Out/ with
// /Data/Sub/a.txt gives /Out/Data/Sub/; a bare name gives the destination itself. Any '..'
// component refuses the path, even /Data/../a.txt, which would stay inside, while a name merely
// starting with dots such as '..x' is kept.
TEST(CopyMovePathsTest, RecreatedFolder) {
    struct Case {
        const char* dest;
        const char* file;
        const char* expected;  // nullptr: refused
    };
    const Case cases[] = {
        {"/Out/", "/Data/Sub/a.txt", "/Out/Data/Sub/"},
        {"/Out/", "/a.txt", "/Out/"},
        {"/", "/Data/a.txt", "/Data/"},
        {"/Out/", "a.txt", "/Out/"},
        {"/Out/", "/Data/..x/a.txt", "/Out/Data/..x/"},
        {"/Out/", "/Data/../../etc/a.txt", nullptr},
        {"/Out/", "/../a.txt", nullptr},
        {"/Out/", "/Data/../a.txt", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::optional<std::string> got = lorvane::RecreatedFolder(c.dest, c.file);
        if (c.expected == nullptr) {
            EXPECT_FALSE(got.has_value());
        } else {
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(*got, c.expected);
        }
    }
}

// Tries the plain name, then (2), (3) and so on, taking the first free one, so the gap at (3) is
// used although (4) is taken.
TEST(CopyMovePathsTest, UniqueNewFolderName) {
    QStringList taken;
    auto isTaken = [&](const QString& n) { return taken.contains(n); };
    EXPECT_EQ(lorvane::UniqueNewFolderName(isTaken), "New Folder");
    taken << "New Folder";
    EXPECT_EQ(lorvane::UniqueNewFolderName(isTaken), "New Folder (2)");
    taken << "New Folder (2)"
          << "New Folder (4)";
    EXPECT_EQ(lorvane::UniqueNewFolderName(isTaken), "New Folder (3)");
}

// Records what the window shows, with the status bar's text at each message.
class RecordingPrompts final : public lorvane::TPrompts {
public:
    // Set by the fixture to the form's status bar; while it is null each message records an empty
    // status.
    QStatusBar* status = nullptr;
    std::vector<lorvane::guitest::ShownMessage> messages;
    // Parallel to messages: entry i holds the status bar text at the moment message i was shown.
    QStringList statusAtMessage;
    QStringList confirmations;
    bool confirmAnswer = true;

    // Every message is reported as acknowledged.
    bool Message(QWidget*, lorvane::MsgIcon icon, const QString& caption, const QString& text) override {
        messages.push_back({icon, caption, text});
        statusAtMessage << (status ? status->currentMessage() : QString());
        return true;
    }
    // Every confirmation must use the caption Confirm; its text is kept and the preset answer
    // returned.
    bool Confirm(QWidget*, const QString& caption, const QString& text) override {
        EXPECT_EQ(caption, "Confirm");
        confirmations << text;
        return confirmAnswer;
    }
    // The other prompts return 1 or an empty optional, as if nothing were chosen.
    int NoticeWithCheck(QWidget*, const QString&, const QString&, const QString&, bool&) override { return 1; }
    std::optional<QString> ChooseFile(QWidget*, const QString&, const QString&) override { return {}; }
    std::optional<QString> ChooseFolder(QWidget*, const QString&) override { return {}; }
    std::optional<QFont> ChooseFont(QWidget*, const QFont&) override { return {}; }
    std::optional<QColor> ChooseColor(QWidget*, const QColor&) override { return {}; }
    std::optional<QString> AskPassword(QWidget*, const QString&, const QString&, const QString&) override { return {}; }

    QStringList Texts() const {
        QStringList t;
        for (const auto& m : messages) t << m.text;
        return t;
    }
};

class CopyMoveTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<lorvane::TfrmCopyMove>(nullptr, prompts);
        // Hooked up before any test runs a handler, so statusAtMessage sees the form's own bar.
        prompts.status = form->StatusBar1;
        // Names are appended straight to the returned path (out + "a.txt"), so it is used as a
        // folder prefix.
        out = tmp.MakeDir("Out/");
    }
    // Without a trailing separator, which is also how the confirmation text shows it.
    QString Dest() const { return QString::fromStdString(tmp / "Out"); }  // as the tree names it
    // An ASSERT inside a helper returns only from the helper, so a test calling it goes on after a
    // failed selection.
    void ChooseOut() { ASSERT_TRUE(form->Dir1->SelectPath(Dest())); }

    lorvane::testsupport::TempDir tmp;
    std::string out;
    RecordingPrompts prompts;
    std::unique_ptr<lorvane::TfrmCopyMove> form;
};

TEST_F(CopyMoveTest, ControlsAndTexts) {
    EXPECT_EQ(form->windowTitle(), "Copy or Move Files");
    EXPECT_EQ(form->lblFiles->text(), "Select files to copy or move");
    EXPECT_EQ(form->lblDestination->text(), "Select destination directory");
    EXPECT_EQ(form->cmdNewFolder->text(), "   Create\nNew Folder");
    EXPECT_EQ(form->chkCreateDirs->text(), "Recreate file paths under destination directory");
    EXPECT_FALSE(form->chkCreateDirs->isChecked());
    EXPECT_EQ(form->lblNote->text(),
              "If this is not checked then duplicate file names\nwill overwrite each other (see help for details).");
    EXPECT_EQ(form->lblNote->palette().color(QPalette::WindowText), QColor(0x80, 0, 0));
    EXPECT_EQ(form->cmdSelect->text(), " &Select\nAll Files");
    EXPECT_EQ(form->cmdUnselect->text(), "&Unselect\n All Files");
    EXPECT_EQ(form->cmdCopy->text(), "&Copy Files");
    EXPECT_EQ(form->cmdMove->text(), "&Move Files");
    EXPECT_EQ(form->cmdClose->text(), "Close");
    EXPECT_TRUE(form->StatusBar1->currentMessage().isEmpty());
    // Hidden folders are destinations too.
    EXPECT_TRUE(form->Dir1->FileSystemModel()->filter() & QDir::Hidden);
    // The model is writable, which the rename and drop tests below need.
    EXPECT_FALSE(form->Dir1->FileSystemModel()->isReadOnly());
}

TEST_F(CopyMoveTest, SelectAndUnselectAll) {
    // The second argument sets the item's check state; only checked items are processed.
    form->AddFile("/x/a", true);
    form->AddFile("/x/b", false);
    form->AddFile("/x/c", true);
    // Checked paths come back in list order, skipping the unchecked one.
    EXPECT_EQ(form->CheckedFiles(), (std::vector<std::string>{"/x/a", "/x/c"}));
    QTest::mouseClick(form->cmdUnselect, Qt::LeftButton);
    EXPECT_TRUE(form->CheckedFiles().empty());
    QTest::mouseClick(form->cmdSelect, Qt::LeftButton);
    EXPECT_EQ(form->CheckedFiles().size(), 3u);
}

TEST_F(CopyMoveTest, CopiesCheckedFilesAndCountsThem) {
    const std::string a = tmp.Write("In/a.txt", "alpha");
    const std::string b = tmp.Write("In/b.txt", "beta");
    const std::string c = tmp.Write("In/c.txt", "gamma");
    form->AddFile(a, true);
    form->AddFile(b, false);
    form->AddFile(c, true);
    ChooseOut();
    form->cmdCopyClick();
    // The question names the destination exactly as the tree gives it.
    EXPECT_EQ(prompts.confirmations, QStringList{"Copy selected files to\n" + Dest() + "?"});
    EXPECT_EQ(lorvane::testsupport::ReadFile(out + "a.txt"), "alpha");
    EXPECT_EQ(lorvane::testsupport::ReadFile(out + "c.txt"), "gamma");
    EXPECT_FALSE(Exists(out + "b.txt"));
    // Copying leaves the source in place.
    EXPECT_TRUE(Exists(a));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].icon, lorvane::MsgIcon::Information);
    EXPECT_EQ(prompts.messages[0].caption, "Information");
    EXPECT_EQ(prompts.messages[0].text, "Finished copying 2 files");
    // The progress status is cleared before the final count is shown.
    EXPECT_TRUE(prompts.statusAtMessage[0].isEmpty());
    // No override cursor is left set once the copy has finished.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The list stays as it was.
    EXPECT_EQ(form->lstFiles->count(), 3);
}

TEST_F(CopyMoveTest, AnsweringNoDoesNothing) {
    const std::string a = tmp.Write("In/a.txt", "alpha");
    form->AddFile(a, true);
    ChooseOut();
    prompts.confirmAnswer = false;
    form->cmdMoveClick();
    // Refusing the move shows no message, leaves the status empty and touches no file.
    EXPECT_EQ(prompts.confirmations, QStringList{"Move selected files to\n" + Dest() + "?"});
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(form->StatusBar1->currentMessage().isEmpty());
    EXPECT_TRUE(Exists(a));
    EXPECT_FALSE(Exists(out + "a.txt"));
}

TEST_F(CopyMoveTest, SameNamesReplaceEachOtherWithoutRecreatedPaths) {
    form->AddFile(tmp.Write("One/a.txt", "first"), true);
    form->AddFile(tmp.Write("Two/a.txt", "second"), true);
    ChooseOut();
    form->cmdCopyClick();
    // Files go in list order, so the later a.txt overwrites the earlier one, yet both count as
    // copied.
    EXPECT_EQ(lorvane::testsupport::ReadFile(out + "a.txt"), "second");
    EXPECT_EQ(prompts.Texts(), QStringList{"Finished copying 2 files"});
}

TEST_F(CopyMoveTest, RecreatedPathsKeepSameNamesApart) {
    const std::string one = tmp.Write("Data/One/a.txt", "first");
    const std::string two = tmp.Write("Data/Two/a.txt", "second");
    form->AddFile(one, true);
    form->AddFile(two, true);
    ChooseOut();
    form->chkCreateDirs->setChecked(true);
    form->cmdMoveClick();
    // The whole folder path of each file, without its root, below the destination.
    EXPECT_EQ(lorvane::testsupport::ReadFile(out + one.substr(1)), "first");
    EXPECT_EQ(lorvane::testsupport::ReadFile(out + two.substr(1)), "second");
    EXPECT_FALSE(Exists(one));
    EXPECT_FALSE(Exists(two));
    EXPECT_EQ(prompts.Texts(), QStringList{"Finished moving 2 files"});
}

TEST_F(CopyMoveTest, MovingAgainReportsEachFileAndGoesOn) {
    const std::string a = tmp.Write("In/a.txt", "alpha");
    const std::string b = tmp.Write("In/b.txt", "beta");
    form->AddFile(a, true);
    form->AddFile(b, true);
    ChooseOut();
    form->cmdMoveClick();
    EXPECT_EQ(prompts.Texts(), QStringList{"Finished moving 2 files"});
    // Moved files stay listed and checked.
    EXPECT_EQ(form->CheckedFiles(), (std::vector<std::string>{a, b}));
    prompts.messages.clear();
    prompts.statusAtMessage.clear();
    // One file is back: it is moved, the other fails on its own.
    tmp.Write("In/b.txt", "beta again");
    form->cmdMoveClick();
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[0].icon, lorvane::MsgIcon::Error);
    EXPECT_EQ(prompts.messages[0].caption, "Error");
    EXPECT_EQ(prompts.messages[0].text, QString::fromStdString("Unable to move file " + a));
    EXPECT_TRUE(prompts.statusAtMessage[0].isEmpty());
    // The count includes only the files that succeeded.
    EXPECT_EQ(prompts.messages[1].text, "Finished moving 1 files");
    EXPECT_EQ(lorvane::testsupport::ReadFile(out + "b.txt"), "beta again");
}

TEST_F(CopyMoveTest, StatusCountsTheFilesDone) {
    const std::string a = tmp.Write("In/a.txt", "alpha");
    form->AddFile(a, true);
    // Two missing files are interleaved with real ones to check the status at each failure.
    form->AddFile(tmp / "In/missing.txt", true);
    form->AddFile(tmp.Write("In/c.txt", "gamma"), true);
    form->AddFile(tmp / "In/missing2.txt", true);
    ChooseOut();
    form->cmdCopyClick();
    EXPECT_EQ(prompts.Texts(), (QStringList{QString::fromStdString("Unable to copy file " + tmp / "In/missing.txt"),
                                            QString::fromStdString("Unable to copy file " + tmp / "In/missing2.txt"),
                                            "Finished copying 2 files"}));
    // Each error shows the successes so far: a copied makes it 1 at the first failure, c makes it
    // 2 at the second, and it is cleared before the final count.
    EXPECT_EQ(prompts.statusAtMessage, (QStringList{" Files copied: 1", " Files copied: 2", ""}));
}

// The file already lies in the destination, so it would be copied or moved onto itself.
TEST_F(CopyMoveTest, FileCopiedOntoItselfFailsAndStaysIntact) {
    const std::string a = tmp.Write("Out/a.txt", "alpha");
    form->AddFile(a, true);
    ChooseOut();
    // The same setup is run through both handlers via member-function pointers; each must give an
    // error plus the final count and leave the content intact.
    for (void (lorvane::TfrmCopyMove::*handler)() :
         {&lorvane::TfrmCopyMove::cmdCopyClick, &lorvane::TfrmCopyMove::cmdMoveClick}) {
        prompts.messages.clear();
        (form.get()->*handler)();
        ASSERT_EQ(prompts.messages.size(), 2u);
        EXPECT_TRUE(prompts.messages[0].text.startsWith("Unable to "));
        EXPECT_EQ(lorvane::testsupport::ReadFile(a), "alpha");
    }
}

// Without a chosen folder nothing is written anywhere, not even folders
// relative to the working folder.
TEST_F(CopyMoveTest, NoDestinationWritesNothing) {
    const std::string a = tmp.Write("In/a.txt", "alpha");
    form->AddFile(a, true);
    form->chkCreateDirs->setChecked(true);
    const QString cwd = QDir::currentPath();
    // With the working folder at out, any write relative to it would show up there and fail the
    // emptiness check.
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(out)));
    form->cmdCopyClick();
    // Restored straight away, before any assertion can end the test.
    QDir::setCurrent(cwd);
    // With no destination chosen, nothing stands between the newline and the question mark.
    EXPECT_EQ(prompts.confirmations, QStringList{"Copy selected files to\n?"});
    EXPECT_EQ(prompts.Texts(),
              (QStringList{QString::fromStdString("Unable to copy file " + a), "Finished copying 0 files"}));
    // out was the working folder, so an empty out proves nothing was written relative to it.
    EXPECT_TRUE(fs::is_empty(fs::path(out)));
}

TEST_F(CopyMoveTest, NewFolderIsUniqueSelectedAndRenamed) {
    form->show();
    ChooseOut();
    // The new folder is created under the selection, selected and opened for renaming in place.
    form->cmdNewFolderClick();
    EXPECT_TRUE(fs::is_directory(out + "New Folder"));
    EXPECT_EQ(form->Dir1->DestinationPath(), Dest() + "/New Folder");
    EXPECT_TRUE(form->Dir1->IsRenaming());
    // Out is selected again because the selection moved into the new folder.
    ChooseOut();
    QTest::mouseClick(form->cmdNewFolder, Qt::LeftButton);
    EXPECT_TRUE(fs::is_directory(out + "New Folder (2)"));
    EXPECT_EQ(form->Dir1->DestinationPath(), Dest() + "/New Folder (2)");
    EXPECT_TRUE(prompts.messages.empty());
    // The name typed in place renames the folder on disk.
    QFileSystemModel* model = form->Dir1->FileSystemModel();
    // A writable QFileSystemModel renames the file on disk when the edit is committed through
    // setData.
    ASSERT_TRUE(model->setData(form->Dir1->currentIndex(), QStringLiteral("Renamed")));
    EXPECT_TRUE(fs::is_directory(out + "Renamed"));
    EXPECT_FALSE(Exists(out + "New Folder (2)"));
}

TEST_F(CopyMoveTest, FolderDroppedOnAnotherIsMovedThere) {
    tmp.Write("Out/Moved/keep.txt", "kept");
    QFileSystemModel* model = form->Dir1->FileSystemModel();
    const QModelIndex source = model->index(QString::fromStdString(out + "Moved"));
    const QModelIndex target = model->index(QString::fromStdString(tmp.MakeDir("Target")));
    ASSERT_TRUE(source.isValid());
    ASSERT_TRUE(target.isValid());
    EXPECT_TRUE(model->flags(source) & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(model->flags(target) & Qt::ItemIsDropEnabled);
    EXPECT_EQ(form->Dir1->defaultDropAction(), Qt::MoveAction);
    // The caller owns the MIME data the model returns, so unique_ptr frees it.
    std::unique_ptr<QMimeData> data(model->mimeData({source}));
    // A move drop on the writable model moves the folder on disk together with its content.
    ASSERT_TRUE(model->dropMimeData(data.get(), Qt::MoveAction, -1, -1, target));
    EXPECT_EQ(lorvane::testsupport::ReadFile(tmp / "Target/Moved/keep.txt"), "kept");
    EXPECT_FALSE(Exists(out + "Moved"));
}

// Names that are not UTF-8 reach the file system as they were found.
TEST_F(CopyMoveTest, NamesKeepTheirBytes) {
    // The lone 0xE9 byte is not valid UTF-8, so a round trip through text conversion would change
    // the name.
    const std::string odd = tmp.Write("In/caf\xE9.txt", "latin");
    form->AddFile(odd, true);
    EXPECT_EQ(form->CheckedFiles(), std::vector<std::string>{odd});
    ChooseOut();
    form->cmdCopyClick();
    EXPECT_EQ(lorvane::testsupport::ReadFile(out + "caf\xE9.txt"), "latin");
    EXPECT_EQ(prompts.Texts(), QStringList{"Finished copying 1 files"});
}

TEST_F(CopyMoveTest, NewFolderFailureIsReported) {
    // The selected folder is removed, so creating a new folder inside it must fail.
    const std::string gone = tmp.MakeDir("Gone");
    ASSERT_TRUE(form->Dir1->SelectPath(QString::fromStdString(gone)));
    fs::remove(fs::path(gone));
    form->cmdNewFolderClick();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].icon, lorvane::MsgIcon::Error);
    EXPECT_TRUE(prompts.messages[0].text.startsWith("Unable to create folder "))
        << prompts.messages[0].text.toStdString();
    EXPECT_FALSE(Exists(gone));
}

TEST_F(CopyMoveTest, CloseClosesTheWindow) {
    form->show();
    QTest::mouseClick(form->cmdClose, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    form->show();
    // Escape closes the window just as Close does.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

// A non-empty member path marks a row as an archive member, which the copy-move hook leaves out.
lorvane::app::search::TResultRow Row(std::string dir, std::string name, std::string type, std::string member = {}) {
    lorvane::app::search::TResultRow r;
    r.Directory = std::move(dir);
    r.FileName = std::move(name);
    r.FileType = std::move(type);
    r.MemberPath = std::move(member);
    return r;
}

// The main window offers every found file of every type but no archive
// member, all checked, and shows the window without the hourglass. A path
// listed twice (two masks matched it) is offered once, else its second move
// would fail; a link is a name of its own.
TEST(CopyMoveMainWindowTest, OffersFoundFilesButNoMembers) {
    lorvane::guitest::Environment env;
    lorvane::guitest::Window win;
    win.Make();
    win.Show();
    // Six rows are given: the member row and the second /d/t.txt are expected to be dropped,
    // leaving four in first-seen order.
    win.w->FileRows().SetRows({Row("/d/", "t.txt", "T"), Row("/d/", "u.txt", "U"),
                               Row("/d/a.zip", "m.txt", "T", "/tmp/x/m.txt"), Row("/e/", "b.bin", "B"),
                               Row("/d/", "t.txt", "T"), Row("/d/", "link.txt", "T")});
    lorvane::TWindowHooks hooks;
    lorvane::InstallCopyMove(*win.w, hooks);
    ASSERT_TRUE(hooks.copyMove);
    QStringList listed;
    int checked = 0;
    // Starts true, so the check fails as well if the timer never finds the form.
    bool cursorSet = true;
    QPointer<QWidget> shown;
    QTimer::singleShot(0, [&] {
        shown = QApplication::activeModalWidget();
        auto* form = qobject_cast<lorvane::TfrmCopyMove*>(shown.data());
        if (form == nullptr) return;
        // Read while the modal window is running, to show that no hourglass is left set over it.
        cursorSet = QApplication::overrideCursor() != nullptr;
        for (int i = 0; i < form->lstFiles->count(); ++i) {
            listed << form->lstFiles->item(i)->text();
            checked += form->lstFiles->item(i)->checkState() == Qt::Checked ? 1 : 0;
        }
        // Closing ends the modal loop so that the hook call below returns.
        form->cmdClose->click();
    });
    hooks.copyMove();
    EXPECT_EQ(listed, (QStringList{"/d/t.txt", "/d/u.txt", "/e/b.bin", "/d/link.txt"}));
    EXPECT_EQ(checked, 4);
    EXPECT_FALSE(cursorSet);
    EXPECT_TRUE(shown.isNull());
    EXPECT_TRUE(win.prompts->messages.empty());
}

}  // namespace
