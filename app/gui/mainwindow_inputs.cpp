// The search inputs as the other windows of the program read and change
// them: saved searches, the folder's file list and the token palette.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/gui/dateedit.h"
#include "app/gui/filelistmodel.h"
#include "app/gui/foldertree.h"
#include "app/gui/mainwindow.h"

namespace lorvane {

namespace {

std::optional<app::search::CalendarDate> ToCalendar(const std::optional<QDate>& d) {
    if (!d) return std::nullopt;
    return app::search::CalendarDate{d->year(), d->month(), d->day()};
}

// Delphi's Trim: blanks and control characters off both ends.
int TrimmedLength(const QString& s) {
    qsizetype first = 0;
    qsizetype last = s.size();
    while (first < last && s.at(first).unicode() <= 0x20) ++first;
    while (last > first && s.at(last - 1).unicode() <= 0x20) --last;
    return static_cast<int>(last - first);
}

}  // namespace

app::search::SearchRequest TfrmMain::SearchInputs() const {
    app::search::SearchRequest r;
    r.folder = Dir1->SelectedPath().toStdString();
    r.folderIsTreeRoot = false;  // the tree's first node is "/", a real folder
    r.selectedNodeText = Dir1->SelectedText().toStdString();
    r.searchText = cboSearch->currentText().toStdString();
    r.fileSpec = txtFilespec->text().toStdString();
    r.exclude = txtExclude->text().toStdString();
    r.includeSubdirs = chkInclSub->isChecked();
    r.searchListedOnly = chkSearchListed->isChecked();
    r.searchArchives = chkSearchZip->isChecked();
    r.caseSensitive = chkCase->isChecked();
    r.wholeWords = chkWord->isChecked();
    r.literal = chkLiteral->isChecked();
    r.textFiles = chkTextFiles->isChecked();
    r.binaryFiles = chkBinaryFiles->isChecked();
    r.dateRange = chkDateRange->isChecked();
    if (r.dateRange) {
        for (const TDateEdit* e : {txtFromDate, txtToDate}) {
            if (!e->IsBlank() && !e->Date()) {
                r.unreadableDate = e->displayText().trimmed().toStdString();
                break;
            }
        }
        r.fromDate = ToCalendar(txtFromDate->Date());
        r.toDate = ToCalendar(txtToDate->Date());
    }
    return r;
}

bool TfrmMain::ApplySavedSearch(const app::search::SearchRequest& saved) {
    const QString previous = Dir1->SelectedPath();
    // The tree refuses a folder that is gone and keeps its selection.
    if (!Dir1->SelectPath(QString::fromStdString(saved.folder))) {
        if (!previous.isEmpty()) Dir1->SelectPath(previous);
        return false;
    }
    cboSearch->setEditText(QString::fromStdString(saved.searchText));
    txtFilespec->setText(QString::fromStdString(saved.fileSpec));
    chkTextFiles->setChecked(saved.textFiles);
    chkBinaryFiles->setChecked(saved.binaryFiles);
    chkInclSub->setChecked(saved.includeSubdirs);
    chkSearchZip->setChecked(saved.searchArchives);
    chkCase->setChecked(saved.caseSensitive);
    chkWord->setChecked(saved.wholeWords);
    chkLiteral->setChecked(saved.literal);
    return true;
}

void TfrmMain::AppendFileMasks(const QStringList& names) {
    QString masks = txtFilespec->text();
    for (const QString& name : names) {
        if (!masks.isEmpty()) masks += QLatin1Char(',');
        masks += name;
    }
    txtFilespec->setText(masks);
}

void TfrmMain::InsertIntoSearchText(const QString& token) {
    QLineEdit* edit = cboSearch->lineEdit();
    // A position past the end (the text was changed without the caret being
    // recorded) puts the token at the end, as an edit control does.
    edit->deselect();
    edit->setCursorPosition(qBound(0, SearchCaretPos, static_cast<int>(edit->text().size())));
    edit->insert(token);
    SearchCaretPos = TrimmedLength(cboSearch->currentText());
}

TToolAnchors TfrmMain::ToolAnchors() const {
    const int left = frameGeometry().x();
    return TToolAnchors{left + txtFilespec->mapTo(this, QPoint(0, 0)).x(),
                        left + cmdRegexp->mapTo(this, QPoint(0, 0)).x(), pnlStatus->height()};
}

}  // namespace lorvane
