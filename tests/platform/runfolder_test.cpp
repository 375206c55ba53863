#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/files/freespace.h"
#include "platform/files/runfolder.h"
#include "tests/support/deadrun.h"
#include "tests/support/testsupport.h"

using namespace lorvane::platform;
namespace fs = std::filesystem;

TEST(RunFolder, PrivateAndRemovedWithContentButNotLinkTargets) {
    lorvane::testsupport::TempDir outside;
    const std::string keep = outside.Write("keep.txt", "x");
    std::string path;
    {
        RunFolder run(outside.path());
        path = run.path();
        ASSERT_EQ(path.back(), '/');
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);

        const std::string f1 = run.MakeTempFile("PDF");
        const std::string f2 = run.MakeTempFile("PDF");
        EXPECT_NE(f1, f2);
        EXPECT_EQ(f1.rfind(path + "PDF", 0), 0u);
        EXPECT_TRUE(fs::exists(f1));

        const std::string a = run.MakeUniqueFolder("mail.zip");
        const std::string b = run.MakeUniqueFolder("mail.zip");
        EXPECT_NE(a, b);
        EXPECT_TRUE(a.ends_with("/mail.zip/"));
        fs::create_symlink(outside.path(), a + "link");
    }
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::exists(keep));
}

// A folder marked to be kept outlives its run, content and all.
TEST(RunFolder, KeptFolderStays) {
    lorvane::testsupport::TempDir outside;
    std::string path;
    {
        RunFolder run(outside.path());
        path = run.path();
        lorvane::testsupport::WriteFile(path + "RPL-original", "the only copy");
        ASSERT_TRUE(run.Keep());
    }
    EXPECT_EQ(lorvane::testsupport::ReadFile(path + "RPL-original"), "the only copy");
    EXPECT_TRUE(fs::exists(path + kKeepMarker));
}

TEST(FreeSpace, ReserveScalesWithTheDiskAndFolderNotMadeYetCounts) {
    constexpr uint64_t MiB = uint64_t{1} << 20;
    const struct {
        uint64_t size;
        uint64_t reserve;
    } cases[] = {{512 * MiB, 512 * MiB / 10}, {10240 * MiB, 1024 * MiB}, {4096 * MiB * 1024, 1024 * MiB}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(ReserveBytes(DiskSpace{0, c.size}), c.reserve) << c.size;

    // Others write to the same disk meanwhile: only what cannot move is checked.
    lorvane::testsupport::TempDir dir;
    const auto disk = DiskSpaceAt(dir.path() + "/not/made/yet");
    ASSERT_TRUE(disk.has_value());
    EXPECT_GT(disk->sizeBytes, 0u);
    const auto room = RoomAboveReserve(dir.path() + "/not/made/yet");
    ASSERT_TRUE(room.has_value());
    EXPECT_LE(*room, disk->sizeBytes - ReserveBytes(*disk));
}

namespace {

// A child process that runs `body` and then waits until `release` is closed;
// `report` carries what it has to tell (a path, a process id) back.
pid_t StartChild(const std::function<std::string()>& body, int& reportFd, int& releaseFd) {
    int report[2];
    int release[2];
    if (pipe2(report, O_CLOEXEC) != 0 || pipe2(release, O_CLOEXEC) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        close(release[1]);
        const std::string said = body();
        if (write(report[1], said.data(), said.size()) != static_cast<ssize_t>(said.size())) _exit(3);
        close(report[1]);
        char c;
        while (read(release[0], &c, 1) > 0) {
        }
        _exit(0);  // no destructor: the folder stays as a killed run leaves it
    }
    close(report[1]);
    close(release[0]);
    reportFd = report[0];
    releaseFd = release[1];
    return pid;
}

std::string ReadAll(int fd) {
    std::string s;
    char buf[256];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
    close(fd);
    return s;
}

// What stands at a folder's lock file's name.
enum class Lock { None, File, Fifo, Folder, Link };

// A folder as `touch -d '2 hours ago'` would leave it, holding a file.
void MakeFolder(const std::string& path, mode_t mode, Lock lock, bool keep, int ageHours) {
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0) << path;
    lorvane::testsupport::WriteFile(path + "/RPL-0001.txt", "the only whole copy");
    const std::string lockPath = path + "/" + kLockFile;
    switch (lock) {
        case Lock::None: break;
        case Lock::File: lorvane::testsupport::WriteFile(lockPath, ""); break;
        case Lock::Fifo: ASSERT_EQ(mkfifo(lockPath.c_str(), 0600), 0); break;
        case Lock::Folder: ASSERT_EQ(mkdir(lockPath.c_str(), 0700), 0); break;
        case Lock::Link:
            lorvane::testsupport::WriteFile(path + ".lock", "");
            fs::create_symlink(path + ".lock", lockPath);
            break;
    }
    if (keep) lorvane::testsupport::WriteFile(path + "/" + kKeepMarker, "");
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    const timeval times[2] = {{time(nullptr) - ageHours * 3600, 0}, {time(nullptr) - ageHours * 3600, 0}};
    ASSERT_EQ(utimes(path.c_str(), times), 0);
}

}  // namespace

TEST(RunFolder, SweepRemovesOnlyFoldersOfEndedRuns) {
    lorvane::testsupport::TempDir parent;
    const std::string base = parent.path();

    // A run killed while a program it started (which inherits every
    // descriptor not closed on exec) still runs.
    int deadReport = -1, deadRelease = -1;
    const pid_t dead = StartChild(
        [&] {
            auto* run = new RunFolder(base);  // never freed: the run is killed
            lorvane::testsupport::WriteFile(run->path() + "PDF1.tmp", "text");
            pid_t helper = -1;
            char arg0[] = "sleep";
            char arg1[] = "30";
            char* argv[] = {arg0, arg1, nullptr};
            if (posix_spawnp(&helper, "sleep", nullptr, nullptr, argv, environ) != 0) _exit(4);
            return run->path() + "\n" + std::to_string(helper);
        },
        deadReport, deadRelease);
    ASSERT_GT(dead, 0);
    const std::string deadSaid = ReadAll(deadReport);
    const std::string deadPath = deadSaid.substr(0, deadSaid.find('\n'));
    const pid_t helper = std::stoi(deadSaid.substr(deadSaid.find('\n') + 1));
    kill(dead, SIGKILL);
    waitpid(dead, nullptr, 0);
    close(deadRelease);

    // Two runs at once, in another process and in this one.
    int liveReport = -1, liveRelease = -1;
    const pid_t live = StartChild([&] { return (new RunFolder(base))->path(); }, liveReport, liveRelease);
    ASSERT_GT(live, 0);
    const std::string livePath = ReadAll(liveReport);
    RunFolder own(base);

    // What looks like a run folder and is not one, or must stay.
    const struct {
        const char* name;
        mode_t mode;
        Lock lock;
        bool keep;
        int ageHours;
        bool removed;
    } cases[] = {
        {"lorvane-Ab3xYz", 0700, Lock::File, false, 0, true},  // ended, lock free
        // No lock file, unchanged for two hours: a run of a version that
        // took none (alive, or killed with the only copy of a file), or the
        // user's own folder with TMPDIR pointing at the user's folders.
        {"lorvane-old000", 0700, Lock::None, false, 2, false},
        {"lorvane-master", 0700, Lock::None, false, 2, false},
        {"lorvane-new000", 0700, Lock::None, false, 0, false},
        // A lock file that is no regular file cannot be a run's.
        {"lorvane-fifo00", 0700, Lock::Fifo, false, 2, false},
        {"lorvane-dir000", 0700, Lock::Folder, false, 2, false},
        {"lorvane-link00", 0700, Lock::Link, false, 2, false},
        {"lorvane-keep00", 0700, Lock::File, true, 2, false},   // kept copy named in a message
        {"lorvane-open00", 0755, Lock::File, false, 2, false},  // not private
        {"lorvane-toolong", 0700, Lock::File, false, 2, false},
        {"lorvane-a.b-c0", 0700, Lock::File, false, 2, false},
        {".lorvane-stage0", 0700, Lock::File, false, 2, false},
        {"other-abcdef", 0700, Lock::File, false, 2, false},
    };
    for (const auto& c : cases) MakeFolder(base + c.name, c.mode, c.lock, c.keep, c.ageHours);
    // A link to a lock-free folder, and a plain file, under run folder names.
    const std::string target = parent.MakeDir("target");
    fs::create_symlink(target, base + "lorvane-slink0");
    parent.Write("lorvane-file00", "");
    std::string foreign;
    std::string foreignLock;
    if (geteuid() == 0) {
        foreign = base + "lorvane-other0";
        MakeFolder(foreign, 0700, Lock::File, false, 2);
        ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
        foreignLock = base + "lorvane-olock0";
        MakeFolder(foreignLock, 0700, Lock::File, false, 2);
        ASSERT_EQ(chown((foreignLock + "/" + kLockFile).c_str(), 65534, 65534), 0);
    }

    lorvane::testsupport::TellingSweep(base);

    EXPECT_FALSE(fs::exists(deadPath)) << "the lock must not pass to a program the run started";
    EXPECT_TRUE(fs::exists(livePath + "LOCK"));
    EXPECT_TRUE(fs::exists(own.path() + "LOCK"));
    for (const auto& c : cases) {
        EXPECT_EQ(!fs::exists(base + c.name), c.removed) << c.name;
        if (!c.removed) {
            EXPECT_EQ(lorvane::testsupport::ReadFile(base + c.name + "/RPL-0001.txt"), "the only whole copy") << c.name;
        }
    }
    EXPECT_TRUE(fs::is_symlink(base + "lorvane-slink0"));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_TRUE(fs::exists(base + "lorvane-file00"));
    if (!foreign.empty()) {
        EXPECT_TRUE(fs::exists(foreign));
        EXPECT_TRUE(fs::exists(foreignLock + "/RPL-0001.txt"));
    }

    kill(helper, SIGKILL);
    waitpid(helper, nullptr, 0);
    close(liveRelease);
    waitpid(live, nullptr, 0);
    // Its run over, the other process's folder goes at the next sweep.
    lorvane::testsupport::TellingSweep(base);
    EXPECT_FALSE(fs::exists(livePath));
    EXPECT_TRUE(fs::exists(own.path()));
}

TEST(RunFolder, RemoveLeavesAKeptFolder) {
    lorvane::testsupport::TempDir parent;
    RunFolder run(parent.path());
    lorvane::testsupport::WriteFile(run.path() + kKeepMarker, "");
    run.Remove();
    EXPECT_TRUE(fs::exists(run.path() + kKeepMarker));
    fs::remove(run.path() + kKeepMarker);
    run.Remove();
    EXPECT_FALSE(fs::exists(run.path()));
}

namespace {

// What a folder holds, its sub-folders' content included.
size_t Entries(const std::string& path) {
    std::error_code ec;
    size_t n = 0;
    for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        ++n;
    }
    return n;
}

}  // namespace

// Every ended run's folder is claimed before anything in it is removed; the
// removal goes a step at a time with its lock file last, so that a sweep cut
// short leaves a folder the next start still knows and removes.
TEST(RunFolder, SweepClaimsFirstAndRemovesStepwiseLockFileLast) {
    lorvane::testsupport::TempDir parent;
    const std::string base = parent.path();
    const std::string outside = parent.Write("outside/file.txt", "not the run's");
    for (const std::string name : {"lorvane-dead01", "lorvane-dead02"}) {
        MakeFolder(base + name, 0700, Lock::File, false, 0);
        for (int i = 0; i < 40; ++i) parent.Write(name + "/PDF" + std::to_string(i) + ".tmp", "x");
        for (int i = 0; i < 30; ++i) parent.Write(name + "/1/mail.zip/sub/m" + std::to_string(i) + ".txt", "y");
        fs::create_symlink(base + "outside", base + name + "/1/mail.zip/link");
    }
    const std::string first = base + "lorvane-dead01/";
    const std::string second = base + "lorvane-dead02/";
    const size_t whole = Entries(first);

    auto sweep = std::make_unique<RunFolderSweep>(base);
    EXPECT_FALSE(sweep->Done());
    EXPECT_EQ(Entries(first), whole) << "claiming removes nothing";

    int steps = 0;
    while (fs::exists(first)) {
        ASSERT_FALSE(sweep->Step(std::chrono::seconds(0)));
        ++steps;
        if (fs::exists(first) && Entries(first) > 0) {
            EXPECT_TRUE(fs::exists(first + kLockFile)) << "after step " << steps;
        }
    }
    EXPECT_GT(steps, 20);
    // Cut short half-way through the second folder, as a killed run leaves it.
    for (int i = 0; i < 25; ++i) sweep->Step(std::chrono::seconds(0));
    ASSERT_TRUE(fs::exists(second + kLockFile));
    ASSERT_LT(Entries(second), whole);
    const size_t left = Entries(second);
    EXPECT_TRUE(RunFolderSweep(base).Step(std::chrono::hours(1)));
    EXPECT_EQ(Entries(second), left) << "a folder under removal is no other start's";
    sweep.reset();

    lorvane::testsupport::TellingSweep(base);
    EXPECT_FALSE(fs::exists(second));
    EXPECT_EQ(lorvane::testsupport::ReadFile(outside), "not the run's");
}

// However many ended runs' folders there are, the sweep holds a few
// descriptors: under a low limit of open files the program's own run folder
// is made while they wait, and all of them go, the bench's whole sweep at
// once and the window's a step at a time. Folders whose originals are to be
// told are told a bounded number per start, their copies all kept at once.
TEST(RunFolder, SweepOfManyEndedRunsStaysUnderTheOpenFileLimit) {
    constexpr int kFolders = 600;
    constexpr size_t kWithCopies = RunFolderSweep::kMaxTellingFolders + 4;
    constexpr rlim_t kLimit = 64;
    for (const bool stepwise : {false, true}) {
        SCOPED_TRACE(stepwise ? "a step at a time" : "whole");
        lorvane::testsupport::TempDir parent;
        const std::string base = parent.path();
        for (int i = 0; i < kFolders; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "lorvane-d%05d", i);
            MakeFolder(base + name, 0700, Lock::File, false, 0);
        }
        for (size_t i = 0; i < kWithCopies; ++i) {
            ASSERT_FALSE(lorvane::testsupport::DeadRunWithCopy(base, "/x/" + std::to_string(i), "copy").empty());
        }
        const lorvane::testsupport::ScopedEnv dataHome("XDG_DATA_HOME", parent / "data");
        const std::string report = parent / "report";
        const pid_t pid = fork();
        if (pid == 0) {
            const rlimit low{kLimit, kLimit};
            if (setrlimit(RLIMIT_NOFILE, &low) != 0) _exit(3);
            std::string failures;
            size_t told = 0;
            if (stepwise) {
                RunFolderSweep sweep(base);
                try {
                    const RunFolder own(base);
                } catch (const std::exception& e) {
                    failures += std::string(e.what()) + "\n";
                }
                for (size_t i = 0; i < sweep.Messages().size(); ++i, ++told) sweep.Told(i);
                while (!sweep.Step(std::chrono::milliseconds(1))) {
                }
            } else {
                SweepRunFolders(base, [&](const std::string&) { return ++told > 0; });
                try {
                    const RunFolder own(base);
                } catch (const std::exception& e) {
                    failures += std::string(e.what()) + "\n";
                }
            }
            failures += "told " + std::to_string(told) + "\n";
            lorvane::testsupport::WriteFile(report, failures);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(lorvane::testsupport::ReadFile(report),
                  "told " + std::to_string(RunFolderSweep::kMaxTellingFolders) + "\n");
        EXPECT_EQ(Entries(parent / "data/Lorvane/kept"), kWithCopies) << "every copy is kept at once";
        size_t left = 0;
        for (const auto& e : fs::directory_iterator(base)) left += e.path().filename().string().starts_with("lorvane-");
        EXPECT_EQ(left, kWithCopies - RunFolderSweep::kMaxTellingFolders);
        // The next start tells the rest.
        EXPECT_EQ(lorvane::testsupport::TellingSweep(base).size(), kWithCopies - RunFolderSweep::kMaxTellingFolders);
        left = 0;
        for (const auto& e : fs::directory_iterator(base)) left += e.path().filename().string().starts_with("lorvane-");
        EXPECT_EQ(left, 0u);
    }
}
