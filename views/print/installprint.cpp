#include "installprint.h"

#include "frmprint.h"
#include "mainwindow.h"

namespace lorvane {

void InstallPrint(TfrmMain& w, TWindowHooks& hooks) { InstallPrint(w, hooks, DesktopPrintDialogs()); }

void InstallPrint(TfrmMain& w, TWindowHooks& hooks, std::shared_ptr<TPrintDialogs> dialogs) {
    hooks.print = [&w, dialogs] { cmdPrintClick(w, dialogs); };
}

}  // namespace lorvane
