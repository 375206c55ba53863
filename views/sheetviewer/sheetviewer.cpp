#include "views/sheetviewer/sheetviewer.h"

#include <memory>
#include <utility>

#include "app/gui/mainwindow.h"
#include "views/sheetviewer/excelviewer.h"

namespace lorvane {

void ShowSpreadsheetViewer(TfrmMain& w, const TViewerRequest& request) {
    // Owned here rather than freed on close, so that an error while the
    // workbook loads frees the window as well.
    auto viewer = std::make_unique<TfrmExcelviewer>(w);
    viewer->setWindowTitle(QString::fromStdString(request.caption));
    viewer->CellRef = request.cellRef;
    viewer->FormShow();
    viewer->exec();
}

void InstallSpreadsheetViewer(TfrmMain& w, TWindowHooks& hooks) {
    std::function<void(const TViewerRequest&)> other = std::move(hooks.showViewer);
    hooks.showViewer = [&w, other = std::move(other)](const TViewerRequest& request) {
        if (request.spreadsheet) {
            ShowSpreadsheetViewer(w, request);
        } else if (other) {
            other(request);
        }
    };
}

}  // namespace lorvane
