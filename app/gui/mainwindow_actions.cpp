// Actions on the rows of the file list and the match list, and the
// go-to-folder box.
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QProcess>
#include <QTreeView>

#include "app/gui/filelistmodel.h"
#include "app/gui/foldertree.h"
#include "app/gui/guardhandler.h"
#include "app/gui/mainwindow.h"
#include "app/gui/matchlistmodel.h"

namespace lorvane {

namespace {

// Trims blanks from both ends and reports whether what is left is a whole integer; for example "
// 42 " gives 42 and true, while "A1" gives false and leaves 0 in `out`.
bool ParseInt(const std::string& s, int& out) {
    bool ok = false;
    out = QString::fromStdString(s).trimmed().toInt(&ok);
    return ok;
}

}  // namespace

// The file model sorts with the current direction, which is then flipped, so successive header
// clicks alternate between the two orders. The direction is one value shared by all columns: the
// first click on a new column uses whatever the previous click left.
void TfrmMain::lstFiles1ColumnClick(int column) {
    fileModel_->Sort(column, SortDirection);
    SortDirection = -SortDirection;
}

// Delete drops the first selected row, which is the only one under single selection. It then
// clears the selection and the match list, because the matches shown belonged to that row. Any
// other key released shows the selected file's matches through GuardHandler.
void TfrmMain::lstFiles1KeyUp(int key) {
    if (key == Qt::Key_Delete) {
        const QModelIndexList sel = lstFiles1->selectionModel()->selectedRows();
        if (sel.isEmpty()) return;
        fileModel_->Remove(sel.constFirst().row());
        lstFiles1->selectionModel()->clearSelection();
        matchModel_->Clear();
        return;
    }
    GuardHandler(this, *services_.prompts, [this] { ShowMatches(false); });
}

// Nothing happens without a selected file, a valid match row or on a closing row. Text files ("T"
// and "U") open at the number in the row's line-number text, and a row whose number does not parse
// opens nothing. Other types pass the row's index in the match list instead.
void TfrmMain::lstLines1DblClick() {
    const app::search::TResultRow* r = SelectedRow();
    const QModelIndex m = lstLines1->currentIndex();
    if (r == nullptr || !m.isValid() || m.row() >= matchModel_->rowCount()) return;
    if (matchModel_->IsClosingRow(m.row())) return;
    const app::search::TMatchRowView row = matchModel_->Row(m.row());
    if (r->FileType == "T" || r->FileType == "U") {
        int line = 0;
        if (!ParseInt(std::string(row.LineNumber), line)) return;
        OpenViewer(line);
    } else {
        OpenViewer(m.row());
    }
}

// The viewer reads the first non-empty of PdfTextPath, AnsiCopyPath and MemberPath, otherwise the
// file in its folder. For a spreadsheet, `target` only says whether to pick a cell, taken from the
// current match row's line-number text. Otherwise `target` becomes the target line. Both values
// are copied to the shared fields before the hook runs, and they are set even when no viewer is
// installed.
void TfrmMain::OpenViewer(int target) {
    const app::search::TResultRow* r = SelectedRow();
    if (r == nullptr) return;
    if (!r->PdfTextPath.empty()) {
        FileToView = r->PdfTextPath;
    } else if (!r->AnsiCopyPath.empty()) {
        FileToView = r->AnsiCopyPath;
    } else if (!r->MemberPath.empty()) {
        FileToView = r->MemberPath;
    } else {
        FileToView = r->Directory + r->FileName;
    }
    TViewerRequest req;
    const std::string name = DisplayName(*r);
    req.spreadsheet = IsSpreadsheetPath(FileToView);
    if (req.spreadsheet) {
        req.caption = "Spreadsheet File Viewer - " + name;
        const QModelIndex m = lstLines1->currentIndex();
        if (target >= 0 && m.isValid() && m.row() < matchModel_->rowCount()) {
            req.cellRef = std::string(matchModel_->Row(m.row()).LineNumber);
        }
    } else {
        req.caption = "File Viewer - " + name;
        req.targetLine = target;
    }
    ViewerTargetLine = req.targetLine;
    ViewerCellRef = req.cellRef;
    if (hooks_.showViewer) hooks_.showViewer(req);
}

// -1 asks for neither a target line nor a cell.
void TfrmMain::View1Click() { OpenViewer(-1); }

// Returns the user's answer; Open1Click and Edit1Click stop on false.
bool TfrmMain::ConfirmTempCopy() {
    return services_.prompts->Confirm(
        this, QStringLiteral("Confirm"),
        QStringLiteral(
            "When opening or editing a file extracted from an archive (ZIP/RAR/CAB) file,\nyou are working on "
            "a temporary copy of the extracted file.\nAny changes you make will NOT be saved to the original "
            "archive file.\nDo you want to proceed?"));
}

void TfrmMain::Open1Click() {
    const app::search::TResultRow* r = SelectedRow();
    if (r == nullptr) return;
    // A file from an archive is opened at its extracted MemberPath, and only such a file asks for
    // confirmation.
    FileToView = r->MemberPath.empty() ? r->Directory + r->FileName : r->MemberPath;
    if (!r->MemberPath.empty() && !ConfirmTempCopy()) return;
    const QString path = QString::fromStdString(FileToView);
    // An extension with no associated application gives an error box instead of an open attempt.
    if (services_.desktop->AssociatedApplication(path).isEmpty()) {
        Error(QStringLiteral("Unable to open file - no associated application exists for this extension"));
        return;
    }
    services_.desktop->OpenWithAssociated(path);
}

void TfrmMain::Edit1Click() {
    const app::search::TResultRow* r = SelectedRow();
    if (r == nullptr) return;
    FileToView = r->MemberPath.empty() ? r->Directory + r->FileName : r->MemberPath;
    if (!r->MemberPath.empty() && !ConfirmTempCopy()) return;
    // The Editor setting is split as a command line. For example, "edit.exe /r" runs edit.exe with
    // the arguments "/r" and the file's path. An empty setting does nothing.
    QStringList words = QProcess::splitCommand(QString::fromStdString(Settings.Editor));
    if (words.isEmpty()) return;
    const QString program = words.takeFirst();
    words.append(QString::fromStdString(FileToView));
    services_.desktop->StartDetached(program, words);
}

void TfrmMain::cmdFolderClick() {
    const QString t = cboFolder->currentText();
    // An empty box or a path that is not a folder gives an error and changes nothing.
    if (t.isEmpty() || !QFileInfo(t).isDir()) {
        Error(QStringLiteral("Folder does not exist"));
        return;
    }
    // A folder already listed, compared without regard to case, is not added twice; a new one goes
    // to the top and becomes current.
    bool known = false;
    for (int i = 0; i < cboFolder->count(); ++i) {
        if (cboFolder->itemText(i).compare(t, Qt::CaseInsensitive) == 0) known = true;
    }
    if (!known) {
        cboFolder->insertItem(0, t);
        cboFolder->setCurrentIndex(0);
    }
    // Puts the typed text back, with its own case, before the tree is moved to it.
    cboFolder->setEditText(t);
    Dir1->SelectPath(t);
}

}  // namespace lorvane
