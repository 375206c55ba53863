/*
 * Runs the Retrieve Search dialog: a four-column table built from the `Searches` value, with
 * Retrieve, Delete and Cancel handlers connected through Guarded. On each window activation
 * FormActivate rereads the stored value into searchesText_ and rebuilds the rows. Each cell keeps
 * its raw bytes under Qt::UserRole, and RowSearch reads them back to rebuild the exact
 * TSavedSearch. Retrieve passes that record to the main window and closes on success; Delete
 * removes the matching records from searchesText_, drops the row and writes the value back at
 * once.
 */
#include "app/searchtools/searches.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/gui/guardhandler.h"
#include "app/gui/mainwindow.h"
#include "app/searchtools/savedsearch.h"
#include "app/searchtools/savesearch.h"

namespace lorvane {

namespace {

// Used for display only; comparisons later use the raw bytes kept in each cell.
QString FromUtf8(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TfrmSearches::TfrmSearches(TfrmMain& w)
    : QDialog(&w, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowCloseButtonHint),
      w_(w) {
    setWindowTitle(QStringLiteral("Retrieve Search"));

    lstSearches = new QTableWidget(0, 4, this);
    lstSearches->setHorizontalHeaderLabels(
        {QStringLiteral("Directory"), QStringLiteral("Files"), QStringLiteral("Search Text"), QStringLiteral("Flags")});
    // Flags sit in a hidden column so that RowSearch can rebuild the full record from a row.
    lstSearches->setColumnHidden(colFlags, true);
    lstSearches->setColumnWidth(colDirectory, 264);
    lstSearches->setColumnWidth(colFiles, 102);
    lstSearches->setColumnWidth(colSearchText, 244);
    lstSearches->setShowGrid(true);
    lstSearches->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstSearches->setSelectionMode(QAbstractItemView::SingleSelection);
    lstSearches->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstSearches->setWordWrap(false);
    lstSearches->verticalHeader()->hide();
    lstSearches->verticalHeader()->setDefaultSectionSize(lstSearches->fontMetrics().height() + 6);
    lstSearches->horizontalHeader()->setHighlightSections(false);
    lstSearches->horizontalHeader()->setStretchLastSection(false);
    // The fixed width is the three visible column widths plus 24 pixels of margin.
    lstSearches->setFixedSize(264 + 102 + 244 + 24, 240);

    cmdRetrieve = new QPushButton(QStringLiteral("&Retrieve"), this);
    // Stays disabled until FormActivate finds at least one saved search.
    cmdRetrieve->setEnabled(false);
    cmdRetrieve->setDefault(true);
    cmdDelete = new QPushButton(QStringLiteral("&Delete"), this);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {cmdRetrieve, cmdDelete, cmdCancel}) {
        // With autoDefault off on all three, Enter goes to cmdRetrieve, the only default button.
        b->setAutoDefault(false);
        b->setFixedWidth(80);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lstSearches);
    layout->addLayout(buttons);
    // SetFixedSize sizes the dialog to the layout's size hint and keeps it from being resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdRetrieve, &QPushButton::clicked, this,
            Guarded(this, *w_.Services().prompts, &TfrmSearches::cmdRetrieveClick));
    connect(cmdDelete, &QPushButton::clicked, this,
            Guarded(this, *w_.Services().prompts, &TfrmSearches::cmdDeleteClick));
    connect(cmdCancel, &QPushButton::clicked, this,
            Guarded(this, *w_.Services().prompts, &TfrmSearches::cmdCancelClick));
    connect(lstSearches, &QTableWidget::doubleClicked, this,
            Guarded(this, *w_.Services().prompts, &TfrmSearches::lstSearchesDblClick));
}

bool TfrmSearches::event(QEvent* e) {
    // Activation also returns here after a message box or another window of
    // the program, and each time the list is read again.
    if (e->type() == QEvent::WindowActivate) Guarded(this, *w_.Services().prompts, &TfrmSearches::FormActivate)();
    return QDialog::event(e);
}

void TfrmSearches::FormActivate() {
    // Clearing first makes each activation rebuild the list rather than add to the rows already
    // shown.
    lstSearches->setRowCount(0);
    searchesText_ = ReadSavedSearches(w_.Store());
    for (const TSavedSearch& s : ParseSavedSearches(searchesText_)) AddRow(s);

    const bool any = lstSearches->rowCount() > 0;
    // With no rows, the list and Retrieve are disabled; Delete stays enabled and reports that
    // nothing is selected.
    lstSearches->setEnabled(any);
    cmdRetrieve->setEnabled(any);
    if (any) {
        lstSearches->setFocus();
        // Row 0 is the first stored record, the newest search.
        lstSearches->selectRow(0);
    }
}

void TfrmSearches::AddRow(const TSavedSearch& s) {
    // Rows are appended, so they keep the order ParseSavedSearches returns.
    const int row = lstSearches->rowCount();
    lstSearches->insertRow(row);
    auto cell = [this, row](int column, const std::string& text) {
        auto* item = new QTableWidgetItem(FromUtf8(text));
        item->setToolTip(item->text());
        // The stored bytes, so that Delete finds the record even when a
        // field is not valid UTF-8 and does not survive the trip to text.
        item->setData(Qt::UserRole, QByteArray::fromStdString(text));
        lstSearches->setItem(row, column, item);
    };
    cell(colDirectory, s.Directory);
    cell(colFiles, s.FileSpec);
    cell(colSearchText, s.SearchText);
    cell(colFlags, s.Flags);
}

int TfrmSearches::SelectedRow() const {
    const QList<QTableWidgetSelectionRange> ranges = lstSearches->selectedRanges();
    // Single selection gives at most one range, and its top row is the selected row.
    return ranges.isEmpty() ? -1 : ranges.first().topRow();
}

TSavedSearch TfrmSearches::RowSearch(int row) const {
    auto text = [this, row](int column) {
        const QTableWidgetItem* item = lstSearches->item(row, column);
        return item ? item->data(Qt::UserRole).toByteArray().toStdString() : std::string();
    };
    // The field order follows TSavedSearch (Directory, SearchText, FileSpec, Flags), not the
    // column order.
    return TSavedSearch{text(colDirectory), text(colSearchText), text(colFiles), text(colFlags)};
}

void TfrmSearches::NoSelection() {
    w_.Services().prompts->Message(this, MsgIcon::Warning, QStringLiteral("Error"),
                                   QStringLiteral("No search is selected"));
}

void TfrmSearches::RetrieveSearch() {
    const int row = SelectedRow();
    if (row < 0) {
        NoSelection();
        return;
    }
    try {
        // A false result means the stored folder was not found; the dialog stays open so that
        // another search can be chosen.
        if (!w_.ApplySavedSearch(SearchInputsOf(RowSearch(row)))) {
            w_.Services().prompts->Message(this, MsgIcon::Warning, QStringLiteral("Error"),
                                           QStringLiteral("The search directory does not exist"));
            return;
        }
        lstSearches->setEnabled(false);
        close();
    } catch (const std::exception&) {
        NoSelection();
    }
}

void TfrmSearches::cmdDeleteClick() {
    const int row = SelectedRow();
    if (row < 0) {
        NoSelection();
        return;
    }
    // Only this record and its exact copies go: a caseless or wildcard
    // comparison would also take searches that merely look alike.
    searchesText_ = RemoveSavedSearch(searchesText_, RowSearch(row));
    lstSearches->removeRow(row);
    lstSearches->clearSelection();
    // The whole reduced value is written, so the records that remain keep their stored bytes and
    // order.
    WriteSavedSearches(w_.Store(), searchesText_);
}

// Closing ends exec(); the dialog's lifetime belongs to the caller that runs it.
void TfrmSearches::cmdCancelClick() { close(); }

}  // namespace lorvane
