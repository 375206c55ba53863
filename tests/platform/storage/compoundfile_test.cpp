/*
 * Checks that CompoundFile reads back what the test writer produces and what real files contain.
 * The tests cover byte-exact streams in both versions, root listing order, case-blind lookup by
 * name, seeking, and FAT lists continued in DIFAT sectors. They also cover opening from paths,
 * telling compound files from other files, and streams at known places in fixture documents.
 */
#include "platform/storage/compoundfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/platform/storage/cfbwriter.h"
#include "tests/support/testsupport.h"

namespace {

using lorvane::platform::storage::CompoundFile;
using lorvane::platform::storage::MemorySource;
using lorvane::platform::storage::StorageErrc;
using lorvane::platform::storage::StorageError;

// Bytes vary with the seed, and the i >> 8 term shifts each 256-byte block; data misplaced by a
// multiple of 256 bytes, such as a wrong sector, therefore does not match by accident.
std::string Pattern(size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
    return s;
}

// Reads the image's bytes through a MemorySource without touching the disk.
CompoundFile Open(const lorvane::cfbtest::Image& img) {
    return CompoundFile(std::make_shared<MemorySource>(img.bytes));
}

std::vector<std::u16string> Names(const std::vector<lorvane::platform::storage::DirectoryEntry>& entries) {
    std::vector<std::u16string> names;
    for (const auto& e : entries) names.push_back(e.name);
    return names;
}

class CompoundFileVersions : public ::testing::TestWithParam<int> {};

// Streams on both sides of the mini-stream cutoff and of sector boundaries
// come back byte for byte, whole and in odd-sized pieces.
TEST_P(CompoundFileVersions, StreamsReadBackExactly) {
    // 0 has no chain; 63, 64 and 65 straddle one mini sector. 4095 is the largest mini stream and
    // 4096 the smallest regular one, while 9000 and 70000 span many sectors of either size.
    const std::vector<size_t> sizes = {0, 1, 63, 64, 65, 4095, 4096, 4097, 9000, 70000};
    std::vector<lorvane::cfbtest::Node> nodes;
    for (size_t i = 0; i < sizes.size(); ++i) {
        // Names sA through sJ share a length, so they sort by their letter.
        nodes.push_back(lorvane::cfbtest::StreamNode(u"s" + std::u16string(1, static_cast<char16_t>(u'A' + i)),
                                                     Pattern(sizes[i], static_cast<unsigned>(i))));
    }
    const lorvane::cfbtest::Image img = lorvane::cfbtest::WriteCompoundFile(nodes, {GetParam(), 0});
    const CompoundFile cf = Open(img);
    EXPECT_EQ(cf.MajorVersion(), GetParam());
    EXPECT_EQ(cf.SectorSize(), GetParam() == 4 ? 4096u : 512u);

    for (size_t i = 0; i < sizes.size(); ++i) {
        SCOPED_TRACE(sizes[i]);
        const std::u16string name = nodes[i].name;
        lorvane::platform::storage::Stream s = cf.OpenStream(name);
        ASSERT_EQ(s.Size(), sizes[i]);
        EXPECT_EQ(s.ReadAll(), nodes[i].data);

        std::string pieces;
        // 77 divides none of 64, 512 or 4096, so successive reads start and end inside sectors and
        // cross their boundaries.
        char buf[77];
        // The loop must recover the whole stream after ReadAll, so the test expects ReadAll to
        // leave the read position at the start; Read returns 0 once the end is reached.
        for (size_t got; (got = s.Read(buf, sizeof buf)) > 0;) pieces.append(buf, got);
        EXPECT_EQ(pieces, nodes[i].data);
        EXPECT_EQ(s.Position(), sizes[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(V3AndV4, CompoundFileVersions, ::testing::Values(3, 4));

TEST(CompoundFile, RootElementsComeInStorageOrder) {
    // The format orders names by length first, then without regard to case.
    const lorvane::cfbtest::Image img = lorvane::cfbtest::WriteCompoundFile({
        lorvane::cfbtest::StreamNode(u"WordDocument", "w"),
        lorvane::cfbtest::StreamNode(u"1Table", "t"),
        lorvane::cfbtest::StreamNode(u"\x05SummaryInformation", "s"),
        lorvane::cfbtest::StorageNode(u"ObjectPool", {lorvane::cfbtest::StreamNode(u"inner", "i")}),
        lorvane::cfbtest::StreamNode(u"abc", "a"),
        lorvane::cfbtest::StreamNode(u"ABD", "b"),
        lorvane::cfbtest::StreamNode(u"z", "z"),
    });
    const CompoundFile cf = Open(img);
    const std::vector<lorvane::platform::storage::DirectoryEntry> root = cf.RootEntries();
    // Lengths 1, 3, 3, 6, 10, 12 and 19 settle most of the order; abc precedes ABD because case is
    // folded and C is less than D. root[4] is ObjectPool, the only storage, and root[5] is
    // WordDocument.
    EXPECT_EQ(Names(root), (std::vector<std::u16string>{u"z", u"abc", u"ABD", u"1Table", u"ObjectPool", u"WordDocument",
                                                        u"\x05SummaryInformation"}));
    EXPECT_TRUE(root[4].isStorage);
    EXPECT_FALSE(root[5].isStorage);
    EXPECT_EQ(root[5].size, 1u);
    EXPECT_EQ(Names(cf.Children(root[4].id)), std::vector<std::u16string>{u"inner"});
    // A stream's children are expected to be an empty list rather than an error.
    EXPECT_TRUE(cf.Children(root[5].id).empty());
}

TEST(CompoundFile, LookupByNameIgnoresAsciiCaseAndRejectsStorages) {
    const lorvane::cfbtest::Image img = lorvane::cfbtest::WriteCompoundFile({
        lorvane::cfbtest::StreamNode(u"Workbook", "BIFF"),
        lorvane::cfbtest::StorageNode(u"Macros", {}),
    });
    const CompoundFile cf = Open(img);
    EXPECT_EQ(cf.OpenStream(u"WORKBOOK").ReadAll(), "BIFF");
    ASSERT_TRUE(cf.FindRootEntry(u"workbook").has_value());
    EXPECT_EQ(cf.FindRootEntry(u"workbook")->name, u"Workbook");
    EXPECT_FALSE(cf.FindRootEntry(u"Book").has_value());

    // Both a missing name and a storage's name must fail with StreamNotFound; reaching ADD_FAILURE
    // means nothing was thrown.
    for (const std::u16string name : {u"Book", u"Macros"}) {
        try {
            (void)cf.OpenStream(name);
            ADD_FAILURE() << "opened a stream that is not there";
        } catch (const StorageError& e) {
            EXPECT_EQ(e.code(), StorageErrc::StreamNotFound);
        }
    }
}

TEST(CompoundFile, SeekAndReadNearTheEnd) {
    const std::string data = Pattern(5000, 3);
    // 5000 bytes exceeds the 4096 cutoff, so x is a regular stream in ten 512-byte sectors.
    const CompoundFile cf = Open(lorvane::cfbtest::WriteCompoundFile({lorvane::cfbtest::StreamNode(u"x", data)}));
    lorvane::platform::storage::Stream s = cf.OpenStream(u"x");
    char buf[100];
    s.Seek(4990);
    // Only the 10 bytes from 4990 to 5000 remain, so a 100-byte read returns 10.
    ASSERT_EQ(s.Read(buf, sizeof buf), 10u);
    EXPECT_EQ(std::string(buf, 10), data.substr(4990));
    EXPECT_EQ(s.Read(buf, sizeof buf), 0u);
    s.Seek(1u << 30);  // past the end is allowed and reads nothing
    EXPECT_EQ(s.Read(buf, sizeof buf), 0u);
    s.Seek(511);  // across a sector boundary
    ASSERT_EQ(s.Read(buf, 2), 2u);
    EXPECT_EQ(std::string(buf, 2), data.substr(511, 2));
}

TEST(CompoundFile, FatListContinuesInDifatSectors) {
    // 240 spare FAT sectors push the FAT's own list through two DIFAT sectors.
    const std::string big = Pattern(20000, 9);
    const lorvane::cfbtest::Image img = lorvane::cfbtest::WriteCompoundFile(
        {lorvane::cfbtest::StreamNode(u"big", big), lorvane::cfbtest::StreamNode(u"small", "tiny")}, {3, 240});
    // 20000 bytes take 40 sectors; with the mini stream, mini FAT and directory sectors, the
    // writer settles on 243 FAT sectors, 134 of them listed beyond the header.
    ASSERT_EQ(img.difatSectors.size(), 2u);
    const CompoundFile cf = Open(img);
    EXPECT_EQ(cf.OpenStream(u"big").ReadAll(), big);
    EXPECT_EQ(cf.OpenStream(u"small").ReadAll(), "tiny");
}

TEST(CompoundFile, OpensFilesAndTellsThemApart) {
    lorvane::testsupport::TempDir dir;
    const std::string cfb =
        dir.Write("a.doc", lorvane::cfbtest::WriteCompoundFile({lorvane::cfbtest::StreamNode(u"x", "1")}).bytes);
    // 20 bytes that lack the compound-file signature.
    const std::string plain = dir.Write("b.doc", std::string("\xDB\xA5-plain Word 2 file", 20));
    EXPECT_TRUE(CompoundFile::IsCompoundFile(cfb));
    EXPECT_FALSE(CompoundFile::IsCompoundFile(plain));
    EXPECT_FALSE(CompoundFile::IsCompoundFile(dir / "missing.doc"));
    // A directory also gives false rather than an exception.
    EXPECT_FALSE(CompoundFile::IsCompoundFile(dir.path()));
    // A FIFO without a writer would block an ordinary open.
    ASSERT_EQ(mkfifo((dir / "fifo.doc").c_str(), 0600), 0);
    EXPECT_FALSE(CompoundFile::IsCompoundFile(dir / "fifo.doc"));

    // The stream keeps what it needs after the file object is gone.
    lorvane::platform::storage::Stream s;
    {
        CompoundFile cf(cfb);
        s = cf.OpenStream(u"x");
    }
    // cf was destroyed at the closing brace, yet the stream must still read its one byte.
    EXPECT_EQ(s.ReadAll(), "1");

    try {
        // The constructor throws CannotOpen for the same missing path that IsCompoundFile only
        // answers false for.
        CompoundFile cf(dir / "missing.doc");
        ADD_FAILURE() << "opened a missing file";
    } catch (const StorageError& e) {
        EXPECT_EQ(e.code(), StorageErrc::CannotOpen);
    }
}

// Real files: the Word and Excel streams are where those programs put them.
TEST(CompoundFile, ReadsRealDocumentsAndWorkbooks) {
    struct Case {
        const char* file;
        const char16_t* stream;
        unsigned char first0, first1;
    };
    const Case cases[] = {
        {"doc/poi_Word6.doc", u"WordDocument", 0xDC, 0xA5},
        {"doc/tika_testWORD.doc", u"WordDocument", 0xEC, 0xA5},
        {"doc/poi_rasp.doc", u"0Table", 0, 0},
        {"xls/tika_testEXCEL.xls", u"Workbook", 0x09, 0x08},
        {"xls/poi_testEXCEL_5.xls", u"Book", 0x09, 0x08},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        REQUIRE_SHARED_FIXTURE(path, c.file);
        const CompoundFile cf(path);
        lorvane::platform::storage::Stream s = cf.OpenStream(c.stream);
        // A size above 2 guarantees that all[0] and all[1] exist for the checks below.
        ASSERT_GT(s.Size(), 2u);
        const std::string all = s.ReadAll();
        ASSERT_EQ(all.size(), s.Size());
        // A zero first0 skips the leading-byte check, as in the 0Table case.
        if (c.first0 != 0) {
            EXPECT_EQ(static_cast<unsigned char>(all[0]), c.first0);
            EXPECT_EQ(static_cast<unsigned char>(all[1]), c.first1);
        }
        bool summary = false;
        // Each fixture must also list a summary stream among its root entries.
        for (const auto& e : cf.RootEntries()) summary |= e.name == u"\x05SummaryInformation";
        EXPECT_TRUE(summary);
    }
}

}  // namespace
