// The windows of this library behind the main window's commands.
#pragma once

namespace lorvane {
class TfrmMain;
}  // namespace lorvane

namespace lorvane {

struct TWindowHooks;

// Sets saveSearch, retrieveSearch, dirListing and insertRegexp.
void InstallSearchTools(TfrmMain& w, TWindowHooks& hooks);

}  // namespace lorvane
