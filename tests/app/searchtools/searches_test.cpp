/*
 * Tests saving, listing, retrieving and deleting saved searches. The list is stored as one encoded
 * string under the "Searches" key of the settings file. The fixture installs the search-tool hooks
 * so the SaveSearch1 and RetrieveSearch1 menu actions work. Inputs pushes a TSavedSearch into the
 * main window, Flags reads the checked options back as letters, and Stored reads the file through
 * a separate store. Each save puts its record first. TfrmSearches fills its table only in
 * FormActivate, so tests call it before looking at rows. Retrieving copies a row back into the
 * main window's inputs; deleting removes every exact copy of the selected record from the stored
 * value.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <unistd.h>

#include "app/gui/foldertree.h"
#include "app/searchtools/savedsearch.h"
#include "app/searchtools/savesearch.h"
#include "app/searchtools/searches.h"
#include "app/searchtools/searchtools.h"
#include "platform/settings/settingsstore.h"
#include "tests/app/gui/fakeservices.h"

namespace {

using lorvane::MsgIcon;
using lorvane::TSavedSearch;

class SavedSearchesTest : public ::testing::Test {
protected:
    void SetUp() override {
        win.Make();
        win.Show();
        lorvane::TWindowHooks hooks;
        lorvane::InstallSearchTools(*win.w, hooks);
        win.w->InstallHooks(hooks);
    }

    lorvane::TfrmMain& W() { return *win.w; }
    // Sets the main window's inputs; `flags` as stored ("XBIZCWL" letters).
    void Inputs(const std::string& folder, const QString& text, const QString& masks, const std::string& flags) {
        const TSavedSearch inputs{folder, text.toStdString(), masks.toStdString(), flags};
        // An ASSERT inside a void helper returns only from the helper, not from the calling test.
        ASSERT_TRUE(W().ApplySavedSearch(lorvane::SearchInputsOf(inputs)));
    }
    // The option letters of the main window's checked boxes.
    std::string Flags() { return lorvane::SavedSearchOf(W().SearchInputs()).Flags; }
    // What a fresh reader of the settings file finds.
    std::string Stored() {
        // A fresh store on each call shows what actually reached the file. "<missing>" marks an
        // absent key, which is distinct from the empty value left once every record is deleted.
        lorvane::platform::SettingsStore store(env.SettingsFile());
        return store.ReadString("Searches").value_or("<missing>");
    }
    QStringList Column(const lorvane::TfrmSearches& d, int column) {
        QStringList out;
        for (int r = 0; r < d.lstSearches->rowCount(); ++r) out << d.lstSearches->item(r, column)->text();
        return out;
    }

    // A new folder, as the tree gives it (ending in '/').
    std::string Dir(const std::string& relative) { return folders.MakeDir(relative) + '/'; }

    lorvane::guitest::Environment env;
    lorvane::guitest::Window win;
    lorvane::testsupport::TempDir folders;
};

TEST_F(SavedSearchesTest, BlankTextOrFileMasksAreNotSaved) {
    Inputs(folders.path(), QString(), QStringLiteral("*.txt"), "X");
    // A blank search text is refused, and so, after the next Inputs, is blank file masks. Each
    // refusal writes nothing, so the key never appears.
    lorvane::SaveSearch(W());
    Inputs(folders.path(), QStringLiteral("abc"), QString(), "X");
    lorvane::SaveSearch(W());
    ASSERT_EQ(win.prompts->messages.size(), 2u);
    for (const auto& m : win.prompts->messages) {
        EXPECT_EQ(m.icon, MsgIcon::Error);
        EXPECT_EQ(m.caption, QStringLiteral("Error"));
        EXPECT_EQ(m.text, QStringLiteral("Search text and/or file specification is blank - cannot save"));
    }
    EXPECT_EQ(Stored(), "<missing>");
}

TEST_F(SavedSearchesTest, SavePutsTheNewRecordFirst) {
    const std::string data = Dir("Data");
    Inputs(folders.path(), QStringLiteral("older"), QStringLiteral("*.*"), "");
    // Triggering the menu action goes through the installed hooks rather than calling SaveSearch
    // directly.
    Ui(W()).SaveSearch1->trigger();
    Inputs(data, QStringLiteral("abc"), QStringLiteral("*.txt"), "XBL");
    Ui(W()).SaveSearch1->trigger();

    ASSERT_EQ(win.prompts->messages.size(), 2u);
    EXPECT_EQ(win.prompts->messages[1].icon, MsgIcon::Information);
    EXPECT_EQ(win.prompts->messages[1].caption, QStringLiteral("Information"));
    EXPECT_EQ(win.prompts->messages[1].text, QStringLiteral("Search saved"));
    // The expected record uses the path the tree reports after selection, since that is what a
    // save stores.
    const std::string dataDir = Ui(W()).Dir1->SelectedPath().toStdString();
    // The newer record comes first in the stored string, ahead of the older one.
    EXPECT_EQ(Stored(), lorvane::EncodeSavedSearch(TSavedSearch{dataDir, "abc", "*.txt", "XBL"}) +
                            lorvane::EncodeSavedSearch(TSavedSearch{folders.path(), "older", "*.*", ""}));

    lorvane::TfrmSearches d(W());
    // The table is empty until FormActivate reads the stored value. Activation also selects the
    // first row, as the last check shows.
    d.FormActivate();
    EXPECT_EQ(Column(d, d.colDirectory),
              QStringList({QString::fromStdString(dataDir), QString::fromStdString(folders.path())}));
    EXPECT_EQ(Column(d, d.colFiles), QStringList({"*.txt", "*.*"}));
    EXPECT_EQ(Column(d, d.colSearchText), QStringList({"abc", "older"}));
    EXPECT_EQ(Column(d, d.colFlags), QStringList({"XBL", ""}));
    // Flags are loaded into their own column but that column is hidden from view.
    EXPECT_TRUE(d.lstSearches->isColumnHidden(d.colFlags));
    EXPECT_TRUE(d.cmdRetrieve->isEnabled());
    EXPECT_TRUE(d.lstSearches->isEnabled());
    EXPECT_TRUE(d.lstSearches->item(0, 0)->isSelected());
}

TEST_F(SavedSearchesTest, WindowWithoutSavedSearches) {
    lorvane::TfrmSearches d(W());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Retrieve Search"));
    EXPECT_EQ(d.cmdRetrieve->text(), QStringLiteral("&Retrieve"));
    EXPECT_EQ(d.cmdDelete->text(), QStringLiteral("&Delete"));
    EXPECT_EQ(d.cmdCancel->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(d.lstSearches->columnWidth(0), 264);
    EXPECT_EQ(d.lstSearches->columnWidth(1), 102);
    EXPECT_EQ(d.lstSearches->columnWidth(2), 244);
    d.FormActivate();
    EXPECT_EQ(d.lstSearches->rowCount(), 0);
    EXPECT_FALSE(d.lstSearches->isEnabled());
    EXPECT_FALSE(d.cmdRetrieve->isEnabled());
    // With no rows, both Retrieve and Delete warn "No search is selected" with a Warning icon
    // under the caption "Error", and the store is left untouched.
    d.RetrieveSearch();
    d.cmdDeleteClick();
    EXPECT_EQ(win.prompts->Texts(), QStringList({"No search is selected", "No search is selected"}));
    EXPECT_EQ(win.prompts->messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(win.prompts->messages[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(Stored(), "<missing>");
}

// Texts with quotes, the euro sign and Cyrillic letters (whose UTF-8 holds
// byte 128) come back exactly, and so does every option set.
TEST_F(SavedSearchesTest, RetrieveFillsTheMainWindow) {
    const std::string dir = Dir("\xd1\x80\xd0\xb0\xd0\xb1");
    const QString text = QString::fromUtf8("say \"\xe2\x82\xac\xd1\x80");
    Inputs(dir, text, QStringLiteral("*.txt,\"x"), "XBIZCWL");
    lorvane::SaveSearch(W());
    Inputs(folders.path(), QStringLiteral("other"), QStringLiteral("*.*"), "");
    lorvane::SaveSearch(W());

    // Three option sets are saved in turn: all of them, none, and just two.
    for (const char* flags : {"XBIZCWL", "", "IW"}) {
        Inputs(dir, text, QStringLiteral("*.txt,\"x"), flags);
        lorvane::SaveSearch(W());
        // The reset inputs use the opposite flags (the full set when the saved set is empty, none
        // otherwise), so a retrieve that left the boxes untouched would fail the Flags check.
        Inputs(folders.path(), QStringLiteral("reset"), QStringLiteral("*.c"), *flags ? "" : "XBIZCWL");
        lorvane::TfrmSearches d(W());
        d.show();
        d.FormActivate();
        // The first row is selected on activation and holds the save just made. A successful
        // retrieve hides the dialog.
        d.cmdRetrieveClick();
        EXPECT_FALSE(d.isVisible()) << flags;
        EXPECT_EQ(Ui(W()).Dir1->SelectedPath().toStdString(), dir) << flags;
        EXPECT_EQ(Ui(W()).cboSearch->currentText(), text);
        EXPECT_EQ(Ui(W()).txtFilespec->text(), QStringLiteral("*.txt,\"x"));
        EXPECT_EQ(Flags(), flags);
    }
    // The older rows are still listed after the newer ones.
    lorvane::TfrmSearches d(W());
    d.FormActivate();
    // The two first saves plus three from the loop make 5 rows, newest first: IW, none, all,
    // "other", then the first record. That puts "other" at row 3.
    EXPECT_EQ(d.lstSearches->rowCount(), 5);
    EXPECT_EQ(d.lstSearches->item(3, d.colSearchText)->text(), QStringLiteral("other"));
}

TEST_F(SavedSearchesTest, RetrieveOfAFolderThatIsGone) {
    const std::string gone = Dir("gone");
    Inputs(gone, QStringLiteral("abc"), QStringLiteral("*.txt"), "X");
    lorvane::SaveSearch(W());
    // The folder is removed after its search was saved, so the retrieve below finds it gone.
    ASSERT_EQ(rmdir(gone.c_str()), 0);

    const std::string here = Dir("here");
    Inputs(here, QStringLiteral("mine"), QStringLiteral("*.c"), "BW");
    win.prompts->messages.clear();
    lorvane::TfrmSearches d(W());
    d.show();
    d.FormActivate();
    // The double click acts on row 0, the gone folder. It is refused with a warning, the dialog
    // stays open, and the main window keeps "here", "mine", "*.c" and BW.
    d.lstSearchesDblClick();
    ASSERT_EQ(win.prompts->messages.size(), 1u);
    EXPECT_EQ(win.prompts->messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(win.prompts->messages[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(win.prompts->messages[0].text, QStringLiteral("The search directory does not exist"));
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(Ui(W()).Dir1->SelectedPath().toStdString(), here);
    EXPECT_EQ(Ui(W()).cboSearch->currentText(), QStringLiteral("mine"));
    EXPECT_EQ(Ui(W()).txtFilespec->text(), QStringLiteral("*.c"));
    EXPECT_EQ(Flags(), "BW");
}

TEST_F(SavedSearchesTest, DeleteRemovesEveryCopyButOnlyTheSelectedRow) {
    const std::string data = Dir("data");
    const std::string backupData = Dir("backup/data");
    Inputs(backupData, QStringLiteral("a?c"), QStringLiteral("*.txt"), "X");
    lorvane::SaveSearch(W());
    Inputs(data, QStringLiteral("A?C"), QStringLiteral("*.txt"), "X");
    lorvane::SaveSearch(W());
    Inputs(data, QStringLiteral("a?c"), QStringLiteral("*.txt"), "X");
    lorvane::SaveSearch(W());
    // Saving twice stores two exact copies. The rows read newest first: a?c in data, a?c in data
    // again, A?C in data, then a?c in backup/data.
    lorvane::SaveSearch(W());

    lorvane::TfrmSearches d(W());
    d.FormActivate();
    ASSERT_EQ(d.lstSearches->rowCount(), 4);
    // Deleting row 0 removes both exact copies from the store, but only that one row from the
    // table. A?C (case differs) and the backup/data record (path differs) stay.
    d.cmdDeleteClick();
    EXPECT_EQ(d.lstSearches->rowCount(), 3);
    const std::string expected = lorvane::EncodeSavedSearch(TSavedSearch{data, "A?C", "*.txt", "X"}) +
                                 lorvane::EncodeSavedSearch(TSavedSearch{backupData, "a?c", "*.txt", "X"});
    EXPECT_EQ(Stored(), expected);
    EXPECT_EQ(d.SearchesText(), expected);

    // The copy's row stays until the list is read again.
    EXPECT_EQ(d.lstSearches->item(0, d.colSearchText)->text(), QStringLiteral("a?c"));
    // After a delete no row is selected, so Retrieve warns until the user selects again.
    EXPECT_TRUE(d.lstSearches->selectedItems().isEmpty());
    win.prompts->messages.clear();
    d.RetrieveSearch();
    EXPECT_EQ(win.prompts->Texts(), QStringList({"No search is selected"}));
    d.FormActivate();
    // Re-reading the list shows only the two records still stored.
    EXPECT_EQ(d.lstSearches->rowCount(), 2);

    // Deleting the rest leaves an empty value.
    d.lstSearches->selectRow(1);
    d.cmdDeleteClick();
    d.lstSearches->selectRow(0);
    d.cmdDeleteClick();
    // Deleting the last record leaves the key present with an empty value, not "<missing>".
    EXPECT_EQ(Stored(), "");
    d.FormActivate();
    // With no rows after re-reading, Retrieve is disabled.
    EXPECT_FALSE(d.cmdRetrieve->isEnabled());
}

// Through the main window's menu: the modal window opens and its activation
// reads the list.
TEST_F(SavedSearchesTest, MenuOpensTheModalWindow) {
    Inputs(folders.path(), QStringLiteral("abc"), QStringLiteral("*.txt"), "X");
    Ui(W()).SaveSearch1->trigger();
    int rows = -1;
    // The zero-delay timer runs inside the modal loop the menu action starts. Activating the
    // dialog and processing events lets its activation read the list before the rows are counted;
    // Cancel then ends the loop.
    QTimer::singleShot(0, [&rows] {
        auto* d = qobject_cast<lorvane::TfrmSearches*>(QApplication::activeModalWidget());
        if (!d) return;
        d->activateWindow();
        QApplication::processEvents();
        rows = d->lstSearches->rowCount();
        d->cmdCancelClick();
    });
    Ui(W()).RetrieveSearch1->trigger();
    EXPECT_EQ(rows, 1);
    // After Cancel no TfrmSearches remains among the main window's children.
    EXPECT_TRUE(W().findChildren<lorvane::TfrmSearches*>().isEmpty());
}

// A settings file that cannot be written is reported, never as "Search saved".
TEST(SavedSearchesStoreTest, UnwritableSettingsFileIsAnError) {
    lorvane::guitest::Environment env;
    lorvane::testsupport::TempDir scratch;
    // The environment variable points the configuration folder below a regular file, so the
    // settings file cannot be created there. It is set before the window is made.
    const std::string notAFolder = scratch.Write("file", "x");
    qputenv("LORVANE_CONFIG_DIR", QByteArray::fromStdString(notAFolder + "/config/"));
    lorvane::guitest::Window win;
    win.Make();
    win.Show();
    lorvane::TWindowHooks hooks;
    lorvane::InstallSearchTools(*win.w, hooks);
    win.w->InstallHooks(hooks);
    ASSERT_TRUE(Ui(win.w).Dir1->SelectPath(QString::fromStdString(scratch.path())));
    Ui(win.w).cboSearch->setEditText(QStringLiteral("abc"));
    win.prompts->messages.clear();
    Ui(win.w).SaveSearch1->trigger();
    ASSERT_EQ(win.prompts->messages.size(), 1u);
    // The failure is reported under a caption different from the "Error" used by the other checks,
    // and its text starts with the write-failure message.
    EXPECT_EQ(win.prompts->messages[0].caption, QStringLiteral("Lorvane"));
    EXPECT_TRUE(win.prompts->messages[0].text.startsWith(QStringLiteral("The saved searches could not be written")));
}

}  // namespace
