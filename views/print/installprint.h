// Puts the print window behind the main window's Print/Export command.
#pragma once

#include <memory>

#include "views/print/printdialogs.h"

namespace lorvane {
class TfrmMain;
}  // namespace lorvane

namespace lorvane {
struct TWindowHooks;

void InstallPrint(TfrmMain& w, TWindowHooks& hooks);
// The same with other dialogs (tests).
void InstallPrint(TfrmMain& w, TWindowHooks& hooks, std::shared_ptr<TPrintDialogs> dialogs);

}  // namespace lorvane
