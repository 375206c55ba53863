// Split sets, archives read through their local headers only, progress
// and message pumping.
#include <algorithm>

#include "archives/core/errorcodes.h"
#include "tests/archives/zip/unziptest.h"
#include "tests/archives/zip/zipwriter.h"

namespace {

using lorvane::ziptest::Make;
using lorvane::ziptest::Member;
using lorvane::ziptest::UnZipTest;

TEST_F(UnZipTest, SplitSetEndsAtTheFirstVolumeChangeWithoutAVolumeHandler) {
    REQUIRE_SHARED_FIXTURE(path, "zip/split-infozip-stored/Infozip.nocomp.multi.zip");
    EXPECT_EQ(Extract(path), 0);
    EXPECT_EQ(zip.ArcType(), lorvane::archives::TArcType::atZipMV);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].code, lorvane::archives::E_EVENT_NOT_ASSIGNED);
    EXPECT_EQ(reports[0].ext, "OnNextVolume");
    EXPECT_EQ(reports[0].volume, path.substr(0, path.size() - 4) + ".z01");
}

TEST_F(UnZipTest, SplitSetsExtractThroughAVolumeHandler) {
    struct Case {
        const char* archive;
        int members;
    };
    // Deflate streams and stored data that cross from one volume into the next.
    const Case cases[] = {
        {"zip/split-infozip-stored/Infozip.nocomp.multi.zip", 3},
        {"zip/split-winzip/WinZip26.nocomp.multi.zip", 3},
        {"zip/split-infozip-deflate/split_zip_created_by_zip.zip", 243},
    };
    std::vector<std::string> asked;
    zip.OnNextVolume = [&asked](lorvane::archives::TZipCommon&, std::string& name, int, bool, bool&) {
        asked.push_back(name);
    };
    for (const Case& c : cases) {
        REQUIRE_SHARED_FIXTURE(path, c.archive);
        SCOPED_TRACE(c.archive);
        reports.clear();
        EXPECT_EQ(Extract(path), c.members);
        EXPECT_TRUE(reports.empty()) << reports.front().code << " " << reports.front().file;
    }
    // Every volume was there: the handler was never needed.
    EXPECT_TRUE(asked.empty());
}

TEST_F(UnZipTest, LastVolumeAloneStopsAtTheFirstMemberOfAnotherVolume) {
    REQUIRE_SHARED_FIXTURE(path, "zip/split-missing-volume/tika_test-documents-spanned.zip");
    EXPECT_EQ(Extract(path), 0);
    EXPECT_EQ(Codes(), (std::vector<int>{lorvane::archives::E_EVENT_NOT_ASSIGNED}));
}

TEST_F(UnZipTest, WithoutAnEndRecordTheLocalHeadersAreWalked) {
    lorvane::ziptest::Layout layout;
    layout.endRecord = false;
    // A folder entry is no folder here; a stored member whose sizes follow
    // its data in a descriptor that does not agree with it gets no file and
    // ends the walk.
    Member folder = Make("dir/", "");
    Member streamed = Make("streamed.txt", "streamed");
    streamed.descriptor = true;
    streamed.statedSize = 99;
    const std::string bytes = lorvane::ziptest::Build(
        {Make("a.txt", "alpha"), Make("dir/b.txt", "bravo", 8), folder, streamed, Make("never.txt", "never")}, layout);
    ExtractBytes(bytes);
    EXPECT_EQ(Read("a.txt"), "alpha");
    EXPECT_EQ(Read("dir/b.txt"), "bravo");
    EXPECT_EQ(Codes(), (std::vector<int>{lorvane::archives::E_OPEN_ERROR, lorvane::archives::E_CRC_ERROR,
                                         lorvane::archives::E_UNSUPPORTED_ARCHIVE}));
    EXPECT_EQ(reports[0].file, out() + "dir/");
    EXPECT_EQ(reports[2].file, out() + "streamed.txt");
    EXPECT_FALSE(Exists("streamed.txt"));
    EXPECT_FALSE(Exists("never.txt"));

    // A data descriptor signature in front of the first header (the first
    // volume of a split set) is passed over.
    reports.clear();
    ExtractBytes("PK\x07\x08" + lorvane::ziptest::Build({Make("c.txt", "charlie")}, layout), "spanned.zip");
    EXPECT_EQ(Read("c.txt"), "charlie");
    EXPECT_TRUE(reports.empty());
}

TEST_F(UnZipTest, ProgressAfterEveryBlockPumpsMessages) {
    std::string text;
    for (int i = 0; i < 30000; ++i) text += std::to_string(i * 2654435761u % 1000003u) + " ";
    int pumps = 0;
    std::vector<int> byFile;
    zip.Pump = [&pumps] { ++pumps; };
    zip.OnProgress = [&byFile](lorvane::archives::TZipCommon&, uint8_t file, uint8_t) { byFile.push_back(file); };
    ExtractBytes(lorvane::ziptest::Build({Make("big.txt", text, 8)}));
    EXPECT_TRUE(reports.empty());
    const size_t blocks = (text.size() + 32767) / 32768;
    EXPECT_EQ(byFile.size(), blocks);
    EXPECT_EQ(byFile.back(), 100);
    // Before every block and at every progress report.
    EXPECT_EQ(pumps, static_cast<int>(2 * blocks));

    // Deflate64 writes its window of 64 KB at a time.
    byFile.clear();
    Extract(lorvane::testsupport::TestData("zip/d64.zip"));
    EXPECT_EQ(byFile, (std::vector<int>{94, 100, 100}));
}

TEST_F(UnZipTest, OldMethodsWriteBlocksOf32KB) {
    REQUIRE_SHARED_FIXTURE(path, "zip/shrink/sc_Zip.shrink.zip");
    std::vector<int> byFile;
    zip.OnProgress = [&byFile](lorvane::archives::TZipCommon&, uint8_t file, uint8_t) { byFile.push_back(file); };
    Extract(path);
    EXPECT_TRUE(reports.empty());
    // TEST.EXE (45056 bytes, shrunk): 32768, then 12288.
    EXPECT_NE(std::find(byFile.begin(), byFile.end(), 73), byFile.end());
}

}  // namespace
