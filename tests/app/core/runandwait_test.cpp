#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/core/fileops.h"
#include "tests/support/testsupport.h"

using lorvane::app::fileops::RunAndRead;
using lorvane::app::fileops::RunAndWait;
using Clock = std::chrono::steady_clock;

namespace {

double SecondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// True when the process is gone or only a zombie waiting for its parent.
bool Ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const size_t paren = line.rfind(')');
    return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] == 'Z';
}

}  // namespace

TEST(RunAndWait, ReturnsTheExitCodeOrMinusOne) {
    lorvane::testsupport::TempDir dir;
    const std::string notExecutable = dir.Write("script.sh", "exit 0\n");
    struct Case {
        std::string program;
        std::vector<std::string> args;
        int result;
    };
    const std::vector<Case> cases = {
        {"true", {}, 0},
        {"sh", {"-c", "exit 7"}, 7},
        {"/bin/sh", {"-c", "kill -9 $$"}, 128 + SIGKILL},
        {"lorvane-no-such-program", {}, -1},
        {dir / "no-such-program", {}, -1},
        {notExecutable, {}, -1},
        {dir.path(), {}, -1},
        {"", {}, -1},
    };
    for (const Case& c : cases) {
        const auto start = Clock::now();
        EXPECT_EQ(RunAndWait(c.program, c.args, {}), c.result) << c.program;
        EXPECT_LT(SecondsSince(start), 2.0) << c.program;
    }
}

// Each argument arrives as it is: no shell splits or expands it.
TEST(RunAndWait, ArgumentsAreNotInterpreted) {
    lorvane::testsupport::TempDir dir;
    const std::string out = dir / "out.txt";
    const std::string arg = "a \"b\" 'c' $HOME; rm -rf x | `d` *";
    ASSERT_EQ(RunAndWait("sh", {"-c", "printf '%s|%s' \"$#\" \"$1\" > \"$0\"", out, arg}, {}), 0);
    EXPECT_EQ(lorvane::testsupport::ReadFile(out), "1|" + arg);
}

// The child gets no input and its output goes nowhere.
TEST(RunAndWait, RunsHidden) {
    lorvane::testsupport::TempDir dir;
    const std::string out = dir / "in.txt";
    ASSERT_EQ(RunAndWait("sh", {"-c", "cat > \"$0\"; echo noise; echo noise >&2", out}, {}), 0);
    EXPECT_EQ(lorvane::testsupport::ReadFile(out), "");
}

// A file handed over open is the child's descriptor 3, even when its name
// leads nowhere any more; the parent's other descriptors stay behind.
TEST(RunAndWait, HandsOverOneOpenFile) {
    lorvane::testsupport::TempDir dir;
    const std::string in = dir.Write("in.txt", "handed over");
    const std::string out = dir / "out.txt";
    const int fd = ::open(in.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const int other = ::open(in.c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::unlink(in.c_str()), 0);
    const std::string script =
        "cat /dev/fd/3 > \"$0\"; if test -e /dev/fd/" + std::to_string(other) + "; then echo leaked >> \"$0\"; fi";
    EXPECT_EQ(RunAndWait("sh", {"-c", script, out}, {}, {}, fd), 0);
    ::close(fd);
    ::close(other);
    EXPECT_EQ(lorvane::testsupport::ReadFile(out), "handed over");
}

TEST(RunAndWait, PumpsWhileTheChildRuns) {
    int pumps = 0;
    const auto start = Clock::now();
    EXPECT_EQ(RunAndWait("sleep", {"0.2"}, [&] { ++pumps; }), 0);
    EXPECT_GE(SecondsSince(start), 0.19);
    EXPECT_GE(pumps, 5);
}

TEST(RunAndWait, CancelEndsTheChild) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    // The second child ignores SIGTERM and must be killed.
    const std::vector<Case> cases = {
        {"plain", {"-c", "sleep 30"}},
        {"ignores SIGTERM", {"-c", "trap '' TERM; sleep 30 & wait; sleep 30"}},
    };
    for (const Case& c : cases) {
        int pumps = 0;
        const auto start = Clock::now();
        EXPECT_EQ(RunAndWait(
                      "sh", c.args, [&] { ++pumps; }, [&] { return pumps >= 10; }),
                  -1)
            << c.name;
        EXPECT_LT(SecondsSince(start), 5.0) << c.name;
    }
}

// The output arrives piece by piece; the child is ended as soon as the
// reader has had enough, also when it would write for ever.
TEST(RunAndRead, HandsOverTheOutputUntilTheReaderHasEnough) {
    std::string got;
    EXPECT_EQ(RunAndRead("sh", {"-c", "printf 'one\\ntwo'; echo noise >&2; exit 3"}, {}, {}, -1,
                         [&](std::string_view piece) {
                             got += piece;
                             return true;
                         }),
              3);
    EXPECT_EQ(got, "one\ntwo");

    size_t total = 0;
    const auto start = Clock::now();
    EXPECT_EQ(RunAndRead("yes", {"endless"}, {}, {}, -1,
                         [&](std::string_view piece) {
                             total += piece.size();
                             return total < (size_t{1} << 20);
                         }),
              -1);
    EXPECT_LT(SecondsSince(start), 5.0);
    EXPECT_GE(total, size_t{1} << 20);
    EXPECT_LT(total, (size_t{1} << 20) + (size_t{1} << 17));
}

// The child's end ends the wait, not the pipe's: a process it leaves behind
// holding its output changes neither how long the wait takes nor the text
// the child wrote, which is all read.
TEST(RunAndRead, EndsWithTheChildNotWithWhatItLeftBehind) {
    lorvane::testsupport::TempDir dir;
    const std::string pidFile = dir / "leftover";
    struct Case {
        const char* name;
        std::string script;  // leaves a process behind, its id in "$0"
        std::string text;    // what the child itself writes
        bool onlyText;       // false: what the leftover writes may follow
    };
    const std::vector<Case> cases = {
        {"sleeps", "printf 'one\\ntwo'; sleep 30 & echo $! > \"$0\"; exit 5", "one\ntwo", true},
        {"more than the pipe holds", "head -c 300000 /dev/zero | tr '\\0' a; sleep 30 & echo $! > \"$0\"; exit 5",
         std::string(300000, 'a'), true},
        {"writes for ever", "printf 'one\\ntwo'; yes & echo $! > \"$0\"; exit 5", "one\ntwo", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string got;
        const auto start = Clock::now();
        EXPECT_EQ(RunAndRead("sh", {"-c", c.script, pidFile}, {}, {}, -1,
                             [&](std::string_view piece) {
                                 got += piece;
                                 return got.size() < (size_t{16} << 20);
                             }),
                  5);
        EXPECT_LT(SecondsSince(start), 5.0);
        EXPECT_EQ(got.substr(0, c.text.size()), c.text);
        if (c.onlyText) {
            EXPECT_EQ(got.size(), c.text.size());
        }
        pid_t leftover = 0;
        std::ifstream(pidFile) >> leftover;
        ASSERT_GT(leftover, 0);
        ::kill(leftover, SIGKILL);
    }
}

// A helper outlives neither a program that is killed nor one that ends
// without waiting for it.
TEST(RunAndWait, TheChildEndsWithItsParent) {
    lorvane::testsupport::TempDir dir;
    const std::string pidFile = dir / "pid";
    const pid_t parent = ::fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
        RunAndWait("sh", {"-c", "echo $$ > \"$0.part\"; mv \"$0.part\" \"$0\"; exec sleep 30", pidFile}, {});
        ::_exit(0);
    }
    pid_t child = 0;
    for (int i = 0; i < 500 && child == 0; ++i) {
        std::ifstream in(pidFile);
        if (!(in >> child)) child = 0;
        if (child == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(parent, SIGKILL);
    ::waitpid(parent, nullptr, 0);
    ASSERT_GT(child, 0);
    const auto start = Clock::now();
    while (!Ended(child) && SecondsSince(start) < 1.0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(Ended(child));
    if (!Ended(child)) ::kill(child, SIGKILL);
}
