#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/replacerecord.h"
#include "platform/files/runfolder.h"
#include "tests/support/deadrun.h"
#include "tests/support/testsupport.h"

using namespace lorvane::platform;
using lorvane::testsupport::DeadRunWithCopy;
using lorvane::testsupport::ScopedEnv;
using lorvane::testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) files.push_back(e.path().string());
    return files;
}

// Where the kept folder cannot take the original, the dead run's folder
// stays as it is and every start says where the original is, until a start
// can move it.
TEST(RecoverDeadRun, OriginalThatCannotBeMovedIsToldAtEveryStart) {
    TempDir dir;
    const std::string runs = dir.MakeDir("tmp");
    const std::string run = DeadRunWithCopy(runs, "/home/someone/report.txt", "the original\n");
    ASSERT_FALSE(run.empty());
    const std::vector<std::string> names = FilesIn(run);
    std::string copy;
    for (const std::string& name : names) {
        if (fs::path(name).filename().string().starts_with("RPL-")) copy = name;
    }
    // A file where the kept folder's parent should be.
    const std::string blocked = dir.Write("blocked", "");
    const std::vector<std::string> stays = {
        "Lorvane ended while it was writing \"/home/someone/report.txt\"; that file may be incomplete. Its content "
        "from before the replace is kept in \"" +
        copy + "\". Move it to a safe place: restarting the computer may clear that folder."};
    for (int start = 0; start < 2; ++start) {
        const ScopedEnv dataHome("XDG_DATA_HOME", blocked);
        EXPECT_EQ(lorvane::testsupport::TellingSweep(runs), stays);
        EXPECT_EQ(FilesIn(run), names);
    }
    const ScopedEnv dataHome("XDG_DATA_HOME", dir / "data");
    const std::vector<std::string> said = lorvane::testsupport::TellingSweep(runs);
    const std::vector<std::string> kept = FilesIn(dir / "data/Lorvane/kept");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(lorvane::testsupport::ReadFile(kept[0]), "the original\n");
    EXPECT_TRUE(kept[0].starts_with(dir / "data/Lorvane/kept/report.")) << kept[0];
    EXPECT_EQ(said, std::vector<std::string>{"Lorvane ended while it was writing \"/home/someone/report.txt\"; that "
                                             "file may be incomplete. Its content from before the replace is kept "
                                             "in \"" +
                                             kept[0] + "\"."});
    EXPECT_FALSE(fs::exists(run));
}

// A note of a copy that is not directly in the note's own folder, or of a
// file that is no full path, is ignored: nothing it names is touched, and
// the folder, marked to be kept, stays.
TEST(RecoverDeadRun, NoteNamingAnythingOutsideItsFolderIsIgnored) {
    const struct {
        const char* name;
        std::string file;
        std::string copy;  // "@" stands for the outside file's path
    } cases[] = {
        {"copy in the parent folder", "/x/a.txt", "../outside"},
        {"copy by full path", "/x/a.txt", "@"},
        {"copy in a sub-folder", "/x/a.txt", "sub/RPL-x"},
        {"the folder itself", "/x/a.txt", "."},
        {"no copy", "/x/a.txt", ""},
        {"copy that is a link out", "/x/a.txt", "RPL-link"},
        {"relative file", "x/a.txt", "RPL-real"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string runs = dir.MakeDir("tmp");
        const std::string outside = dir.Write("tmp/outside", "not a copy");
        const std::string run = DeadRunWithCopy(runs, "/x/a.txt", "copy");
        ASSERT_FALSE(run.empty());
        for (const std::string& name : FilesIn(run)) {
            if (fs::path(name).filename().string().starts_with(kRecordPrefix)) fs::remove(name);
        }
        lorvane::testsupport::WriteFile(run + "RPL-real", "copy");
        fs::create_symlink(outside, run + "RPL-link");
        fs::create_directory(run + "sub");
        lorvane::testsupport::WriteFile(run + "sub/RPL-x", "copy");
        const std::string copy = c.copy == "@" ? outside : c.copy;
        lorvane::testsupport::WriteFile(run + kRecordPrefix + "crafted",
                                        std::string("copy\0", 5) + c.file + '\0' + copy + '\0');
        const ScopedEnv dataHome("XDG_DATA_HOME", dir / "data");
        EXPECT_EQ(lorvane::testsupport::TellingSweep(runs), std::vector<std::string>{});
        EXPECT_TRUE(fs::exists(run + kKeepMarker));
        EXPECT_EQ(lorvane::testsupport::ReadFile(outside), "not a copy");
        EXPECT_FALSE(fs::exists(dir / "data/Lorvane/kept"));
    }
}

// The hidden file a killed run was writing beside a user's file goes at
// the next start only while it is still that file: a regular file of this
// user's, by its recorded name, with its recorded device and inode. The one
// noted before it, renamed into place since, stays.
TEST(RecoverDeadRun, HiddenFileGoesOnlyWhileItIsTheRecordedOne) {
    enum class Change { None, OtherFile, Link, OtherUser, NotHiddenName };
    const struct {
        const char* name;
        Change change;
        bool removed;
    } cases[] = {
        {"as recorded", Change::None, true},
        {"another file by that name", Change::OtherFile, false},
        {"a link by that name", Change::Link, false},
        {"another user's", Change::OtherUser, false},
        {"a name the rename path does not make", Change::NotHiddenName, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.change == Change::OtherUser && ::geteuid() != 0) continue;
        TempDir dir;
        const std::string runs = dir.MakeDir("tmp");
        const std::string user = dir.MakeDir("user") + "/";
        const std::string hidden = user + (c.change == Change::NotHiddenName ? "a.txt" : ".lorvane-Ab12Cd");
        // The run is killed before it renames the hidden file.
        const pid_t pid = ::fork();
        if (pid == 0) {
            auto* run = new RunFolder(runs);  // never freed: the run is killed
            // A file before, by a longer name, renamed into place since.
            const std::string before = user + ".lorvane-" + std::string(100, 'b');
            lorvane::testsupport::WriteFile(before, "renamed");
            const int beforeFd = ::open(before.c_str(), O_RDONLY | O_CLOEXEC);
            NoteHiddenFile(*run, before, beforeFd);
            ::rename(before.c_str(), (user + "b.txt").c_str());
            lorvane::testsupport::WriteFile(hidden, "part of the new text");
            const int fd = ::open(hidden.c_str(), O_RDONLY | O_CLOEXEC);
            NoteHiddenFile(*run, hidden, fd);
            ::_exit(fd >= 0 && beforeFd >= 0 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const std::vector<std::string> left = FilesIn(runs);
        ASSERT_EQ(left.size(), 1u);
        if (c.change == Change::OtherFile) {
            // Made while the recorded one still is: another inode.
            lorvane::testsupport::WriteFile(user + "new", "the user's own");
            fs::rename(user + "new", hidden);
        } else if (c.change == Change::Link) {
            fs::remove(hidden);
            fs::create_symlink(user, hidden);
        } else if (c.change == Change::OtherUser) {
            ASSERT_EQ(::chown(hidden.c_str(), 65534, 65534), 0);
        }
        EXPECT_EQ(lorvane::testsupport::TellingSweep(runs), std::vector<std::string>{});
        EXPECT_EQ(!fs::exists(fs::symlink_status(hidden)), c.removed);
        EXPECT_EQ(lorvane::testsupport::ReadFile(user + "b.txt"), "renamed");
        EXPECT_FALSE(fs::exists(left[0]));
    }
}

// How a child process that runs `body` ended (waitpid's status).
int ChildStatus(const std::function<void()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return status;
}

// A start that ends before it has told every original it moved (killed, or
// its boxes closed by the program's end) leaves each untold one to the next
// start, which tells it without keeping it again; a message told is told no
// more, and once all are, the folders go.
TEST(RecoverDeadRun, StartEndedBeforeItToldLeavesTheRestToTheNext) {
    const struct {
        const char* name;
        size_t told;  // messages told before the end
        bool killed;  // else every later one is left untold
    } cases[] = {
        {"killed before it told", 0, true},
        {"killed after it told one", 1, true},
        {"boxes closed by the end", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string runs = dir.MakeDir("tmp");
        const ScopedEnv dataHome("XDG_DATA_HOME", dir / "data");
        const std::string a = DeadRunWithCopy(runs, "/home/someone/a.txt", "original a\n");
        const std::string b = DeadRunWithCopy(runs, "/home/someone/b.txt", "original b\n");
        ASSERT_FALSE(a.empty() || b.empty());
        const std::string toldFile = dir / "told";
        const int status = ChildStatus([&] {
            size_t n = 0;
            SweepRunFolders(runs, [&](const std::string& message) {
                if (n++ >= c.told) {
                    if (c.killed) ::kill(::getpid(), SIGKILL);
                    return false;
                }
                lorvane::testsupport::WriteFile(toldFile, message);
                return true;
            });
        });
        ASSERT_TRUE(c.killed ? WIFSIGNALED(status) : WIFEXITED(status)) << status;
        const std::vector<std::string> kept = FilesIn(dir / "data/Lorvane/kept");
        ASSERT_EQ(kept.size(), 2u);
        std::vector<std::string> all;
        for (const std::string& path : kept) {
            const std::string content = lorvane::testsupport::ReadFile(path);
            const std::string file = content == "original a\n" ? "/home/someone/a.txt" : "/home/someone/b.txt";
            all.push_back("Lorvane ended while it was writing \"" + file +
                          "\"; that file may be incomplete. Its content from before the replace is kept in \"" + path +
                          "\".");
        }
        std::vector<std::string> untold = all;
        if (c.told > 0) std::erase(untold, lorvane::testsupport::ReadFile(toldFile));
        ASSERT_EQ(untold.size(), all.size() - c.told);

        std::vector<std::string> said = lorvane::testsupport::TellingSweep(runs);
        std::sort(said.begin(), said.end());
        std::sort(untold.begin(), untold.end());
        EXPECT_EQ(said, untold);
        EXPECT_EQ(FilesIn(dir / "data/Lorvane/kept").size(), 2u) << "kept again";
        EXPECT_TRUE(FilesIn(runs).empty());
        EXPECT_EQ(lorvane::testsupport::TellingSweep(runs), std::vector<std::string>{});
    }
}

// A note that says where a copy is kept only makes a start tell: crafted
// to name a user's file, it moves and removes nothing, and it goes once
// told.
TEST(RecoverDeadRun, NoteOfAKeptCopyOnlyTells) {
    TempDir dir;
    const std::string runs = dir.MakeDir("tmp");
    const std::string user = dir.Write("user/a.txt", "the user's");
    const std::string run = DeadRunWithCopy(runs, "/x/a.txt", "copy");
    ASSERT_FALSE(run.empty());
    for (const std::string& name : FilesIn(run)) {
        if (fs::path(name).filename().string().starts_with(kRecordPrefix)) fs::remove(name);
    }
    lorvane::testsupport::WriteFile(run + kRecordPrefix + "crafted",
                                    std::string("kept\0", 5) + user + '\0' + user + '\0');
    const ScopedEnv dataHome("XDG_DATA_HOME", dir / "data");
    const std::string said = "Lorvane ended while it was writing \"" + user +
                             "\"; that file may be incomplete. Its content from before the replace is kept in \"" +
                             user + "\".";
    EXPECT_EQ(lorvane::testsupport::TellingSweep(runs), std::vector<std::string>{said});
    EXPECT_EQ(lorvane::testsupport::ReadFile(user), "the user's");
    EXPECT_FALSE(fs::exists(dir / "data/Lorvane/kept"));
    EXPECT_FALSE(fs::exists(run));
}

}  // namespace
