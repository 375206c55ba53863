/*
 * Checks the archive core's file and memory streams in a temporary directory. It covers failed
 * opens of a missing file, a folder and a named pipe, creation that truncates an existing file,
 * 64-bit seeks past 4 GB, refusing to create through a symbolic link, and fixed-length reads that
 * pad with zeros.
 */
#include "archives/core/streams.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/testsupport.h"

namespace lorvane::archives {
namespace {

TEST(FileStream32, FailedOpenGivesNegativeHandleWithoutThrowing) {
    testsupport::TempDir dir;
    dir.MakeDir("folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    // All three paths must fail, and the failed stream must answer reads and writes with 0 rather
    // than throwing.
    for (const std::string& path : {dir / "missing.zip", dir / "folder", dir / "pipe"}) {
        TFileStream32 s(path, fmOpenRead | fmShareDenyWrite);
        EXPECT_LT(s.Handle(), 0) << path;
        uint8_t b[4];
        EXPECT_EQ(s.Read(b, 4), 0);
        EXPECT_EQ(s.Write(b, 4), 0);
    }
}

TEST(FileStream32, CreateTruncatesAndReadsBackWith64BitPositions) {
    testsupport::TempDir dir;
    const std::string path = dir.Write("f.bin", "old contents that are longer");
    {
        TFileStream32 s(path, fmCreate);
        ASSERT_GE(s.Handle(), 0);
        EXPECT_EQ(s.Write("abcdef", 6), 6);
        // Beyond 4 GB (a sparse file: nothing is written there).
        const int64_t far = (int64_t{5} << 30) + 3;
        EXPECT_EQ(s.Seek(far, soFromBeginning), far);
        // Seeking back by far - 2 from position far lands at 2. The read then gets bytes 2 and 3,
        // "cd", and Size stays 6 because the far seek wrote nothing.
        EXPECT_EQ(s.Seek(-far + 2, soFromCurrent), 2);
        char c[2];
        EXPECT_EQ(s.Read(c, 2), 2);
        EXPECT_EQ(std::string(c, 2), "cd");
        EXPECT_EQ(s.Size(), 6);
        EXPECT_EQ(s.Position(), 4);
    }
    EXPECT_EQ(testsupport::ReadFile(path), "abcdef");
}

TEST(FileStream32, CreateDoesNotWriteThroughASymbolicLink) {
    testsupport::TempDir dir;
    const std::string target = dir.Write("target.txt", "keep");
    ASSERT_EQ(::symlink(target.c_str(), (dir / "link").c_str()), 0);
    TFileStream32 s(dir / "link", fmCreate);
    EXPECT_LT(s.Handle(), 0);
    EXPECT_EQ(testsupport::ReadFile(target), "keep");
}

TEST(FileStream32, ReadFixedStringPadsAndAlwaysAdvances) {
    TMemoryStream32 m(std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e'});
    int64_t pos = 3;
    std::string s;
    // Reading 4 bytes from position 3 of a 5-byte stream finds only "de". The other 2 bytes come
    // back as zeros, yet pos still advances by the full 4.
    ReadFixedString(m, pos, 4, s);
    EXPECT_EQ(s, std::string("de\0\0", 4));
    EXPECT_EQ(pos, 7);
    // Starting wholly past the end gives all zeros, and pos goes from 7 to 9.
    ReadFixedString(m, pos, 2, s);
    EXPECT_EQ(s, std::string("\0\0", 2));
    EXPECT_EQ(pos, 9);
}

}  // namespace
}  // namespace lorvane::archives
