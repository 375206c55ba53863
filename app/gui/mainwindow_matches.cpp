// The match list of the selected file, and the same rows for the print feed.
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScreen>
#include <QTreeView>
#include <algorithm>
#include <utility>

#include "app/gui/elidedlabel.h"
#include "app/gui/filelistmodel.h"
#include "app/gui/guardhandler.h"
#include "app/gui/guards.h"
#include "app/gui/mainwindow.h"
#include "app/gui/matchlistmodel.h"
#include "app/search/matchlist.h"
#include "app/search/searchengine.h"

namespace lorvane {

// Returns the address of the file model's row for the first selected row, so the pointer is only
// good while that model keeps its rows; ShowMatches copies the row before clearing anything. It
// gives null when the view has no selection model, nothing is selected, or the selected index is
// outside the model's row count.
const app::search::TResultRow* TfrmMain::SelectedRow() const {
    const QItemSelectionModel* sel = lstFiles1->selectionModel();
    if (sel == nullptr) return nullptr;
    const QModelIndexList rows = sel->selectedRows();
    if (rows.isEmpty()) return nullptr;
    const int i = rows.constFirst().row();
    if (i < 0 || i >= fileModel_->rowCount()) return nullptr;
    return &fileModel_->Row(i);
}

// Width of the caption column: 60 when the window's screen, or the primary screen if the window
// has none yet, is wider than 800 pixels, else 45. For example, a 1024-pixel screen gives 60, and
// no screen at all gives 45.
int TfrmMain::MatchColumnWidth() const {
    const QScreen* s = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    return s != nullptr && s->size().width() > 800 ? 60 : 45;
}

// Column 1 takes the viewport's width less column 0 and 4 pixels, never below 0, and column 2 is
// held at zero width. For example, a 500-pixel viewport with a 60-pixel caption gives 436. It runs
// after each fill and on every viewport resize.
void TfrmMain::SetMatchColumnWidths() {
    const int first = lstLines1->columnWidth(0);
    lstLines1->setColumnWidth(1, std::max(0, lstLines1->viewport()->width() - first - 4));
    lstLines1->setColumnWidth(2, 0);
}

void TfrmMain::ShowMatches(bool forPrint) {
    // The engine's pattern object is busy while a search runs.
    if (SearchRunning()) return;
    TRedrawSuspender redraw(this);
    const app::search::TResultRow* selected = nullptr;
    if (forPrint) {
        // An index of -1, as SearchStarting sets it, or one past the snapshot's end leaves
        // `selected` null, so nothing is built.
        const int i = printFeed_.lstFiles2Selected;
        if (i >= 0 && i < static_cast<int>(printFeed_.lstFiles2.size())) {
            selected = &printFeed_.lstFiles2[static_cast<size_t>(i)];
        }
    } else {
        selected = SelectedRow();
    }
    if (selected == nullptr) return;
    // The row may go away while the list is rebuilt; work on a copy.
    const app::search::TResultRow r = *selected;
    const std::string path = MatchSourcePath(r);

    TWaitCursor wait;
    app::search::TMatchRows rows;
    if (forPrint) {
        printFeed_.lstLines2.clear();
    } else {
        matchModel_->Clear();
    }
    const app::search::MatchListSettings limits{Settings.MaxMatchLen, Settings.MaxMatches};
    // The count comes back separately from the rows, which MaxMatchLen and MaxMatches may have
    // cut; it feeds the print header's total.
    const int64_t count = app::search::BuildMatchRows(r, engine_->PcreRegEx1(), engine_->Services(), limits, rows);
    // Spreadsheets get no closing row; see `!sheet` below.
    const bool sheet = IsSpreadsheetPath(path);

    // Column 0 must be set before SetMatchColumnWidths reads it to size column 1.
    lstLines1->setColumnWidth(0, MatchColumnWidth());
    if (forPrint) {
        // Records are built from `rows` before it is moved away, and appended rather than
        // assigned, so tblMatches gathers until PrintMatches takes it.
        std::vector<TPrintMatch> records = PrintMatchRecords(r, count, rows);
        printFeed_.tblMatches.insert(printFeed_.tblMatches.end(), std::make_move_iterator(records.begin()),
                                     std::make_move_iterator(records.end()));
        printFeed_.lstLines2 = std::move(rows);
    } else {
        matchModel_->SetRows(std::move(rows), !sheet);
        lblMatches->SetText(QString::fromStdString(MatchesLabel(r)));
        lblMatches->show();
    }
    SetMatchColumnWidths();
    lstLines1->setEnabled(true);
}

void TfrmMain::lstFiles1Click() {
    GuardHandler(this, *services_.prompts, [this] { ShowMatches(false); });
}

// The print feed works on this copy, so its indices stay fixed when the on-screen list changes.
void TfrmMain::TakeFilesForPrint() { printFeed_.lstFiles2 = fileModel_->Rows(); }

// Runs ShowMatches for one row of the snapshot and hands back everything gathered, leaving
// tblMatches empty for the next call. If ShowMatches returned early, the result is whatever was
// already gathered.
std::vector<TPrintMatch> TfrmMain::PrintMatches(int index) {
    printFeed_.lstFiles2Selected = index;
    ShowMatches(true);
    return std::exchange(printFeed_.tblMatches, {});
}

// shrink_to_fit also releases the capacity; lstFiles2 and lstLines2 are left as they are.
void TfrmMain::DropPrintFeed() {
    printFeed_.tblMatches.clear();
    printFeed_.tblMatches.shrink_to_fit();
}

}  // namespace lorvane
