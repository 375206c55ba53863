/*
 * Checks the path helpers used beside archives: string tails and tokens, name lengths, directory
 * creation, existence checks, and file lookups that ignore letter case. Each test makes its own
 * TempDir, so no test sees another's files.
 */
#include "archives/core/paths.h"

#include <gtest/gtest.h>

#include "tests/support/testsupport.h"

namespace lorvane::archives {
namespace {

TEST(Paths, AppendDirTailAndCutToken) {
    // A slash is added only when missing, and an empty path stays empty.
    EXPECT_EQ(AppendDirTail(""), "");
    EXPECT_EQ(AppendDirTail("/t/a.zip"), "/t/a.zip/");
    EXPECT_EQ(AppendDirTail("/t/"), "/t/");
    std::string s = "A B C";
    // The text before the first separator is returned and removed from `s` together with the
    // separator; without a separator all of it is taken and `s` is left empty.
    EXPECT_EQ(CutToken(s, ' '), "A");
    EXPECT_EQ(s, "B C");
    s = "AB";
    EXPECT_EQ(CutToken(s, ' '), "AB");
    EXPECT_EQ(s, "");
    // The extension is not counted, so both spellings give 6.
    EXPECT_EQ(NameLength("readme.txt"), 6);
    EXPECT_EQ(NameLength("readme"), 6);
    // The result wraps at 256: 300 characters give 44.
    EXPECT_EQ(NameLength(std::string(300, 'a')), 300 % 256);
    EXPECT_TRUE(IsUncPath("\\\\s"));
    EXPECT_FALSE(IsUncPath("\\\\"));
    EXPECT_EQ(SlashToBackslash("a/b/c"), "a\\b\\c");
}

TEST(Paths, ForceDirectoriesAndExistence) {
    testsupport::TempDir dir;
    EXPECT_TRUE(ForceDirectories(dir / "a/b/c"));
    EXPECT_TRUE(IsDirectory(dir / "a/b/c"));
    EXPECT_TRUE(ForceDirectories(dir / "a/b/c/"));
    const std::string file = dir.Write("a/f.txt", "x");
    // Creation fails where a component of the path is a regular file.
    EXPECT_FALSE(ForceDirectories(file + "/sub"));
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(dir / "a"));
    // Wildcard patterns count as existing when any file matches.
    EXPECT_TRUE(PathExists(dir / "a/*.txt"));
    EXPECT_FALSE(PathExists(dir / "a/*.doc"));
    EXPECT_TRUE(PathExists(dir / "a"));
}

// Names written in archives and cabinets often differ in letter case from
// the files beside them; the lookup must still find regular files only.
TEST(Paths, CaselessLookupBesideAFile) {
    testsupport::TempDir dir;
    const std::string exact = dir.Write("Data.CAB", "x");
    dir.MakeDir("folder.cab");
    EXPECT_EQ(FindFileCaseless(dir.path(), "Data.CAB"), exact);
    EXPECT_EQ(FindFileCaseless(dir.path(), "data.cab"), exact);
    EXPECT_EQ(FindFileCaseless(dir.path(), "FOLDER.CAB"), "");
    EXPECT_EQ(FindFileCaseless(dir.path(), "data.ca"), "");
    for (const char* odd : {"", ".", ".."}) EXPECT_EQ(FindFileCaseless(dir.path(), odd), "") << odd;
    EXPECT_EQ(FindFileCaseless(dir / "missing/", "data.cab"), "");

    EXPECT_EQ(MatchFileCaseless(dir / "DATA.cab"), exact);
    // When nothing matches, the path comes back unchanged, a directory's included.
    EXPECT_EQ(MatchFileCaseless(dir / "other.cab"), dir / "other.cab");
    EXPECT_EQ(MatchFileCaseless(dir.path()), dir.path());
}

}  // namespace
}  // namespace lorvane::archives
