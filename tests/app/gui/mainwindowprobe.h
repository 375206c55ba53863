// The tests' hands on what the main window keeps to itself: its controls,
// to press them as a user would, its hidden print feed, to see what a print
// leaves in it, and its removal of what ended runs left, to hold it back.
#pragma once

#include <memory>

#include "app/gui/mainwindow.h"
#include "platform/files/runfolder.h"

namespace lorvane::guitest {

struct MainWindowProbe {
    static lorvane::TMainControls& Controls(lorvane::TfrmMain& w) { return w; }
    static lorvane::TPrintFeed& Feed(lorvane::TfrmMain& w) { return w.printFeed_; }
    static lorvane::platform::RunFolderSweep& Sweep(lorvane::TfrmMain& w) { return *w.sweep_; }
};

}  // namespace lorvane::guitest

inline lorvane::TMainControls& Ui(lorvane::TfrmMain& w) { return lorvane::guitest::MainWindowProbe::Controls(w); }
inline lorvane::TMainControls& Ui(lorvane::TfrmMain* w) { return Ui(*w); }
inline lorvane::TMainControls& Ui(const std::unique_ptr<lorvane::TfrmMain>& w) { return Ui(*w); }

inline lorvane::TPrintFeed& PrintFeed(lorvane::TfrmMain& w) { return lorvane::guitest::MainWindowProbe::Feed(w); }
inline lorvane::TPrintFeed& PrintFeed(lorvane::TfrmMain* w) { return PrintFeed(*w); }
inline lorvane::TPrintFeed& PrintFeed(const std::unique_ptr<lorvane::TfrmMain>& w) { return PrintFeed(*w); }
