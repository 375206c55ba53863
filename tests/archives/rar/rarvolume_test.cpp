// The layer's own header walk and volume names.
#include <gtest/gtest.h>

#include "archives/rarlib/rarvolume.h"
#include "archives/rarlib/volumenames.h"
#include "tests/archives/rar/rarwriter.h"
#include "tests/support/testsupport.h"

namespace {

TEST(RarVolumeNames, NextName) {
    struct Case {
        const char* path;
        bool newNumbering;
        const char* next;
    };
    // New numbering raises the digits before the extension, keeping their width until they
    // overflow: part09 gives part10, part99 part100. Old numbering turns .rar into .r00 and counts
    // to r99, then moves the letter, so r99 gives s00 and z99 gives nothing. Extension case is
    // kept, and a dot in a folder name is no extension.
    const Case cases[] = {
        {"/d/x.part1.rar", true, "/d/x.part2.rar"},
        {"/d/x.part0001.rar", true, "/d/x.part0002.rar"},
        {"/d/x.part09.rar", true, "/d/x.part10.rar"},
        {"/d/x.part9.rar", true, "/d/x.part10.rar"},
        {"/d/x.part99.RAR", true, "/d/x.part100.RAR"},
        {"/d/x.rar", false, "/d/x.r00"},
        {"/d/X.RAR", false, "/d/X.R00"},
        {"/d/x.r00", false, "/d/x.r01"},
        {"/d/x.r09", false, "/d/x.r10"},
        {"/d/x.r99", false, "/d/x.s00"},
        {"/d/x.z99", false, ""},
        // New numbering without digits falls back to the old one.
        {"/d/x.rar", true, "/d/x.r00"},
        {"/d.1/x", false, "/d.1/x.r00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lorvane::archives::rarlib::NextVolumeName(c.path, c.newNumbering), c.next) << c.path;
}

TEST(RarVolumeWalk, ReadsFileBlocksAndSetFlags) {
    lorvane::testsupport::TempDir dir;
    lorvane::rartest::Member a = lorvane::rartest::Stored("a.txt", std::string(3000, 'a'));
    // 3000 bytes at 2000 per volume: the first block packs 2000 bytes, yet both blocks state the
    // whole unpacked size, 3000.
    auto volumes = lorvane::rartest::StoredVolumes({a}, 2000, true);
    ASSERT_EQ(volumes.size(), 2u);
    auto first = lorvane::archives::rarlib::ReadVolume(dir.Write("v.part1.rar", volumes[0]));
    EXPECT_EQ(first.kind, lorvane::archives::rarlib::VolumeKind::Rar4);
    EXPECT_TRUE(first.IsVolume());
    EXPECT_TRUE(first.NewNumbering());
    EXPECT_TRUE(first.NeedsNext());
    ASSERT_EQ(first.files.size(), 1u);
    EXPECT_TRUE(first.files[0].ContinuesInNext());
    EXPECT_EQ(first.files[0].packSize, 2000u);
    EXPECT_EQ(first.files[0].unpSize, 3000u);
    auto second = lorvane::archives::rarlib::ReadVolume(dir.Write("v.part2.rar", volumes[1]));
    EXPECT_FALSE(second.NeedsNext());
    ASSERT_EQ(second.files.size(), 1u);
    EXPECT_TRUE(second.files[0].ContinuedFromPrevious());
    // The last part carries the CRC of the whole member.
    EXPECT_EQ(second.files[0].crc, lorvane::rartest::Crc32(a.data));
}

TEST(RarVolumeWalk, FindsArchiveInsideAProgram) {
    lorvane::testsupport::TempDir dir;
    lorvane::rartest::Member a = lorvane::rartest::Stored("a.txt", "x");
    std::string program = "MZ" + std::string(5000, '\x90');
    auto info =
        lorvane::archives::rarlib::ReadVolume(dir.Write("sfx.exe", program + lorvane::rartest::StoredArchive({a})));
    EXPECT_EQ(info.kind, lorvane::archives::rarlib::VolumeKind::Rar4);
    EXPECT_EQ(info.archiveStart, program.size());
    EXPECT_EQ(info.files.size(), 1u);
}

// Sizes from the headers that point backwards, past the file or past the
// header end the walk where they stand.
TEST(RarVolumeWalk, HostileSizesEndTheWalk) {
    lorvane::testsupport::TempDir dir;
    lorvane::rartest::Member a = lorvane::rartest::Stored("a.txt", "alpha");
    lorvane::rartest::Member b = lorvane::rartest::Stored("b.txt", "beta");
    const std::string good = lorvane::rartest::StoredArchive({a, b});
    auto put16 = [](std::string& s, size_t at, uint16_t v) {
        s[at] = static_cast<char>(v & 0xFF);
        s[at + 1] = static_cast<char>(v >> 8);
    };
    // After the 7-byte marker and 13-byte main header; within the block, header size sits 5 bytes
    // in, the packed size's high half 9, and the name length 26.
    const size_t fileBlock = 7 + 13;
    struct Case {
        const char* what;
        size_t at;
        uint16_t value;
        size_t filesListed;
    };
    // A file header is 32 bytes plus the name, so 3 and 20 are both too short; name length 0x4000
    // overruns the header; 0x7FFF in the packed size's high half points past the file after that
    // header was already listed.
    const Case cases[] = {
        {"header size below the fixed part", fileBlock + 5, 3, 0},
        {"header size shorter than a file header", fileBlock + 5, 20, 0},
        {"name longer than the header", fileBlock + 26, 0x4000, 0},
        {"packed size beyond the file", fileBlock + 9, 0x7FFF, 1},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        put16(bad, c.at, c.value);
        auto info = lorvane::archives::rarlib::ReadVolume(dir.Write("bad.rar", bad));
        EXPECT_EQ(info.files.size(), c.filesListed) << c.what;
    }
}

}  // namespace
