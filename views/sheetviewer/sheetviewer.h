// How the main window opens the spreadsheet viewer.
#pragma once

namespace lorvane {
class TfrmMain;
}  // namespace lorvane

namespace lorvane {
struct TViewerRequest;
struct TWindowHooks;

// Opens the viewer modally on the main window's FileToView, captioned and
// positioned as the request says. A workbook that cannot be read raises the
// reader's error before the window shows.
void ShowSpreadsheetViewer(TfrmMain& w, const TViewerRequest& request);

// Sets hooks.showViewer: spreadsheet requests open this viewer, any other
// request goes to the viewer the hook held before (the file viewer), so the
// two installers can run in either order as long as this one runs second.
void InstallSpreadsheetViewer(TfrmMain& w, TWindowHooks& hooks);

}  // namespace lorvane
