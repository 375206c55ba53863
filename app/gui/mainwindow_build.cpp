// Construction of the main window's controls and menus.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/gui/dateedit.h"
#include "app/gui/elidedlabel.h"
#include "app/gui/filelistmodel.h"
#include "app/gui/foldertree.h"
#include "app/gui/mainwindow.h"
#include "app/gui/matchlistmodel.h"
#include "app/gui/richtextdelegate.h"

namespace lorvane {

namespace {

// The tooltip texts of the controls built below; the line breaks are part of the text shown.
const char* const kFileListHint =
    "Click the right mouse button\nfor a menu of file options.\n\nClick on a column header to\nsort by that column "
    "(successive\nclicks will swtich between\nascending and descending).";
const char* const kMatchListHint =
    "Double-click on any match  to view the\nfile with the viewer  positioned at that match.";
const char* const kFolderHint = "Right-click for list of files in current directory";
const char* const kSearchHint =
    "If your search text contains any regular expression\ncharacters that you want to search for as literal text, "
    "\nyou must check the Literal option or enter a backslash \nbefore the character (see help for more details).";
const char* const kFilespecHint =
    "Multiple file specs may be entered\nby separating them with commas\n(i.e., \" *.txt , *.doc \").";
const char* const kListedHint =
    "Search only in the list of files\nreturned by the previous search\n(ignores the entered file spec)";
const char* const kWordHint =
    "Include only matches where the search \nstring is a word by itself (does not work\nwhen combined with any "
    "regular expressions)";
const char* const kLiteralHint = "Treat all regular expression\ncharacters as normal text";
const char* const kFileTypesHint =
    "When searching many files,\nyou may exclude one file type to\nimprove speed.\nTo search word processing "
    "files,\nBinary must be checked.";

// Makes a QString from a UTF-8 string literal.
QString Q(const char* s) { return QString::fromUtf8(s); }

// A QTreeView set up as a flat, read-only list that selects one whole row at a time. The header
// does not stretch its last column, so the set column widths hold. It starts disabled.
QTreeView* MakeListView(QWidget* parent) {
    auto* v = new QTreeView(parent);
    v->setRootIsDecorated(false);
    v->setItemsExpandable(false);
    v->setUniformRowHeights(true);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setAllColumnsShowFocus(true);
    v->setTextElideMode(Qt::ElideRight);
    v->header()->setStretchLastSection(false);
    v->setEnabled(false);
    return v;
}

// The tooltip is set only when a hint is given.
QCheckBox* Check(const char* caption, QWidget* parent, const char* hint = nullptr) {
    auto* c = new QCheckBox(Q(caption), parent);
    if (hint != nullptr) c->setToolTip(Q(hint));
    return c;
}

}  // namespace

// The central widget stacks a vertical splitter, holding the file list above and the match panel
// below, over the fixed-height bottom panel. The status label sits in the status bar. pnlBottom
// must exist before BuildBottomPanel runs, since that method puts its layout and every control on
// it.
void TfrmMain::BuildControls() {
    auto* central = new QWidget(this);
    auto* root = new QVBoxLayout(central);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    LMDSplitterPanel1 = new QSplitter(Qt::Vertical, central);
    LMDSplitterPanel1->setChildrenCollapsible(false);
    lstFiles1 = MakeListView(LMDSplitterPanel1);
    lstFiles1->setToolTip(Q(kFileListHint));
    // The view does not sort by itself: sorting is left to the model's Sort, with clickable
    // headers.
    lstFiles1->setSortingEnabled(false);
    lstFiles1->header()->setSectionsClickable(true);
    // A right-click makes the view ask for a menu instead of showing a built-in one.
    lstFiles1->setContextMenuPolicy(Qt::CustomContextMenu);
    fileModel_ = new TFileListModel(this);
    lstFiles1->setModel(fileModel_);
    {
        // The widths of the file columns in order; the loop runs to kFileColumns, so the array
        // needs at least that many entries.
        const int widths[] = {250, 297, 70, 50, 81, 140};
        for (int c = 0; c < kFileColumns; ++c) lstFiles1->setColumnWidth(c, widths[c]);
    }

    auto* lower = new QWidget(LMDSplitterPanel1);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(0);
    Panel1 = new QWidget(lower);
    Panel1->setFixedHeight(22);
    auto* panelLayout = new QHBoxLayout(Panel1);
    panelLayout->setContentsMargins(4, 0, 4, 0);
    // The file's path may be wider than any screen: the label gives way.
    lblMatches = new TElidedLabel(QString::fromUtf8(kMatchesLead), Panel1);
    lblMatches->setText(QStringLiteral("Matches in:"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(13);
    lblMatches->setFont(tahoma);
    lblMatches->hide();
    panelLayout->addWidget(lblMatches);
    panelLayout->addStretch();
    lstLines1 = MakeListView(lower);
    // The match list has no header. Column 0 is 60 wide, column 1 is 830 wide and column 2 is
    // hidden, and the delegate draws the rows.
    lstLines1->header()->hide();
    lstLines1->setToolTip(Q(kMatchListHint));
    matchModel_ = new TMatchListModel(this);
    lstLines1->setModel(matchModel_);
    matchDelegate_ = new TRichTextDelegate(lstLines1);
    lstLines1->setItemDelegate(matchDelegate_);
    lstLines1->setUniformRowHeights(true);
    lstLines1->setColumnWidth(0, 60);
    lstLines1->setColumnWidth(1, 830);
    lstLines1->setColumnHidden(2, true);
    lowerLayout->addWidget(Panel1);
    lowerLayout->addWidget(lstLines1);
    LMDSplitterPanel1->addWidget(lstFiles1);
    LMDSplitterPanel1->addWidget(lower);
    // Starting heights of the two panes, 212 and 215; the splitter was told not to let either pane
    // collapse to nothing.
    LMDSplitterPanel1->setSizes({212, 215});
    // Stretch 1 gives the splitter all height beyond the bottom panel's fixed 195.
    root->addWidget(LMDSplitterPanel1, 1);

    pnlBottom = new QWidget(central);
    pnlBottom->setFixedHeight(195);
    root->addWidget(pnlBottom);
    BuildBottomPanel();

    setCentralWidget(central);

    pnlStatus = new QLabel(this);
    QFont statusFont(QStringLiteral("MS Sans Serif"));
    statusFont.setPixelSize(13);
    pnlStatus->setFont(statusFont);
    pnlStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Plain text, so a status message is never read as markup.
    pnlStatus->setTextFormat(Qt::PlainText);
    // Stretch 1 lets the label fill the status bar's width.
    statusBar()->addWidget(pnlStatus, 1);
    statusBar()->setSizeGripEnabled(true);
}

// One horizontal row, left to right: the folder tree, the text inputs, the options, the file types
// with the dates, and the commands. Only the tree and the inputs grow, in the ratio 3 to 4; the
// other groups keep their natural width.
void TfrmMain::BuildBottomPanel() {
    auto* row = new QHBoxLayout(pnlBottom);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(6);

    Dir1 = new TFolderTree(pnlBottom);
    Dir1->setToolTip(Q(kFolderHint));
    Dir1->setMinimumWidth(140);
    row->addWidget(Dir1, 3);

    // Search text, file masks and the folder box.
    auto* inputs = new QGridLayout;
    inputs->setVerticalSpacing(2);
    cboSearch = new QComboBox(pnlBottom);
    cboSearch->setEditable(true);
    // Pressing Enter adds no list entry by itself.
    cboSearch->setInsertPolicy(QComboBox::NoInsert);
    cboSearch->setToolTip(Q(kSearchHint));
    cboSearch->setMinimumWidth(150);
    auto* lblSearch = new QLabel(QStringLiteral("S&earch for:"), pnlBottom);
    // The & in a label's text makes its letter move the focus to the buddy; "Go to folder" has no
    // & and so gives no such key.
    lblSearch->setBuddy(cboSearch);
    // The file masks start as "*.*".
    txtFilespec = new QLineEdit(QStringLiteral("*.*"), pnlBottom);
    txtFilespec->setToolTip(Q(kFilespecHint));
    auto* lblFilespec = new QLabel(QStringLiteral("Fi&les to search:"), pnlBottom);
    lblFilespec->setBuddy(txtFilespec);
    txtExclude = new QLineEdit(pnlBottom);
    // The exclude box shows the same hint as the file masks.
    txtExclude->setToolTip(Q(kFilespecHint));
    auto* lblExclude = new QLabel(QStringLiteral("Exclude files:"), pnlBottom);
    lblExclude->setBuddy(txtExclude);
    cboFolder = new QComboBox(pnlBottom);
    cboFolder->setEditable(true);
    // The folder box adds its own entries only through cmdFolderClick.
    cboFolder->setInsertPolicy(QComboBox::NoInsert);
    auto* lblFolder = new QLabel(QStringLiteral("Go to folder"), pnlBottom);
    lblFolder->setBuddy(cboFolder);
    cmdFolder = new QPushButton(QStringLiteral("OK"), pnlBottom);
    cmdFolder->setFixedWidth(36);
    cmdRegexp = new QPushButton(QStringLiteral("Insert Regular\n  Expressions"), pnlBottom);
    cmdRegexp->setEnabled(false);

    inputs->addWidget(lblSearch, 0, 0, 1, 2);
    inputs->addWidget(cboSearch, 1, 0, 1, 2);
    inputs->addWidget(lblFilespec, 2, 0, 1, 2);
    inputs->addWidget(txtFilespec, 3, 0, 1, 2);
    inputs->addWidget(lblExclude, 4, 0, 1, 2);
    inputs->addWidget(txtExclude, 5, 0, 1, 2);
    inputs->addWidget(lblFolder, 6, 0, 1, 2);
    // The folder box and its OK button share the last row; the stretch on the row after it keeps
    // the rows packed at the top.
    inputs->addWidget(cboFolder, 7, 0);
    inputs->addWidget(cmdFolder, 7, 1);
    inputs->setRowStretch(8, 1);
    row->addLayout(inputs, 4);

    // Options.
    grpOptions = new QGroupBox(QStringLiteral(" Options "), pnlBottom);
    auto* options = new QVBoxLayout(grpOptions);
    options->setSpacing(1);
    options->setContentsMargins(6, 2, 6, 2);
    chkInclSub = Check("&Include subdirectories", grpOptions);
    chkSearchListed = Check("Search listed files &only", grpOptions, kListedHint);
    // Search listed files only starts disabled.
    chkSearchListed->setEnabled(false);
    chkSearchZip = Check("Search &ZIP/RAR/CAB files", grpOptions);
    chkCase = Check("&Case-sensitive search", grpOptions);
    chkWord = Check("Match &whole words only", grpOptions, kWordHint);
    chkLiteral = Check("&Literal (no regular expressions)", grpOptions, kLiteralHint);
    for (QCheckBox* c : {chkInclSub, chkSearchListed, chkSearchZip, chkCase, chkWord, chkLiteral})
        options->addWidget(c);
    options->addStretch();
    row->addWidget(grpOptions, 0);

    // File types and the date range.
    auto* typesAndDates = new QVBoxLayout;
    grpFileTypes = new QGroupBox(QStringLiteral(" File Types "), pnlBottom);
    grpFileTypes->setToolTip(Q(kFileTypesHint));
    auto* types = new QHBoxLayout(grpFileTypes);
    types->setContentsMargins(6, 2, 6, 2);
    chkTextFiles = Check("Te&xt", grpFileTypes);
    chkBinaryFiles = Check("&Binary", grpFileTypes);
    // Both file types start checked.
    chkTextFiles->setChecked(true);
    chkBinaryFiles->setChecked(true);
    types->addWidget(chkTextFiles);
    types->addWidget(chkBinaryFiles);
    typesAndDates->addWidget(grpFileTypes);

    auto* dates = new QGridLayout;
    dates->setVerticalSpacing(2);
    // This caption and the "in date range" label below it read as one two-line caption over the
    // From and To boxes.
    chkDateRange = Check("Inclu&de only files", pnlBottom);
    txtFromDate = new TDateEdit(pnlBottom);
    txtToDate = new TDateEdit(pnlBottom);
    auto* lblFrom = new QLabel(QStringLiteral("From"), pnlBottom);
    auto* lblTo = new QLabel(QStringLiteral("To"), pnlBottom);
    lblFrom->setBuddy(txtFromDate);
    lblTo->setBuddy(txtToDate);
    dates->addWidget(chkDateRange, 0, 0, 1, 2);
    dates->addWidget(new QLabel(QStringLiteral("in date range"), pnlBottom), 1, 0, 1, 2);
    dates->addWidget(lblFrom, 2, 0);
    dates->addWidget(txtFromDate, 2, 1);
    dates->addWidget(lblTo, 3, 0);
    dates->addWidget(txtToDate, 3, 1);
    typesAndDates->addLayout(dates);
    typesAndDates->addStretch();
    row->addLayout(typesAndDates, 0);

    // Commands.
    auto* commands = new QVBoxLayout;
    commands->setSpacing(4);
    cmdSearch = new QPushButton(QStringLiteral("&Search"), pnlBottom);
    cmdSearch->setDefault(true);
    cmdPrint = new QPushButton(QStringLiteral("&Print/\nExport"), pnlBottom);
    cmdReplace = new QPushButton(QStringLiteral("&Replace"), pnlBottom);
    cmdCopyMove = new QPushButton(QStringLiteral("Copy or \nMove Files"), pnlBottom);
    // The four command buttons share a width of 88; the search button alone is also made taller.
    for (QPushButton* b : {cmdSearch, cmdPrint, cmdReplace, cmdCopyMove}) {
        b->setFixedWidth(88);
        commands->addWidget(b);
    }
    cmdSearch->setMinimumHeight(36);
    // Print, Replace and Copy/Move start disabled.
    cmdPrint->setEnabled(false);
    cmdReplace->setEnabled(false);
    cmdCopyMove->setEnabled(false);
    // The palette button, made with the inputs, is placed under the commands at the same width.
    commands->addWidget(cmdRegexp);
    cmdRegexp->setFixedWidth(88);
    commands->addStretch();
    row->addLayout(commands, 0);

    // Stop lies over Search while a search runs; it is outside the layout.
    cmdStop = new QPushButton(pnlBottom);
    cmdStop->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    cmdStop->setToolTip(QString());
    cmdStop->hide();
}

void TfrmMain::BuildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    RetrieveSearch1 = file->addAction(QStringLiteral("&Retrieve Search"));
    RetrieveSearch1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    SaveSearch1 = file->addAction(QStringLiteral("&Save Search"));
    SaveSearch1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    Refresh1 = file->addAction(QStringLiteral("Re&fresh"));
    Refresh1->setShortcut(QKeySequence(Qt::Key_F5));
    Preferences1 = file->addAction(QStringLiteral("&Preferences"));
    Preferences1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // Exit has no shortcut.
    Exit1 = file->addAction(QStringLiteral("E&xit"));
    // Their windows are not part of the program yet.
    RetrieveSearch1->setEnabled(false);
    SaveSearch1->setEnabled(false);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    Contents1 = help->addAction(QStringLiteral("&Contents"));
    Contents1->setShortcut(QKeySequence(Qt::Key_F1));
    HowtoFixProblemAccessingHelp1 = help->addAction(QStringLiteral("&How to Fix Problem Accessing Help"));
    help->addSeparator();
    About1 = help->addAction(QStringLiteral("&About"));
    // Both of these commands start disabled.
    HowtoFixProblemAccessingHelp1->setEnabled(false);
    About1->setEnabled(false);

    // The file list's popup menu: View, Open and Edit.
    mnuFilesPopup = new QMenu(this);
    View1 = mnuFilesPopup->addAction(QStringLiteral("&View"));
    Open1 = mnuFilesPopup->addAction(QStringLiteral("&Open"));
    Edit1 = mnuFilesPopup->addAction(QStringLiteral("&Edit"));
    View1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    Open1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    Edit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    // Only while the file list has the focus, so Ctrl+V still pastes elsewhere.
    for (QAction* a : {View1, Open1, Edit1}) {
        a->setShortcutContext(Qt::WidgetShortcut);
        // Adding an action to the view is what puts its shortcut into effect there; the popup
        // alone would only offer it while open.
        lstFiles1->addAction(a);
    }
}

}  // namespace lorvane
