#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/keptfolder.h"
#include "platform/files/replacerecord.h"
#include "platform/files/runfolder.h"
#include "tests/support/deadrun.h"
#include "tests/support/testsupport.h"
#include "views/replace/textfilerewrite.h"

namespace {

using lorvane::testsupport::ChildStatus;

// A run folder that holds nothing but its run's lock file.
bool HoldsOnlyItsLock(const std::string& run) {
    for (const auto& e : std::filesystem::directory_iterator(run)) {
        if (e.path().filename() != lorvane::platform::kLockFile) return false;
    }
    return true;
}

// The checks of one case in the child, one line per failure.
std::string CheckAfterFailedWriteBack(const std::string& dir, const std::string& dataHome, bool moved) {
    std::string failures;
    const auto check = [&](bool ok, const std::string& what) {
        if (!ok) failures += what + "\n";
    };
    // A sparse original on a full disk: writing over its holes takes room
    // that is not there, and so does writing it back.
    const std::string file = dir + "full/a.txt";
    const std::string original = "original\n" + std::string((1 << 20) - 9, '\0');
    {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, original.data(), 9) != 9 || ::ftruncate(fd, 1 << 20) != 0 || ::close(fd) != 0)
            return "cannot make the original\n";
    }
    // A second name: the file is written in place.
    if (::link(file.c_str(), (dir + "full/b.txt").c_str()) != 0) return "cannot link\n";
    ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);

    std::string message;
    std::string runPath;
    {
        const lorvane::platform::RunFolder copies(dir + "run");
        runPath = copies.path();
        try {
            lorvane::views::replace::RewriteTextFile(file, std::string(1 << 20, 'x'), copies);
        } catch (const lorvane::views::replace::TFileError& e) {
            message = e.what();
            // Kept, the copy's note stays in the run folder until the message is told.
            check((e.Notice() != nullptr) == moved, "a notice only for a kept copy");
            if (e.Notice() != nullptr) {
                check(!HoldsOnlyItsLock(runPath), "note gone before the message was told");
                e.Notice()->Told();
            }
        }
        const std::string head =
            "Cannot write file \"" + file + "\". " + std::strerror(ENOSPC) + ". The original is kept in \"";
        check(message.rfind(head, 0) == 0, "message: " + message);
        if (moved) {
            const std::string folder = dataHome + "/Lorvane/kept/";
            const std::regex form(std::regex_replace(folder, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                                  R"(a\.\d{8}-\d{6}-[A-Za-z0-9]{6}\.txt)");
            const std::string kept = message.substr(std::min(head.size(), message.size()));
            const std::string path = kept.substr(0, kept.find('"'));
            check(std::regex_match(path, form), "kept as " + path);
            check(kept.substr(path.size()) == "\".", "message ends: " + kept);
            check(lorvane::testsupport::ReadFile(path) == original, "kept copy differs");
            struct stat st {};
            check(::stat(path.c_str(), &st) == 0 && (st.st_mode & 07777) == 0600, "kept copy not 0600");
            check(::stat(folder.c_str(), &st) == 0 && (st.st_mode & 07777) == 0700, "kept folder not 0700");
            check(HoldsOnlyItsLock(runPath), "something left in the run folder");
        }
    }
    if (!moved) {
        const std::string stays = message.substr(std::min(message.find(runPath + "RPL-"), message.size()));
        const std::string path = stays.substr(0, stays.find('"'));
        check(
            stays.substr(path.size()) == "\". Move it to a safe place: restarting the computer may clear that folder.",
            "message: " + message);
        check(std::filesystem::exists(runPath + lorvane::platform::kKeepMarker), "run folder not marked");
        // The run is over: its folder stayed for the copy.
        check(!path.empty() && lorvane::testsupport::ReadFile(path) == original, "copy in the run folder lost");
    }
    return failures;
}

// The writing in place fails and so does writing the original back: its
// only copy leaves the run folder, which goes when the program ends, for
// the kept folder (renamed on the same disk, copied and flushed from
// another); where that cannot take it, it stays in the run folder, which is
// marked to outlive the run, and the message says so.
TEST(RewriteTextFile, FailedWriteBackKeepsTheOnlyCopy) {
    if (::geteuid() != 0) GTEST_SKIP() << "full disks are mounted by the superuser";
    const struct {
        const char* name;
        const char* dataHome;  // in the scratch folder
        bool moved;
    } cases[] = {
        {"kept folder on the run folder's disk", "data", true},
        {"kept folder on another disk", "roomy/data", true},
        {"kept folder on the full disk", "full/data", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lorvane::testsupport::TempDir dir;
        dir.MakeDir("run");
        dir.MakeDir("full");
        dir.MakeDir("roomy");
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The disks exist in the child's own view of the mounts only.
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", (dir / "full").c_str(), "tmpfs", 0, "size=256k") != 0 ||
                ::mount("tmpfs", (dir / "roomy").c_str(), "tmpfs", 0, "size=8m") != 0)
                ::_exit(77);
            lorvane::testsupport::WriteFile(dir / "report",
                                            CheckAfterFailedWriteBack(dir.path(), dir / c.dataHome, c.moved));
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no tmpfs can be mounted here";
        ASSERT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(lorvane::testsupport::ReadFile(dir / "report"), "");
    }
}

bool Killed(int status) { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }

void KillSelf() { ::kill(::getpid(), SIGKILL); }

using HookSetter = void (*)(void (*)());

// In a child: a run that rewrites `file` in place and is killed where
// `setHook`'s hook is called; its folder stays as a killed run leaves it.
int RewriteUntilKilled(const std::string& runs, const std::string& file, const std::string& content,
                       HookSetter setHook) {
    return ChildStatus([&] {
        auto* run = new lorvane::platform::RunFolder(runs);  // never freed: the run is killed
        setHook(KillSelf);
        try {
            lorvane::views::replace::RewriteTextFile(file, content, *run);
        } catch (...) {
        }
    });
}

// The files of the kept folder under `dataHome` that have a final name.
std::vector<std::string> KeptFiles(const std::string& dataHome) {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dataHome + "/Lorvane/kept", ec)) {
        if (e.path().filename().string()[0] != '.') files.push_back(e.path().string());
    }
    return files;
}

std::string LeftWhileWriting(const std::string& file, const std::string& kept) {
    return "Lorvane ended while it was writing \"" + std::filesystem::canonical(file).string() +
           "\"; that file may be incomplete. Its content from before the replace is kept in \"" + kept + "\".";
}

std::string NumberedLines(size_t size) {
    std::string text;
    for (int i = 0; text.size() < size; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}

// A program killed while it writes a file in place leaves the original to
// the next start, which puts it into the kept folder, says so once and
// removes the rest of the run's folder. Nothing is written over the file.
TEST(RewriteTextFile, KilledWhileWritingInPlaceTheNextStartKeepsTheOriginal) {
    lorvane::testsupport::TempDir dir;
    const std::string runs = dir.MakeDir("tmp");
    const std::string original = NumberedLines(3 << 20);
    const std::string file = dir.Write("files/a.txt", original);
    ASSERT_EQ(::link(file.c_str(), (dir / "files/b.txt").c_str()), 0);

    ASSERT_TRUE(Killed(
        RewriteUntilKilled(runs, file, std::string(original.size(), 'x'), lorvane::views::replace::SetWriteBlockHook)));
    const std::string mixed = lorvane::testsupport::ReadFile(file);
    ASSERT_NE(mixed, original) << "killed before it wrote";

    const lorvane::testsupport::ScopedEnv dataHome("XDG_DATA_HOME", dir / "data");
    const std::vector<std::string> said = lorvane::testsupport::TellingSweep(runs);
    const std::vector<std::string> kept = KeptFiles(dir / "data");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(lorvane::testsupport::ReadFile(kept[0]), original);
    EXPECT_EQ(said, std::vector<std::string>{LeftWhileWriting(file, kept[0])});
    EXPECT_TRUE(std::filesystem::is_empty(runs));
    EXPECT_EQ(lorvane::testsupport::ReadFile(file), mixed);
    EXPECT_EQ(lorvane::testsupport::TellingSweep(runs), std::vector<std::string>{});
}

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A program killed while it writes the new text beside a file, to be
// renamed over it, leaves a hidden file there: the next start removes it,
// and the file is as it was.
TEST(RewriteTextFile, KilledWhileWritingBesideTheFileTheNextStartRemovesTheHiddenFile) {
    lorvane::testsupport::TempDir dir;
    const std::string runs = dir.MakeDir("tmp");
    const std::string original = NumberedLines(3 << 20);
    const std::string file = dir.Write("files/a.txt", original);

    ASSERT_TRUE(Killed(
        RewriteUntilKilled(runs, file, std::string(original.size(), 'x'), lorvane::views::replace::SetWriteBlockHook)));
    ASSERT_EQ(NamesIn(dir / "files").size(), 2u) << "killed before the hidden file was made";

    EXPECT_EQ(lorvane::testsupport::TellingSweep(runs), std::vector<std::string>{});
    EXPECT_EQ(NamesIn(dir / "files"), std::vector<std::string>{"a.txt"});
    EXPECT_TRUE(lorvane::testsupport::ReadFile(file) == original);
    EXPECT_TRUE(std::filesystem::is_empty(runs));
}

// The note of the hidden file beside each file replaced by rename is
// written over for every file. Where it cannot be written (here its file
// cut to nothing meanwhile, as a page of a full copy-on-write disk that
// can no longer be written back; a file size limit below the note; a FIFO
// in its place) the Replace goes on without it: never a signal, never a
// wait, and no hidden file is left.
TEST(RewriteTextFile, NoteThatCannotBeWrittenNeverEndsTheReplace) {
    const struct {
        const char* name;
        bool beforeFirstFile;
        void (*hinder)(const std::string& note);
    } cases[] = {
        {"note cut to nothing under the program", false,
         [](const std::string& note) { std::filesystem::resize_file(note, 0); }},
        {"file size limit below the note", false,
         [](const std::string&) {
             const struct rlimit limit = {32, 32};
             ::signal(SIGXFSZ, SIG_IGN);  // what main() does first
             ::setrlimit(RLIMIT_FSIZE, &limit);
         }},
        {"a FIFO in the note's place", true, [](const std::string& note) { ::mkfifo(note.c_str(), 0600); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lorvane::testsupport::TempDir dir;
        const std::string runs = dir.MakeDir("tmp");
        const std::string first = dir.Write("files/a.txt", "old a\n");
        const std::string second = dir.Write("files/b.txt", "old b\n");
        const int status = ChildStatus([&] {
            ::alarm(60);  // ends a wait
            const lorvane::platform::RunFolder run(runs);
            if (c.beforeFirstFile) c.hinder(run.path() + lorvane::platform::kHiddenNote);
            try {
                lorvane::views::replace::RewriteTextFile(first, "new a\n", run);
                if (!c.beforeFirstFile) c.hinder(run.path() + lorvane::platform::kHiddenNote);
                lorvane::views::replace::RewriteTextFile(second, "new b\n", run);
            } catch (const lorvane::views::replace::TFileError& e) {
                ADD_FAILURE() << e.what();
                ::_exit(1);
            }
        });
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "ended with status " << status;
        EXPECT_EQ(lorvane::testsupport::ReadFile(first), "new a\n");
        EXPECT_EQ(lorvane::testsupport::ReadFile(second), "new b\n");
        EXPECT_EQ(NamesIn(dir / "files"), (std::vector<std::string>{"a.txt", "b.txt"}));
    }
}

// A sparse file of `size` bytes on a full disk: writing over its holes
// takes room that is not there, and so does writing it back.
std::string SparseOriginal(const std::string& path, size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, "original\n", 9) != 9 || ::ftruncate(fd, static_cast<off_t>(size)) != 0 ||
        ::close(fd) != 0) {
        return {};
    }
    return lorvane::testsupport::ReadFile(path);
}

// The checks of one case in the child, one line per failure.
std::string CheckKilledMove(const std::string& dir, bool inWriteBack) {
    std::string failures;
    const auto check = [&](bool ok, const std::string& what) {
        if (!ok) failures += what + "\n";
    };
    const std::string runs = dir + "run";
    const std::string dataHome = dir + "roomy/data";
    ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    constexpr size_t kSize = 3 << 20;
    std::string file;
    std::string original;
    if (inWriteBack) {
        // Neither the new text nor the original fits: the original moves
        // to the kept folder on another disk, and the kill comes midway.
        file = dir + "full/a.txt";
        original = SparseOriginal(file, kSize);
    } else {
        file = dir + "a.txt";
        original = NumberedLines(kSize);
        lorvane::testsupport::WriteFile(file, original);
    }
    if (original.empty() || ::link(file.c_str(), (file + ".link").c_str()) != 0) return "cannot make the original\n";
    const HookSetter hook =
        inWriteBack ? lorvane::platform::SetKeptCopyBlockHook : lorvane::views::replace::SetWriteBlockHook;
    check(Killed(RewriteUntilKilled(runs, file, std::string(kSize, 'x'), hook)), "the rewrite was not killed");
    if (!inWriteBack) {
        // The next start is killed in the middle of its move.
        check(Killed(ChildStatus([&] {
                  lorvane::platform::SetKeptCopyBlockHook(KillSelf);
                  lorvane::testsupport::TellingSweep(runs);
              })),
              "the start was not killed");
    }
    check(KeptFiles(dataHome).empty(), "a part-copy under a final name");

    const std::vector<std::string> said = lorvane::testsupport::TellingSweep(runs);
    const std::vector<std::string> kept = KeptFiles(dataHome);
    check(kept.size() == 1, std::to_string(kept.size()) + " kept copies");
    if (kept.size() == 1) {
        check(lorvane::testsupport::ReadFile(kept[0]) == original, "kept copy differs");
        check(said == std::vector<std::string>{LeftWhileWriting(file, kept[0])},
              "said: " + (said.empty() ? std::string("nothing") : said[0]));
    }
    check(std::filesystem::is_empty(runs), "the run's folder stays");
    return failures;
}

// Runs `checks` in a child with its own view of the mounts, where
// `mounts` (folder under `dir`, tmpfs options) are fresh small disks; the
// failures it reports, or nullopt when no disk can be mounted here.
std::optional<std::string> WithSmallDisks(const lorvane::testsupport::TempDir& dir,
                                          const std::vector<std::pair<std::string, std::string>>& mounts,
                                          const std::function<std::string()>& checks) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(77);
        for (const auto& [folder, options] : mounts) {
            if (::mount("tmpfs", (dir / folder).c_str(), "tmpfs", 0, options.c_str()) != 0) ::_exit(77);
        }
        lorvane::testsupport::WriteFile(dir / "report", checks());
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return "child ended with status " + std::to_string(status);
    if (WEXITSTATUS(status) == 77) return std::nullopt;
    if (WEXITSTATUS(status) != 0) return "child exited with " + std::to_string(WEXITSTATUS(status));
    return lorvane::testsupport::ReadFile(dir / "report");
}

// A program killed while it copies an original into the kept folder on
// another disk leaves no part of it there under a final name, and the next
// start copies it again: whether the copy was the failed write-back's or a
// start's.
TEST(RewriteTextFile, KilledWhileMovingToTheKeptFolderTheNextStartMovesItAgain) {
    if (::geteuid() != 0) GTEST_SKIP() << "disks are mounted by the superuser";
    for (const bool inWriteBack : {true, false}) {
        SCOPED_TRACE(inWriteBack ? "the write-back's move" : "a start's move");
        lorvane::testsupport::TempDir dir;
        dir.MakeDir("run");
        dir.MakeDir("full");
        dir.MakeDir("roomy");
        const auto report = WithSmallDisks(dir, {{"full", "size=256k"}, {"roomy", "size=16m"}},
                                           [&] { return CheckKilledMove(dir.path(), inWriteBack); });
        if (!report) GTEST_SKIP() << "no tmpfs can be mounted here";
        EXPECT_EQ(*report, "");
    }
}

// A run folder's disk that takes the copy and nothing more: without the
// note and the keep mark nothing is written in place. The Replace of that
// file fails with a message that promises no copy, the file stays byte for
// byte, and nothing is left in the run folder.
TEST(RewriteTextFile, NoRoomForTheNoteNoWritingInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "disks are mounted by the superuser";
    const struct {
        const char* name;
        const char* options;
    } cases[] = {
        {"no room for the note", "size=4m,nr_inodes=4"},
        {"no room for the keep mark", "size=4m,nr_inodes=5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lorvane::testsupport::TempDir dir;
        dir.MakeDir("run");
        const std::string original = NumberedLines(100000);
        const std::string file = dir.Write("files/a.txt", original);
        ASSERT_EQ(::link(file.c_str(), (dir / "files/b.txt").c_str()), 0);
        const auto report = WithSmallDisks(dir, {{"run", c.options}}, [&] {
            std::string failures;
            const lorvane::platform::RunFolder copies(dir / "run");
            std::string message;
            try {
                lorvane::views::replace::RewriteTextFile(file, "new\n", copies);
            } catch (const lorvane::views::replace::TFileError& e) {
                message = e.what();
            }
            const std::string expected = "Cannot create file \"" + file + "\". " + std::strerror(ENOSPC);
            if (message != expected) failures += "message: " + message + "\n";
            if (!HoldsOnlyItsLock(copies.path())) failures += "something left in the run folder\n";
            return failures;
        });
        if (!report) GTEST_SKIP() << "no tmpfs can be mounted here";
        EXPECT_EQ(*report, "");
        EXPECT_TRUE(lorvane::testsupport::ReadFile(file) == original) << "the file was written";
    }
}

// A failed write-back whose message the program's end kept from the user
// (a kill or a signal before its box was closed): its note stays, and the
// next start says where the original is kept, keeping no second copy. Once
// the message is told the run folder goes as usual.
TEST(RewriteTextFile, FailedWriteBackEndedBeforeItsBoxIsToldByTheNextStart) {
    if (::geteuid() != 0) GTEST_SKIP() << "disks are mounted by the superuser";
    for (const bool toldInTime : {false, true}) {
        SCOPED_TRACE(toldInTime ? "box closed by the user" : "ended before the box");
        lorvane::testsupport::TempDir dir;
        dir.MakeDir("run");
        dir.MakeDir("full");
        const auto report = WithSmallDisks(dir, {{"full", "size=256k"}}, [&] {
            std::string failures;
            const std::string runs = dir / "run";
            const std::string dataHome = dir / "data";
            ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
            const std::string file = dir / "full/a.txt";
            const std::string original = SparseOriginal(file, 1 << 20);
            if (original.empty() || ::link(file.c_str(), (file + ".link").c_str()) != 0) return std::string("setup\n");
            std::string message;
            {
                const lorvane::platform::RunFolder run(runs);
                try {
                    lorvane::views::replace::RewriteTextFile(file, std::string(1 << 20, 'x'), run);
                } catch (const lorvane::views::replace::TFileError& e) {
                    message = e.what();
                    if (toldInTime && e.Notice() != nullptr) e.Notice()->Told();
                }
            }
            const std::vector<std::string> kept = KeptFiles(dataHome);
            if (kept.size() != 1) return std::to_string(kept.size()) + " kept copies\n";
            if (message.find(kept[0]) == std::string::npos) failures += "message: " + message + "\n";
            const std::vector<std::string> said = lorvane::testsupport::TellingSweep(runs);
            const std::vector<std::string> expected =
                toldInTime ? std::vector<std::string>{} : std::vector<std::string>{LeftWhileWriting(file, kept[0])};
            if (said != expected) failures += "said: " + (said.empty() ? std::string("nothing") : said[0]) + "\n";
            if (KeptFiles(dataHome).size() != 1) failures += "kept again\n";
            if (lorvane::testsupport::ReadFile(kept[0]) != original) failures += "kept copy differs\n";
            if (!std::filesystem::is_empty(runs)) failures += "the run's folder stays\n";
            if (!lorvane::testsupport::TellingSweep(runs).empty()) failures += "told again\n";
            return failures;
        });
        if (!report) GTEST_SKIP() << "no tmpfs can be mounted here";
        EXPECT_EQ(*report, "");
    }
}

}  // namespace
