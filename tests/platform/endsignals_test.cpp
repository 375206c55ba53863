#include "platform/process/endsignals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace lorvane::platform;

namespace {

// Runs `body` in a child process; its wait status. The child's exit code
// 0 means that it came to the end of `body` without being ended.
int InChild(const std::function<void()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

bool EndedBy(int status, int sig) { return WIFSIGNALED(status) && WTERMSIG(status) == sig; }

}  // namespace

TEST(EndSignals, CaughtOnlyThroughThePipeThenRaisedAgain) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        // The handler lets the program go on and tell the signal; what it
        // does then ends it by the same signal.
        const int status = InChild([sig] {
            CatchEndSignals();
            if (EndSignal() != 0) _exit(10);
            kill(getpid(), sig);
            if (EndSignal() != sig || EndSignal() != sig) _exit(11);
            RaiseEndSignal(sig);
        });
        EXPECT_TRUE(EndedBy(status, sig)) << sig << " status " << status;
    }
    // A second signal, of another kind, ends the program at once.
    EXPECT_TRUE(EndedBy(InChild([] {
                            CatchEndSignals();
                            kill(getpid(), SIGTERM);
                            kill(getpid(), SIGINT);
                        }),
                        SIGINT));
    // A signal ignored at start (nohup) stays ignored.
    EXPECT_EQ(InChild([] {
                  signal(SIGHUP, SIG_IGN);
                  CatchEndSignals();
                  kill(getpid(), SIGHUP);
                  if (EndSignal() != 0) _exit(12);
              }),
              0);
}

TEST(EndSignals, AnInterruptedReadGoesOn) {
    int data[2];
    ASSERT_EQ(pipe(data), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(data[1]);
        CatchEndSignals();
        char c = 0;
        // Interrupted by the signal, the read must not fail with EINTR.
        if (read(data[0], &c, 1) != 1 || c != 'x') _exit(13);
        if (EndSignal() != SIGTERM) _exit(14);
        _exit(0);
    }
    close(data[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(pid, SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(write(data[1], "x", 1), 1);
    close(data[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
