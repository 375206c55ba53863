// The tests' hands on what the main window keeps to itself: its controls,
// to press them as a user would, and its hidden print feed, to see what a
// print leaves in it.
#pragma once

#include <memory>

#include "app/gui/mainwindow.h"

namespace guitest {

struct MainWindowProbe {
    static lorvane::TMainControls& Controls(TfrmMain& w) { return w; }
    static lorvane::TPrintFeed& Feed(TfrmMain& w) { return w.printFeed_; }
};

}  // namespace guitest

inline lorvane::TMainControls& Ui(TfrmMain& w) { return guitest::MainWindowProbe::Controls(w); }
inline lorvane::TMainControls& Ui(TfrmMain* w) { return Ui(*w); }
inline lorvane::TMainControls& Ui(const std::unique_ptr<TfrmMain>& w) { return Ui(*w); }

inline lorvane::TPrintFeed& PrintFeed(TfrmMain& w) { return guitest::MainWindowProbe::Feed(w); }
inline lorvane::TPrintFeed& PrintFeed(TfrmMain* w) { return PrintFeed(*w); }
inline lorvane::TPrintFeed& PrintFeed(const std::unique_ptr<TfrmMain>& w) { return PrintFeed(*w); }
