// How the main window opens the file viewer.
#pragma once

#include "app/gui/mainwindow.h"

namespace lorvane {

// Opens the viewer for FileToView and the selected row of `w`, captioned
// and positioned as `request` asks, and waits until it is closed.
void ShowFileViewer(TfrmMain& w, const TViewerRequest& request);

// Makes the main window's viewer command open this viewer for every file
// that is not a spreadsheet; spreadsheet requests still go to the viewer
// installed before, so the two installers may run in either order.
void InstallFileViewer(TfrmMain& w, TWindowHooks& hooks);

}  // namespace lorvane
