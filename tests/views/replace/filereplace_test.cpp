#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/search/pcreregex.h"
#include "platform/files/filesizesignal.h"
#include "platform/files/replacerecord.h"
#include "platform/files/runfolder.h"
#include "tests/support/testsupport.h"
#include "views/replace/filereplace.h"
#include "views/replace/textfilerewrite.h"

namespace {

// A run folder of its own, away from the files under test.
struct Copies {
    lorvane::testsupport::TempDir parent;
    lorvane::platform::RunFolder run{parent.path()};
};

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
        // As for the search, the text ends at its first NUL byte, also in
        // the middle of a line: every byte from it on stays as it was.
        {std::string("a\0a\nb", 5), std::string("aa\0a\nb", 6), 1},
        {std::string("a\na\r\0a\r\na", 9), std::string("aa\naa\r\0a\r\na", 11), 2},
        {std::string("\0a", 2), std::string("\0a", 2), 0},
        {std::string("ba\0\0a", 5), std::string("baa\0\0a", 6), 1},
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
// replacement) change only where a match was replaced; from the first NUL
// byte on, where the search's text ends, nothing is replaced.
TEST(ReplaceInFile, ChangesOnlyTheReplacedBytes) {
    lorvane::testsupport::TempDir dir;
    using namespace std::string_literals;
    const std::string before = "caf\xE9\r\nno\rcaf\xE9 \x80\x81\x8D\x9F\xFF\n\0caf\xE9\0\r\n\n\r\ncaf\xE9"s;
    const std::string after = "th\xE9\r\nno\rth\xE9 \x80\x81\x8D\x9F\xFF\n\0caf\xE9\0\r\n\n\r\ncaf\xE9"s;
    const std::string file = dir.Write("mixed.txt", before);
    lorvane::app::search::TPcreRegEx re = Pattern("caf\xE9", "th\xE9");
    EXPECT_EQ(lorvane::views::replace::ReplaceInFile(re, file, Copies().run), 2);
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
    EXPECT_EQ(lorvane::views::replace::ReplaceInFile(re, file, Copies().run), 0);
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
    // A folder that gives a new file its own group (set-group-ID) does not
    // give it to the file written in the original's place. Another group
    // takes the superuser.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown((dir / "sub").c_str(), static_cast<uid_t>(-1), 65534), 0);
        ASSERT_EQ(::chmod((dir / "sub").c_str(), 02755), 0);
    }
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    lorvane::views::replace::RewriteTextFile(link, "new\r\n", Copies().run);
    EXPECT_EQ(lorvane::testsupport::ReadFile(file), "new\r\n");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_uid, before.st_uid);
    EXPECT_EQ(st.st_gid, before.st_gid);
    EXPECT_NE(st.st_ino, before.st_ino);

    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir / "sub")) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(RewriteTextFile, MissingFileAndFolderAreErrors) {
    lorvane::testsupport::TempDir dir;
    EXPECT_THROW(lorvane::views::replace::ReadTextFile(dir / "none.txt"), lorvane::views::replace::TFileError);
    EXPECT_THROW(lorvane::views::replace::ReadTextFile(dir.path()), lorvane::views::replace::TFileError);
    EXPECT_THROW(lorvane::views::replace::RewriteTextFile(dir / "none.txt", "x", Copies().run),
                 lorvane::views::replace::TFileError);
    try {
        lorvane::views::replace::ReadTextFile(dir / "none.txt");
    } catch (const lorvane::views::replace::TFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + dir / "none.txt" + "\". No such file or directory");
    }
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
    const Copies copies;
    const auto giveAway = [&](uid_t user) {
        ASSERT_EQ(::chmod(dir.path().c_str(), 0711), 0);
        ASSERT_EQ(::chown(folder.c_str(), user, user), 0);
        ASSERT_EQ(::chown(file.c_str(), user, user), 0);
    };
    const auto refused = [&] {
        try {
            lorvane::views::replace::RewriteTextFile(file, "new", copies.run);
        } catch (const lorvane::views::replace::TFileError&) {
            return true;
        }
        return false;
    };
    EXPECT_EQ(ExitStatusAsOrdinaryUser(giveAway, refused), 0);
    EXPECT_EQ(lorvane::testsupport::ReadFile(file), "original\n");
}

ino_t Inode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The entries of a folder, less a run folder's own lock file and its note
// of the last hidden file written beside a user's file.
int CountEntries(const std::string& folder) {
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name != lorvane::platform::kLockFile && name != lorvane::platform::kHiddenNote) ++entries;
    }
    return entries;
}

// A file with a second name is written over in place: one file, both names
// see the new text, and the passing copy of the original is gone.
TEST(RewriteTextFile, HardLinkedFileIsWrittenInPlace) {
    lorvane::testsupport::TempDir dir;
    const lorvane::platform::RunFolder copies(dir.MakeDir("run"));
    const std::string file = dir.Write("files/a.txt", "a longer original text\n");
    const std::string other = dir / "files/b.txt";
    ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
    const ino_t inode = Inode(file);

    lorvane::views::replace::RewriteTextFile(file, "new\r\n", copies);
    EXPECT_EQ(lorvane::testsupport::ReadFile(file), "new\r\n");
    EXPECT_EQ(lorvane::testsupport::ReadFile(other), "new\r\n");
    EXPECT_EQ(Inode(file), inode);
    EXPECT_EQ(Inode(other), inode);
    EXPECT_EQ(CountEntries(copies.path()), 0);
    EXPECT_EQ(CountEntries(dir / "files"), 2);
}

// A write beyond the file size limit (ulimit -f) fails instead of ending a
// program that started as the window does: the original stays whole, with
// no temporary file beside it and no copy left behind, whether the new text
// was to be renamed into place or written over a file with a second name.
TEST(RewriteTextFile, WriteBeyondTheFileSizeLimitKeepsTheOriginal) {
    struct Case {
        const char* name;
        bool hardLinked;
    };
    const Case cases[] = {{"renamed into place", false}, {"written in place", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lorvane::testsupport::TempDir dir;
        const lorvane::platform::RunFolder copies(dir.MakeDir("run"));
        const std::string original = "original " + std::string(4000, 'o') + "\n";
        const std::string file = dir.Write("files/a.txt", original);
        if (c.hardLinked) {
            ASSERT_EQ(::link(file.c_str(), (dir / "files/b.txt").c_str()), 0);
        }
        const std::string expected = "Cannot write file \"" + file + "\". " + std::strerror(EFBIG);
        const pid_t pid = ::fork();
        if (pid == 0) {
            lorvane::platform::IgnoreFileSizeSignal();  // what main() does first
            struct rlimit limit {};
            if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
            limit.rlim_cur = 8192;
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
            // Three times the text: well beyond the limit.
            lorvane::app::search::TPcreRegEx re = Pattern("o", "ooo");
            try {
                lorvane::views::replace::ReplaceInFile(re, file, copies);
            } catch (const lorvane::views::replace::TFileError& e) {
                ::_exit(e.what() == expected ? 0 : 2);
            }
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        EXPECT_EQ(lorvane::testsupport::ReadFile(file), original);
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir / "files")) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        const std::vector<std::string> expectedNames =
            c.hardLinked ? std::vector<std::string>{"a.txt", "b.txt"} : std::vector<std::string>{"a.txt"};
        EXPECT_EQ(names, expectedNames);
        EXPECT_EQ(CountEntries(copies.path()), 0);
    }
}

// Without a copy of the original nothing is written.
TEST(RewriteTextFile, NoCopyOfTheOriginalNoWriting) {
    lorvane::testsupport::TempDir dir;
    const std::string file = dir.Write("a.txt", "original\n");
    ASSERT_EQ(::link(file.c_str(), (dir / "b.txt").c_str()), 0);
    Copies gone;
    std::filesystem::remove_all(gone.run.path());
    std::string message;
    try {
        lorvane::views::replace::RewriteTextFile(file, "new", gone.run);
    } catch (const lorvane::views::replace::TFileError& e) {
        message = e.what();
    }
    EXPECT_EQ(message, "Cannot create file \"" + file + "\". No such file or directory");
    EXPECT_EQ(lorvane::testsupport::ReadFile(file), "original\n");
}

// The new file takes the original's extended attributes, its access
// control list among them.
TEST(RewriteTextFile, ExtendedAttributesAreKept) {
    lorvane::testsupport::TempDir dir;
    const std::string file = dir.Write("a.txt", "original\n");
    const std::string value = "kept";
    if (::setxattr(file.c_str(), "user.lorvane", value.data(), value.size(), 0) != 0) {
        GTEST_SKIP() << "no user attributes here: " << std::strerror(errno);
    }
    // version 2; owner rw-, user 65534 r--, group r--, mask r--, others ---
    const unsigned char acl[] = {2,    0, 0, 0,                          //
                                 1,    0, 6, 0, 0xFF, 0xFF, 0xFF, 0xFF,  //
                                 2,    0, 4, 0, 0xFE, 0xFF, 0,    0,     //
                                 4,    0, 4, 0, 0xFF, 0xFF, 0xFF, 0xFF,  //
                                 0x10, 0, 4, 0, 0xFF, 0xFF, 0xFF, 0xFF,  //
                                 0x20, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    const bool withAcl = ::setxattr(file.c_str(), "system.posix_acl_access", acl, sizeof acl, 0) == 0;
    const auto get = [&](const char* name) {
        std::vector<char> buf(256);
        const ssize_t n = ::getxattr(file.c_str(), name, buf.data(), buf.size());
        return n < 0 ? std::string("(none)") : std::string(buf.data(), static_cast<size_t>(n));
    };
    const std::string aclBefore = get("system.posix_acl_access");
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    lorvane::views::replace::RewriteTextFile(file, "new\n", Copies().run);
    EXPECT_EQ(lorvane::testsupport::ReadFile(file), "new\n");
    EXPECT_EQ(get("user.lorvane"), value);
    if (withAcl) {
        EXPECT_EQ(get("system.posix_acl_access"), aclBefore);
    }
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
}

// Where no new file can take the original's place as the same file, the
// original is written over in place, and the copy goes: a folder that
// takes no new file, an owner that cannot be given to one, an attribute the
// user may read but not set (only the superuser sets the security ones).
TEST(RewriteTextFile, FileThatCannotBeReplacedIsWrittenInPlace) {
    struct Case {
        const char* name;
        mode_t folderMode;
        bool fileIsTheUsers;
        bool folderIsTheUsers;
        const char* guardedAttribute;
    };
    const Case cases[] = {
        {"folder takes no new file", 0555, true, false, nullptr},
        {"owner cannot be kept", 0777, false, true, nullptr},
        {"attribute cannot be set", 0777, true, true, "security.lorvane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A file of someone else's, or a guarded attribute, takes the superuser.
        if ((!c.fileIsTheUsers || c.guardedAttribute != nullptr) && ::geteuid() != 0) continue;
        lorvane::testsupport::TempDir dir;
        const lorvane::platform::RunFolder copies(dir.MakeDir("run"));
        const std::string folder = dir.MakeDir("files");
        const std::string file = dir.Write("files/a.txt", "a longer original text\n");
        ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
        const ino_t inode = Inode(file);
        struct stat before {};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);
        const auto prepare = [&](uid_t user) {
            ASSERT_EQ(::chmod(dir.path().c_str(), 0711), 0);
            ASSERT_EQ(::chown(copies.path().c_str(), user, user), 0);
            if (c.fileIsTheUsers) {
                ASSERT_EQ(::chown(file.c_str(), user, user), 0);
            }
            if (c.folderIsTheUsers) {
                ASSERT_EQ(::chown(folder.c_str(), user, user), 0);
            }
            if (c.guardedAttribute != nullptr) {
                ASSERT_EQ(::setxattr(file.c_str(), c.guardedAttribute, "1", 1, 0), 0) << std::strerror(errno);
            }
        };
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        const auto rewritten = [&] {
            lorvane::views::replace::RewriteTextFile(file, "new\n", copies);
            return true;
        };
        EXPECT_EQ(ExitStatusAsOrdinaryUser(prepare, rewritten), 0);
        ::chmod(folder.c_str(), 0755);

        EXPECT_EQ(lorvane::testsupport::ReadFile(file), "new\n");
        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, inode);
        EXPECT_EQ(after.st_uid, ::geteuid() == 0 && c.fileIsTheUsers ? 65534u : before.st_uid);
        EXPECT_EQ(CountEntries(copies.path()), 0);
        EXPECT_EQ(CountEntries(folder), 1);
        if (c.guardedAttribute != nullptr) {
            EXPECT_EQ(::getxattr(file.c_str(), c.guardedAttribute, nullptr, 0), 1);
        }
    }
}

}  // namespace
