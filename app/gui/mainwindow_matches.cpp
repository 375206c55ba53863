// The match list of the selected file, and the same rows for the print feed.
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScreen>
#include <QTreeView>
#include <algorithm>
#include <utility>

#include "app/gui/filelistmodel.h"
#include "app/gui/guardhandler.h"
#include "app/gui/guards.h"
#include "app/gui/mainwindow.h"
#include "app/gui/matchlistmodel.h"
#include "app/search/matchlist.h"
#include "app/search/searchengine.h"

const lorvane::app::search::TResultRow* lorvane::TfrmMain::SelectedRow() const {
    const QItemSelectionModel* sel = lstFiles1->selectionModel();
    if (sel == nullptr) return nullptr;
    const QModelIndexList rows = sel->selectedRows();
    if (rows.isEmpty()) return nullptr;
    const int i = rows.constFirst().row();
    if (i < 0 || i >= fileModel_->rowCount()) return nullptr;
    return &fileModel_->Row(i);
}

int lorvane::TfrmMain::MatchColumnWidth() const {
    const QScreen* s = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    return s != nullptr && s->size().width() > 800 ? 60 : 45;
}

void lorvane::TfrmMain::SetMatchColumnWidths() {
    const int first = lstLines1->columnWidth(0);
    lstLines1->setColumnWidth(1, std::max(0, lstLines1->viewport()->width() - first - 4));
    lstLines1->setColumnWidth(2, 0);
}

void lorvane::TfrmMain::ShowMatches(bool forPrint) {
    // The engine's pattern object is busy while a search runs.
    if (SearchRunning()) return;
    lorvane::TRedrawSuspender redraw(this);
    const lorvane::app::search::TResultRow* selected = nullptr;
    if (forPrint) {
        const int i = printFeed_.lstFiles2Selected;
        if (i >= 0 && i < static_cast<int>(printFeed_.lstFiles2.size())) {
            selected = &printFeed_.lstFiles2[static_cast<size_t>(i)];
        }
    } else {
        selected = SelectedRow();
    }
    if (selected == nullptr) return;
    // The row may go away while the list is rebuilt; work on a copy.
    const lorvane::app::search::TResultRow r = *selected;
    const std::string path = lorvane::MatchSourcePath(r);

    lorvane::TWaitCursor wait;
    lorvane::app::search::TMatchRows rows;
    if (forPrint) {
        printFeed_.lstLines2.clear();
    } else {
        matchModel_->Clear();
    }
    const lorvane::app::search::MatchListSettings limits{Settings.MaxMatchLen, Settings.MaxMatches};
    const int64_t count =
        lorvane::app::search::BuildMatchRows(r, engine_->PcreRegEx1(), engine_->Services(), limits, rows);
    const bool sheet = lorvane::IsSpreadsheetPath(path);

    lstLines1->setColumnWidth(0, MatchColumnWidth());
    if (forPrint) {
        std::vector<lorvane::TPrintMatch> records = lorvane::PrintMatchRecords(r, count, rows);
        printFeed_.tblMatches.insert(printFeed_.tblMatches.end(), std::make_move_iterator(records.begin()),
                                     std::make_move_iterator(records.end()));
        printFeed_.lstLines2 = std::move(rows);
    } else {
        matchModel_->SetRows(std::move(rows), !sheet);
        lblMatches->setText(QString::fromStdString(lorvane::MatchesLabel(r)));
        lblMatches->show();
    }
    SetMatchColumnWidths();
    lstLines1->setEnabled(true);
}

void lorvane::TfrmMain::lstFiles1Click() {
    lorvane::GuardHandler(this, *services_.prompts, [this] { ShowMatches(false); });
}

void lorvane::TfrmMain::TakeFilesForPrint() { printFeed_.lstFiles2 = fileModel_->Rows(); }

std::vector<lorvane::TPrintMatch> lorvane::TfrmMain::PrintMatches(int index) {
    printFeed_.lstFiles2Selected = index;
    ShowMatches(true);
    return std::exchange(printFeed_.tblMatches, {});
}

void lorvane::TfrmMain::DropPrintFeed() {
    printFeed_.tblMatches.clear();
    printFeed_.tblMatches.shrink_to_fit();
}
