// The program's main window: folder tree, search inputs and options, the
// file list and the match list, and the state the other windows share.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/gui/mainwindowcontrols.h"
#include "app/gui/matchdisplay.h"
#include "app/gui/services.h"
#include "app/gui/settings.h"
#include "app/search/matchrow.h"
#include "app/search/resultrow.h"
#include "app/search/searchhost.h"
#include "app/search/searchrequest.h"

namespace lorvane::platform {
class RunFolder;
class RunFolderSweep;
class SettingsStore;
}  // namespace lorvane::platform

namespace lorvane::app::search {
class SearchEngine;
class TPcreRegEx;
}  // namespace lorvane::app::search

namespace lorvane {
class TFileListModel;
class TMatchListModel;
class TRichTextDelegate;
class TWaitCursor;

// What the main window hands to a viewer.
struct TViewerRequest {
    bool spreadsheet = false;
    std::string caption;  // "File Viewer - ..." or "Spreadsheet File Viewer - ..."
    int targetLine = -1;  // file viewer: the line (text rows) or the match row's index; -1 none
    std::string cellRef;  // spreadsheet viewer: the chosen cell, empty for none
};

// The windows that other parts of the program add. A command whose window
// is not installed stays disabled.
struct TWindowHooks {
    std::function<void(const TViewerRequest&)> showViewer;
    std::function<void()> retrieveSearch;
    std::function<void()> saveSearch;
    std::function<void()> print;
    std::function<void()> replace;
    std::function<void()> copyMove;
    std::function<void()> insertRegexp;
    std::function<void()> dirListing;
    std::function<void()> helpProblem;
    std::function<void()> about;
};

// The print window's feed, the window's hidden lists and table: the found
// files as they were when the print took them, the one being read, its
// match rows and the print records made of them.
struct TPrintFeed {
    std::vector<app::search::TResultRow> lstFiles2;
    int lstFiles2Selected = -1;
    app::search::TMatchRows lstLines2;
    std::vector<TPrintMatch> tblMatches;
};

// Where the tool windows open: the screen's x of the file-mask box and of
// the palette button, and the height of the status line.
struct TToolAnchors {
    int fileMasksLeft = 0;
    int regexpLeft = 0;
    int statusHeight = 0;
};
}  // namespace lorvane

namespace lorvane::guitest {
struct MainWindowProbe;
}

namespace lorvane {

// The controls are a private base, so that the window's own code names them
// as the program does while no other window reaches them.
class TfrmMain : public QMainWindow, private lorvane::app::search::SearchHost, private lorvane::TMainControls {
    Q_OBJECT
    // The tests press the controls as a user would and look into the print feed.
    friend struct lorvane::guitest::MainWindowProbe;

public:
    // `args` are the command-line arguments after the program name; only the
    // first is used. `programFolder` holds the helper programs and the help
    // file (empty: the executable's folder).
    TfrmMain(lorvane::TServices services, QStringList args, QWidget* parent = nullptr, std::string programFolder = {});
    ~TfrmMain() override;

    // ---- shared state ----
    lorvane::TSettings Settings;
    std::string FileToView;
    std::string ControlChars;
    std::string TempFolder;
    std::string DateTimeFormat;
    int SortDirection = 1;
    // Where the caret was last left in the search text (0-based, in
    // characters): the token palette inserts there.
    int SearchCaretPos = 0;
    // Handed to the viewers by OpenViewer.
    int ViewerTargetLine = -1;
    std::string ViewerCellRef;

    lorvane::app::search::SearchEngine& Engine() { return *engine_; }
    lorvane::app::search::TPcreRegEx& PcreRegEx1();
    const std::string& RawSearchText() const;
    bool SearchRunning() const;
    // The selected row of the file list, or nullptr.
    const lorvane::app::search::TResultRow* SelectedRow() const;
    lorvane::TFileListModel& FileRows() { return *fileModel_; }
    lorvane::TMatchListModel& MatchRows() { return *matchModel_; }
    void InstallHooks(lorvane::TWindowHooks hooks);
    // The settings file of the program (the key Software\Dunmarsh).
    lorvane::platform::SettingsStore& Store();
    // The dialogs and program starts every window of the program goes through.
    const lorvane::TServices& Services() const { return services_; }

    // ---- what the other windows ask of it ----
    // The inputs as a search would take them, less the rows of a
    // listed-files search.
    lorvane::app::search::SearchRequest SearchInputs() const;
    // Puts back what a saved search keeps: the folder, the search text, the
    // file masks and the seven options of the saved flags. A folder that is
    // gone changes nothing and gives false.
    bool ApplySavedSearch(const lorvane::app::search::SearchRequest& saved);
    // Adds file names to the file masks, each after a comma.
    void AppendFileMasks(const QStringList& names);
    // Puts `token` into the search text where the caret was last left; the
    // next token follows at the end unless the user moves the caret.
    void InsertIntoSearchText(const QString& token);
    lorvane::TToolAnchors ToolAnchors() const;
    // The print feed: the found files are taken as they are now, then the
    // matches of each in turn are handed over as print records (a file that
    // can no longer be read throws, as its match list does). Dropped when
    // the print window closes.
    void TakeFilesForPrint();
    std::vector<lorvane::TPrintMatch> PrintMatches(int index);
    void DropPrintFeed();

    // ---- the end of the program by a signal (endonsignal.h) ----
    // Ends a running search as Stop does; no box of the search follows.
    void EndForSignal();
    // Removes the run folder now, for an end that runs no destructor.
    void RemoveRunFolder();

    // ---- window steps ----
    void FormShow();
    void LoadSettings(bool applyStartupFolder);
    static bool WantsCompactLayout(QSize screen);
    void ApplyCompactLayout();
    bool IsCompact() const { return compact_; }

    // ---- commands and handlers ----
    void cmdSearchClick();
    void cmdStopClick();
    void ShowMatches(bool forPrint);
    void lstFiles1Click();
    void lstFiles1ColumnClick(int column);
    void lstFiles1KeyUp(int key);
    void lstLines1DblClick();
    void OpenViewer(int target);
    void View1Click();
    void Open1Click();
    void Edit1Click();
    bool ConfirmTempCopy();
    void cmdFolderClick();
    void Preferences1Click();
    void Refresh1Click();
    void Contents1Click();
    void Dir1MouseDown(Qt::MouseButton button);
    void cboSearchKeyUp();
    void ComboBoxMouseUp();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // search::SearchHost
    void PumpMessages() override;
    void ShowStatus(const std::string& text) override;
    void ShowMessage(lorvane::app::search::MessageKind kind, const std::string& caption,
                     const std::string& text) override;
    void SearchStarting(const lorvane::app::search::SearchRequest& request) override;
    void RowAdded(const lorvane::app::search::TResultRow& row, size_t index) override;
    void SearchEnding() override;
    std::optional<std::string> AskPassword(const std::string& caption, const std::string& prompt,
                                           const std::string& initial) override;

    void BuildControls();
    void BuildBottomPanel();
    void BuildMenus();
    void ConnectHandlers();
    void FormCreate();
    // Queues the next step of the removal of what ended runs left, behind
    // the events waiting now.
    void QueueSweepStep();
    void FormClose();
    void ApplyListFonts();
    void UpdateHookedCommands();
    void SetResultCommandsEnabled(bool on);
    int MatchColumnWidth() const;
    void SetMatchColumnWidths();
    bool WriteAndReloadSettings();
    void Error(const QString& text);

    lorvane::TServices services_;
    QStringList args_;
    std::string programFolder_;
    lorvane::TWindowHooks hooks_;
    std::unique_ptr<lorvane::platform::SettingsStore> store_;
    std::unique_ptr<lorvane::platform::RunFolderSweep> sweep_;
    std::unique_ptr<lorvane::platform::RunFolder> runFolder_;
    std::unique_ptr<lorvane::app::search::SearchEngine> engine_;
    lorvane::TFileListModel* fileModel_ = nullptr;
    lorvane::TMatchListModel* matchModel_ = nullptr;
    lorvane::TRichTextDelegate* matchDelegate_ = nullptr;
    std::unique_ptr<lorvane::TWaitCursor> searchCursor_;
    bool shown_ = false;
    bool compact_ = false;
    bool closePending_ = false;
    bool endingForSignal_ = false;
    lorvane::TPrintFeed printFeed_;
};

}  // namespace lorvane
