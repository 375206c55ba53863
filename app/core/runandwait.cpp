// Starting a helper program and waiting for it on the window's thread.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <fcntl.h>
#include <vector>

#include "app/core/fileops.h"
#include "app/core/uniquefd.h"

extern char** environ;

namespace lorvane::app::fileops {
namespace {

void SleepMs(long ms) {
    timespec ts{0, ms * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// Owns a started child (the leader of its own process group). Whatever way
// the waiting ends, also through an exception from the pump, the child is
// ended and reaped, so no process or zombie is left behind. Limits: ending
// takes up to about one second when the child ignores SIGTERM.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {}
    ~Child() {
        if (running_) Terminate();
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // True when the child has ended; `status` then holds its wait status.
    // A failing wait (the child reaped elsewhere) counts as ended with
    // status -1.
    bool Ended(int& status) {
        for (;;) {
            const pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) break;
            if (r == 0) return false;
            if (errno == EINTR) continue;
            status = -1;
            break;
        }
        running_ = false;
        return true;
    }

    // SIGTERM to the child's group, SIGKILL when it is still there after a
    // grace period, then reaped.
    void Terminate() {
        int status = 0;
        kill(-pid_, SIGTERM);
        for (int i = 0; i < 200; ++i) {
            if (Ended(status)) return;
            SleepMs(5);
        }
        kill(-pid_, SIGKILL);
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        running_ = false;
    }

private:
    pid_t pid_;
    bool running_ = true;
};

// The spawn settings, released however the start ends.
class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attr_);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attr_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // The child runs hidden: no input, its output discarded, none of the
    // program's other descriptors but `input` (kChildInputFd; -1: none),
    // which lies above the numbers the child is given, default signal
    // handling, its own group.
    bool Prepare(int input) {
        if (posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0) != 0) return false;
        if (posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0) != 0) return false;
        if (posix_spawn_file_actions_adddup2(&actions_, 1, 2) != 0) return false;
        int firstClosed = kChildInputFd;
        if (input >= 0) {
            if (posix_spawn_file_actions_adddup2(&actions_, input, kChildInputFd) != 0) return false;
            firstClosed = kChildInputFd + 1;
        }
        if (posix_spawn_file_actions_addclosefrom_np(&actions_, firstClosed) != 0) return false;
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        sigdelset(&all, SIGKILL);
        sigdelset(&all, SIGSTOP);
        const short flags = POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        return posix_spawnattr_setflags(&attr_, flags) == 0 && posix_spawnattr_setpgroup(&attr_, 0) == 0 &&
               posix_spawnattr_setsigmask(&attr_, &none) == 0 && posix_spawnattr_setsigdefault(&attr_, &all) == 0;
    }

    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attr() const { return &attr_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attr_;
};

}  // namespace

int RunAndWait(const std::string& program, const std::vector<std::string>& args, const platform::MessagePump& pump,
               const std::function<bool()>& cancel, int input) {
    if (program.empty()) return -1;
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // A copy above every number the child's set-up writes, so that no step
    // of it closes or covers the file before it reaches its place.
    detail::UniqueFd inputCopy;
    if (input >= 0) {
        inputCopy = detail::UniqueFd(fcntl(input, F_DUPFD_CLOEXEC, kChildInputFd + 1));
        if (!inputCopy) return -1;
    }
    SpawnSetup setup;
    if (!setup.Prepare(inputCopy.get())) return -1;
    pid_t pid = 0;
    // The C library reports a program that cannot be run (missing, not
    // executable) here, before the child would run anything.
    if (posix_spawnp(&pid, program.c_str(), setup.actions(), setup.attr(), argv.data(), environ) != 0) return -1;

    Child child(pid);
    int status = 0;
    while (!child.Ended(status)) {
        if (cancel && cancel()) {
            child.Terminate();
            return -1;
        }
        if (pump) pump();
        SleepMs(5);
    }
    if (status == -1) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace lorvane::app::fileops
