/*
 * Changes SIGXFSZ's disposition through sigaction. DefaultFileSizeSignal keeps the disposition it
 * replaced and puts it back when destroyed.
 */
#include "platform/files/filesizesignal.h"

#include <signal.h>

namespace lorvane::platform {

namespace {

// Returns the disposition before the change.
DefaultFileSizeSignal::Handler SetDisposition(DefaultFileSizeSignal::Handler handler) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    struct sigaction old {};
    old.sa_handler = SIG_DFL;
    sigaction(SIGXFSZ, &action, &old);
    return old.sa_handler;
}

}  // namespace

void IgnoreFileSizeSignal() { SetDisposition(SIG_IGN); }

void RestoreFileSizeSignal() { SetDisposition(SIG_DFL); }

DefaultFileSizeSignal::DefaultFileSizeSignal() : previous_(SetDisposition(SIG_DFL)) {}

// Restores what was in place at construction, so nested instances unwind in reverse order.
DefaultFileSizeSignal::~DefaultFileSizeSignal() { SetDisposition(previous_); }

}  // namespace lorvane::platform
