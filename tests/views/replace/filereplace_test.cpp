#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "filereplace.h"
#include "pcreregex.h"
#include "testsupport.h"
#include "textfilerewrite.h"

namespace {

search::TPcreRegEx Pattern(const std::string& pattern, const std::string& replacement) {
    search::TPcreRegEx re;
    re.SetRegEx(pattern);
    re.SetReplacement(replacement);
    return re;
}

TEST(ReplaceInText, LinesComeBackEndingInCrLf) {
    struct Case {
        std::string text;
        std::string expected;
        int64_t occurrences;
    };
    const Case cases[] = {
        {"", "", 0},
        {"x", "x\r\n", 0},  // nothing matched: still a final line break
        {"x\ny\rz\r\n", "x\r\ny\r\nz\r\n", 0},
        {"x\r\r\n\n", "x\r\n\r\n\r\n", 0},
        {"banana\nabc", "baanaanaa\r\naabc\r\n", 4},
        {std::string("a\0a\nb", 5), std::string("aa\0aa\r\nb\r\n", 10), 2},  // a NUL byte is text like any other
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        search::TPcreRegEx re = Pattern("a", "aa");
        int64_t n = 0;
        EXPECT_EQ(replace::ReplaceInText(re, c.text, n), c.expected);
        EXPECT_EQ(n, c.occurrences);
    }
}

// A pattern that ends at the end of the subject sees each line on its own.
TEST(ReplaceInText, EachLineIsItsOwnSubject) {
    search::TPcreRegEx re = Pattern("^(\\w+)$", "[\\U1]");
    int64_t n = 0;
    EXPECT_EQ(replace::ReplaceInText(re, "one\r\ntwo three\nfour", n), "[ONE]\r\ntwo three\r\n[FOUR]\r\n");
    EXPECT_EQ(n, 2);
}

TEST(RewriteTextFile, KeepsPermissionsAndLinksAndLeavesNoTemporaryFile) {
    testsupport::TempDir dir;
    const std::string file = dir.Write("sub/a.txt", "old\n");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    const std::string link = dir / "link.txt";
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);

    replace::RewriteTextFile(link, "new\r\n");
    EXPECT_EQ(testsupport::ReadFile(file), "new\r\n");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir / "sub")) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(RewriteTextFile, MissingFileAndFolderAreErrors) {
    testsupport::TempDir dir;
    EXPECT_THROW(replace::ReadTextFile(dir / "none.txt"), replace::TFileError);
    EXPECT_THROW(replace::ReadTextFile(dir.path()), replace::TFileError);
    EXPECT_THROW(replace::RewriteTextFile(dir / "none.txt", "x"), replace::TFileError);
    try {
        replace::ReadTextFile(dir / "none.txt");
    } catch (const replace::TFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + dir / "none.txt" + "\". No such file or directory");
    }
}

// A write that fails half-way (here: beyond the process's file size limit)
// leaves the original whole and no temporary file behind.
TEST(RewriteTextFile, FailedWriteKeepsTheOriginal) {
    testsupport::TempDir dir;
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
        replace::RewriteTextFile(file, big);
    } catch (const replace::TFileError& e) {
        threw = true;
        message = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);

    EXPECT_TRUE(threw);
    EXPECT_EQ(message.rfind("Cannot write file \"" + file + "\". ", 0), 0u) << message;
    EXPECT_EQ(testsupport::ReadFile(file), "original\n");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1);
}

// Renaming would get round a read-only file; writing it would not.
TEST(RewriteTextFile, ReadOnlyFileIsRefused) {
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write any file";
    testsupport::TempDir dir;
    const std::string file = dir.Write("a.txt", "original\n");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    EXPECT_THROW(replace::RewriteTextFile(file, "new"), replace::TFileError);
    EXPECT_EQ(testsupport::ReadFile(file), "original\n");
}

}  // namespace
