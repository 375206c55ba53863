#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>

#include "platform/files/runfolder.h"
#include "tests/support/testsupport.h"
#include "views/replace/keptcopy.h"
#include "views/replace/textfilerewrite.h"

namespace {

// Sets an environment variable (or unsets it: nullopt) for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(KeptFolder, DataHomeWhenAbsoluteElseTheHomeFolders) {
    const ScopedEnv home("HOME", "/home/someone");
    const struct {
        std::optional<std::string> dataHome;
        std::string folder;
    } cases[] = {
        {std::nullopt, "/home/someone/.local/share/Lorvane/kept/"},
        {"", "/home/someone/.local/share/Lorvane/kept/"},
        {"relative/share", "/home/someone/.local/share/Lorvane/kept/"},
        {"/data", "/data/Lorvane/kept/"},
        {"/data/", "/data/Lorvane/kept/"},
    };
    for (const auto& c : cases) {
        const ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(lorvane::views::replace::KeptFolder(), c.folder) << c.dataHome.value_or("(unset)");
    }
}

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

}  // namespace
