// The print and export window: what to include (the file list, the matches
// of the selected file or of all files) and whether to print, preview or
// export it. It fills its two tables from the main window and runs one of
// the two reports over them.
#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "app/gui/matchdisplay.h"

#include "platform/report/memtable.h"
#include "platform/report/report.h"
#include "views/print/printdialogs.h"

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;
namespace lorvane {
class TfrmMain;
}  // namespace lorvane

namespace lorvane {

class TfrmPrint : public QDialog {
    Q_OBJECT
public:
    TfrmPrint(TfrmMain& main, std::shared_ptr<TPrintDialogs> dialogs, QWidget* parent = nullptr);
    ~TfrmPrint() override;

    // The filter list of the save dialog, in the order of its indexes.
    static QStringList ExportFilters();

    // ---- window steps and handlers ----
    void FormShow();
    void FormClose();
    void cmdPrintClick();
    void cmdPreviewClick();
    void cmdFileClick();
    void cmdCancelClick();
    // Option: the chosen item of optPrint (0..2). Action: "P" print, "S"
    // preview, "E" export.
    void RunReport(int option, const std::string& action);

    // The chosen item of optPrint.
    int Option() const;
    // True once the window has closed (after an action, Cancel or Esc).
    bool Closed() const { return closed_; }

    // ---- controls ----
    QGroupBox* optPrint = nullptr;
    QRadioButton* optFileList = nullptr;
    QRadioButton* optSelectedMatches = nullptr;
    QRadioButton* optAllMatches = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdPreview = nullptr;
    QPushButton* cmdFile = nullptr;
    QPushButton* cmdCancel = nullptr;

    // ---- the report data and the two reports ----
    platform::report::TMemTable tblFiles;
    platform::report::TMemTable tblMatches;
    platform::report::TReport frxFiles;
    platform::report::TReport frxMatches;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CloseTables();
    void FillFiles();
    // The main window's print feed for the files it took, from `first` to
    // `last`, moved into tblMatches. With `skipUnreadable` a file that can
    // no longer be read adds nothing; without, its error ends the run.
    void FillMatches(int first, int last, bool skipUnreadable);
    void TakePrintFeed(const std::vector<TPrintMatch>& records);

    TfrmMain& main_;
    std::shared_ptr<TPrintDialogs> dialogs_;
    QButtonGroup* group_ = nullptr;
    bool closed_ = false;
};

// The main window's Print/Export command: the window, modal, freed on close.
void cmdPrintClick(TfrmMain& w);
void cmdPrintClick(TfrmMain& w, std::shared_ptr<TPrintDialogs> dialogs);

}  // namespace lorvane
