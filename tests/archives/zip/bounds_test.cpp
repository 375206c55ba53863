// What one archive may write: members that declare too much, the run's
// budget, the free space the disk keeps, and members that share data.
#include <cstdint>
#include <filesystem>

#include "archives/core/errorcodes.h"
#include "tests/archives/budgetcases.h"
#include "tests/archives/zip/unziptest.h"
#include "tests/archives/zip/zipwriter.h"

namespace {

using lorvane::ziptest::Make;
using lorvane::ziptest::Member;
using lorvane::ziptest::UnZipTest;

// A member the budget does not take is refused whole and told to the tally,
// never with a box: the box is for a disk that is really full.
TEST_F(UnZipTest, TheBudgetRefusesMembersWhole) {
    using namespace lorvane::budgettest;
    const std::vector<Case> cases = Cases();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        reports.clear();
        messages.clear();
        std::vector<lorvane::archives::TPassOverReason> passedOver;
        RecordPassOvers(zip, passedOver);
        zip.Budget = k.budget;
        ExtractBytes(lorvane::ziptest::Build({Make("a.txt", kA), Make("b.txt", kB, 8), Make("c.txt", kC)}),
                     std::string(k.what) + ".zip");
        EXPECT_EQ(Found(out(), ".txt"), k.written);
        EXPECT_EQ(CountOf(lorvane::archives::E_DISK_FULL), static_cast<int>(k.passedOver.size()));
        EXPECT_EQ(passedOver, k.passedOver);
        EXPECT_TRUE(messages.empty());
        std::filesystem::remove_all(out());
    }
}

using CutZip = lorvane::testsupport::ExtractorTest<lorvane::budgettest::TCutShort<lorvane::archives::TUnZip>>;

// A member cut short while it is written, stored or deflated, leaves no part
// of itself to be searched as if it were whole, is told to the tally once,
// and the member after it is extracted as the budget allows. Only a disk
// that is really full shows the box.
TEST_F(CutZip, AMemberCutShortLeavesNothingBehind) {
    using namespace lorvane::budgettest;
    struct Boxes : lorvane::archives::TArchiveNotifier {
        std::vector<std::string> shown;
        void ShowMessage(const std::string& text) override { shown.push_back(text); }
    } boxes;
    extractor.Notifier = &boxes;
    for (const CutCase& k : CutCases()) {
        for (const uint16_t method : {0, 8}) {
            SCOPED_TRACE(std::string(k.what) + (method == 0 ? ", stored" : ", deflated"));
            reports.clear();
            boxes.shown.clear();
            std::vector<lorvane::archives::TPassOverReason> passedOver;
            std::vector<int> errors;
            RecordPassOvers(extractor, passedOver, errors);
            extractor.Budget = {};
            extractor.cut = &k;
            Extract(dir.Write("cut.zip", lorvane::ziptest::Build(
                                             {Make("a.txt", kA), Make("b.txt", kLong, method), Make("c.txt", kC)})));
            EXPECT_EQ(Found(out(), ".txt"), k.found);
            EXPECT_EQ(passedOver, k.passedOver);
            EXPECT_EQ(errors, std::vector<int>(k.passedOver.size(), k.systemError));
            EXPECT_EQ(CountOf(k.code), static_cast<int>(k.passedOver.size()));
            EXPECT_EQ(boxes.shown, k.diskFull ? std::vector<std::string>{"Disk full"} : std::vector<std::string>{});
            std::filesystem::remove_all(out());
        }
    }
}

// Local headers and data as given, then a central directory of `central`.
std::string WithDirectory(const std::string& locals, const std::vector<lorvane::testzip::Header>& central) {
    std::string zip = locals;
    std::string directory;
    for (const lorvane::testzip::Header& h : central) directory += lorvane::testzip::CentralHeader(h);
    lorvane::testzip::EndRecord end;
    end.entries = static_cast<uint16_t>(central.size());
    end.directorySize = static_cast<uint32_t>(directory.size());
    end.directoryOffset = zip.size();
    return zip + directory + lorvane::testzip::EndOfDirectory(end);
}

lorvane::testzip::Header StoredHeader(const std::string& name, const std::string& data, uint32_t offset = 0) {
    lorvane::testzip::Header h;
    h.name = name;
    h.crc = lorvane::testzip::Crc32(data);
    h.packedSize = h.size = static_cast<uint32_t>(data.size());
    h.localOffset = offset;
    return h;
}

TEST_F(UnZipTest, MembersWhoseDataOverlapAreRefused) {
    // b.txt stored as usual; a.txt "quotes" it: its stored data is b.txt's
    // local header and data, so both would write b.txt's bytes.
    const lorvane::testzip::Header b = StoredHeader("b.txt", "bravo");
    const std::string bLocal = lorvane::testzip::LocalHeader(b) + "bravo";
    const lorvane::testzip::Header a = StoredHeader("a.txt", bLocal);
    const std::string aLocal = lorvane::testzip::LocalHeader(a) + bLocal;
    const auto bOffset = static_cast<uint32_t>(lorvane::testzip::LocalHeader(a).size());
    lorvane::testzip::Header bAt = b;
    bAt.localOffset = bOffset;
    // Two central entries for one local header.
    lorvane::testzip::Header again = StoredHeader("again.txt", "bravo", bOffset);
    const std::string sideBySide = lorvane::testzip::LocalHeader(StoredHeader("a.txt", "alpha")) + "alpha" +
                                   lorvane::testzip::LocalHeader(StoredHeader("b.txt", "bravo")) + "bravo";
    const auto sideOffset =
        static_cast<uint32_t>(lorvane::testzip::LocalHeader(StoredHeader("a.txt", "alpha")).size() + 5);

    struct Case {
        const char* what;
        std::vector<lorvane::testzip::Header> central;
        int extracted;
        bool aWritten, bWritten;
    };
    const Case cases[] = {
        {"the member that quotes comes first", {a, bAt}, 1, true, false},
        {"the quoted member comes first", {bAt, a}, 1, false, true},
        {"two entries name one local header", {bAt, again}, 1, false, true},
        {"members side by side",
         {StoredHeader("a.txt", "alpha"), StoredHeader("b.txt", "bravo", sideOffset)},
         2,
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        std::filesystem::remove_all(out());
        // A refused member is told to the tally as damaged: its data is not
        // its own, whatever room there is.
        std::vector<lorvane::archives::TPassOverReason> passedOver;
        lorvane::budgettest::RecordPassOvers(zip, passedOver);
        EXPECT_EQ(ExtractBytes(WithDirectory(c.extracted == 2 ? sideBySide : aLocal, c.central)), c.extracted);
        EXPECT_EQ(Exists("a.txt"), c.aWritten);
        EXPECT_EQ(Exists("b.txt"), c.bWritten);
        EXPECT_EQ(CountOf(lorvane::archives::E_BAD_LOCAL_OFFSET), 2 - c.extracted);
        EXPECT_EQ(passedOver, std::vector<lorvane::archives::TPassOverReason>(
                                  static_cast<size_t>(2 - c.extracted), lorvane::archives::TPassOverReason::poDamaged));
    }
}

}  // namespace
