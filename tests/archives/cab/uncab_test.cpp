// The CAB component over the cabinet layer: single cabinets, sets walked
// cabinet by cabinet, and what stops a run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "archives/core/dosdate.h"
#include "archives/core/errorcodes.h"
#include "archives/layers/cablibrary.h"
#include "archives/uncab/uncab.h"
#include "tests/archives/budgetcases.h"
#include "tests/archives/cab/cabwriter.h"
#include "tests/support/extractortest.h"
#include "tests/support/testsupport.h"

namespace {

// Each test gets the component as `extractor` (aliased below as `cab`), a scratch folder `dir`
// with output below out(), and the `reports` the component raised.
class UnCab : public lorvane::testsupport::ExtractorTest<lorvane::archives::TUnCab> {
protected:
    // The cabinet layer is loaded once for the whole suite; a test that unloads it has to load it
    // again before it ends.
    static void SetUpTestSuite() { ASSERT_TRUE(lorvane::archives::LoadCabLibrary(lorvane::testsupport::BinDir())); }
    // Unloaded after the last test of the suite.
    static void TearDownTestSuite() { lorvane::archives::UnloadCabLibrary(); }

    // Copies a set of shared samples into the scratch folder.
    std::string CopyIn(const std::string& folder, const std::vector<std::string>& names) {
        // Stays empty until the first name is written, so the function returns the path of the
        // first sample, or an empty string when `names` is empty.
        std::string first;
        for (const std::string& n : names) {
            std::string path =
                dir.Write(n, lorvane::testsupport::ReadFile(lorvane::testsupport::SharedFixture(folder + n)));
            if (first.empty()) first = path;
        }
        return first;
    }

    // Just another name for the fixture's extractor, so tests can set cabinet options on `cab`.
    lorvane::archives::TUnCab& cab = extractor;
};

TEST_F(UnCab, SingleCabinetsOfEveryMethod) {
    struct Case {
        const char* fixture;
        std::vector<std::pair<std::string, size_t>> files;
    };
    const Case cases[] = {
        {"cab/la_test_read_format_cab_1.cab", {{"empty", 0}, {"dir1/file1", 60}, {"dir2/file2", 78}}},
        {"cab/la_test_read_format_cab_2.cab", {{"zero", 33000}, {"dir1/file1", 60}, {"dir2/file2", 78}}},
        {"cab/la_test_read_format_cab_3.cab", {{"zero", 33000}, {"dir1/file1", 60}, {"dir2/file2", 78}}},
        {"cab/la_test_read_format_cab_lzx_e8.cab", {{"e8.bin", 30}}},
        {"cab/ce_cve-2010-2801-qtm-flush.cab", {{"zeroes", 524159}}},
        {"cab/ms_normal_2files_2folders.cab",
         {{"mszip1.txt", 31}, {"mszip2.txt", 36}, {"lzx1.txt", 23}, {"lzx2.txt", 28}}},
        {"cab/ms_reserve_HFD.cab", {{"test1.txt", 5}, {"test2.txt", 5}}},
    };
    // Each fixture is run in a fresh scratch folder, with reports cleared, so the results of one
    // cabinet do not carry into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        std::string path = lorvane::testsupport::SharedFixture(c.fixture);
        // SharedFixture gives an empty path when the sample is not there, and that cabinet is then
        // skipped instead of failing.
        if (path.empty()) continue;
        reports.clear();
        lorvane::testsupport::TempDir scratch;
        cab.SetArchiveFile(path);
        cab.SetExtractDir(scratch.path());
        // Compared with at least, not exactly, because each list names only the members whose
        // sizes are checked.
        EXPECT_GE(cab.Extract(), static_cast<int>(c.files.size()));
        EXPECT_TRUE(reports.empty());
        for (const auto& [name, size] : c.files)
            EXPECT_EQ(lorvane::testsupport::ReadFile(scratch / name).size(), size) << name;
    }
}

TEST_F(UnCab, NamesFollowTheUtf8Attribute) {
    // The names are checked as UTF-8, for example "grüße.txt", read from the cabinet's UTF-8
    // attribute.
    EXPECT_EQ(Extract(lorvane::testsupport::TestData("archives/cab/gcab-mszip.cab")), 3);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(Read("grüße.txt"), "grüße\n");
    EXPECT_EQ(Read("sub/inner.txt"), "inner text\n");
    EXPECT_EQ(Read("plain.txt"), "plain\n");
}

TEST_F(UnCab, SetsAreWalkedCabinetByCabinet) {
    struct Case {
        const char* folder;
        std::vector<std::string> cabinets;
        std::vector<std::pair<std::string, size_t>> files;
    };
    const Case cases[] = {
        {"cab/multi-basic/",
         {"cabd_multi_basic_pt1.cab", "cabd_multi_basic_pt2.cab", "cabd_multi_basic_pt3.cab",
          "cabd_multi_basic_pt4.cab", "cabd_multi_basic_pt5.cab"},
         {{"test1.txt", 76}, {"test2.txt", 38}, {"test3.txt", 76}}},
        {"cab/multi-libarchive/",
         {"test_read_format_cab_multi.p1.cab", "test_read_format_cab_multi.p2.cab"},
         {{"ones", 512}}},
        // The headers name "Split-2.CAB" and so on.
        {"cab/multi-split/",
         {"split-1.cab", "split-2.cab", "split-3.cab", "split-4.cab", "split-5.cab"},
         {{"small1.bin", 2000},
          {"small2.bin", 8000},
          {"medium1.bin", 40000},
          {"medium2.bin", 50000},
          {"small3.bin", 128},
          {"medium3.bin", 40000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // Checks for the folder first, so a set whose samples are missing is skipped as a whole.
        if (lorvane::testsupport::SharedFixture(c.folder).empty()) continue;
        reports.clear();
        lorvane::testsupport::TempDir scratch;
        // Only the first cabinet is named; the component has to find the rest from the
        // next-cabinet names in each header.
        cab.SetArchiveFile(lorvane::testsupport::SharedFixture(std::string(c.folder) + c.cabinets[0]));
        cab.SetExtractDir(scratch.path());
        // Exactly the listed members: no member that spans two cabinets may be extracted twice or
        // left out.
        EXPECT_EQ(cab.Extract(), static_cast<int>(c.files.size()));
        EXPECT_TRUE(reports.empty());
        for (const auto& [name, size] : c.files)
            EXPECT_EQ(lorvane::testsupport::ReadFile(scratch / name).size(), size) << name;
    }
}

TEST_F(UnCab, SetStartedInItsMiddleTakesWhatStartsThere) {
    REQUIRE_SHARED_FIXTURE(probe, "cab/multi-split/split-3.cab");
    std::string third = lorvane::testsupport::SharedFixture("cab/multi-split/split-3.cab");
    // Only the two members that start in the third cabinet come out; the member that runs on from
    // the second cabinet is not pieced together.
    EXPECT_EQ(Extract(third), 2);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(Read("small3.bin").size(), 128u);
    EXPECT_EQ(Read("medium3.bin").size(), 40000u);
    EXPECT_FALSE(Exists("medium2.bin"));
    EXPECT_FALSE(Exists("small1.bin"));
}

TEST_F(UnCab, MissingNextCabinetEndsTheRunAndKeepsWhatWasWritten) {
    REQUIRE_SHARED_FIXTURE(probe, "cab/multi-split/split-1.cab");
    // Only the first cabinet is copied, so the cabinet it names as next is missing from the
    // scratch folder.
    std::string first = CopyIn("cab/multi-split/", {"split-1.cab"});
    Extract(first);
    EXPECT_EQ(Read("small1.bin").size(), 2000u);
    // The file that runs on into the missing cabinet is closed with what it
    // holds; the run then stops at the missing cabinet once more.
    EXPECT_TRUE(Exists("small2.bin"));
    // medium1.bin starts after the missing cabinet and so is never reached.
    EXPECT_FALSE(Exists("medium1.bin"));
    EXPECT_EQ(Codes(), (std::vector<int>{25270, 25270}));
    // The first report comes from the handler that asks for the next volume.
    EXPECT_EQ(reports[0].ext, "OnNextVolume");
}

TEST_F(UnCab, FileCutByAMissingCabinetKeepsItsOwnDate) {
    // A two-cabinet set with one stored member that is split across both cabinets.
    lorvane::cabtest::SpanningSet set;
    set.names = {"d1.cab", "d2.cab"};
    set.spanning = {lorvane::cabtest::MakeFile("long.bin", std::string(2500, 'L'))};
    set.spanning[0].date = 0x4A21;  // 2017-01-01
    set.spanning[0].time = 0x6000;  // 12:00:00
    auto cabinets = lorvane::cabtest::StoredSet(set);
    ASSERT_EQ(cabinets.size(), 2u);
    // Only d1.cab is written, so long.bin is cut off where d2.cab would have continued it.
    Extract(dir.Write("d1.cab", cabinets[0]));
    EXPECT_EQ(Codes(), (std::vector<int>{25270, 25270}));
    struct stat st {};
    ASSERT_EQ(::stat((out() + "long.bin").c_str(), &st), 0);
    time_t expected = 0;
    // Packs the member's date into the high 16 bits and its time into the low 16: 0x4A21 and
    // 0x6000 make 0x4A216000.
    ASSERT_TRUE(lorvane::archives::DosDateTimeToUnix(0x4A216000u, expected));
    // Even though it is cut short, the file gets the member's date and not the time it was
    // written.
    EXPECT_EQ(st.st_mtime, expected);
}

TEST_F(UnCab, NextCabinetOfAnotherSetEndsTheRunQuietly) {
    lorvane::cabtest::SpanningSet set;
    set.names = {"w1.cab", "w2.cab"};
    set.spanning = {lorvane::cabtest::MakeFile("long.bin", std::string(2500, 'L'))};
    auto cabinets = lorvane::cabtest::StoredSet(set);
    // The layout is the same but the set ID differs, so the second cabinet of `stranger` fits the
    // name w2.cab yet belongs to another set.
    set.setId = 999;
    auto stranger = lorvane::cabtest::StoredSet(set);
    dir.Write("w1.cab", cabinets[0]);
    dir.Write("w2.cab", stranger[1]);
    Extract(dir / "w1.cab");
    // Unlike a missing cabinet, which gives two codes, a cabinet from another set raises no report
    // at all.
    EXPECT_TRUE(reports.empty());
    // Created when its copy was asked for, closed when the pass failed.
    EXPECT_TRUE(Exists("long.bin"));
}

TEST_F(UnCab, CountingPassGivesUpOnACabinetAskedForTwice) {
    char name[LORVANE_CAB_NAME_SIZE] = "next.cab";
    char disk[LORVANE_CAB_NAME_SIZE] = "";
    char path[LORVANE_CAB_PATH_SIZE] = "/nowhere/";
    // Calls the counting notification directly, without a cabinet: psz1 holds the cabinet name,
    // psz3 the path, and pv the component whose state the static callback uses.
    lorvane_cab_notification n{};
    n.psz1 = name;
    n.psz2 = disk;
    n.psz3 = path;
    n.pv = &cab;
    // The first request for next.cab is accepted with 0.
    EXPECT_EQ(lorvane::archives::TUnCab::CabCountNotify(LORVANE_CAB_NEXT_CABINET, &n), 0);
    // A second request for the same name gives -1, which ends the counting pass instead of going
    // round the set again.
    EXPECT_EQ(lorvane::archives::TUnCab::CabCountNotify(LORVANE_CAB_NEXT_CABINET, &n), -1);
}

TEST_F(UnCab, SetsThatLeadBackToThemselvesStop) {
    struct Case {
        std::vector<std::string> names;  // as the headers give them
        std::vector<std::string> files;  // as they are on disk
    };
    const Case cases[] = {
        {{"a.cab", "A.CAB"}, {"a.cab"}},
        {{"a.cab", "b.cab", "a.cab"}, {"a.cab", "b.cab"}},
    };
    for (const Case& c : cases) {
        lorvane::testsupport::TempDir scratch;
        for (size_t i = 0; i < c.files.size(); ++i) {
            lorvane::cabtest::Cabinet cabinet;
            cabinet.folders = {
                {lorvane::cabtest::MakeFile(std::string("f").append(std::to_string(i)).append(".txt"),
                                           std::string("member ").append(std::to_string(i)))}};
            cabinet.index = static_cast<uint16_t>(i);
            if (i > 0) cabinet.prevName = c.names[i - 1];
            // `names` always holds one entry more than `files`, so the last cabinet always names a
            // next cabinet that leads back into the set.
            cabinet.nextName = c.names[i + 1];
            scratch.Write(c.files[i], lorvane::cabtest::StoredCabinet(cabinet));
        }
        reports.clear();
        cab.SetArchiveFile(scratch / c.files[0]);
        cab.SetExtractDir(scratch / "out/");
        // Each cabinet holds one member, so a count equal to the number of files shows that every
        // cabinet was extracted exactly once.
        EXPECT_EQ(cab.Extract(), static_cast<int>(c.files.size()));
        EXPECT_TRUE(reports.empty());
    }
}

TEST_F(UnCab, FoldersBeforeAndAfterASpanningOne) {
    lorvane::cabtest::SpanningSet set;
    set.names = {"s1.cab", "s2.cab", "s3.cab"};
    set.head = {lorvane::cabtest::MakeFile("head.txt", "head")};
    // The spanning folder holds long.bin, which crosses the cabinets, and late.txt after it;
    // head.txt and tail.txt are in folders before and after it.
    set.spanning = {lorvane::cabtest::MakeFile("long.bin", std::string(4200, 'L')),
                    lorvane::cabtest::MakeFile("late.txt", "late")};
    set.tail = {lorvane::cabtest::MakeFile("tail.txt", "tail")};
    auto cabinets = lorvane::cabtest::StoredSet(set);
    ASSERT_EQ(cabinets.size(), 3u);
    // Each cabinet is written under the name the headers use for it, so the set can be followed
    // from s1.cab.
    for (size_t i = 0; i < cabinets.size(); ++i) dir.Write(set.names[i], cabinets[i]);
    EXPECT_EQ(Extract(dir / "s1.cab"), 4);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(Read("head.txt"), "head");
    // Compared with == so that a failure does not print the two 4200-byte strings.
    EXPECT_TRUE(Read("long.bin") == std::string(4200, 'L'));
    EXPECT_EQ(Read("late.txt"), "late");
    EXPECT_EQ(Read("tail.txt"), "tail");
}

TEST_F(UnCab, FilesThatAreNoCabinetsExtractNothingSilently) {
    // A file that only has a cabinet's name gives 0 members and raises no report.
    EXPECT_EQ(Extract(dir.Write("text.cab", "just text in a file named like a cabinet")), 0);
    EXPECT_TRUE(reports.empty());
    REQUIRE_SHARED_FIXTURE(embedded, "cab/ms_search_basic.cab");
    EXPECT_EQ(Extract(embedded), 0);
    EXPECT_TRUE(reports.empty());
}

TEST_F(UnCab, WithoutTheLayerEveryCabinetReportsItOnce) {
    REQUIRE_SHARED_FIXTURE(path, "cab/ms_normal_2files_2folders.cab");
    // Unloaded before the component is made, so it runs without the layer.
    lorvane::archives::UnloadCabLibrary();
    int extracted;
    {
        lorvane::archives::TUnCab fresh;
        fresh.FileSpec = {"*.*"};
        // Sharing the fixture's error handler lets Codes() see what `fresh` reports.
        fresh.OnError = cab.OnError;
        fresh.SetArchiveFile(path);
        fresh.SetExtractDir(out());
        extracted = fresh.Extract();
    }
    // The layer is loaded again before the checks, so a failing check cannot leave later tests
    // without it.
    ASSERT_TRUE(lorvane::archives::LoadCabLibrary(lorvane::testsupport::BinDir()));
    EXPECT_EQ(extracted, 0);
    // One code for the cabinet, not one for each member.
    EXPECT_EQ(Codes(), std::vector<int>{25261});
    EXPECT_FALSE(Exists("mszip1.txt"));
}

TEST_F(UnCab, OutputThatCannotBeCreatedCancelsTheRest) {
    REQUIRE_SHARED_FIXTURE(path, "cab/ms_normal_2files_2folders.cab");
    // A folder is made where the second member's file should go, so that file cannot be created.
    dir.MakeDir("out/mszip2.txt");
    // Only the first member comes out; the failure on the second cancels the members after it.
    EXPECT_EQ(Extract(path), 1);
    EXPECT_EQ(Read("mszip1.txt").size(), 31u);
    EXPECT_FALSE(Exists("lzx1.txt"));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports[0].code, 25443);
}

TEST_F(UnCab, HostileNamesStayInsideExtractDir) {
    lorvane::cabtest::Cabinet cabinet;
    cabinet.folders = {
        {lorvane::cabtest::MakeFile("..\\..\\evil1.txt", "1"), lorvane::cabtest::MakeFile("\\evil2.txt", "2"),
         lorvane::cabtest::MakeFile("C:\\evil3.txt", "3"), lorvane::cabtest::MakeFile("a/../../evil4.txt", "4"),
         lorvane::cabtest::MakeFile("..", "dots"), lorvane::cabtest::MakeFile("ok.txt", "ok")}};
    Extract(dir.Write("hostile.cab", lorvane::cabtest::StoredCabinet(cabinet)));
    // For each escaping name, only the last part of the name may land, directly below out/ or
    // below its "a" folder.
    for (int i = 1; i <= 4; ++i) {
        const std::string leaf = "evil" + std::to_string(i) + ".txt";
        EXPECT_TRUE(Exists(leaf) || Exists("a/" + leaf)) << leaf;
        // Nothing may reach the scratch folder above out/: reading there must give an empty
        // string.
        EXPECT_TRUE(lorvane::testsupport::ReadFile(dir / leaf).empty()) << leaf;
    }
    EXPECT_EQ(Read("ok.txt"), "ok");
}

TEST_F(UnCab, DamagedDataIsCorruptInputAndTheFileIsClosed) {
    REQUIRE_SHARED_FIXTURE(path, "cab/la_test_read_format_cab_2.cab");
    std::string bytes = lorvane::testsupport::ReadFile(path);
    // XORs bytes 160 to 199 of the sample with 0xA5, damaging a stretch of it while the cabinet's
    // structure before that stretch stays readable.
    for (size_t i = 160; i < 200; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0xA5);
    Extract(dir.Write("damaged.cab", bytes));
    // The damage must give exactly one code.
    EXPECT_EQ(Codes(), std::vector<int>{25140});
}

TEST_F(UnCab, ReadOnlyAttributeAndNewestDateOfTheCountingPass) {
    lorvane::cabtest::Cabinet cabinet;
    lorvane::cabtest::File locked = lorvane::cabtest::MakeFile("locked.txt", "x");
    // This attribute value must make the file come out without write permission, as checked below.
    locked.attribs = 0x21;
    locked.date = 0x4A21;  // 2017-01-01
    lorvane::cabtest::File newer = lorvane::cabtest::MakeFile("newer.txt", "y");
    newer.date = 0x5A21;  // 2025-01-01
    cabinet.folders = {{locked, newer}};
    // With daMaxFileDate every member is given the newest date found by the counting pass, not its
    // own.
    cab.DateAttribute = lorvane::archives::TDateAttribute::daMaxFileDate;
    EXPECT_EQ(Extract(dir.Write("attrs.cab", lorvane::cabtest::StoredCabinet(cabinet))), 2);
    struct stat a {
    }, b{};
    ASSERT_EQ(::stat((out() + "locked.txt").c_str(), &a), 0);
    ASSERT_EQ(::stat((out() + "newer.txt").c_str(), &b), 0);
    // No write bit is left for anyone on the read-only member, while the other member keeps its
    // owner write bit.
    EXPECT_EQ(a.st_mode & 0222, 0u);
    EXPECT_NE(b.st_mode & 0200, 0u);
    // Equal times show that locked.txt got newer.txt's 2025 date.
    EXPECT_EQ(a.st_mtime, b.st_mtime);
}

}  // namespace

namespace {

// A member the budget does not take is refused whole, before anything of it
// is written, and told to the tally; the members after it that fit follow.
TEST_F(UnCab, TheBudgetRefusesMembersWhole) {
    using namespace lorvane::budgettest;
    lorvane::cabtest::Cabinet cabinet;
    cabinet.folders = {{lorvane::cabtest::MakeFile("a", kA), lorvane::cabtest::MakeFile("b", kB),
                        lorvane::cabtest::MakeFile("c", kC)}};
    const std::string path = dir.Write("budget.cab", lorvane::cabtest::StoredCabinet(cabinet));
    // Each budget case runs on the same cabinet from an empty out/, so files written under one
    // budget do not count for the next.
    for (const Case& k : Cases()) {
        SCOPED_TRACE(k.what);
        reports.clear();
        std::filesystem::remove_all(out());
        std::vector<lorvane::archives::TPassOverReason> passedOver;
        // Collects the reason for every member the component passes over during this case.
        RecordPassOvers(cab, passedOver);
        cab.Budget = k.budget;
        Extract(path);
        EXPECT_EQ(Found(out()), k.written);
        EXPECT_EQ(passedOver, k.passedOver);
        // Every case is expected to refuse some member, and the refusal is reported as
        // E_DISK_FULL.
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports[0].code, lorvane::archives::E_DISK_FULL);
    }
}

// Wraps the component in TCutShort so a test can set `cut` to stop a chosen member partway while
// it is being written.
class CutCab : public lorvane::testsupport::ExtractorTest<lorvane::budgettest::TCutShort<lorvane::archives::TUnCab>> {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(lorvane::archives::LoadCabLibrary(lorvane::testsupport::BinDir())); }
    static void TearDownTestSuite() { lorvane::archives::UnloadCabLibrary(); }
};

// A member cut short while it is written leaves no part of itself to be
// searched as if it were whole and is told to the tally once; the layer
// goes on to the member after it, extracted as the budget allows.
TEST_F(CutCab, AMemberCutShortLeavesNothingBehind) {
    using namespace lorvane::budgettest;
    lorvane::cabtest::Cabinet cabinet;
    cabinet.folders = {{lorvane::cabtest::MakeFile("a", kA), lorvane::cabtest::MakeFile("b", kLong),
                        lorvane::cabtest::MakeFile("c", kC)}};
    const std::string path = dir.Write("cut.cab", lorvane::cabtest::StoredCabinet(cabinet));
    for (const CutCase& k : CutCases()) {
        SCOPED_TRACE(k.what);
        reports.clear();
        std::vector<lorvane::archives::TPassOverReason> passedOver;
        std::vector<int> errors;
        RecordPassOvers(extractor, passedOver, errors);
        // Clears the budget so that only the cut decides what is written.
        extractor.Budget = {};
        extractor.cut = &k;
        // Gives 0 when the found files do not end with c, 1 when c is found and the count starts
        // again, and 2 otherwise.
        EXPECT_EQ(Extract(path), k.found.back() != kC ? 0 : k.countStartsAgain ? 1 : 2);
        EXPECT_EQ(Found(out()), k.found);
        EXPECT_EQ(passedOver, k.passedOver);
        // One system error and one report code for each member passed over, all the same for a
        // given cut case.
        EXPECT_EQ(errors, std::vector<int>(k.passedOver.size(), k.systemError));
        EXPECT_EQ(Codes(), std::vector<int>(k.passedOver.size(), k.code));
        // Cleared after the case as well, so each cut case starts from an empty out/.
        std::filesystem::remove_all(out());
    }
}

}  // namespace

namespace {

// What the component tells OnPassOver, as "reason file date error": the
// file below out/, or "archive" for the cabinet itself; the date in hex;
// the system's error.
std::string Told(lorvane::archives::TPassOverReason reason, const std::string& file, uint32_t date = 0, int error = 0) {
    char text[16];
    // The date is written as 8 hex digits: reason 3, file "a", date 0x1F and error 0 give "3 a
    // 0000001f 0".
    std::snprintf(text, sizeof text, "%08x", date);
    return std::to_string(static_cast<int>(reason)) + " " + file + " " + text + " " + std::to_string(error);
}

void RecordTold(lorvane::archives::TZipCommon& component, const std::string& out, std::vector<std::string>& into) {
    // `into` is captured by reference and must outlive the extraction; `out` is copied, so the
    // handler does not depend on the caller's string.
    component.OnPassOver = [&into, out](lorvane::archives::TZipCommon& sender, const std::string& fileName,
                                        lorvane::archives::TPassOverReason reason) {
        // The archive's own path becomes "archive"; a name that does not start with `out` is kept
        // whole, and one that does loses that prefix.
        const std::string file = fileName == sender.ArchiveFile()       ? std::string("archive")
                                 : fileName.compare(0, out.size(), out) ? fileName
                                                                        : fileName.substr(out.size());
        // The date and error are read from the sender when the handler is called, so they belong
        // to the member being passed over.
        into.push_back(Told(reason, file, sender.PassOverDate(), sender.PassOverError()));
    };
}

// The date cabtest::File gives a member.
constexpr uint32_t kMemberDate = 0x5A8C6B2Eu;

// a, b and c in stored blocks of 600 bytes, with their checksums: a fills
// the first block, c ends in the last one; byte `damaged` of the data is
// corrupt.
std::string ThreeMembers(size_t damaged, const std::string& b = lorvane::budgettest::kB) {
    lorvane::cabtest::Cabinet cabinet;
    cabinet.folders = {{lorvane::cabtest::MakeFile("a", lorvane::budgettest::kA), lorvane::cabtest::MakeFile("b", b),
                        lorvane::cabtest::MakeFile("c", lorvane::budgettest::kC)}};
    // Small blocks place the damaged byte in a known block; the offsets count through a's, b's and
    // c's data in order, with a filling the first block.
    cabinet.blockSize = 600;
    // Block checksums are what let the layer notice the damaged byte.
    cabinet.checksums = true;
    cabinet.damagedByte = damaged;
    return lorvane::cabtest::StoredCabinet(cabinet);
}

// A corrupt block ends the layer's pass inside the member being written:
// that member keeps what was read of it and is told once as searched only
// so far, and the members after it, never offered, once as the rest of the
// archive. A member the write step cut short was told already.
TEST_F(CutCab, DamagedDataIsToldOnceWithTheRestItLoses) {
    using lorvane::archives::TPassOverReason;
    using namespace lorvane::budgettest;
    // poDamagedData names the member being written when the damage is found; poRestDamaged stands
    // for the members after it that are lost.
    const TPassOverReason damaged = TPassOverReason::poDamagedData, rest = TPassOverReason::poRestDamaged;
    const std::vector<CutCase> cuts = CutCases();
    // The cut case that fails with EFBIG is used as the size limit in the write-step case below.
    const auto sizeLimit = std::find_if(cuts.begin(), cuts.end(), [](const CutCase& c) { return c.error == EFBIG; });
    ASSERT_NE(sizeLimit, cuts.end());
    std::string gcab = lorvane::testsupport::ReadFile(lorvane::testsupport::TestData("archives/cab/gcab-mszip.cab"));
    // Checks the sample's length before the byte at 0x90 is changed, so the change lands inside
    // the file.
    ASSERT_EQ(gcab.size(), 165u);
    gcab[0x90] = static_cast<char>(gcab[0x90] ^ 0x5A);  // in its one MSZIP block
    // A member found in part holds a start of its content, at least `part`
    // bytes of it: as much as the layer had written when it failed (it moves
    // data in chunks of a few KiB).
    struct Member {
        std::string name;
        std::string content;
        // Without `part` the member must match its content exactly.
        std::optional<size_t> part = std::nullopt;
    };
    struct Case {
        const char* what;
        std::string cabinet;
        std::vector<std::string> fileSpec;
        const CutCase* cut;
        std::vector<Member> found;
        std::vector<std::string> told;
    };
    // Each case gives the cabinet, the selection, an optional cut, what each member must hold
    // afterwards, and the exact sequence of OnPassOver calls.
    const Case cases[] = {
        {"the first of three members",
         ThreeMembers(100),
         {"*.*"},
         nullptr,
         {{"a", kA, 0}, {"b", kMissing}, {"c", kMissing}},
         {Told(damaged, "a", kMemberDate), Told(rest, "archive")}},
        {"a member in the middle",
         ThreeMembers(kA.size() + kCutAt + 10000, kLong),
         {"*.*"},
         nullptr,
         {{"a", kA}, {"b", kLong, kCutAt}, {"c", kMissing}},
         {Told(damaged, "b", kMemberDate), Told(rest, "archive")}},
        {"the last member: nothing after it is lost",
         ThreeMembers(600 + 2000 + 500),
         {"*.*"},
         nullptr,
         {{"a", kA}, {"b", kB}, {"c", kC, 0}},
         {Told(damaged, "c", kMemberDate)}},
        // The layer reads a skipped member's blocks to reach the next one.
        {"a skipped member: the damage falls on the one after it",
         ThreeMembers(100),
         {"b", "c"},
         nullptr,
         {{"a", kMissing}, {"b", kB, 0}, {"c", kMissing}},
         {Told(damaged, "b", kMemberDate), Told(rest, "archive")}},
        {"the members after it are not selected",
         ThreeMembers(600 + 700),
         {"a", "b"},
         nullptr,
         {{"a", kA}, {"b", kB, 0}, {"c", kMissing}},
         {Told(damaged, "b", kMemberDate)}},
        {"a member the write step cut short before its damage",
         ThreeMembers(kA.size() + kCutAt + 10000, kLong),
         {"*.*"},
         &*sizeLimit,
         {{"a", kA}, {"b", kMissing}, {"c", kMissing}},
         {Told(TPassOverReason::poFileSizeLimit, "b"), Told(rest, "archive")}},
        {"an MSZIP block of a cabinet made by gcab",
         gcab,
         {"*.*"},
         nullptr,
         {{"grüße.txt", "grüße\n", 0}, {"sub/inner.txt", kMissing}, {"plain.txt", kMissing}},
         {Told(damaged, "grüße.txt", 0x5D8E4F55u), Told(rest, "archive")}},
    };
    // Each case clears reports and out/ and installs its own recorder, so the told lists of
    // different cases do not mix.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        reports.clear();
        std::filesystem::remove_all(out());
        std::vector<std::string> told;
        RecordTold(extractor, out(), told);
        extractor.FileSpec = k.fileSpec;
        // A null cut lets every member be written whole, so only damage or the size limit can stop
        // one.
        extractor.cut = k.cut;
        Extract(dir.Write("damaged.cab", k.cabinet));
        for (const Member& m : k.found) {
            const std::string found = Read(m.name);
            if (!m.part) {
                EXPECT_EQ(found, m.content) << m.name;
            } else {
                // A partial member must hold at least `part` bytes, be shorter than the whole, and
                // match the start of the content.
                EXPECT_TRUE(found.size() >= *m.part && found.size() < m.content.size() &&
                            m.content.compare(0, found.size(), found) == 0)
                    << m.name << " holds " << found.size() << " bytes";
            }
        }
        EXPECT_EQ(told, k.told);
        // However many members are told, the damage itself is reported once.
        EXPECT_EQ(CountOf(lorvane::archives::E_CORRUPT_INPUT), 1);
    }
}

// The passes over the cabinets of a set: each may end on damage, and a Stop
// fails the cabinet's reads as a corrupt block does.
TEST_F(CutCab, DamageInASetTellsTheRestOnceAndAStopNothing) {
    using lorvane::archives::TPassOverReason;
    // In every case the first cabinet is damaged at byte 100; `secondDamaged` damages the second
    // as well, and `stopInC` presses Stop while c is being written.
    struct Case {
        const char* what;
        bool secondDamaged;
        bool stopInC;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"both cabinets damaged",
         true,
         false,
         {Told(TPassOverReason::poDamagedData, "a", kMemberDate), Told(TPassOverReason::poRestDamaged, "archive"),
          Told(TPassOverReason::poDamagedData, "c", kMemberDate)}},
        {"a Stop while a member of the second one is written",
         false,
         true,
         {Told(TPassOverReason::poDamagedData, "a", kMemberDate), Told(TPassOverReason::poRestDamaged, "archive")}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        lorvane::testsupport::TempDir scratch;
        // Each cabinet holds two members of 20000 bytes, so a damaged block near the start leaves
        // the second member unreached.
        const std::vector<std::vector<std::string>> members = {{"a", "b"}, {"c", "d"}};
        for (size_t i = 0; i < members.size(); ++i) {
            lorvane::cabtest::Cabinet cabinet;
            cabinet.folders = {{lorvane::cabtest::MakeFile(members[i][0], std::string(20000, 'x')),
                                lorvane::cabtest::MakeFile(members[i][1], std::string(20000, 'y'))}};
            cabinet.index = static_cast<uint16_t>(i);
            cabinet.blockSize = 600;
            cabinet.checksums = true;
            if (i == 0 || k.secondDamaged) cabinet.damagedByte = 100;
            // The first cabinet names r2.cab as next and the second names r1.cab as previous, so
            // the run crosses from one to the other.
            if (i == 0) cabinet.nextName = "r2.cab";
            else cabinet.prevName = "r1.cab";
            scratch.Write(i == 0 ? "r1.cab" : "r2.cab", lorvane::cabtest::StoredCabinet(cabinet));
        }
        const std::string output = scratch / "out/";
        std::vector<std::string> told;
        RecordTold(extractor, output, told);
        // Pressed once c has data on disk: the next block is not read.
        extractor.Pump = [this, stop = k.stopInC, output] {
            std::error_code error;
            // The error_code form does not throw when c does not exist yet; it then returns
            // (uintmax_t)-1, which is above 0, so `!error` has to be checked as well.
            if (stop && std::filesystem::file_size(output + "c", error) > 0 && !error) extractor.SetCancel(true);
        };
        extractor.SetArchiveFile(scratch / "r1.cab");
        extractor.SetExtractDir(output);
        extractor.Extract();
        EXPECT_EQ(told, k.told);
        // In both cases the second member of the second cabinet is never written.
        EXPECT_FALSE(std::filesystem::exists(output + "d"));
    }
}

// A member whose file cannot be made is told with the system's error for
// it; the run then ends there, as it did.
TEST_F(UnCab, AMemberWhoseFileCannotBeMadeIsToldWithItsError) {
    using lorvane::archives::TPassOverReason;
    struct Case {
        const char* what;
        std::vector<std::string> names;  // as stored; the second cannot be made
        const char* inTheWay;            // a folder made below out/ first, or null
        std::string told;
    };
    // In the first case, "d" is written as a file, so "d\e.txt" cannot make d a folder; in the
    // second, a folder takes the file's name.
    const Case cases[] = {
        {"a file where its folder should be",
         {"d", "d\\e.txt", "f.txt"},
         nullptr,
         Told(TPassOverReason::poWriteFailed, "d/e.txt", kMemberDate, ENOTDIR)},
        {"a folder where the file should be",
         {"d.txt", "e.txt", "f.txt"},
         "e.txt",
         Told(TPassOverReason::poWriteFailed, "e.txt", kMemberDate, EISDIR)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // out/ is cleared before the blocking folder is made, so the folder is the only thing
        // present when the run starts.
        std::filesystem::remove_all(out());
        if (k.inTheWay) dir.MakeDir(std::string("out/") + k.inTheWay);
        lorvane::cabtest::Cabinet cabinet;
        cabinet.folders = {{lorvane::cabtest::MakeFile(k.names[0], "first"),
                            lorvane::cabtest::MakeFile(k.names[1], "second"),
                            lorvane::cabtest::MakeFile(k.names[2], "third")}};
        std::vector<std::string> told;
        RecordTold(cab, out(), told);
        // Only the first member counts; the failure on the second ends the run, so the third is
        // never written.
        EXPECT_EQ(Extract(dir.Write("unmade.cab", lorvane::cabtest::StoredCabinet(cabinet))), 1);
        EXPECT_EQ(told, std::vector<std::string>{k.told});
        EXPECT_EQ(Read(k.names[0]), "first");
        EXPECT_FALSE(Exists(k.names[2]));
    }
}

}  // namespace
