/*
 * Collects the hooks of every window into one TWindowHooks and only then gives it to the main
 * window.
 */
#include "views/windows.h"

#include <utility>

#include "app/gui/mainwindow.h"
#include "app/searchtools/searchtools.h"
#include "views/about/installabout.h"
#include "views/copymove/installcopymove.h"
#include "views/fileviewer/showfileviewer.h"
#include "views/print/installprint.h"
#include "views/replace/replacewindow.h"
#include "views/sheetviewer/sheetviewer.h"

namespace lorvane {

void InstallWindows(TfrmMain& w) {
    TWindowHooks hooks;
    InstallSearchTools(w, hooks);
    // Each viewer passes on the requests that are not its own.
    InstallSpreadsheetViewer(w, hooks);
    InstallFileViewer(w, hooks);
    InstallPrint(w, hooks);
    InstallReplace(w, hooks);
    InstallCopyMove(w, hooks);
    InstallAbout(w, hooks);
    w.InstallHooks(std::move(hooks));
}

}  // namespace lorvane
