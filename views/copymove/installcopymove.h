// The main window's side of the copy or move window.
#pragma once

#include "app/gui/mainwindow.h"

namespace lorvane {

class TfrmCopyMove;

// Lists every found file that is not an archive member, checked, each path
// once.
void FillCopyMoveList(TfrmMain& w, TfrmCopyMove& form);
// Opens the copy or move window over the main window's result list.
void cmdCopyMoveClick(TfrmMain& w);
// Sets hooks.copyMove to cmdCopyMoveClick.
void InstallCopyMove(TfrmMain& w, TWindowHooks& hooks);

}  // namespace lorvane
