// The tests' hands on what the main window keeps to itself: its controls,
// to press them as a user would, and its hidden print feed, to see what a
// print leaves in it.
#pragma once

#include <memory>

#include "app/gui/mainwindow.h"

namespace lorvane::guitest {

struct MainWindowProbe {
    static lorvane::TMainControls& Controls(lorvane::TfrmMain& w) { return w; }
    static lorvane::TPrintFeed& Feed(lorvane::TfrmMain& w) { return w.printFeed_; }
};

}  // namespace lorvane::guitest

inline lorvane::TMainControls& Ui(lorvane::TfrmMain& w) { return lorvane::guitest::MainWindowProbe::Controls(w); }
inline lorvane::TMainControls& Ui(lorvane::TfrmMain* w) { return Ui(*w); }
inline lorvane::TMainControls& Ui(const std::unique_ptr<lorvane::TfrmMain>& w) { return Ui(*w); }

inline lorvane::TPrintFeed& PrintFeed(lorvane::TfrmMain& w) { return lorvane::guitest::MainWindowProbe::Feed(w); }
inline lorvane::TPrintFeed& PrintFeed(lorvane::TfrmMain* w) { return PrintFeed(*w); }
inline lorvane::TPrintFeed& PrintFeed(const std::unique_ptr<lorvane::TfrmMain>& w) { return PrintFeed(*w); }
