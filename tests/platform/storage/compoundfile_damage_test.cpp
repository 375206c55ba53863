// Damaged and hostile compound files: each fault ends in its one error, or
// in a clamped result, never in a crash, a hang or an unbounded allocation.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/storage/compoundfile.h"
#include "tests/platform/storage/cfbwriter.h"

namespace {

using lorvane::platform::storage::CompoundFile;
using lorvane::platform::storage::MemorySource;
using lorvane::platform::storage::StorageErrc;
using lorvane::platform::storage::StorageError;

// The value the writer uses for a missing sibling and a free FAT slot.
constexpr uint32_t kNone = 0xFFFFFFFF;

// A v3 file with a storage, a regular stream and two mini streams.
lorvane::cfbtest::Image Sample(int version = 3, uint32_t extraFat = 0) {
    // Directory ids follow pre-order: root 0, big 1, mini 2, tiny 3, sub 4, leaf 5. Sorted root
    // names are big, sub, mini and tiny, so the root's child is mini, with sub on its left (big
    // below that) and tiny on its right. big's 6000 bytes take 12 sectors of 512 from sector 0,
    // and mini starts at mini sector 0.
    return lorvane::cfbtest::WriteCompoundFile(
        {
            lorvane::cfbtest::StreamNode(u"big", std::string(6000, 'B')),
            lorvane::cfbtest::StreamNode(u"mini", std::string(300, 'm')),
            lorvane::cfbtest::StreamNode(u"tiny", "t"),
            lorvane::cfbtest::StorageNode(u"sub", {lorvane::cfbtest::StreamNode(u"leaf", "L")}),
        },
        {version, extraFat});
}

// Opens the image, lists the root and reads every root stream.
void ReadEverything(const std::string& bytes) {
    // Children is called only for storages, so a nested storage's listing is parsed too.
    const CompoundFile cf(std::make_shared<MemorySource>(bytes));
    for (const auto& e : cf.RootEntries()) {
        if (!e.isStorage) (void)cf.OpenStream(e).ReadAll();
        else (void)cf.Children(e.id);
    }
}

// Returns the code of a StorageError thrown by f, or nullopt when f returns normally; any other
// exception propagates and fails the test.
std::optional<StorageErrc> ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const StorageError& e) {
        return e.code();
    }
    return std::nullopt;
}

TEST(CompoundFileDamage, EachFaultGivesItsError) {
    struct Case {
        const char* what;
        std::function<void(lorvane::cfbtest::Image&)> damage;
        StorageErrc expected;
    };
    // A v3 Sample has 17 sectors after the header (12 for big, one each for the mini stream and
    // mini FAT, two for the directory, one FAT), so sectors 5000 and 0x00100000 lie past the end.
    // The two directory sectors hold 8 slots, so sibling 7777 is out of range. Cutting the file to
    // 300 bytes keeps the signature, so that case is a bad header rather than not a compound file.
    const std::vector<Case> cases = {
        {"no signature", [](lorvane::cfbtest::Image& i) { i.bytes[0] = 'X'; }, StorageErrc::NotCompoundFile},
        {"empty file", [](lorvane::cfbtest::Image& i) { i.bytes.clear(); }, StorageErrc::NotCompoundFile},
        {"header cut short", [](lorvane::cfbtest::Image& i) { i.bytes.resize(300); }, StorageErrc::BadHeader},
        {"unknown version", [](lorvane::cfbtest::Image& i) { i.bytes[0x1A] = 5; }, StorageErrc::BadHeader},
        {"big-endian mark",
         [](lorvane::cfbtest::Image& i) {
             // Swaps the mark's two bytes, so the field reads 0xFEFF instead of 0xFFFE.
             i.bytes[0x1C] = '\xFF';
             i.bytes[0x1D] = '\xFE';
         },
         StorageErrc::BadHeader},
        {"v3 with 4096-byte sectors", [](lorvane::cfbtest::Image& i) { i.bytes[0x1E] = 12; }, StorageErrc::BadHeader},
        {"mini sectors not 64 bytes", [](lorvane::cfbtest::Image& i) { i.bytes[0x20] = 7; }, StorageErrc::BadHeader},
        {"FAT sector past the file", [](lorvane::cfbtest::Image& i) { i.Put32(0x4C, 0x00100000); },
         StorageErrc::BadSectorChain},
        {"directory starts past the file", [](lorvane::cfbtest::Image& i) { i.Put32(0x30, 5000); },
         StorageErrc::BadSectorChain},
        {"directory chain loops",
         [](lorvane::cfbtest::Image& i) { i.Put32(i.FatEntryOffset(i.dirSectors[0]), i.dirSectors[0]); },
         StorageErrc::SectorChainCycle},
        {"directory chain hits a special value",
         [](lorvane::cfbtest::Image& i) { i.Put32(i.FatEntryOffset(i.dirSectors[0]), 0xFFFFFFFD); },
         StorageErrc::BadSectorChain},
        {"first entry is not the root", [](lorvane::cfbtest::Image& i) { i.bytes[i.DirEntryOffset(0) + 0x42] = 1; },
         StorageErrc::BadDirectory},
        {"sibling points to itself",
         [](lorvane::cfbtest::Image& i) {
             // The root's child is the sibling tree's top, mini (id 2) in Sample; pointing its
             // left link at itself makes a one-entry loop.
             const uint32_t top = i.Get32(i.DirEntryOffset(0) + 0x4C);
             i.Put32(i.DirEntryOffset(top) + 0x44, top);
         },
         StorageErrc::BadDirectory},
        {"sibling tree loops back to its top",
         [](lorvane::cfbtest::Image& i) {
             // The top is mini with tiny on its right; setting tiny's right back to mini closes
             // the cycle 2, 3, 2.
             const uint32_t top = i.Get32(i.DirEntryOffset(0) + 0x4C);
             const uint32_t right = i.Get32(i.DirEntryOffset(top) + 0x48);
             i.Put32(i.DirEntryOffset(right) + 0x48, top);
         },
         StorageErrc::BadDirectory},
        {"sibling index past the directory",
         [](lorvane::cfbtest::Image& i) { i.Put32(i.DirEntryOffset(i.ids.at(u"tiny")) + 0x44, 7777); },
         StorageErrc::BadDirectory},
        {"root lists an unused entry",
         [](lorvane::cfbtest::Image& i) { i.bytes[i.DirEntryOffset(i.ids.at(u"tiny")) + 0x42] = 0; },
         StorageErrc::BadDirectory},
        {"storage child is the root",
         [](lorvane::cfbtest::Image& i) { i.Put32(i.DirEntryOffset(i.ids.at(u"sub")) + 0x4C, 0); },
         StorageErrc::BadDirectory},
        {"regular stream chain loops",
         [](lorvane::cfbtest::Image& i) { i.Put32(i.FatEntryOffset(i.StartOf(u"big") + 1), i.StartOf(u"big")); },
         StorageErrc::SectorChainCycle},
        {"regular stream chain leaves the file",
         [](lorvane::cfbtest::Image& i) { i.Put32(i.FatEntryOffset(i.StartOf(u"big")), 0x7FFFFFFF); },
         StorageErrc::BadSectorChain},
        {"regular stream starts at a free mark in mid-chain",
         [](lorvane::cfbtest::Image& i) { i.Put32(i.FatEntryOffset(i.StartOf(u"big")), kNone); },
         StorageErrc::BadSectorChain},
        {"mini stream chain loops",
         [](lorvane::cfbtest::Image& i) {
             // mini's five mini sectors run from s to s + 4; sending the third one back to s loops
             // before the chain reaches kEnd.
             const uint32_t s = i.StartOf(u"mini");
             i.Put32(i.MiniFatEntryOffset(s + 2), s);
         },
         StorageErrc::SectorChainCycle},
        {"mini stream chain leaves the mini stream",
         [](lorvane::cfbtest::Image& i) { i.Put32(i.MiniFatEntryOffset(i.StartOf(u"mini")), 4000); },
         StorageErrc::BadSectorChain},
        {"the mini stream's own chain leaves the file",
         [](lorvane::cfbtest::Image& i) { i.Put32(i.DirEntryOffset(0) + 0x74, 0x10000000); },
         StorageErrc::BadSectorChain},
        {"mini FAT chain loops",
         [](lorvane::cfbtest::Image& i) { i.Put32(i.FatEntryOffset(i.miniFatSectors[0]), i.miniFatSectors[0]); },
         StorageErrc::SectorChainCycle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lorvane::cfbtest::Image img = Sample();
        c.damage(img);
        // The first StorageError raised while opening and reading must carry the expected code;
        // finishing with no error fails the case too.
        EXPECT_EQ(ErrorOf([&] { ReadEverything(img.bytes); }), c.expected);
    }
}

TEST(CompoundFileDamage, DifatFaults) {
    struct Case {
        const char* what;
        std::function<void(lorvane::cfbtest::Image&)> damage;
        StorageErrc expected;
    };
    // Offset 508 is the last four bytes of a 512-byte DIFAT sector, its link to the next one.
    // Header offset 0x44 holds the first DIFAT sector, and the first slot of a DIFAT sector lists
    // FAT sector 109.
    const std::vector<Case> cases = {
        {"DIFAT chain loops",
         [](lorvane::cfbtest::Image& i) { i.Put32(i.SectorOffset(i.difatSectors[0]) + 508, i.difatSectors[0]); },
         StorageErrc::SectorChainCycle},
        {"DIFAT starts past the file", [](lorvane::cfbtest::Image& i) { i.Put32(0x44, 0x01000000); },
         StorageErrc::BadSectorChain},
        {"DIFAT lists a FAT sector past the file",
         [](lorvane::cfbtest::Image& i) { i.Put32(i.SectorOffset(i.difatSectors[0]), 0x01000000); },
         StorageErrc::BadSectorChain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 240 spare FAT sectors make 243 in all; the 134 that do not fit in the header's 109 slots
        // spill into two DIFAT sectors of 127 entries.
        lorvane::cfbtest::Image img = Sample(3, 240);
        ASSERT_EQ(img.difatSectors.size(), 2u);
        c.damage(img);
        EXPECT_EQ(ErrorOf([&] { ReadEverything(img.bytes); }), c.expected);
    }
}

// A broken mini stream fails only the streams inside it.
TEST(CompoundFileDamage, BrokenMiniStreamSparesRegularStreams) {
    lorvane::cfbtest::Image img = Sample();
    // Moves the root's start, the mini stream container's chain, far past the file. big lives in
    // regular sectors and still reads in full, while merely opening tiny already reports the
    // broken chain.
    img.Put32(img.DirEntryOffset(0) + 0x74, 0x10000000);
    const CompoundFile cf(std::make_shared<MemorySource>(img.bytes));
    EXPECT_EQ(cf.OpenStream(u"big").ReadAll(), std::string(6000, 'B'));
    EXPECT_EQ(ErrorOf([&] { (void)cf.OpenStream(u"tiny"); }), StorageErrc::BadSectorChain);
}

TEST(CompoundFileDamage, SizesAreClampedToTheirChains) {
    struct Case {
        const char* what;
        int version;
        std::u16string stream;
        uint64_t declared;
        uint64_t expected;
    };
    const std::vector<Case> cases = {
        // 6000 bytes take 12 sectors of 512.
        {"v3 regular stream claims 4 GB", 3, u"big", 0xFFFFF000ull, 12 * 512},
        {"v3 ignores the size's upper half", 3, u"big", 0x1234567800001770ull, 6000},
        {"v4 regular stream claims 2^62", 4, u"big", 1ull << 62, 2 * 4096},
        // 300 bytes take 5 mini sectors; the next size up is a regular
        // stream whose "chain" is the mini chain's start in the FAT.
        {"mini stream claims one byte less than the cutoff", 3, u"mini", 4095, 5 * 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lorvane::cfbtest::Image img = Sample(c.version);
        // Put64 overwrites both halves of the size. v3 uses only the low half at 0x78, so
        // 0x1234567800001770 reads as 6000. Otherwise a declared size is cut to its chain; for
        // example, 6000 bytes in v4 take 2 sectors of 4096, giving 8192.
        img.Put64(img.DirEntryOffset(img.ids.at(c.stream)) + 0x78, c.declared);
        const CompoundFile cf(std::make_shared<MemorySource>(img.bytes));
        const lorvane::platform::storage::Stream s = cf.OpenStream(c.stream);
        // Size and the number of bytes ReadAll returns must agree, so the clamp governs reading as
        // well as the reported size.
        EXPECT_EQ(s.Size(), c.expected);
        EXPECT_EQ(s.ReadAll().size(), c.expected);
    }
}

// Counts in the header larger than the file cannot make the reader
// allocate for them.
TEST(CompoundFileDamage, HugeHeaderCountsAreBoundedByTheFile) {
    lorvane::cfbtest::Image img = Sample();
    img.Put32(0x2C, 0xFFFFFFFF);  // FAT sectors
    img.Put32(0x40, 0xFFFFFFFF);  // mini FAT sectors
    img.Put32(0x48, 0xFFFFFFFF);  // DIFAT sectors
    // Expects no error at all: the file must open and read normally despite all three counts.
    EXPECT_EQ(ErrorOf([&] { ReadEverything(img.bytes); }), std::nullopt);
}

// A sibling tree thousands of entries deep is walked without recursion.
TEST(CompoundFileDamage, DeepSiblingTreeIsListed) {
    std::vector<lorvane::cfbtest::Node> nodes;
    for (int i = 0; i < 3000; ++i)
        nodes.push_back(lorvane::cfbtest::StreamNode(std::u16string{u'n', char16_t(0x100 + i)}, "x"));
    lorvane::cfbtest::Image img = lorvane::cfbtest::WriteCompoundFile(nodes);
    // Re-link as one long left spine: entry k's left sibling is entry k+1.
    img.Put32(img.DirEntryOffset(0) + 0x4C, 1);
    // Every right link is cleared and entry 3000 ends the spine, so the only path from the root's
    // child runs 1, 2, up to 3000, a depth of 3000.
    for (uint32_t id = 1; id <= 3000; ++id) {
        img.Put32(img.DirEntryOffset(id) + 0x44, id < 3000 ? id + 1 : kNone);
        img.Put32(img.DirEntryOffset(id) + 0x48, kNone);
    }
    const CompoundFile cf(std::make_shared<MemorySource>(img.bytes));
    const auto root = cf.RootEntries();
    ASSERT_EQ(root.size(), 3000u);
    // A listing takes left subtrees first, so the deepest entry, 3000, comes first and the top, 1,
    // comes last.
    EXPECT_EQ(root.front().id, 3000u);
    EXPECT_EQ(root.back().id, 1u);
}

// Random damage to the header, the tables and the directory: only
// StorageError may come out (the sanitizers catch anything worse).
TEST(CompoundFileDamage, RandomByteDamageNeverEscapes) {
    for (int version : {3, 4}) {
        const lorvane::cfbtest::Image img = Sample(version);
        // Fixed seeds make each version's 1500 rounds repeat exactly from run to run.
        std::mt19937 rng(1234u + static_cast<unsigned>(version));
        // The header and the sectors after the stream data: FAT, mini FAT,
        // directory.
        const size_t tablesFrom = img.SectorOffset(img.miniFatSectors.empty() ? 0 : img.miniFatSectors[0]);
        for (int round = 0; round < 1500; ++round) {
            std::string bytes = img.bytes;
            const int flips = 1 + static_cast<int>(rng() % 4);
            for (int k = 0; k < flips; ++k) {
                // Half the changes land in the first 0x200 bytes, where all header fields lie even
                // in v4, since the 109 FAT slots end exactly there. The rest fall anywhere from
                // tablesFrom to the end.
                size_t at = (rng() & 1) != 0 ? rng() % 0x200 : tablesFrom + rng() % (bytes.size() - tablesFrom);
                // Half the time the byte becomes a random value; otherwise it becomes 0xFF or 0x00
                // with equal odds, pushing counts and indices to their extremes.
                bytes[at] = static_cast<char>(rng() & 1 ? rng() : (rng() & 1 ? 0xFF : 0x00));
            }
            try {
                // Only StorageError is caught; any other exception ends the test as a failure.
                ReadEverything(bytes);
            } catch (const StorageError&) {
            }
        }
    }
}

}  // namespace
