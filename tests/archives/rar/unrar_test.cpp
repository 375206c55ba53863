// The RAR component over the layer: what lands in ExtractDir, and what is
// reported for the archives it cannot read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "archives/core/dosdate.h"
#include "archives/core/errorcodes.h"
#include "archives/layers/rarlibrary.h"
#include "archives/unrar/unrar.h"
#include "tests/archives/budgetcases.h"
#include "tests/archives/rar/rarwriter.h"
#include "tests/support/extractortest.h"
#include "tests/support/testsupport.h"

namespace {

using lorvane::archives::TPassOverReason;

class UnRar : public lorvane::testsupport::ExtractorTest<lorvane::archives::TUnRar> {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(lorvane::archives::LoadRarLibrary(lorvane::testsupport::BinDir())); }
    static void TearDownTestSuite() { lorvane::archives::UnloadRarLibrary(); }

    void SetUp() override {
        rar.Pump = [this] { ++pumps; };
    }

    lorvane::archives::TUnRar& rar = extractor;
    int pumps = 0;
};

TEST_F(UnRar, StoredMembersLandWithTheirFoldersAndDates) {
    REQUIRE_SHARED_FIXTURE(path, "rar/v29/la_test_read_format_rar.rar");
    EXPECT_EQ(Extract(path), 2);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(Read("test.txt").size(), 20u);
    EXPECT_EQ(Read("testdir/test.txt"), Read("test.txt"));
    // Folder members make no folder of their own; links are never made.
    EXPECT_FALSE(Exists("testemptydir"));
    EXPECT_FALSE(Exists("testlink"));
    struct stat st {};
    ASSERT_EQ(::stat((out() + "test.txt").c_str(), &st), 0);
    struct tm local {};
    localtime_r(&st.st_mtime, &local);
    EXPECT_LT(local.tm_year + 1900, 2020);  // the member's date, not the day of the test
}

TEST_F(UnRar, CompressedMembersAndNamesOfEveryKind) {
    REQUIRE_SHARED_FIXTURE(path, "rar/v29/sc_Rar.rar");
    REQUIRE_SHARED_FIXTURE(jpg, "zip/expected/test.jpg");
    EXPECT_EQ(Extract(path), 3);
    EXPECT_TRUE(reports.empty()) << reports.size();
    EXPECT_EQ(Read("exe/test.exe").size(), 45056u);
    EXPECT_TRUE(Read("jpg/test.jpg") == lorvane::testsupport::ReadFile(jpg));
    EXPECT_EQ(Read("тест.txt").size(), 15498u);
    EXPECT_GT(pumps, 3);
}

TEST_F(UnRar, UnicodeNamesAreWrittenAsUtf8) {
    REQUIRE_SHARED_FIXTURE(path, "rar/v29/la_test_read_format_rar_unicode.rar");
    Extract(path);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(Read("表だよ/漢字長いファイル名long-filename-in-漢字.txt").size(), 5u);
    EXPECT_TRUE(Exists("表だよ/新しいフォルダ/新規テキスト ドキュメント.txt"));
    EXPECT_EQ(Read("abcdefghijklmnopqrsテスト.txt").size(), 16u);
}

// The archives this component cannot read, and what it reports for each.
TEST_F(UnRar, ArchivesItCannotReadReportTheirCodes) {
    struct Case {
        const char* fixture;
        std::vector<int> codes;
        int extracted;
    };
    const Case cases[] = {
        {"rar/v5/la_test_read_format_rar5_stored.rar", {25244}, 0},
        {"rar/v5-multivolume-nonsolid/Rar5.multi.part01.rar", {25244}, 0},
        {"rar/v29-encrypted/la_test_read_format_rar4_encrypted_filenames.rar", {25244}, 0},
        {"rar/v29-encrypted/sc_Rar.encrypted_filesAndHeader.rar", {25244}, 0},
        // a.txt is plain; b.txt is enciphered and ends the run.
        {"rar/v29-encrypted/la_test_read_format_rar4_encrypted.rar", {25244}, 1},
        {"rar/v29-encrypted/la_test_read_format_rar4_solid_encrypted.rar", {25244}, 0},
        // The first member of a solid archive is read, the rest cannot be.
        {"rar/v29/sc_Rar.solid.rar", {25244}, 1},
        // RAR 1.5 and 2.0 compression.
        {"rar/v15/sc_Rar15.rar", {25244}, 0},
        {"rar/v20-multivolume-oldnames/Rar2.multi.rar", {25244}, 0},
        // Headers libarchive rejects at once.
        {"rar/v15/rf_rar15-comment.rar", {25114}, 0},
        {"rar/v20/rf_rar202-comment-psw.rar", {25114}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        std::string path = lorvane::testsupport::SharedFixture(c.fixture);
        if (path.empty()) continue;
        reports.clear();
        std::filesystem::remove_all(out());
        std::vector<TPassOverReason> passedOver;
        lorvane::budgettest::RecordPassOvers(rar, passedOver);
        EXPECT_EQ(Extract(path), c.extracted);
        EXPECT_EQ(Codes(), c.codes);
        // The tally hears nothing: none of these members is damaged data
        // searched in part, and none of these stops is damaged data.
        EXPECT_EQ(passedOver, std::vector<TPassOverReason>{});
        // A member that cannot be decoded leaves no file to be searched.
        size_t files = 0;
        if (std::filesystem::exists(out()))
            for (const auto& e : std::filesystem::recursive_directory_iterator(out())) files += e.is_regular_file();
        EXPECT_EQ(files, static_cast<size_t>(c.extracted));
    }
}

TEST_F(UnRar, WithoutTheLayerEveryArchiveReportsItOnce) {
    REQUIRE_SHARED_FIXTURE(path, "rar/v29/la_test_read_format_rar.rar");
    lorvane::archives::UnloadRarLibrary();
    const int extracted = Extract(path);
    ASSERT_TRUE(lorvane::archives::LoadRarLibrary(lorvane::testsupport::BinDir()));
    EXPECT_EQ(extracted, 0);
    EXPECT_EQ(Codes(), std::vector<int>{25260});
    EXPECT_FALSE(Exists("test.txt"));
}

TEST_F(UnRar, VolumeSetIsFollowedInTheArchivesFolder) {
    REQUIRE_SHARED_FIXTURE(path, "rar/v29-multivolume-single/test_rar_multivolume_single_file.part1.rar");
    EXPECT_EQ(Extract(path), 1);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(Read("LibarchiveAddingTest.html").size(), 20111u);
    EXPECT_EQ(rar.VolumeNumber(), 1);
    EXPECT_EQ(rar.ArchiveFile(), path);
}

TEST_F(UnRar, MissingVolumeStopsTheSetAndSaysSo) {
    REQUIRE_SHARED_FIXTURE(part1, "rar/v29-multivolume-single/test_rar_multivolume_single_file.part1.rar");
    std::string alone = dir.Write("single.part1.rar", lorvane::testsupport::ReadFile(part1));
    std::vector<std::pair<int, int>> progress;
    rar.OnProgress = [&](lorvane::archives::TZipCommon&, uint8_t f, uint8_t a) { progress.emplace_back(f, a); };
    EXPECT_EQ(Extract(alone), 0);
    ASSERT_GE(reports.size(), 1u);
    EXPECT_EQ(reports[0].code, 25270);
    EXPECT_EQ(reports[0].ext, "OnNextVolume");
    EXPECT_EQ(reports[0].volume, dir / "single.part2.rar");
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), std::make_pair(100, 100));
    // The member runs on into the missing volume.
    EXPECT_EQ(Codes(), (std::vector<int>{25270, 25135, 25151}));
}

// A member that runs on into a missing volume: what the volumes at hand
// hold of it is written, and the missing volume is reported as before.
TEST_F(UnRar, MemberCutByAMissingVolumeKeepsWhatWasRead) {
    std::string data;
    for (int i = 0; i < 5000; ++i) data += static_cast<char>('a' + i % 26);
    auto volumes = lorvane::rartest::StoredVolumes({lorvane::rartest::Stored("cut.txt", data)}, 2000, true);
    ASSERT_EQ(volumes.size(), 3u);
    const std::string first = dir.Write("cut.part1.rar", volumes[0]);
    dir.Write("cut.part2.rar", volumes[1]);
    std::vector<TPassOverReason> passedOver;
    lorvane::budgettest::RecordPassOvers(rar, passedOver);
    EXPECT_EQ(Extract(first), 0);
    EXPECT_EQ(Codes(), (std::vector<int>{25270, 25135, 25151}));
    EXPECT_EQ(Read("cut.txt"), data.substr(0, 4000));
    // Searched only as far as it could be read; nothing follows it.
    EXPECT_EQ(passedOver, std::vector<TPassOverReason>{TPassOverReason::poDamagedData});
}

TEST_F(UnRar, VolumeNamesAreFoundWhateverTheirLetterCase) {
    auto volumes =
        lorvane::rartest::StoredVolumes({lorvane::rartest::Stored("a.txt", std::string(3000, 'a'))}, 2000, true);
    ASSERT_EQ(volumes.size(), 2u);
    std::string first = dir.Write("Case.part1.rar", volumes[0]);
    dir.Write("CASE.PART2.RAR", volumes[1]);
    EXPECT_EQ(Extract(first), 1);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(Read("a.txt"), std::string(3000, 'a'));
}

TEST_F(UnRar, SelectedMembersOfASetWithAHugeOneSkipped) {
    REQUIRE_SHARED_FIXTURE(path, "rar/v29-multivolume/test_read_format_rar_multivolume.part0001.rar");
    rar.FileSpec = {"*.html"};
    EXPECT_EQ(Extract(path), 2);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(Read("LibarchiveAddingTest.html").size(), 20111u);
    EXPECT_EQ(Read("testdir/LibarchiveAddingTest.html").size(), 20111u);
    EXPECT_FALSE(Exists("ppmd_lzss_conversion_test.txt"));
}

TEST_F(UnRar, SetOpenedAtALaterVolumeExtractsWhatStartsThere) {
    auto volumes = lorvane::rartest::StoredVolumes(
        {lorvane::rartest::Stored("a.txt", std::string(3000, 'a')), lorvane::rartest::Stored("b.txt", "bee")}, 2000,
        true);
    ASSERT_EQ(volumes.size(), 2u);
    dir.Write("mid.part1.rar", volumes[0]);
    std::string second = dir.Write("mid.part2.rar", volumes[1]);
    EXPECT_EQ(Extract(second), 1);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(Read("b.txt"), "bee");
    EXPECT_FALSE(Exists("a.txt"));
}

TEST_F(UnRar, HostileNamesStayInsideExtractDir) {
    const char* names[] = {"..\\..\\evil1.txt",    "\\evil2.txt",  "C:\\evil3.txt",
                           "a\\..\\..\\evil4.txt", "../evil5.txt", ".."};
    std::vector<lorvane::rartest::Member> members;
    for (const char* n : names) members.push_back(lorvane::rartest::Stored(n, n));
    std::string path = dir.Write("hostile.rar", lorvane::rartest::StoredArchive(members));
    Extract(path);
    for (int i = 1; i <= 5; ++i) {
        const std::string leaf = "evil" + std::to_string(i) + ".txt";
        EXPECT_FALSE(lorvane::testsupport::ReadFile(dir / leaf).size()) << leaf;
        EXPECT_TRUE(Exists(leaf) || Exists("a/" + leaf)) << leaf;
    }
    struct stat st {};
    EXPECT_NE(::lstat((dir.path() + "../evil1.txt").c_str(), &st), 0);
}

TEST_F(UnRar, DamagedOrOddMembers) {
    lorvane::rartest::Member folder = lorvane::rartest::Stored("sub", "");
    folder.flags = 0x00E0;
    folder.attr = 0x10;
    lorvane::rartest::Member inFolder = lorvane::rartest::Stored("sub\\in.txt", "inside");
    lorvane::rartest::Member empty = lorvane::rartest::Stored("empty.txt", "");
    lorvane::rartest::Member shortOne = lorvane::rartest::Stored("short.txt", "abc");
    shortOne.unpSize = 10;
    shortOne.crc = lorvane::rartest::Crc32("abcdefghij");
    lorvane::rartest::Member after = lorvane::rartest::Stored("after.txt", "never reached");
    std::string path =
        dir.Write("odd.rar", lorvane::rartest::StoredArchive({folder, inFolder, empty, shortOne, after}));
    std::vector<TPassOverReason> passedOver;
    lorvane::budgettest::RecordPassOvers(rar, passedOver);
    EXPECT_EQ(Extract(path), 2);
    EXPECT_EQ(Read("sub/in.txt"), "inside");
    EXPECT_TRUE(Exists("empty.txt"));
    EXPECT_EQ(Read("empty.txt"), "");
    // Fewer bytes than its size promised: damaged, and the run ends there.
    EXPECT_EQ(Codes(), (std::vector<int>{25116, 25151}));
    EXPECT_EQ(reports[0].file, "short.txt");
    EXPECT_FALSE(Exists("after.txt"));
    EXPECT_EQ(passedOver,
              (std::vector<TPassOverReason>{TPassOverReason::poDamagedData, TPassOverReason::poRestDamaged}));
}

TEST_F(UnRar, DamagedPackedDataNeverGrowsTheMemberPastItsSize) {
    REQUIRE_SHARED_FIXTURE(path, "rar/v29/la_test_read_format_rar_compress_normal.rar");
    // One byte of the first member's packed data (20111 bytes unpacked)
    // changed: it unpacks to 20146 bytes.
    std::string damaged = lorvane::testsupport::ReadFile(path);
    damaged[190] = static_cast<char>(~damaged[190]);
    std::vector<TPassOverReason> passedOver;
    lorvane::budgettest::RecordPassOvers(rar, passedOver);
    EXPECT_EQ(Extract(dir.Write("damaged.rar", damaged)), 0);
    EXPECT_EQ(Codes(), (std::vector<int>{25116, 25151}));
    EXPECT_EQ(reports[1].file, out() + "LibarchiveAddingTest.html");
    EXPECT_EQ(Read("LibarchiveAddingTest.html").size(), 20111u);
    EXPECT_EQ(passedOver,
              (std::vector<TPassOverReason>{TPassOverReason::poDamagedData, TPassOverReason::poRestDamaged}));
}

TEST_F(UnRar, LongNamesAreReadWhole) {
    std::string name;
    for (int i = 0; i < 12; ++i) name += "folder-number-" + std::to_string(i) + "-of-a-long-path\\";
    name += "leaf.txt";
    ASSERT_GT(name.size(), 255u);
    EXPECT_EQ(Extract(dir.Write("long.rar", lorvane::rartest::StoredArchive({lorvane::rartest::Stored(name, "deep")}))),
              1);
    EXPECT_TRUE(reports.empty());
    std::string rel = name;
    for (char& c : rel)
        if (c == '\\') c = '/';
    EXPECT_EQ(Read(rel), "deep");
}

TEST_F(UnRar, WrongStoredCrcIsReportedAndTheFileKept) {
    lorvane::rartest::Member bad = lorvane::rartest::Stored("bad.txt", "content");
    bad.crc = 0x12345678;
    lorvane::rartest::Member good = lorvane::rartest::Stored("good.txt", "fine");
    std::vector<TPassOverReason> passedOver;
    lorvane::budgettest::RecordPassOvers(rar, passedOver);
    EXPECT_EQ(Extract(dir.Write("crc.rar", lorvane::rartest::StoredArchive({bad, good}))), 0);
    // The layer fails data that misses its CRC as damaged, and the run ends
    // there, as after any damaged member.
    EXPECT_EQ(Codes(), (std::vector<int>{25116, 25151}));
    EXPECT_EQ(reports[1].file, out() + "bad.txt");
    EXPECT_EQ(Read("bad.txt"), "content");
    EXPECT_FALSE(Exists("good.txt"));
    EXPECT_EQ(passedOver,
              (std::vector<TPassOverReason>{TPassOverReason::poDamagedData, TPassOverReason::poRestDamaged}));
}

// Members searched only in part, or not at all, and what the tally hears of
// them. A damaged member's file stays, to be searched as far as its data
// could be read, and is told once; the run ends at it, and the members after
// it that it would have extracted are told lost once. A member whose file
// cannot be made is told once as a failed write, with the system's error.
TEST_F(UnRar, DamagedMembersAreToldOnce) {
    using lorvane::budgettest::kA;
    using lorvane::budgettest::kB;
    using lorvane::budgettest::kC;
    using lorvane::budgettest::kLong;
    using lorvane::budgettest::kMissing;
    using lorvane::rartest::Member;
    using lorvane::rartest::Stored;
    const auto badCrc = [](Member m) {
        m.crc = lorvane::rartest::Crc32(m.data) ^ 1u;
        return m;
    };
    // Its data ends before the size its header states.
    const auto shortData = [](Member m) {
        m.unpSize = m.data.size() + 7;
        return m;
    };
    // Stored data longer than the size its header states, with the CRC of
    // all of it: the layer hands all of it over and passes it.
    const auto pastItsSize = [](Member m) {
        m.unpSize = m.data.size() - 100;
        return m;
    };
    Member folder = Stored("sub", "");
    folder.flags = 0x00E0;
    folder.attr = 0x10;
    Member link = Stored("link", "a");
    link.host = 3;
    link.attr = 0120777;
    constexpr size_t kWhole = std::string::npos;
    const char kAny[] = "<any>";
    struct Case {
        const char* what;
        std::vector<Member> members;
        std::vector<std::pair<std::string, std::string>> files;  // content, kMissing, or kAny
        std::vector<TPassOverReason> passedOver;
        int extracted;
        std::vector<int> errors = {};  // told with each; empty: 0 for each
        size_t headerBroken = kWhole;  // the member whose header fails its CRC
        bool cancel = false;           // Stop is pressed once the data starts
        std::vector<std::string> fileSpec = {"*.*"};
    };
    const Case cases[] = {
        {"the first of three fails its CRC",
         {badCrc(Stored("a", kA)), Stored("b", kB), Stored("c", kC)},
         {{"a", kA}, {"b", kMissing}, {"c", kMissing}},
         {TPassOverReason::poDamagedData, TPassOverReason::poRestDamaged},
         0},
        {"the first of three ends before its size",
         {shortData(Stored("a", kA)), Stored("b", kB), Stored("c", kC)},
         {{"a", kA}, {"b", kMissing}, {"c", kMissing}},
         {TPassOverReason::poDamagedData, TPassOverReason::poRestDamaged},
         0},
        {"the last of three fails its CRC",
         {Stored("a", kA), Stored("b", kB), badCrc(Stored("c", kC))},
         {{"a", kA}, {"b", kB}, {"c", kC}},
         {TPassOverReason::poDamagedData},
         2},
        {"only a folder and a link follow it",
         {Stored("a", kA), badCrc(Stored("b", kB)), folder, link},
         {{"a", kA}, {"b", kB}, {"sub", kMissing}, {"link", kMissing}},
         {TPassOverReason::poDamagedData},
         1},
        {"the masks leave out the members after it",
         {Stored("a", kA), badCrc(Stored("b", kB)), Stored("c", kC)},
         {{"a", kA}, {"b", kB}, {"c", kMissing}},
         {TPassOverReason::poDamagedData},
         1,
         {},
         kWhole,
         false,
         {"a", "b"}},
        // The layer passes it, the size it states fails it: the run goes on.
        {"it unpacks past its size",
         {pastItsSize(Stored("a", kA)), Stored("b", kB), Stored("c", kC)},
         {{"a", kA.substr(0, kA.size() - 100)}, {"b", kB}, {"c", kC}},
         {TPassOverReason::poDamagedData},
         2},
        // The header after it cannot be read: the same stop, told once.
        {"it unpacks past its size, and the next header fails",
         {pastItsSize(Stored("a", kA)), Stored("b", kB), Stored("c", kC)},
         {{"a", kA.substr(0, kA.size() - 100)}, {"b", kMissing}, {"c", kMissing}},
         {TPassOverReason::poDamagedData, TPassOverReason::poRestDamaged},
         0,
         {},
         1},
        {"the run is cancelled inside a damaged member",
         {badCrc(Stored("a", kA)), Stored("b", kB), Stored("c", kC)},
         {{"a", kA}, {"b", kMissing}, {"c", kMissing}},
         {},
         0,
         {},
         kWhole,
         true},
        {"the run is cancelled inside a member",
         {Stored("a", kLong), Stored("b", kB), Stored("c", kC)},
         {{"a", kAny}, {"b", kMissing}, {"c", kMissing}},
         {},
         0,
         {},
         kWhole,
         true},
        {"a file, then a member inside it as in a folder",
         {Stored("d", kA), Stored("d\\e.txt", kB), Stored("c", kC)},
         {{"d", kA}, {"c", kC}},
         {TPassOverReason::poWriteFailed},
         2,
         {ENOTDIR}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        std::filesystem::remove_all(out());
        std::string archive = lorvane::rartest::StoredArchive(c.members);
        if (c.headerBroken != kWhole) {
            const std::vector<Member> before(c.members.begin(), c.members.begin() + static_cast<long>(c.headerBroken));
            archive[lorvane::rartest::StoredArchive(before, {0, false}).size()] ^= 0x5A;
        }
        std::vector<TPassOverReason> passedOver;
        std::vector<int> errors;
        lorvane::budgettest::RecordPassOvers(rar, passedOver, errors);
        rar.OnProgress = [&c](lorvane::archives::TZipCommon& sender, uint8_t, uint8_t) {
            if (c.cancel && !sender.GetCancel()) sender.SetCancel(true);
        };
        rar.FileSpec = c.fileSpec;
        EXPECT_EQ(Extract(dir.Write("damaged.rar", archive)), c.extracted);
        for (const auto& [name, content] : c.files) {
            if (content == kAny) EXPECT_TRUE(Exists(name)) << name;
            else EXPECT_EQ(Read(name), content) << name;
        }
        EXPECT_EQ(passedOver, c.passedOver);
        EXPECT_EQ(errors, c.errors.empty() ? std::vector<int>(c.passedOver.size(), 0) : c.errors);
    }
    rar.OnProgress = nullptr;
}

// The case this was found by: a copy of a compressed sample with 8 bytes of
// one member's packed data changed. The layer fails that member's data and
// could read on; the run ends there as after any damaged member.
TEST_F(UnRar, DamagedSampleIsToldOnce) {
    REQUIRE_SHARED_FIXTURE(path, "rar/v29/la_test_read_format_rar_compress_normal.rar");
    struct Case {
        const char* what;
        size_t at;  // the first of the 8 bytes changed
        std::vector<std::string> present, missing;
        std::vector<TPassOverReason> passedOver;
        int extracted;
    };
    // The members: LibarchiveAddingTest.html (data at 87..7178), testlink,
    // testdir/test.txt, testdir/LibarchiveAddingTest.html (data at
    // 7416..14507), and the folders testdir and testemptydir.
    const Case cases[] = {
        {"the first member",
         1500,
         {"LibarchiveAddingTest.html"},
         {"testdir/test.txt", "testdir/LibarchiveAddingTest.html"},
         {TPassOverReason::poDamagedData, TPassOverReason::poRestDamaged},
         0},
        {"the last file, followed by folders alone",
         8829,
         {"LibarchiveAddingTest.html", "testdir/test.txt", "testdir/LibarchiveAddingTest.html"},
         {},
         {TPassOverReason::poDamagedData},
         2},
    };
    const std::string sample = lorvane::testsupport::ReadFile(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        std::filesystem::remove_all(out());
        std::string damaged = sample;
        for (size_t i = c.at; i < c.at + 8; ++i) damaged[i] = static_cast<char>(~damaged[i]);
        std::vector<TPassOverReason> passedOver;
        lorvane::budgettest::RecordPassOvers(rar, passedOver);
        EXPECT_EQ(Extract(dir.Write("damaged.rar", damaged)), c.extracted);
        EXPECT_EQ(Codes(), (std::vector<int>{25116, 25151}));
        for (const std::string& name : c.present) EXPECT_TRUE(Exists(name)) << name;
        for (const std::string& name : c.missing) EXPECT_FALSE(Exists(name)) << name;
        EXPECT_EQ(passedOver, c.passedOver);
    }
}

TEST_F(UnRar, OutputThatCannotBeCreatedIsReportedAndTheRunGoesOn) {
    dir.MakeDir("out/a.txt");
    lorvane::rartest::Member a = lorvane::rartest::Stored("a.txt", "alpha");
    lorvane::rartest::Member b = lorvane::rartest::Stored("b.txt", "beta");
    std::vector<TPassOverReason> passedOver;
    std::vector<int> errors;
    lorvane::budgettest::RecordPassOvers(rar, passedOver, errors);
    EXPECT_EQ(Extract(dir.Write("blocked.rar", lorvane::rartest::StoredArchive({a, b}))), 1);
    EXPECT_EQ(Codes(), std::vector<int>{25235});
    EXPECT_EQ(Read("b.txt"), "beta");
    // Told once, with the system's words for it.
    EXPECT_EQ(passedOver, std::vector<TPassOverReason>{TPassOverReason::poWriteFailed});
    EXPECT_EQ(errors, std::vector<int>{EISDIR});
}

TEST_F(UnRar, ArchiveInsideAProgram) {
    // Self-extracting modules are larger than 64 KB, and their size is a
    // multiple of 512 bytes; libarchive looks for the archive only there.
    std::string program = "MZ" + std::string(140 * 512 - 2, '\x90');
    std::string path = dir.Write(
        "setup.exe", program + lorvane::rartest::StoredArchive({lorvane::rartest::Stored("readme.txt", "inside")}));
    EXPECT_EQ(Extract(path), 1);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(Read("readme.txt"), "inside");
}

TEST_F(UnRar, NotARarArchive) {
    std::string path = dir.Write("text.rar", "Rar! this is only text pretending");
    EXPECT_EQ(Extract(path), 0);
    EXPECT_FALSE(reports.empty());
}

}  // namespace

namespace {

// A member the budget does not take is refused whole, before anything of it
// is written, and told to the tally; the members after it that fit follow.
TEST_F(UnRar, TheBudgetRefusesMembersWhole) {
    using namespace lorvane::budgettest;
    const std::string path =
        dir.Write("budget.rar",
                  lorvane::rartest::StoredArchive({lorvane::rartest::Stored("a", kA), lorvane::rartest::Stored("b", kB),
                                                   lorvane::rartest::Stored("c", kC)}));
    for (const Case& k : Cases()) {
        SCOPED_TRACE(k.what);
        reports.clear();
        std::filesystem::remove_all(out());
        std::vector<lorvane::archives::TPassOverReason> passedOver;
        RecordPassOvers(rar, passedOver);
        rar.Budget = k.budget;
        Extract(path);
        EXPECT_EQ(Found(out()), k.written);
        EXPECT_EQ(passedOver, k.passedOver);
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports[0].code, lorvane::archives::E_DISK_FULL);
    }
}

class CutRar : public lorvane::testsupport::ExtractorTest<lorvane::budgettest::TCutShort<lorvane::archives::TUnRar>> {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(lorvane::archives::LoadRarLibrary(lorvane::testsupport::BinDir())); }
    static void TearDownTestSuite() { lorvane::archives::UnloadRarLibrary(); }
};

// A member cut short while it is written leaves no part of itself to be
// searched as if it were whole and is told to the tally once; the layer
// goes on to the member after it, extracted as the budget allows.
TEST_F(CutRar, AMemberCutShortLeavesNothingBehind) {
    using namespace lorvane::budgettest;
    const std::string path = dir.Write("cut.rar", lorvane::rartest::StoredArchive({lorvane::rartest::Stored("a", kA),
                                                                                   lorvane::rartest::Stored("b", kLong),
                                                                                   lorvane::rartest::Stored("c", kC)}));
    for (const CutCase& k : CutCases()) {
        SCOPED_TRACE(k.what);
        reports.clear();
        std::vector<lorvane::archives::TPassOverReason> passedOver;
        std::vector<int> errors;
        RecordPassOvers(extractor, passedOver, errors);
        extractor.Budget = {};
        extractor.cut = &k;
        EXPECT_EQ(Extract(path), k.found.back() != kC ? 0 : k.countStartsAgain ? 1 : 2);
        EXPECT_EQ(Found(out()), k.found);
        EXPECT_EQ(passedOver, k.passedOver);
        EXPECT_EQ(errors, std::vector<int>(k.passedOver.size(), k.systemError));
        EXPECT_EQ(Codes(), std::vector<int>(k.passedOver.size(), k.code));
        std::filesystem::remove_all(out());
    }
}

}  // namespace
