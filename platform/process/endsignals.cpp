#include "platform/process/endsignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace lorvane::platform {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

int pipeFds[2] = {-1, -1};
// Set before the handler is installed and only read by it.
bool caught[kSignalCount] = {};
int received = 0;
// Set by the handler before it writes, so that the benchmark's check at
// each pump costs no system call while no signal came.
std::atomic<bool> pending{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnEndSignal(int sig) {
    const int savedErrno = errno;
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int i = 0; i < kSignalCount; ++i) {
        if (caught[i]) sigaction(kSignals[i], &dfl, nullptr);
    }
    pending.store(true);
    const unsigned char number = static_cast<unsigned char>(sig);
    // A full pipe already holds a signal: nothing is lost.
    [[maybe_unused]] const ssize_t written = write(pipeFds[1], &number, 1);
    errno = savedErrno;
}

}  // namespace

void CatchEndSignals() {
    if (pipeFds[0] >= 0) return;
    // Close-on-exec: a helper program must not keep the pipe.
    if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeFds[0] = pipeFds[1] = -1;
        return;
    }
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    // A read or a wait that the signal interrupts goes on, so that no
    // write is cut short on its account.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int s : kSignals) sigaddset(&action.sa_mask, s);
    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction old {};
        caught[i] = sigaction(kSignals[i], nullptr, &old) == 0 && old.sa_handler != SIG_IGN;
    }
    for (int i = 0; i < kSignalCount; ++i) {
        if (caught[i]) sigaction(kSignals[i], &action, nullptr);
    }
}

int EndSignalFd() { return pipeFds[0]; }

int EndSignal() {
    if (received != 0 || pipeFds[0] < 0 || !pending.load()) return received;
    unsigned char number = 0;
    if (read(pipeFds[0], &number, 1) == 1) received = number;
    return received;
}

void RaiseEndSignal(int sig) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigaction(sig, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    // Only a signal whose default is not to end the process comes back here.
    _exit(128 + sig);
}

}  // namespace lorvane::platform
