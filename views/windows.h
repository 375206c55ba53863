// Gives the main window every window that it opens through its hooks.
#pragma once

class TfrmMain;

namespace lorvane {

void InstallWindows(TfrmMain& w);

}  // namespace lorvane
