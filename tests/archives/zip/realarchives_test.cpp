// Archives made by real tools extract completely: every method, ZIP64,
// data in front, names in their encodings.
#include <zlib.h>

#include "archives/core/errorcodes.h"
#include "tests/archives/zip/unziptest.h"

namespace {

using lorvane::ziptest::UnZipTest;

uint32_t Crc(const std::string& s) {
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

struct Expected {
    std::string member;  // path below the extraction folder
    uint64_t size;
    uint32_t crc;  // 0: not checked
};

struct Case {
    const char* archive;  // "data:" for the project's own test data
    int members;          // what Extract answers
    std::vector<Expected> files;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.archive; }

std::string PathOf(const std::string& archive) {
    if (archive.rfind("data:", 0) == 0) return lorvane::testsupport::TestData(archive.substr(5));
    return lorvane::testsupport::SharedFixture(archive);
}

class RealArchive : public UnZipTest, public ::testing::WithParamInterface<Case> {};

TEST_P(RealArchive, ExtractsEveryMemberIntact) {
    const Case& c = GetParam();
    const std::string path = PathOf(c.archive);
    if (path.empty()) GTEST_SKIP() << "shared fixture missing";
    EXPECT_EQ(Extract(path), c.members);
    EXPECT_TRUE(reports.empty()) << "first report " << reports.front().code << " " << reports.front().file;
    EXPECT_TRUE(messages.empty());
    for (const Expected& e : c.files) {
        SCOPED_TRACE(e.member);
        const std::string data = Read(e.member);
        EXPECT_EQ(data.size(), e.size);
        if (e.crc != 0) {
            EXPECT_EQ(Crc(data), e.crc);
        }
    }
}

const uint32_t kTestJpg = 0x088814e3u;
const uint32_t kTestExe = 0xcfb109c8u;

INSTANTIATE_TEST_SUITE_P(
    Tools, RealArchive,
    ::testing::Values(
        // Info-ZIP: stored, deflated, a folder entry, a name without extension.
        Case{"data:archives/plain.zip", 3, {{"a.txt", 6, 0}, {"dir/b.txt", 12, 0}, {"README", 7, 0}}},
        // 7-Zip Deflate64 with matches from 40000 bytes back and long lengths.
        Case{"data:zip/d64.zip", 2, {{"far.txt", 70075, 0xbed4cbc2u}, {"other.txt", 560, 0}}},
        Case{"zip/shrink/SHRUNK.ZIP", 2, {{"TEST1.XML", 76, 0}, {"TEST2.XML", 81, 0}}},
        Case{"zip/shrink/zip2_shrink.zip", 1, {{"FIRST.TXT", 1092, 0x22957a6eu}}},
        Case{"zip/shrink/sc_Zip.shrink.zip", 3, {{"TEST.EXE", 45056, kTestExe}, {"TEST.JPG", 40372, kTestJpg}}},
        Case{"zip/reduce/sc_Zip.reduce1.zip", 3, {{"TEST.EXE", 45056, kTestExe}, {"TEST.JPG", 40372, kTestJpg}}},
        Case{"zip/reduce/sc_Zip.reduce2.zip", 3, {{"TEST.EXE", 45056, kTestExe}, {"TEST.JPG", 40372, kTestJpg}}},
        Case{"zip/reduce/sc_Zip.reduce3.zip", 3, {{"TEST.EXE", 45056, kTestExe}, {"TEST.JPG", 40372, kTestJpg}}},
        Case{"zip/reduce/sc_Zip.reduce4.zip", 3, {{"TEST.EXE", 45056, kTestExe}, {"TEST.JPG", 40372, kTestJpg}}},
        Case{"zip/implode/imploding-4Kdict-2trees.zip", 1, {{"HEADER.TXT", 818, 0}}},
        Case{"zip/implode/imploding-8Kdict-3trees.zip", 1, {{"LICENSE.TXT", 11560, 0}}},
        Case{"zip/implode/cc_lorem-ipsum-implode.zip", 1, {{"LOREM.TXT", 144060, 0}}},
        // PKZIP 1.x, 1990: an archive inside the archive.
        Case{"zip/implode/la_test_compat_zip_implode.zip", 5, {{"EDIT.ZIP", 23303, 0}, {"4MAP.DOC", 16100, 0}}},
        Case{"zip/implode/la_test_compat_zip_implode_realloc.zip", 3, {{"VALIDATE.C", 7513, 0}}},
        Case{"zip/implode/sc_Zip.implode.zip",
             3,
             {{"EXE/TEST.EXE", 45056, kTestExe}, {"JPG/TEST.JPG", 40372, kTestJpg}}},
        Case{"zip/deflate64/cc_lorem-ipsum-deflate64.zip", 1, {{"lorem-ipsum.txt", 144060, 0}}},
        Case{"zip/deflate64/sc_Zip.deflate64.zip",
             3,
             {{"exe/test.exe", 45056, kTestExe}, {"jpg/test.jpg", 40372, kTestJpg}}},
        // Sizes after the data: the central directory gives them.
        Case{"zip/deflate64/COMPRESS-380-dd.zip", 5, {{"META-INF/MANIFEST.MF", 25, 0}, {"test1.xml", 610, 0}}},
        Case{"zip/zip64/sc_Zip.zip64.zip", 3, {{"exe/test.exe", 45056, kTestExe}, {"jpg/test.jpg", 40372, kTestJpg}}},
        Case{"zip/zip64/la_test_read_format_zip_zip64a.zip", 1, {{"-", 6, 0}}},
        Case{"zip/zip64/la_test_read_format_zip_zip64b.zip", 1, {{"-", 6, 0}}},
        Case{"zip/zip64/libzip_streamed-zip64.zip", 1, {{"-", 2, 0}}},
        Case{"zip/zip64/dn_zip64ThenExtraData.zip", 1, {{"small.txt", 26, 0}}},
        Case{"zip/sfx/dn_prepended.zip", 1, {{"text.txt", 1277, 0}}},
        Case{"zip/sfx/la_test_read_format_zip_sfx.bin", 2, {{"build.sh", 23, 0}, {"file0", 0, 0}}},
        Case{"zip/sfx/libzip_junk-at-start.zip", 2, {{"test", 5, 0}, {"testdir/test2", 5, 0}}},
        // Offsets that leave the data descriptors out.
        Case{"zip/misc/cc_bla-stored-dd.zip", 2, {{"test1.xml", 610, 0x0f54eacbu}, {"test2.xml", 82, 0xce356c1cu}}},
        Case{"zip/misc/la_test_read_format_zip_filename_utf8_jp.zip",
             2,
             {{"\xe8\xa1\xa8\xe3\x81\xa0\xe3\x82\x88/\xe6\xbc\xa2\xe5\xad\x97.txt", 5, 0}}}));

TEST_F(UnZipTest, ArchiveInsideAnArchiveIsWrittenAsAFile) {
    REQUIRE_SHARED_FIXTURE(path, "zip/implode/la_test_compat_zip_implode.zip");
    Extract(path);
    EXPECT_EQ(Read("EDIT.ZIP").substr(0, 2), "PK");
}

TEST_F(UnZipTest, MemberWithAWrongCrcIsWrittenAndReported) {
    REQUIRE_SHARED_FIXTURE(path, "zip/misc/la_test_read_format_zip.zip");
    EXPECT_EQ(Extract(path), 2);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].code, lorvane::archives::E_CRC_ERROR);
    EXPECT_EQ(reports[0].file, out() + "file2");
    EXPECT_EQ(Read("file2").size(), 18u);
}

TEST_F(UnZipTest, MethodsOutsideTheDecodersAreUnsupported) {
    // 7-Zip's BZip2 (method 12): no file, and not counted.
    EXPECT_EQ(Extract(lorvane::testsupport::TestData("zip/bzip2.zip")), 0);
    EXPECT_EQ(Codes(), (std::vector<int>{lorvane::archives::E_UNSUPPORTED_METHOD}));
    EXPECT_FALSE(Exists("other.txt"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(UnZipTest, StreamedArchiveWithALongComment) {
    // Written to a pipe, so every member's sizes follow its data, with an
    // end record more than 32 KB before the end.
    const std::string streamed =
        lorvane::testsupport::ReadFile(lorvane::testsupport::TestData("zip/streamed-comment.zip"));
    EXPECT_EQ(ExtractBytes(streamed), 2);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(Read("first.txt"), "the needle in a streamed member\n");
    EXPECT_EQ(Read("second.txt"), "a second member with another needle\n");

    // Bytes after the comment leave the end record out of reach, and only
    // the local headers are read: each member's deflate data ends and is
    // followed by a data descriptor that agrees with it, so the walk goes on.
    lorvane::testsupport::ExtractedFolder other;
    lorvane::testsupport::RecordReports(zip, other.reports);
    zip.SetArchiveFile(dir.Write("trailing.zip", streamed + std::string(30000, '\0')));
    zip.SetExtractDir(other.out());
    EXPECT_EQ(zip.Extract(), 2);
    EXPECT_TRUE(other.reports.empty());
    EXPECT_EQ(other.Read("first.txt"), "the needle in a streamed member\n");
    EXPECT_EQ(other.Read("second.txt"), "a second member with another needle\n");
}

}  // namespace
