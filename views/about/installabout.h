// The main window's side of the Help menu's two small windows.
#pragma once

#include "app/gui/mainwindow.h"

namespace lorvane {

// Shows the help-problem window modally over the main window.
void HowtoFixProblemAccessingHelp1Click(TfrmMain& w);
// Shows the about window modally.
void About1Click(TfrmMain& w);
// Sets hooks.helpProblem and hooks.about to the two above.
void InstallAbout(TfrmMain& w, TWindowHooks& hooks);

}  // namespace lorvane
