#include "platform/files/filesizesignal.h"

#include <signal.h>

namespace lorvane::platform {

namespace {

void SetDisposition(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGXFSZ, &action, nullptr);
}

}  // namespace

void IgnoreFileSizeSignal() { SetDisposition(SIG_IGN); }

void RestoreFileSizeSignal() { SetDisposition(SIG_DFL); }

}  // namespace lorvane::platform
