// Starting a helper program and waiting for it on the window's thread.
//
// The child is made with fork and exec rather than posix_spawn so that it
// can ask to be killed when this program goes (PR_SET_PDEATHSIG): a
// converter left behind by a crashed or killed program would otherwise run
// on, still writing. Between fork and exec the child runs only
// async-signal-safe calls; everything it needs is made before the fork.
#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/fileops.h"
#include "platform/files/uniquefd.h"

extern char** environ;

namespace lorvane::app::fileops {
namespace {

// The descriptors the child is given are first moved at or above this
// number, so that placing one at 0..3 never covers another.
constexpr int kFirstSourceFd = 10;
// What one read of the child's output takes at most.
constexpr size_t kOutputPiece = 64 * 1024;

void SleepMs(long ms) {
    timespec ts{0, ms * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

platform::UniqueFd SourceFd(int fd) { return platform::UniqueFd(fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, kFirstSourceFd)); }

platform::UniqueFd OpenNull(int flags) {
    return SourceFd(platform::UniqueFd(::open("/dev/null", flags | O_CLOEXEC)).get());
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

    // Waits until the child has ended, without a bound.
    void Reap() {
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        running_ = false;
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
        Reap();
    }

private:
    pid_t pid_;
    bool running_ = true;
};

// The places where the program may be found: itself when it names a path,
// else every folder of PATH in turn, as the shell looks.
std::vector<std::string> Candidates(const std::string& program) {
    if (program.find('/') != std::string::npos) return {program};
    const char* env = std::getenv("PATH");
    const std::string path = env != nullptr ? env : "/bin:/usr/bin";
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t colon = path.find(':', start);
        std::string candidate = path.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (candidate.empty()) candidate.push_back('.');
        candidate.push_back('/');
        candidate.append(program);
        out.push_back(std::move(candidate));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return out;
}

// Everything the child needs, made before the fork.
struct ChildPlan {
    std::vector<const char*> candidates;
    std::vector<char*> argv;
    int input = -1;   // becomes 0
    int output = -1;  // becomes 1
    int errors = -1;  // becomes 2
    int handed = -1;  // becomes kChildInputFd; -1: none
    int report = -1;  // the exec failure is written here
    pid_t parent = 0;
    struct sigaction defaultAction {};
    sigset_t noSignals{};
    int maxFd = 0;
};

// Runs in the child between fork and exec: async-signal-safe calls only.
[[noreturn]] void StartChild(const ChildPlan& plan) {
    for (int sig = 1; sig < NSIG; ++sig) {
        if (sig != SIGKILL && sig != SIGSTOP) sigaction(sig, &plan.defaultAction, nullptr);
    }
    setpgid(0, 0);
    // Ended with its parent; a parent already gone before this call would
    // never send the signal, so the child then ends at once.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != plan.parent) _exit(127);
    if (dup2(plan.input, 0) < 0 || dup2(plan.output, 1) < 0 || dup2(plan.errors, 2) < 0) _exit(127);
    int firstClosed = kChildInputFd;
    if (plan.handed >= 0) {
        if (dup2(plan.handed, kChildInputFd) < 0) _exit(127);
        firstClosed = kChildInputFd + 1;
    }
    // Close-on-exec rather than closed, so the report descriptor lives
    // until the exec succeeds.
    if (syscall(SYS_close_range, firstClosed, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        for (int fd = firstClosed; fd <= plan.maxFd; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    sigprocmask(SIG_SETMASK, &plan.noSignals, nullptr);
    int error = ENOENT;
    for (const char* candidate : plan.candidates) {
        execve(candidate, plan.argv.data(), environ);
        if (errno == EACCES) {
            error = EACCES;
        } else if (errno != ENOENT && errno != ENOTDIR) {
            error = errno;
            break;
        }
    }
    const ssize_t written = write(plan.report, &error, sizeof error);
    (void)written;
    _exit(127);
}

// Hands over what an ended child left in its output pipe. All it wrote is
// there by now; whatever comes later is from a process it left behind, so
// only the bytes the pipe holds now are read, and without waiting. False
// when `output` had enough.
bool DrainEnded(int fd, std::string& piece, const OutputSink& output) {
    size_t left = SIZE_MAX;  // until it is empty, when the pipe cannot say
    int held = 0;
    if (ioctl(fd, FIONREAD, &held) == 0) left = held > 0 ? static_cast<size_t>(held) : 0;
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return true;
    while (left > 0) {
        piece.resize(std::min(left, kOutputPiece));
        const ssize_t r = read(fd, piece.data(), piece.size());
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        piece.resize(static_cast<size_t>(r));
        left -= piece.size();
        if (!output(piece)) return false;
    }
    return true;
}

int MaxFd() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > 1048576)
        return 1048576;
    return static_cast<int>(limit.rlim_cur);
}

}  // namespace

int RunAndRead(const std::string& program, const std::vector<std::string>& args, const platform::MessagePump& pump,
               const std::function<bool()>& cancel, int input, const OutputSink& output) {
    if (program.empty()) return -1;
    ChildPlan plan;
    const std::vector<std::string> candidates = Candidates(program);
    for (const std::string& c : candidates) plan.candidates.push_back(c.c_str());
    plan.argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) plan.argv.push_back(const_cast<char*>(a.c_str()));
    plan.argv.push_back(nullptr);

    const platform::UniqueFd nullIn = OpenNull(O_RDONLY);
    const platform::UniqueFd nullOut = OpenNull(O_WRONLY);
    const platform::UniqueFd handed = SourceFd(input);
    if (!nullIn || !nullOut || (input >= 0 && !handed)) return -1;
    platform::UniqueFd readEnd;
    platform::UniqueFd writeEnd;
    if (output) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return -1;
        readEnd = platform::UniqueFd(fds[0]);
        writeEnd = SourceFd(platform::UniqueFd(fds[1]).get());
        if (!writeEnd) return -1;
    }
    platform::UniqueFd reportRead;
    platform::UniqueFd reportWrite;
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return -1;
        reportRead = platform::UniqueFd(fds[0]);
        reportWrite = SourceFd(platform::UniqueFd(fds[1]).get());
        if (!reportWrite) return -1;
    }
    plan.input = nullIn.get();
    plan.output = output ? writeEnd.get() : nullOut.get();
    plan.errors = nullOut.get();
    plan.handed = handed.get();
    plan.report = reportWrite.get();
    plan.parent = getpid();
    plan.defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&plan.defaultAction.sa_mask);
    sigemptyset(&plan.noSignals);
    plan.maxFd = MaxFd();

    // No handler of this program may run in the child before its
    // dispositions are reset: every signal stays blocked over the fork.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t pid = fork();
    if (pid == 0) StartChild(plan);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (pid < 0) return -1;
    setpgid(pid, pid);  // also here, so that the group exists before any kill
    Child child(pid);
    writeEnd.Reset();
    reportWrite.Reset();

    // The exec closes the report pipe; a program that cannot be run
    // (missing, not executable) writes its error there first.
    int error = 0;
    ssize_t got = 0;
    do {
        got = read(reportRead.get(), &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    if (got > 0) {
        child.Reap();
        return -1;
    }
    reportRead.Reset();

    std::string piece;
    int status = 0;
    for (;;) {
        if (cancel && cancel()) {
            readEnd.Reset();
            child.Terminate();
            return -1;
        }
        if (pump) pump();
        // The child's end, not the pipe's, ends the wait: a process it left
        // behind may hold the pipe open for as long as that one lives.
        if (child.Ended(status)) {
            if (readEnd && !DrainEnded(readEnd.get(), piece, output)) return -1;
            break;
        }
        if (!readEnd) {
            SleepMs(5);
            continue;
        }
        pollfd pfd{readEnd.get(), POLLIN, 0};
        if (poll(&pfd, 1, 5) <= 0) continue;
        piece.resize(kOutputPiece);
        const ssize_t r = read(readEnd.get(), piece.data(), piece.size());
        if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (r <= 0) {
            readEnd.Reset();
            continue;
        }
        piece.resize(static_cast<size_t>(r));
        if (!output(piece)) {
            // Closed first: a child still writing then meets a broken pipe.
            readEnd.Reset();
            child.Terminate();
            return -1;
        }
    }
    if (status == -1) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

int RunAndWait(const std::string& program, const std::vector<std::string>& args, const platform::MessagePump& pump,
               const std::function<bool()>& cancel, int input) {
    return RunAndRead(program, args, pump, cancel, input, {});
}

}  // namespace lorvane::app::fileops
