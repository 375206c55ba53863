/*
 * Opens the file viewer as a modal dialog for one request and installs it as the main window's
 * viewer hook, passing spreadsheet requests to the hook installed earlier.
 */
#include "views/fileviewer/showfileviewer.h"

#include <utility>

#include "views/fileviewer/fileviewer.h"

namespace lorvane {

void ShowFileViewer(TfrmMain& w, const TViewerRequest& request) {
    TfrmViewer viewer(w, &w);
    viewer.setWindowTitle(QString::fromStdString(request.caption));
    viewer.TargetLine = request.targetLine;
    viewer.exec();
}

void InstallFileViewer(TfrmMain& w, TWindowHooks& hooks) {
    // The earlier hook is moved into the lambda and called only for spreadsheet requests.
    hooks.showViewer = [&w, previous = std::move(hooks.showViewer)](const TViewerRequest& request) {
        if (request.spreadsheet) {
            if (previous) previous(request);
            return;
        }
        ShowFileViewer(w, request);
    };
}

}  // namespace lorvane
