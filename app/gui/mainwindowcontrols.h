// The main window's controls and menu items under the names the program
// knows them by. The window keeps them to itself: the other windows go
// through its entry points instead.
#pragma once

// Forward declarations are enough: the struct holds only pointers.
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
class QWidget;

namespace lorvane {

class TDateEdit;
class TElidedLabel;
class TFolderTree;

// Every member starts null, so none may be used until the window has created its controls and
// stored them here.
struct TMainControls {
    QSplitter* LMDSplitterPanel1 = nullptr;
    // The file list: ShowMatches reads its selection, and its header clicks, key releases and
    // context menu are wired to handlers.
    QTreeView* lstFiles1 = nullptr;
    QWidget* Panel1 = nullptr;
    TElidedLabel* lblMatches = nullptr;
    // Three columns: caption, marked text, and a zero-width plain-text column.
    QTreeView* lstLines1 = nullptr;
    QWidget* pnlBottom = nullptr;
    TFolderTree* Dir1 = nullptr;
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
    TDateEdit* txtFromDate = nullptr;
    TDateEdit* txtToDate = nullptr;
    QComboBox* cboFolder = nullptr;
    QPushButton* cmdFolder = nullptr;
    QPushButton* cmdSearch = nullptr;
    // Laid over cmdSearch's geometry and shown only while a search runs.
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
    // Popped up only when the right-click lands on a row of lstFiles1.
    QMenu* mnuFilesPopup = nullptr;
    QAction* View1 = nullptr;
    QAction* Open1 = nullptr;
    QAction* Edit1 = nullptr;
};

}  // namespace lorvane
