#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "app/search/pcreregex.h"
#include "tests/support/testsupport.h"
#include "views/replace/filereplace.h"
#include "views/replace/textfilerewrite.h"

namespace {

lorvane::app::search::TPcreRegEx Pattern(const std::string& pattern, const std::string& replacement) {
    lorvane::app::search::TPcreRegEx re;
    re.SetRegEx(pattern);
    re.SetReplacement(replacement);
    return re;
}

// Outside the replaced matches the text comes back byte for byte: each line
// keeps its own line end, a last line without one stays so.
TEST(ReplaceInText, LinesKeepTheirOwnEnds) {
    struct Case {
        std::string text;
        std::string expected;
        int64_t occurrences;
    };
    const Case cases[] = {
        {"", "", 0},
        {"x", "x", 0},
        {"x\ny\rz\r\n", "x\ny\rz\r\n", 0},
        {"x\r\r\n\n", "x\r\r\n\n", 0},
        {"\n\n", "\n\n", 0},
        {"banana\nabc", "baanaanaa\naabc", 4},
        {"a\r\na\ra\n", "aa\r\naa\raa\n", 3},
        {"a\r", "aa\r", 1},
        {std::string("a\0a\nb", 5), std::string("aa\0aa\nb", 7), 2},  // a NUL byte is text like any other
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        lorvane::app::search::TPcreRegEx re = Pattern("a", "aa");
        int64_t n = 0;
        EXPECT_EQ(lorvane::views::replace::ReplaceInText(re, c.text, n), c.expected);
        EXPECT_EQ(n, c.occurrences);
    }
}

// A pattern that ends at the end of the subject sees each line on its own.
TEST(ReplaceInText, EachLineIsItsOwnSubject) {
    lorvane::app::search::TPcreRegEx re = Pattern("^(\\w+)$", "[\\U1]");
    int64_t n = 0;
    EXPECT_EQ(lorvane::views::replace::ReplaceInText(re, "one\r\ntwo three\nfour", n), "[ONE]\r\ntwo three\n[FOUR]");
    EXPECT_EQ(n, 2);
}

// Whole files, byte for byte: mixed line ends, a missing final line end,
// NUL bytes and Windows-1252 bytes (also in the pattern and the
// replacement) change only where a match was replaced.
TEST(ReplaceInFile, ChangesOnlyTheReplacedBytes) {
    lorvane::testsupport::TempDir dir;
    using namespace std::string_literals;
    const std::string before = "caf\xE9\r\nno\rcaf\xE9 \x80\x81\x8D\x9F\xFF\n\0caf\xE9\0\r\n\n\r\ncaf\xE9"s;
    const std::string after = "th\xE9\r\nno\rth\xE9 \x80\x81\x8D\x9F\xFF\n\0th\xE9\0\r\n\n\r\nth\xE9"s;
    const std::string file = dir.Write("mixed.txt", before);
    lorvane::app::search::TPcreRegEx re = Pattern("caf\xE9", "th\xE9");
    EXPECT_EQ(lorvane::views::replace::ReplaceInFile(re, file), 4);
    EXPECT_EQ(lorvane::testsupport::ReadFile(file), after);
}

// A file in which nothing was replaced is not written: its bytes and its
// modification time stay.
TEST(ReplaceInFile, FileWithoutMatchIsNotWritten) {
    lorvane::testsupport::TempDir dir;
    const std::string text = "no match\nhere";
    const std::string file = dir.Write("plain.txt", text);
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), old, 0), 0);
    lorvane::app::search::TPcreRegEx re = Pattern("cat", "dog");
    EXPECT_EQ(lorvane::views::replace::ReplaceInFile(re, file), 0);
    EXPECT_EQ(lorvane::testsupport::ReadFile(file), text);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
}

TEST(RewriteTextFile, KeepsPermissionsAndLinksAndLeavesNoTemporaryFile) {
    lorvane::testsupport::TempDir dir;
    const std::string file = dir.Write("sub/a.txt", "old\n");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    const std::string link = dir / "link.txt";
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);

    lorvane::views::replace::RewriteTextFile(link, "new\r\n");
    EXPECT_EQ(lorvane::testsupport::ReadFile(file), "new\r\n");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir / "sub")) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(RewriteTextFile, MissingFileAndFolderAreErrors) {
    lorvane::testsupport::TempDir dir;
    EXPECT_THROW(lorvane::views::replace::ReadTextFile(dir / "none.txt"), lorvane::views::replace::TFileError);
    EXPECT_THROW(lorvane::views::replace::ReadTextFile(dir.path()), lorvane::views::replace::TFileError);
    EXPECT_THROW(lorvane::views::replace::RewriteTextFile(dir / "none.txt", "x"), lorvane::views::replace::TFileError);
    try {
        lorvane::views::replace::ReadTextFile(dir / "none.txt");
    } catch (const lorvane::views::replace::TFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + dir / "none.txt" + "\". No such file or directory");
    }
}

// A write that fails half-way (here: beyond the process's file size limit)
// leaves the original whole and no temporary file behind.
TEST(RewriteTextFile, FailedWriteKeepsTheOriginal) {
    lorvane::testsupport::TempDir dir;
    const std::string file = dir.Write("a.txt", "original\n");
    const std::string big(64 * 1024, 'x');

    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    std::string message;
    try {
        lorvane::views::replace::RewriteTextFile(file, big);
    } catch (const lorvane::views::replace::TFileError& e) {
        threw = true;
        message = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);

    EXPECT_TRUE(threw);
    EXPECT_EQ(message.rfind("Cannot write file \"" + file + "\". ", 0), 0u) << message;
    EXPECT_EQ(lorvane::testsupport::ReadFile(file), "original\n");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1);
}

// The exit status of `check` run in a child process as an ordinary user: the
// superuser may write any file, so as root the child first becomes the
// unprivileged user 65534 and `prepare` hands it what it needs. 127 when
// the child could not give up its rights.
int ExitStatusAsOrdinaryUser(const std::function<void(uid_t)>& prepare, const std::function<bool()>& check) {
    constexpr uid_t kNobody = 65534;
    const bool root = ::geteuid() == 0;
    if (root) prepare(kNobody);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(127);
        bool ok = false;
        try {
            ok = check();
        } catch (...) {
        }
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Renaming would get round a read-only file; writing it would not. The
// folder is the user's own, so only the file's mode stands in the way.
TEST(RewriteTextFile, ReadOnlyFileIsRefused) {
    lorvane::testsupport::TempDir dir;
    const std::string folder = dir.MakeDir("own");
    const std::string file = dir.Write("own/a.txt", "original\n");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    const auto giveAway = [&](uid_t user) {
        ASSERT_EQ(::chmod(dir.path().c_str(), 0711), 0);
        ASSERT_EQ(::chown(folder.c_str(), user, user), 0);
        ASSERT_EQ(::chown(file.c_str(), user, user), 0);
    };
    const auto refused = [&] {
        try {
            lorvane::views::replace::RewriteTextFile(file, "new");
        } catch (const lorvane::views::replace::TFileError&) {
            return true;
        }
        return false;
    };
    EXPECT_EQ(ExitStatusAsOrdinaryUser(giveAway, refused), 0);
    EXPECT_EQ(lorvane::testsupport::ReadFile(file), "original\n");
}

}  // namespace
