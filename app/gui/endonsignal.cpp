#include "app/gui/endonsignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include "app/gui/mainwindow.h"
#include "platform/process/endsignals.h"

namespace lorvane {

TEndOnSignal::TEndOnSignal() {
    platform::CatchEndSignals();
    if (platform::EndSignalFd() < 0) return;
    notifier_ = new QSocketNotifier(static_cast<qintptr>(platform::EndSignalFd()), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { Activated(); });
}

TEndOnSignal::~TEndOnSignal() = default;

void TEndOnSignal::Attach(TfrmMain& window) { window_ = &window; }

void TEndOnSignal::Activated() {
    if (platform::EndSignal() == 0) return;
    notifier_->setEnabled(false);
    if (window_) window_->EndForSignal();
    // Every event loop running now returns once the handler it is in has
    // returned, so that a rewrite in progress finishes first; a loop opened
    // after this returns at once. A loop opened later still (the main one,
    // when the signal came during the start-up notice) meets the exit
    // queued here.
    QCoreApplication::exit(1);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
}

int TEndOnSignal::Finish(int code) {
    const int sig = platform::EndSignal();
    if (sig == 0) return code;
    if (window_) window_->RemoveRunFolder();
    platform::RaiseEndSignal(sig);
}

}  // namespace lorvane
