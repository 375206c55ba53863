// The program's main window: folder tree, search inputs and options, the
// file list and the match list, and the state the other windows share.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "matchdisplay.h"
#include "matchrow.h"
#include "resultrow.h"
#include "searchhost.h"
#include "services.h"
#include "settings.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTreeView;

namespace platform {
class RunFolder;
class SettingsStore;
}  // namespace platform

namespace search {
class SearchEngine;
class TPcreRegEx;
}  // namespace search

namespace lorvane {
class TDateEdit;
class TFileListModel;
class TFolderTree;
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
}  // namespace lorvane

class TfrmMain : public QMainWindow, private search::SearchHost {
    Q_OBJECT
public:
    // `args` are the command-line arguments after the program name; only the
    // first is used. `programFolder` holds the helper programs and the help
    // file (empty: the executable's folder).
    TfrmMain(lorvane::TServices services, QStringList args, QWidget* parent = nullptr,
             std::string programFolder = {});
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
    // The print feed: the hidden copies of the lists and the matches table.
    std::vector<search::TResultRow> lstFiles2;
    int lstFiles2Selected = -1;
    search::TMatchRows lstLines2;
    std::vector<lorvane::TPrintMatch> tblMatches;

    search::SearchEngine& Engine() { return *engine_; }
    search::TPcreRegEx& PcreRegEx1();
    const std::string& RawSearchText() const;
    bool SearchRunning() const;
    // The selected row of the file list, or nullptr.
    const search::TResultRow* SelectedRow() const;
    lorvane::TFileListModel& FileRows() { return *fileModel_; }
    lorvane::TMatchListModel& MatchRows() { return *matchModel_; }
    void InstallHooks(lorvane::TWindowHooks hooks);
    // The settings file of the program (the key Software\Dunmarsh).
    platform::SettingsStore& Store();
    // The dialogs and program starts every window of the program goes through.
    const lorvane::TServices& Services() const { return services_; }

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

    // ---- controls ----
    QSplitter* LMDSplitterPanel1 = nullptr;
    QTreeView* lstFiles1 = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* lblMatches = nullptr;
    QTreeView* lstLines1 = nullptr;
    QWidget* pnlBottom = nullptr;
    lorvane::TFolderTree* Dir1 = nullptr;
    QComboBox* cboSearch = nullptr;
    QLineEdit* txtFilespec = nullptr;
    QLineEdit* txtExclude = nullptr;
    QGroupBox* grpOptions = nullptr;
    QCheckBox* chkInclSub = nullptr;
    QCheckBox* chkSearchListed = nullptr;
    QCheckBox* chkSearchZip = nullptr;
    QCheckBox* chkCase = nullptr;
    QCheckBox* chkWord = nullptr;
    QCheckBox* chkLiteral = nullptr;
    QGroupBox* grpFileTypes = nullptr;
    QCheckBox* chkTextFiles = nullptr;
    QCheckBox* chkBinaryFiles = nullptr;
    QCheckBox* chkDateRange = nullptr;
    lorvane::TDateEdit* txtFromDate = nullptr;
    lorvane::TDateEdit* txtToDate = nullptr;
    QComboBox* cboFolder = nullptr;
    QPushButton* cmdFolder = nullptr;
    QPushButton* cmdSearch = nullptr;
    QPushButton* cmdStop = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdReplace = nullptr;
    QPushButton* cmdCopyMove = nullptr;
    QPushButton* cmdRegexp = nullptr;
    QLabel* pnlStatus = nullptr;

    // ---- menus ----
    QAction* RetrieveSearch1 = nullptr;
    QAction* SaveSearch1 = nullptr;
    QAction* Refresh1 = nullptr;
    QAction* Preferences1 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* Contents1 = nullptr;
    QAction* HowtoFixProblemAccessingHelp1 = nullptr;
    QAction* About1 = nullptr;
    QMenu* mnuFilesPopup = nullptr;
    QAction* View1 = nullptr;
    QAction* Open1 = nullptr;
    QAction* Edit1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // search::SearchHost
    void PumpMessages() override;
    void ShowStatus(const std::string& text) override;
    void ShowMessage(search::MessageKind kind, const std::string& caption, const std::string& text) override;
    void SearchStarting(const search::SearchRequest& request) override;
    void RowAdded(const search::TResultRow& row, size_t index) override;
    void SearchEnding() override;
    std::optional<std::string> AskPassword(const std::string& caption, const std::string& prompt,
                                           const std::string& initial) override;

    void BuildControls();
    void BuildBottomPanel();
    void BuildMenus();
    void ConnectHandlers();
    void FormCreate();
    void FormClose();
    void ApplyListFonts();
    void UpdateHookedCommands();
    void SetResultCommandsEnabled(bool on);
    // Builds the search's snapshot of the inputs.
    void BuildRequest(search::SearchRequest& request);
    int MatchColumnWidth() const;
    void SetMatchColumnWidths();
    bool WriteAndReloadSettings();
    void Error(const QString& text);

    lorvane::TServices services_;
    QStringList args_;
    std::string programFolder_;
    lorvane::TWindowHooks hooks_;
    std::unique_ptr<platform::SettingsStore> store_;
    std::unique_ptr<platform::RunFolder> runFolder_;
    std::unique_ptr<search::SearchEngine> engine_;
    lorvane::TFileListModel* fileModel_ = nullptr;
    lorvane::TMatchListModel* matchModel_ = nullptr;
    lorvane::TRichTextDelegate* matchDelegate_ = nullptr;
    std::unique_ptr<lorvane::TWaitCursor> searchCursor_;
    bool shown_ = false;
    bool compact_ = false;
    bool closePending_ = false;
};
