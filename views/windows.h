// Gives the main window every window that it opens through its hooks.
#pragma once

namespace lorvane {
class TfrmMain;
}  // namespace lorvane

namespace lorvane {

void InstallWindows(TfrmMain& w);

}  // namespace lorvane
