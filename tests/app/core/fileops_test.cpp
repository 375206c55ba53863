#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/fileops.h"
#include "platform/files/filesizesignal.h"
#include "tests/support/testsupport.h"

using namespace lorvane::app::fileops;
using lorvane::testsupport::ReadFile;
using lorvane::testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

constexpr uint16_t kFlags = FOF_SILENT | FOF_NOCONFIRMATION;

bool Exists(const std::string& p) {
    struct stat st {};
    return lstat(p.c_str(), &st) == 0;
}

bool Copy(const std::vector<std::string>& s, const std::vector<std::string>& d) {
    return ShellFileOperation(s, d, FO_COPY, kFlags);
}
bool Move(const std::vector<std::string>& s, const std::vector<std::string>& d) {
    return ShellFileOperation(s, d, FO_MOVE, kFlags);
}
bool Delete(const std::vector<std::string>& s) { return ShellFileOperation(s, {}, FO_DELETE, kFlags); }

// Sets an environment variable for the scope of a test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(ShellFileOperation, RejectsBadRequests) {
    TempDir dir;
    const std::string f = dir.Write("a.txt", "a");
    EXPECT_FALSE(ShellFileOperation({f}, {dir / "out/"}, 0, kFlags));
    EXPECT_FALSE(ShellFileOperation({f}, {dir / "out/"}, 5, kFlags));
    EXPECT_FALSE(ShellFileOperation({}, {dir / "out/"}, FO_COPY, kFlags));
    EXPECT_FALSE(Copy({f}, {}));
    EXPECT_FALSE(Copy({f, f, f}, {dir / "x/", dir / "y/"}));  // neither one folder nor one per source
    EXPECT_FALSE(Copy({""}, {dir / "out/"}));
    EXPECT_FALSE(Exists(dir / "out"));
    EXPECT_EQ(ReadFile(f), "a");
}

TEST(ShellFileOperation, CopyReplacesCreatesFoldersAndKeepsTheDate) {
    TempDir dir;
    const std::string a = dir.Write("src/a.txt", "new");
    const std::string b = dir.Write("other/a.txt", "second");
    struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, a.c_str(), times, 0), 0);

    // A missing destination folder is created.
    ASSERT_TRUE(Copy({a}, {dir / "out/deep/"}));
    EXPECT_EQ(ReadFile(dir / "out/deep/a.txt"), "new");
    struct stat st {};
    ASSERT_EQ(stat((dir / "out/deep/a.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);

    // An existing file is replaced; two sources of one name into one
    // folder: the second wins and both count.
    dir.Write("out2/a.txt", "old");
    ASSERT_TRUE(Copy({a, b}, {dir / "out2"}));
    EXPECT_EQ(ReadFile(dir / "out2/a.txt"), "second");
    EXPECT_EQ(ReadFile(a), "new");
    // Nothing of the copy's own scratch files is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out2"), fs::directory_iterator{}), 1);

    // One destination per source: a path that is not a folder is the new name.
    ASSERT_TRUE(Copy({a, b}, {dir / "p/one.txt", dir / "q/"}));
    EXPECT_EQ(ReadFile(dir / "p/one.txt"), "new");
    EXPECT_EQ(ReadFile(dir / "q/a.txt"), "second");
    // An existing folder named without a final '/' is still a folder.
    ASSERT_TRUE(Copy({a}, {dir / "q"}));
    EXPECT_EQ(ReadFile(dir / "q/a.txt"), "new");
}

TEST(ShellFileOperation, CopyOrMoveOntoItselfFailsAndLeavesTheFile) {
    TempDir dir;
    const std::string a = dir.Write("a.txt", "keep");
    ASSERT_EQ(link(a.c_str(), (dir / "hard.txt").c_str()), 0);
    struct Case {
        int op;
        std::string dest;
    };
    const std::vector<Case> cases = {
        {FO_COPY, dir.path()},       {FO_COPY, dir / "a.txt"},
        {FO_COPY, dir / "hard.txt"},  // the same file under another name
        {FO_MOVE, dir.path()},       {FO_MOVE, dir / "hard.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ShellFileOperation({a}, {c.dest}, c.op, kFlags)) << c.op << " " << c.dest;
        EXPECT_EQ(ReadFile(a), "keep") << c.op << " " << c.dest;
    }
}

// Folders are copied with their content; links inside are copied as links,
// never followed; a folder is never copied into itself.
TEST(ShellFileOperation, CopyFolder) {
    TempDir dir;
    TempDir outside;
    const std::string secret = outside.Write("secret.txt", "outside");
    dir.Write("tree/a.txt", "a");
    dir.Write("tree/sub/b.txt", "b");
    fs::create_symlink(outside.path(), dir / "tree/linked");
    fs::create_symlink("a.txt", dir / "tree/alias.txt");

    ASSERT_TRUE(Copy({dir / "tree"}, {dir / "copy/"}));
    EXPECT_EQ(ReadFile(dir / "copy/tree/a.txt"), "a");
    EXPECT_EQ(ReadFile(dir / "copy/tree/sub/b.txt"), "b");
    EXPECT_TRUE(fs::is_symlink(dir / "copy/tree/linked"));
    EXPECT_EQ(fs::read_symlink(dir / "copy/tree/alias.txt"), "a.txt");

    // Copying again merges and replaces.
    dir.Write("tree/a.txt", "a2");
    ASSERT_TRUE(Copy({dir / "tree/"}, {dir / "copy"}));
    EXPECT_EQ(ReadFile(dir / "copy/tree/a.txt"), "a2");

    EXPECT_FALSE(Copy({dir / "tree"}, {dir / "tree/sub/"}));
    EXPECT_FALSE(Exists(dir / "tree/sub/tree"));
    EXPECT_FALSE(Copy({dir / "tree"}, {dir.path()}));
    EXPECT_EQ(ReadFile(secret), "outside");
}

// A link given as the source of a copy gives the file it points to.
TEST(ShellFileOperation, CopyOfALinkedFileCopiesItsContent) {
    TempDir dir;
    dir.Write("real.txt", "content");
    fs::create_symlink(dir / "real.txt", dir / "link.txt");
    ASSERT_TRUE(Copy({dir / "link.txt"}, {dir / "out/"}));
    EXPECT_FALSE(fs::is_symlink(dir / "out/link.txt"));
    EXPECT_EQ(ReadFile(dir / "out/link.txt"), "content");
}

TEST(ShellFileOperation, SpecialFilesAreNotCopied) {
    TempDir dir;
    dir.Write("tree/a.txt", "a");
    ASSERT_EQ(mkfifo((dir / "tree/pipe").c_str(), 0600), 0);
    EXPECT_FALSE(Copy({dir / "tree/pipe"}, {dir / "out/"}));
    // The rest of a folder still arrives, but the copy is not complete.
    EXPECT_FALSE(Copy({dir / "tree"}, {dir / "out/"}));
    EXPECT_EQ(ReadFile(dir / "out/tree/a.txt"), "a");
    EXPECT_FALSE(Exists(dir / "out/tree/pipe"));
}

TEST(ShellFileOperation, MoveRenamesReplacesAndMerges) {
    TempDir dir;
    const std::string a = dir.Write("a.txt", "a");
    dir.Write("out/a.txt", "old");
    ASSERT_TRUE(Move({a}, {dir / "out/"}));
    EXPECT_FALSE(Exists(a));
    EXPECT_EQ(ReadFile(dir / "out/a.txt"), "a");

    // Moving again: the file has gone.
    EXPECT_FALSE(Move({a}, {dir / "out/"}));

    dir.Write("t1/x/one.txt", "1");
    dir.Write("t1/keep.txt", "k");
    dir.Write("t2/t1/x/two.txt", "2");
    ASSERT_TRUE(Move({dir / "t1"}, {dir / "t2"}));
    EXPECT_FALSE(Exists(dir / "t1"));
    EXPECT_EQ(ReadFile(dir / "t2/t1/x/one.txt"), "1");
    EXPECT_EQ(ReadFile(dir / "t2/t1/x/two.txt"), "2");
    EXPECT_EQ(ReadFile(dir / "t2/t1/keep.txt"), "k");

    // Not into itself.
    EXPECT_FALSE(Move({dir / "t2"}, {dir / "t2/t1/"}));
    EXPECT_TRUE(Exists(dir / "t2/t1/x/one.txt"));
}

// Across file systems the source goes only after a complete copy.
TEST(ShellFileOperation, MoveAcrossFileSystems) {
    TempDir dir;
    std::unique_ptr<TempDir> other;
    {
        ScopedEnv tmp("TMPDIR", "/dev/shm");
        if (fs::is_directory("/dev/shm") && access("/dev/shm", W_OK) == 0) other = std::make_unique<TempDir>();
    }
    struct stat s1 {};
    struct stat s2 {};
    if (!other || stat(dir.path().c_str(), &s1) != 0 || stat(other->path().c_str(), &s2) != 0 ||
        s1.st_dev == s2.st_dev) {
        GTEST_SKIP() << "no second file system at hand";
    }

    dir.Write("tree/a.txt", "a");
    dir.Write("tree/sub/b.txt", "b");
    fs::create_symlink("a.txt", dir / "tree/alias");
    ASSERT_TRUE(Move({dir / "tree"}, {other->path()}));
    EXPECT_FALSE(Exists(dir / "tree"));
    EXPECT_EQ(ReadFile(other->path() + "tree/sub/b.txt"), "b");
    EXPECT_TRUE(fs::is_symlink(other->path() + "tree/alias"));

    // An incomplete copy keeps the whole source.
    dir.Write("bad/a.txt", "a");
    ASSERT_EQ(mkfifo((dir / "bad/pipe").c_str(), 0600), 0);
    EXPECT_FALSE(Move({dir / "bad"}, {other->path()}));
    EXPECT_EQ(ReadFile(dir / "bad/a.txt"), "a");
    EXPECT_TRUE(Exists(dir / "bad/pipe"));
}

// A copy past the file size limit (ulimit -f) fails in a program started
// as the window is, instead of ending it: the target there stays as it was
// and the copy's scratch file goes.
TEST(ShellFileOperation, CopyPastTheFileSizeLimitFailsAndKeepsTheTarget) {
    TempDir dir;
    const std::string big = dir.Write("src/big.txt", std::string(64 * 1024, 'b'));
    dir.Write("out/big.txt", "old");
    const pid_t pid = fork();
    if (pid == 0) {
        lorvane::platform::IgnoreFileSizeSignal();  // what main() does first
        struct rlimit limit {};
        if (getrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
        limit.rlim_cur = 16 * 1024;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
        _exit(Copy({big}, {dir / "out/"}) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadFile(dir / "out/big.txt"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator{}), 1);
}

// Deletion is final, takes folders with their content, and never follows a
// link: only the link goes.
TEST(ShellFileOperation, DeleteNeverFollowsLinks) {
    TempDir dir;
    TempDir outside;
    const std::string keep = outside.Write("keep.txt", "k");
    dir.Write("tree/a.txt", "a");
    dir.Write("tree/ro/b.txt", "b");
    fs::create_symlink(outside.path(), dir / "tree/out");
    fs::create_symlink(keep, dir / "tree/file-link");
    dir.Write("tree/locked/c.txt", "c");
    ASSERT_EQ(chmod((dir / "tree/ro").c_str(), 0555), 0);
    ASSERT_EQ(chmod((dir / "tree/locked").c_str(), 0), 0);

    ASSERT_TRUE(Delete({dir / "tree"}));
    EXPECT_FALSE(Exists(dir / "tree"));
    EXPECT_EQ(ReadFile(keep), "k");

    fs::create_symlink(outside.path(), dir / "dirlink");
    fs::create_symlink(outside.path(), dir / "dirlink2");
    ASSERT_TRUE(Delete({dir / "dirlink", dir / "dirlink2/"}));
    EXPECT_FALSE(Exists(dir / "dirlink"));
    EXPECT_FALSE(Exists(dir / "dirlink2"));
    EXPECT_EQ(ReadFile(keep), "k");

    EXPECT_FALSE(Delete({dir / "missing"}));
}

TEST(ShellFileOperation, DeleteRefusesRootAndHome) {
    TempDir dir;
    const std::string home = dir.MakeDir("users/me");
    dir.Write("users/me/notes.txt", "n");
    dir.Write("users/me/sub/x.txt", "x");
    ScopedEnv env("HOME", home);

    const std::vector<std::string> refused = {
        "", "/", "//", home, home + "/", dir / "users", dir.path(), home + "/sub/..", home + "/.",
    };
    for (const std::string& p : refused) {
        EXPECT_FALSE(Delete({p})) << p;
        EXPECT_EQ(ReadFile(home + "/notes.txt"), "n") << p;
    }
    ASSERT_TRUE(Delete({home + "/sub"}));
    EXPECT_FALSE(Exists(home + "/sub"));
}

TEST(ShellFileOperation, RenameNeverReplaces) {
    TempDir dir;
    const std::string a = dir.Write("a.txt", "a");
    const std::string b = dir.Write("b.txt", "b");
    EXPECT_FALSE(ShellFileOperation({a}, {b}, FO_RENAME, kFlags));
    EXPECT_EQ(ReadFile(a), "a");
    EXPECT_EQ(ReadFile(b), "b");
    EXPECT_FALSE(ShellFileOperation({a}, {}, FO_RENAME, kFlags));
    ASSERT_TRUE(ShellFileOperation({a}, {dir / "c.txt"}, FO_RENAME, kFlags));
    EXPECT_FALSE(Exists(a));
    EXPECT_EQ(ReadFile(dir / "c.txt"), "a");
}

// Names may hold characters that a list separator or a shell would take
// apart.
TEST(ShellFileOperation, NamesAreTakenAsTheyAre) {
    TempDir dir;
    const std::string odd = dir.Write("a|b $x;\"q\".txt", "odd");
    ASSERT_TRUE(Copy({odd}, {dir / "out/"}));
    EXPECT_EQ(ReadFile(dir / "out/a|b $x;\"q\".txt"), "odd");
    ASSERT_TRUE(Delete({odd}));
    EXPECT_FALSE(Exists(odd));
}

TEST(FileInfo, GetSize) {
    TempDir dir;
    const std::string empty = dir.Write("empty", "");
    const std::string three = dir.Write("three", "abc");
    const std::string big = dir / "big";
    {
        const int fd = open(big.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, 3LL << 30), 0);  // sparse: takes no space
        close(fd);
    }
    struct Case {
        std::string path;
        int64_t size;
    };
    const std::vector<Case> cases = {
        {empty, 0}, {three, 3}, {big, 3LL << 30}, {dir / "missing", -1}, {"", -1}, {dir.path(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(TFileInfo(c.path).GetSize(), c.size) << c.path;
}
