#include "windows.h"

#include <utility>

#include "installabout.h"
#include "installcopymove.h"
#include "installprint.h"
#include "mainwindow.h"
#include "replacewindow.h"
#include "searchtools.h"
#include "sheetviewer.h"
#include "showfileviewer.h"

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
