/*
 * Makes the main window's print hook open the print window, with the desktop dialogs unless other
 * dialogs are passed.
 */
#include "views/print/installprint.h"

#include "app/gui/mainwindow.h"
#include "views/print/frmprint.h"

namespace lorvane {

void InstallPrint(TfrmMain& w, TWindowHooks& hooks) { InstallPrint(w, hooks, DesktopPrintDialogs()); }

void InstallPrint(TfrmMain& w, TWindowHooks& hooks, std::shared_ptr<TPrintDialogs> dialogs) {
    // Each press opens a new print window that shares this one dialogs object.
    hooks.print = [&w, dialogs] { cmdPrintClick(w, dialogs); };
}

}  // namespace lorvane
