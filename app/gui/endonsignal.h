// The window's side of the signals that end the program
// (platform/process/endsignals.h): a running search ends as Stop ends it,
// every open modal window and box is left, no end-of-search box follows,
// and once the event loop has returned the run folder is removed and the
// program ends by the signal it got.
#pragma once

#include <QObject>
#include <QPointer>

class QSocketNotifier;

namespace lorvane {

class TfrmMain;

class TEndOnSignal : public QObject {
public:
    // Catches the signals; made before the main window, so that its
    // start-up notice is left too.
    TEndOnSignal();
    ~TEndOnSignal() override;
    TEndOnSignal(const TEndOnSignal&) = delete;
    TEndOnSignal& operator=(const TEndOnSignal&) = delete;

    void Attach(TfrmMain& window);
    // Hands back the event loop's `code`, or, when a signal ended the loop,
    // removes the run folder and ends the program by that signal.
    int Finish(int code);

private:
    void Activated();

    QSocketNotifier* notifier_ = nullptr;
    QPointer<TfrmMain> window_;
};

}  // namespace lorvane
