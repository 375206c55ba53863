// The cabinet layer through its loader: the notifications of a pass, the
// data it hands over, cabinet sets, and what it does with damaged input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "archives/layers/cablibrary.h"
#include "tests/archives/cab/cabwriter.h"
#include "tests/support/testsupport.h"

namespace {

using lorvane::archives::CabLibrary;

// What the notifications did and what the write callback received. The
// notifications here carry no user value, so the harness is a global one.
struct Harness {
    // Each entry is a kind and a name joined by a colon, such as "copy:test1.txt" or
    // "next:n2.cab/1"; tests compare the whole list, so order and count both matter.
    std::vector<std::string> events;
    // Handles are the numbers Notify hands out, not descriptors; Write appends each accepted
    // buffer to its entry.
    std::map<intptr_t, std::string> outputs;  // by output handle
    // The member name for each handle, which Written uses to key the output by name.
    std::map<intptr_t, std::string> names;
    // The first member gets 1000, the next 1001; passes within one test keep counting, so handles
    // stay distinct across the cabinets of a set.
    intptr_t nextOutput = 1000;
    // When set, COPY_FILE is answered 0: the member gets no handle and no output, and no close
    // notice follows.
    bool skipAll = false;
    // -1 matches no type, so nothing aborts by default; because the check comes before the switch,
    // any type, CLOSE_FILE_INFO included, can be made to answer -1.
    int abortOn = -1;  // notification type answered -1
    // Returned for every CLOSE_FILE_INFO; a test answers 0 to make the pass end as a user abort.
    int closeAnswer = 1;
    std::vector<std::string> nextAnswers;  // per NEXT_CABINET: "-" refuses, "" keeps, else a name
    // Counts NEXT_CABINET notices so far; once it passes the end of nextAnswers the offered name
    // is kept.
    size_t nextAsked = 0;
    // -1 turns the limit off. With 100, writes of 60 then 78 give 138 > 100 on the second, which
    // returns 0 and is neither counted nor kept.
    int failWritesAfter = -1;  // bytes
    size_t written = 0;
};
// Points at the running fixture's harness from SetUp to TearDown and is null otherwise, so the
// callbacks may only run inside a fixture test.
Harness* g = nullptr;

void* Alloc(uint32_t size) { return std::malloc(size); }
void Free(void* block) { std::free(block); }
// The flag and mode arguments are ignored; every file the layer opens is opened read-only.
intptr_t Open(const char* name, int, int) { return ::open(name, O_RDONLY | O_CLOEXEC); }
uint32_t Read(void*, intptr_t hf, void* buffer, uint32_t count) {
    ssize_t n = ::read(static_cast<int>(hf), buffer, count);
    // A failed read is reported as 0xFFFFFFFF, the unsigned form of -1; end of file gives 0.
    return n < 0 ? static_cast<uint32_t>(-1) : static_cast<uint32_t>(n);
}
uint32_t Write(void*, intptr_t hf, const void* buffer, uint32_t count) {
    // The limit is checked before anything is kept, so a failing write leaves output and counter
    // unchanged and returns 0 instead of count.
    if (g->failWritesAfter >= 0 && g->written + count > static_cast<size_t>(g->failWritesAfter)) return 0;
    g->written += count;
    // operator[] creates the entry on first use, so output for a handle Notify never gave would
    // still be kept.
    g->outputs[hf].append(static_cast<const char*>(buffer), count);
    return count;
}
int Close(intptr_t hf) { return ::close(static_cast<int>(hf)); }
// The origin goes straight to lseek, so the layer's seek types must carry the SEEK_SET, SEEK_CUR
// and SEEK_END values; a failing lseek still returns -1 after narrowing.
int32_t Seek(intptr_t hf, int32_t distance, int type) {
    return static_cast<int32_t>(::lseek(static_cast<int>(hf), distance, type));
}

// The return value is the answer to the layer: -1 stops the pass, 0 goes on (or skips, for
// COPY_FILE), and a positive value from COPY_FILE is the output handle.
intptr_t Notify(int type, lorvane_cab_notification* n) {
    // The aborting notice itself is not recorded in events.
    if (type == g->abortOn) return -1;
    switch (type) {
        // psz1 carries the next cabinet's name here, empty for a lone cabinet, which is why a
        // single pass logs only "info:".
        case LORVANE_CAB_CABINET_INFO: g->events.push_back(std::string("info:") + n->psz1); return 0;
        // A member that runs on from an earlier cabinet; it is only logged and answered 0.
        case LORVANE_CAB_PARTIAL_FILE: g->events.push_back(std::string("partial:") + n->psz1); return 0;
        case LORVANE_CAB_COPY_FILE: {
            g->events.push_back(std::string("copy:") + n->psz1);
            if (g->skipAll) return 0;
            intptr_t h = g->nextOutput++;
            // Creating the empty entry now keeps a member of zero bytes in Written, such as
            // "empty" with size 0.
            g->outputs[h];
            g->names[h] = n->psz1;
            return h;
        }
        // Nothing is closed, since handles are map keys rather than descriptors; the answer is
        // closeAnswer, 1 by default.
        case LORVANE_CAB_CLOSE_FILE_INFO: g->events.push_back(std::string("close:") + n->psz1); return g->closeAnswer;
        case LORVANE_CAB_NEXT_CABINET: {
            // The error field is part of the event, so a second ask after a failed open shows as
            // "next:n2.cab/1".
            g->events.push_back(std::string("next:") + n->psz1 + "/" + std::to_string(n->error));
            size_t turn = g->nextAsked++;
            if (turn < g->nextAnswers.size()) {
                const std::string& a = g->nextAnswers[turn];
                if (a == "-") return -1;
                // Writing psz1 changes the name the layer goes on with; snprintf bounds it to
                // LORVANE_CAB_NAME_SIZE bytes including the terminator.
                if (!a.empty()) std::snprintf(n->psz1, LORVANE_CAB_NAME_SIZE, "%s", a.c_str());
            }
            return 0;
        }
        default: return 0;
    }
}

class CabLayer : public ::testing::Test {
protected:
    // The library is loaded once for the whole suite from the folder BinDir gives, and unloaded
    // after its last test.
    static void SetUpTestSuite() { ASSERT_TRUE(lorvane::archives::LoadCabLibrary(lorvane::testsupport::BinDir())); }
    static void TearDownTestSuite() { lorvane::archives::UnloadCabLibrary(); }

    void SetUp() override {
        // g must point at this test's harness before create, since the callbacks reach it only
        // through g.
        g = &harness;
        // The seven callbacks become the layer's I/O; each later call reports its failure into
        // error, which the tests read after a pass.
        context = CabLibrary().create(Alloc, Free, Open, Read, Write, Close, Seek, -1, &error, nullptr);
        ASSERT_NE(context, nullptr);
    }
    void TearDown() override {
        // Destroyed before g is cleared, so a callback during destroy still finds the harness.
        CabLibrary().destroy(context);
        g = nullptr;
    }

    // One pass; the folder part and the name as the component passes them.
    bool Copy(const std::string& path) {
        // Example: "/tmp/x/a.cab" gives name "a.cab" and folder "/tmp/x/"; with no slash, npos+1
        // wraps to 0, so the name is the whole path and the folder is empty.
        size_t slash = path.rfind('/');
        // A nonzero result is success; on failure error.oper holds the code.
        return CabLibrary().copy(context, path.substr(slash + 1).c_str(), path.substr(0, slash + 1).c_str(), 0, Notify,
                                 nullptr, nullptr) != 0;
    }
    // Passes over a set from `first`, as the component walks it.
    void CopySet(const std::string& folder, std::vector<std::string> names) {
        // The harness is not reset between passes, so outputs, handles and the NEXT_CABINET count
        // carry over from cabinet to cabinet.
        for (const std::string& n : names) EXPECT_TRUE(Copy(folder + n)) << n << " error " << error.oper;
    }
    // What was written, by member name.
    std::map<std::string, std::string> Written() const {
        std::map<std::string, std::string> out;
        // at() throws for a handle that got writes without a name from COPY_FILE; a name given
        // twice keeps the output of the higher handle, as the map is walked in handle order.
        for (const auto& [h, data] : harness.outputs) out[harness.names.at(h)] = data;
        return out;
    }

    Harness harness;
    lorvane_cab_error error{};
    void* context = nullptr;
};

// With no library in the folder, loading fails and each entry point answers with a fixed value:
// create gives null, the other three give 1, even for null arguments.
TEST(CabLoader, MissingLayerGivesSubstitutes) {
    lorvane::testsupport::TempDir empty;
    EXPECT_FALSE(lorvane::archives::LoadCabLibrary(empty.path()));
    EXPECT_FALSE(lorvane::archives::CabLibraryLoaded());
    lorvane_cab_error error{};
    EXPECT_EQ(CabLibrary().create(Alloc, Free, Open, Read, Write, Close, Seek, -1, &error, nullptr), nullptr);
    EXPECT_EQ(CabLibrary().isCabinet(nullptr, 0, nullptr), 1);
    EXPECT_EQ(CabLibrary().copy(nullptr, "a.cab", "/", 0, Notify, nullptr, nullptr), 1);
    EXPECT_EQ(CabLibrary().destroy(nullptr), 1);
}

TEST_F(CabLayer, TellsWhetherAFileIsACabinet) {
    REQUIRE_SHARED_FIXTURE(cab, "cab/ms_normal_2files_2folders.cab");
    lorvane::testsupport::TempDir dir;
    struct Case {
        std::string path;
        int expected;
    };
    // Only the whole cabinet gives 1; plain text, the four magic bytes alone, and a cabinet behind
    // other bytes all give 0.
    const Case cases[] = {
        {cab, 1},
        {dir.Write("text.cab", "not a cabinet at all, only some text"), 0},
        {dir.Write("short.cab", "MSCF"), 0},
        // The cabinet of this sample sits behind other bytes.
        {lorvane::testsupport::SharedFixture("cab/ms_search_basic.cab"), 0},
    };
    for (const Case& c : cases) {
        int fd = ::open(c.path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0) << c.path;
        lorvane_cab_info info{};
        EXPECT_EQ(CabLibrary().isCabinet(context, fd, &info), c.expected) << c.path;
        // Counts are checked only for the accepted cabinet, whose header lists 2 folders and 4
        // files.
        if (c.expected) {
            EXPECT_EQ(info.folders, 2);
            EXPECT_EQ(info.files, 4);
        }
        ::close(fd);
    }
}

TEST_F(CabLayer, SingleCabinetsOfEveryMethodUnpack) {
    struct Case {
        const char* fixture;
        std::map<std::string, size_t> sizes;
    };
    const Case cases[] = {
        {"cab/la_test_read_format_cab_1.cab", {{"empty", 0}, {"dir1\\file1", 60}, {"dir2\\file2", 78}}},
        {"cab/la_test_read_format_cab_2.cab",
         {{"empty", 0}, {"zero", 33000}, {"dir1\\file1", 60}, {"dir2\\file2", 78}}},
        {"cab/la_test_read_format_cab_3.cab",
         {{"empty", 0}, {"zero", 33000}, {"dir1\\file1", 60}, {"dir2\\file2", 78}}},
        {"cab/la_test_read_format_cab_lzx_e8.cab", {{"e8.bin", 30}}},
        {"cab/ce_cve-2010-2801-qtm-flush.cab", {{"zeroes", 524159}}},
        {"cab/ms_normal_2files_2folders.cab",
         {{"mszip1.txt", 31}, {"mszip2.txt", 36}, {"lzx1.txt", 23}, {"lzx2.txt", 28}}},
        {"cab/ms_reserve_HFD.cab", {{"test1.txt", 5}, {"test2.txt", 5}}},
    };
    std::string storedFile1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        std::string path = lorvane::testsupport::SharedFixture(c.fixture);
        // An empty path skips the case without checks.
        if (path.empty()) continue;
        // Reset per case, or outputs and names would pile up and Written would mix cabinets.
        harness = Harness();
        ASSERT_TRUE(Copy(path)) << error.oper;
        auto written = Written();
        // Equal counts plus the size loop mean every expected member, and no other, was written.
        ASSERT_EQ(written.size(), c.sizes.size());
        for (const auto& [name, size] : c.sizes) EXPECT_EQ(written[name].size(), size) << name;
        // The same small file, stored, deflated and LZX-packed.
        if (written.count("dir1\\file1")) {
            // The first cabinet holding dir1\file1 sets the reference and each later one must
            // match it, e.g. the 60 bytes from cabinets 1, 2 and 3.
            if (storedFile1.empty()) storedFile1 = written["dir1\\file1"];
            EXPECT_EQ(written["dir1\\file1"], storedFile1);
        }
        if (written.count("zeroes")) {
            EXPECT_TRUE(written["zeroes"] == std::string(524159, '\0'));
        }
    }
}

TEST_F(CabLayer, PassTellsAboutTheCabinetThenEachFile) {
    REQUIRE_SHARED_FIXTURE(path, "cab/ms_normal_2files_2folders.cab");
    // Skipping every member keeps the pass to notices: no output, and no close notice, since
    // nothing was opened.
    harness.skipAll = true;
    ASSERT_TRUE(Copy(path));
    const std::vector<std::string> expected = {"info:", "copy:mszip1.txt", "copy:mszip2.txt", "copy:lzx1.txt",
                                               "copy:lzx2.txt"};
    EXPECT_EQ(harness.events, expected);
    EXPECT_TRUE(harness.outputs.empty());
}

TEST_F(CabLayer, SetOfFiveWithOneBlockAcrossAll) {
    REQUIRE_SHARED_FIXTURE(first, "cab/multi-basic/cabd_multi_basic_pt1.cab");
    // The folder part keeps its trailing slash, so cabinet names can be appended.
    const std::string folder = first.substr(0, first.rfind('/') + 1);
    ASSERT_TRUE(Copy(first)) << error.oper;
    // test1.txt is closed only after pt2 to pt5 are asked for in turn, since its data runs through
    // all five; test2 and test3 follow in the same pass.
    const std::vector<std::string> firstPass = {"info:cabd_multi_basic_pt2.cab",
                                                "copy:test1.txt",
                                                "next:cabd_multi_basic_pt2.cab/0",
                                                "next:cabd_multi_basic_pt3.cab/0",
                                                "next:cabd_multi_basic_pt4.cab/0",
                                                "next:cabd_multi_basic_pt5.cab/0",
                                                "close:test1.txt",
                                                "copy:test2.txt",
                                                "close:test2.txt",
                                                "copy:test3.txt",
                                                "close:test3.txt"};
    EXPECT_EQ(harness.events, firstPass);
    harness.events.clear();
    // A pass over the middle cabinet alone: all its members run on from earlier cabinets, so it
    // gives only partial notices.
    ASSERT_TRUE(Copy(folder + "cabd_multi_basic_pt3.cab"));
    const std::vector<std::string> middle = {"info:cabd_multi_basic_pt4.cab", "partial:test1.txt", "partial:test2.txt",
                                             "partial:test3.txt"};
    EXPECT_EQ(harness.events, middle);
    // Outputs were not cleared, so these sizes come from the first pass.
    auto written = Written();
    EXPECT_EQ(written["test1.txt"].size(), 76u);
    EXPECT_EQ(written["test2.txt"].size(), 38u);
    EXPECT_EQ(written["test3.txt"].size(), 76u);
}

TEST_F(CabLayer, SetWhoseHeadersNameTheCabinetsInOtherCase) {
    REQUIRE_SHARED_FIXTURE(first, "cab/multi-split/split-1.cab");
    const std::string folder = first.substr(0, first.rfind('/') + 1);
    // Each cabinet gets a pass of its own, in set order, with outputs gathered across passes.
    CopySet(folder, {"split-1.cab", "split-2.cab", "split-3.cab", "split-4.cab", "split-5.cab"});
    auto written = Written();
    const std::map<std::string, size_t> sizes = {{"small1.bin", 2000},   {"small2.bin", 8000}, {"medium1.bin", 40000},
                                                 {"medium2.bin", 50000}, {"small3.bin", 128},  {"medium3.bin", 40000}};
    ASSERT_EQ(written.size(), sizes.size());
    for (const auto& [name, size] : sizes) EXPECT_EQ(written[name].size(), size) << name;
}

TEST_F(CabLayer, SetWithFoldersBeforeAndAfterAndAFileStartingInTheSecond) {
    lorvane::testsupport::TempDir dir;
    lorvane::cabtest::SpanningSet set;
    set.names = {"g1.cab", "g2.cab", "g3.cab"};
    set.head = {lorvane::cabtest::MakeFile("head.txt", "head of the set")};
    set.spanning = {lorvane::cabtest::MakeFile("long.bin", std::string(4200, 'L')),
                    lorvane::cabtest::MakeFile("late.txt", "starts in the third cabinet")};
    set.tail = {lorvane::cabtest::MakeFile("tail.txt", "tail of the set")};
    // At 1000 per block and 1700 per cabinet, the 4227 spanning bytes need ceil(4227/1700) = 3
    // cabinets; late.txt at offset 4200 lies in block 4, only in the third.
    auto cabinets = lorvane::cabtest::StoredSet(set);
    ASSERT_EQ(cabinets.size(), 3u);
    for (size_t i = 0; i < cabinets.size(); ++i) dir.Write(set.names[i], cabinets[i]);
    CopySet(dir.path(), set.names);
    auto written = Written();
    EXPECT_EQ(written["head.txt"], "head of the set");
    EXPECT_TRUE(written["long.bin"] == std::string(4200, 'L'));
    EXPECT_EQ(written["late.txt"], "starts in the third cabinet");
    EXPECT_EQ(written["tail.txt"], "tail of the set");
}

TEST_F(CabLayer, FileWhoseFolderBeganInAMissingCabinetIsOnlyNamed) {
    lorvane::testsupport::TempDir dir;
    lorvane::cabtest::SpanningSet set;
    set.names = {"m1.cab", "m2.cab"};
    set.spanning = {lorvane::cabtest::MakeFile("long.bin", std::string(2500, 'L')),
                    lorvane::cabtest::MakeFile("late.txt", "late")};
    auto cabinets = lorvane::cabtest::StoredSet(set);
    ASSERT_EQ(cabinets.size(), 2u);
    // Only m2 exists: long.bin runs on from m1, and late.txt at offset 2500 lies wholly in m2 yet
    // is reported partial because its folder began in m1.
    std::string second = dir.Write("m2.cab", cabinets[1]);
    ASSERT_TRUE(Copy(second)) << error.oper;
    const std::vector<std::string> events = {"info:", "partial:long.bin", "partial:late.txt"};
    EXPECT_EQ(harness.events, events);
}

TEST_F(CabLayer, RefusedNextCabinetAbortsThePass) {
    REQUIRE_SHARED_FIXTURE(first, "cab/multi-libarchive/test_read_format_cab_multi.p1.cab");
    // The first NEXT_CABINET is answered -1, so the events end with that notice and the pass ends
    // as a user abort.
    harness.nextAnswers = {"-"};
    EXPECT_FALSE(Copy(first));
    EXPECT_EQ(error.oper, LORVANE_CAB_ERROR_USER_ABORT);
    EXPECT_TRUE(error.error);
    const std::vector<std::string> events = {"info:test_read_format_cab_multi.p2.cab", "copy:ones",
                                             "next:test_read_format_cab_multi.p2.cab/0"};
    EXPECT_EQ(harness.events, events);
}

TEST_F(CabLayer, MissingNextCabinetIsAskedAgainThenGivenUp) {
    lorvane::testsupport::TempDir dir;
    lorvane::cabtest::SpanningSet set;
    set.names = {"n1.cab", "n2.cab"};
    set.spanning = {lorvane::cabtest::MakeFile("long.bin", std::string(2500, 'L'))};
    auto cabinets = lorvane::cabtest::StoredSet(set);
    // Only n1 is written; the 2500 bytes need two cabinets, so the pass must ask for the missing
    // n2.
    std::string first = dir.Write("n1.cab", cabinets[0]);
    EXPECT_FALSE(Copy(first));
    EXPECT_EQ(error.oper, LORVANE_CAB_ERROR_CABINET_NOT_FOUND);
    // The name is kept on both asks; the second carries error 1, and after it the pass gives up
    // with CABINET_NOT_FOUND.
    const std::vector<std::string> events = {"info:n2.cab", "copy:long.bin", "next:n2.cab/0", "next:n2.cab/1"};
    EXPECT_EQ(harness.events, events);
}

TEST_F(CabLayer, NextCabinetLeadingBackToItselfStops) {
    lorvane::testsupport::TempDir dir;
    lorvane::cabtest::SpanningSet set;
    // The two names differ only in case, so the next cabinet can turn out to be loop.cab itself;
    // the pass must end in WRONG_CABINET after a bounded number of notices.
    set.names = {"loop.cab", "LOOP.CAB"};
    set.spanning = {lorvane::cabtest::MakeFile("long.bin", std::string(2500, 'L'))};
    auto cabinets = lorvane::cabtest::StoredSet(set);
    std::string first = dir.Write("loop.cab", cabinets[0]);
    EXPECT_FALSE(Copy(first));
    EXPECT_EQ(error.oper, LORVANE_CAB_ERROR_WRONG_CABINET);
    EXPECT_LE(harness.events.size(), 5u);
}

TEST_F(CabLayer, AnswersOfTheCallerStopThePass) {
    REQUIRE_SHARED_FIXTURE(path, "cab/ms_normal_2files_2folders.cab");
    struct Case {
        int abortOn;
        int closeAnswer;
    };
    // Three ways to stop: -1 on CABINET_INFO, -1 on COPY_FILE, and 0 from CLOSE_FILE_INFO; each
    // must end as USER_ABORT.
    for (Case c : {Case{LORVANE_CAB_CABINET_INFO, 1}, Case{LORVANE_CAB_COPY_FILE, 1}, Case{-1, 0}}) {
        harness = Harness();
        harness.abortOn = c.abortOn;
        harness.closeAnswer = c.closeAnswer;
        EXPECT_FALSE(Copy(path));
        EXPECT_EQ(error.oper, LORVANE_CAB_ERROR_USER_ABORT);
    }
}

TEST_F(CabLayer, ShortWriteFailsTheTarget) {
    REQUIRE_SHARED_FIXTURE(path, "cab/la_test_read_format_cab_2.cab");
    // cab_2 holds 33000 zero bytes among its members, so the total passes 100 and a write is bound
    // to fail.
    harness.failWritesAfter = 100;
    EXPECT_FALSE(Copy(path));
    EXPECT_EQ(error.oper, LORVANE_CAB_ERROR_TARGET_FILE);
}

TEST_F(CabLayer, MissingOrForeignFileFailsWithItsCode) {
    lorvane::testsupport::TempDir dir;
    EXPECT_FALSE(Copy(dir / "none.cab"));
    EXPECT_EQ(error.oper, LORVANE_CAB_ERROR_CABINET_NOT_FOUND);
    EXPECT_FALSE(Copy(dir.Write("text.cab", "plain text, no cabinet here")));
    EXPECT_EQ(error.oper, LORVANE_CAB_ERROR_NOT_A_CABINET);
}

// Cut or altered cabinets end in a code (or a shorter result), never in a
// crash, a hang or a word on the terminal.
TEST_F(CabLayer, DamagedCabinetsEndInACodeSilently) {
    REQUIRE_SHARED_FIXTURE(path, "cab/ms_normal_2files_2folders.cab");
    const std::string good = lorvane::testsupport::ReadFile(path);
    lorvane::testsupport::TempDir dir;
    testing::internal::CaptureStderr();
    // Lengths 0, 7, 14 and on stop short of the whole file, so every pass, the empty file
    // included, sees a cut cabinet.
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        harness = Harness();
        // The result is ignored; only the lack of a crash, hang or output is checked.
        Copy(dir.Write("cut.cab", good.substr(0, cut)));
    }
    for (size_t at = 0; at < good.size(); at += 3) {
        std::string bad = good;
        // One byte per pass, every third one, is XORed with 0x5A, so each pass sees exactly one
        // altered byte.
        bad[at] = static_cast<char>(bad[at] ^ 0x5A);
        harness = Harness();
        Copy(dir.Write("flip.cab", bad));
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
