// Archives read from their local headers alone (no end record, or a
// directory cut off): members whose sizes follow their data, and where the
// walk has to end.
#include <algorithm>
#include <filesystem>
#include <limits>

#include "archives/core/errorcodes.h"
#include "archives/core/streams.h"
#include "archives/zip/trailingsizes.h"
#include "platform/zipformat/ziprecords.h"
#include "tests/archives/budgetcases.h"
#include "tests/archives/zip/unziptest.h"
#include "tests/archives/zip/zipwriter.h"

namespace {

using lorvane::archives::TPassOverReason;
using lorvane::ziptest::Make;
using lorvane::ziptest::Member;
using lorvane::ziptest::UnZipTest;

const std::string kTextA = "alpha needle " + std::string(300, 'a');
const std::string kTextB = "bravo needle " + std::string(300, 'b');
const std::string kTextC = "charlie needle";

// `m` with its sizes and CRC after its data.
Member Streamed(Member m, bool signature = true, bool wide = false) {
    m.descriptor = true;
    m.descriptorSignature = signature;
    m.descriptor64 = wide;
    return m;
}

// Only the local headers, data and descriptors: a streamed archive whose
// directory was cut off.
std::string LocalsOnly(const std::vector<Member>& members) {
    lorvane::ziptest::Layout layout;
    layout.endRecord = false;
    return lorvane::ziptest::Build(members, layout);
}

TEST_F(UnZipTest, TheWalkGoesOnWhereADataDescriptorProvesTheEnd) {
    // A stored archive inside: its local headers and descriptors must not
    // become the outer archive's members.
    const std::string inner = LocalsOnly({Streamed(Make("inner1.txt", "first inner")), Make("inner2.txt", "second")});
    // Stored data holding a descriptor whose sizes fit the bytes before it
    // but whose CRC does not.
    const std::string decoy = "abc" + lorvane::testzip::DataDescriptor(0xDEADBEEFu, 3, 3) + "rest";
    const struct {
        const char* what;
        Member b;
    } cases[] = {
        {"deflated, descriptor with signature", Streamed(Make("b.txt", kTextB, 8))},
        {"deflated, descriptor without signature", Streamed(Make("b.txt", kTextB, 8), false)},
        {"deflated, 64-bit descriptor", Streamed(Make("b.txt", kTextB, 8), true, true)},
        {"deflated, 64-bit descriptor without signature", Streamed(Make("b.txt", kTextB, 8), false, true)},
        {"deflated, empty", Streamed(Make("b.txt", "", 8))},
        // Its 64-bit descriptor also reads as a 32-bit one.
        {"deflated, empty, 64-bit descriptor", Streamed(Make("b.txt", "", 8), true, true)},
        {"stored, empty, 64-bit descriptor", Streamed(Make("b.txt", ""), true, true)},
        {"stored, descriptor with signature", Streamed(Make("b.txt", kTextB))},
        {"stored, descriptor without signature", Streamed(Make("b.txt", kTextB), false)},
        {"stored, 64-bit descriptor", Streamed(Make("b.txt", kTextB), true, true)},
        {"stored, empty", Streamed(Make("b.txt", ""))},
        {"stored, a descriptor with a wrong CRC in its data", Streamed(Make("b.txt", decoy))},
        {"stored, an archive in its data", Streamed(Make("b.txt", inner))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        std::vector<TPassOverReason> passedOver;
        lorvane::budgettest::RecordPassOvers(zip, passedOver);
        const std::string bytes =
            LocalsOnly({Streamed(Make("a.txt", kTextA, 8)), c.b, Streamed(Make("c.txt", kTextC, 8), false)});
        EXPECT_EQ(ExtractBytes(bytes, std::string(c.what) + ".zip"), 3);
        EXPECT_TRUE(reports.empty()) << reports.front().code;
        EXPECT_TRUE(passedOver.empty());
        EXPECT_EQ(Read("a.txt"), kTextA);
        EXPECT_EQ(Read("b.txt"), c.b.content);
        EXPECT_EQ(Read("c.txt"), kTextC);
        EXPECT_FALSE(Exists("inner1.txt"));
        std::filesystem::remove_all(out());
    }
}

// Bytes that deflate does not make smaller.
std::string Incompressible(size_t n) {
    std::string s(n, '\0');
    uint32_t x = 2463534242u;
    for (char& ch : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        ch = static_cast<char>(x);
    }
    return s;
}

// The position of member `name`'s local header in `bytes`.
size_t LocalHeaderOf(const std::string& bytes, const std::string& name) {
    return bytes.find(name) - lorvane::platform::zipformat::kLocalHeaderSize;
}

// The walk ends in silence only at the directory or at the end of the file;
// a member's end is proven only where the next header, the directory or the
// end of the file follows its data (and its data descriptor).
TEST_F(UnZipTest, EveryStopOfTheWalkIsToldUnlessAtTheDirectoryOrTheEnd) {
    using lorvane::testzip::Set32;
    const Member a = Make("a.txt", kTextA, 8);
    const Member b = Make("b.txt", kTextB);
    const Member c = Make("c.txt", kTextC);
    const std::string plain = LocalsOnly({a, b, c});
    const std::string streamed = LocalsOnly({Streamed(a), Streamed(b), Streamed(Make("c.txt", kTextC, 8), false)});
    const std::string withDirectory = lorvane::ziptest::Build({Streamed(a), Streamed(b), Streamed(c)});

    std::string damaged = plain;
    damaged.replace(LocalHeaderOf(plain, "c.txt"), 4, "XXXX");
    std::string intoData = plain;
    Set32(intoData, LocalHeaderOf(plain, "b.txt") + 18, static_cast<uint32_t>(kTextB.size() - 5));
    Set32(intoData, LocalHeaderOf(plain, "b.txt") + 22, static_cast<uint32_t>(kTextB.size() - 5));
    const size_t cData = LocalHeaderOf(plain, "c.txt") + 30 + 5;

    // A disk image: zeros first, which an empty member's descriptor is.
    const std::string zeros = std::string(5000, '\0') + "needle";
    // A whole descriptor, right CRC and sizes, with no header after it.
    const std::string crafted = "abc" + lorvane::testzip::DataDescriptor(lorvane::testzip::Crc32("abc"), 3, 3) + "rest";
    std::string craftedUnsigned = "abc";
    lorvane::testzip::Put32(craftedUnsigned, lorvane::testzip::Crc32("abc"));
    lorvane::testzip::Put32(craftedUnsigned, 3);
    lorvane::testzip::Put32(craftedUnsigned, 3);
    craftedUnsigned += "rest";

    // Sizes in the local header and a descriptor after the data, as Info-ZIP
    // writes every encrypted member.
    Member infoZip = Streamed(Make("b.txt", kTextB, 8));
    infoZip.localSizesToo = true;
    infoZip.password = "secret";
    Member bothSizes = Streamed(Make("b.txt", kTextB, 8), false);
    bothSizes.localSizesToo = true;
    Member bothSizesWide = Streamed(Make("b.txt", kTextB, 8), true, true);
    bothSizesWide.localSizesToo = true;
    Member bit3Only = Make("b.txt", kTextB, 8);
    bit3Only.flag = 8;
    std::string otherDescriptor = LocalsOnly({a, infoZip, c});
    // Its CRC no longer the local header's.
    otherDescriptor[otherDescriptor.find("PK\x07\x08") + 4] ^= 1;

    // Members cut in their data, as an interrupted download leaves them.
    const size_t bData = LocalHeaderOf(plain, "b.txt") + 30 + 5;
    const std::string deflated = LocalsOnly({a, Make("b.txt", kTextB, 8), c});
    const size_t bDeflated = LocalHeaderOf(deflated, "b.txt") + 30 + 5;
    const size_t bDeflatedEnd = LocalHeaderOf(deflated, "c.txt");
    // With a directory that gives b more data than the file holds.
    std::string pastTheEnd = lorvane::ziptest::Build({a, b, c});
    Set32(pastTheEnd, pastTheEnd.rfind("b.txt") - 46 + 20, 1000000);
    Set32(pastTheEnd, pastTheEnd.rfind("b.txt") - 46 + 24, 1000000);
    const std::string twoMembers = LocalsOnly({a, b});
    // The last one stored with its sizes after its data, as a writer to a
    // pipe leaves it.
    const std::string twoStreamed = LocalsOnly({Streamed(a), Streamed(b)});

    const std::vector<TPassOverReason> none;
    const std::string missing = "<missing>";
    const struct {
        const char* what;
        std::string bytes;
        std::vector<std::string> found;  // a, b, c
        std::vector<TPassOverReason> passedOver;
    } cases[] = {
        {"plain, directory cut", plain, {kTextA, kTextB, kTextC}, none},
        {"streamed, directory cut", streamed, {kTextA, kTextB, kTextC}, none},
        {"streamed, cut inside the directory",
         withDirectory.substr(0, withDirectory.rfind("PK\x01\x02") + 20),
         {kTextA, kTextB, kTextC},
         none},
        {"bytes damaged after the second member",
         damaged,
         {kTextA, kTextB, missing},
         {TPassOverReason::poWalkNoHeader}},
        // The part of b that its sizes take is searched, and told as such.
        {"a local size that leads into data",
         intoData,
         {kTextA, kTextB.substr(0, kTextB.size() - 5), missing},
         {TPassOverReason::poWalkNoHeader, TPassOverReason::poDamagedData}},
        {"trailing bytes after the last member",
         plain + "junk",
         {kTextA, kTextB, kTextC},
         {TPassOverReason::poWalkNoHeader}},
        {"a cut inside a local header",
         plain.substr(0, LocalHeaderOf(plain, "c.txt") + 10),
         {kTextA, kTextB, missing},
         {TPassOverReason::poWalkCut}},
        // "PK\3" can begin nothing else ("P" and "PK" may begin the
        // directory).
        {"a cut inside a local header's signature",
         plain.substr(0, LocalHeaderOf(plain, "c.txt") + 3),
         {kTextA, kTextB, missing},
         {TPassOverReason::poWalkCut}},
        {"a cut inside a name",
         plain.substr(0, LocalHeaderOf(plain, "c.txt") + 32),
         {kTextA, kTextB, missing},
         {TPassOverReason::poWalkCut}},
        // Never searched in part.
        {"a cut inside a member's data",
         plain.substr(0, cData),
         {kTextA, kTextB, missing},
         {TPassOverReason::poDataCut}},
        {"a zero-led stored member",
         LocalsOnly({Streamed(a), Streamed(Make("b.txt", zeros)), Streamed(c)}),
         {kTextA, zeros, kTextC},
         none},
        {"a zero-led stored member, 64-bit descriptor",
         LocalsOnly({Streamed(a), Streamed(Make("b.txt", zeros), false, true), Streamed(c)}),
         {kTextA, zeros, kTextC},
         none},
        {"a zero-filled stored member last",
         LocalsOnly({Streamed(a), Streamed(c), Streamed(Make("b.txt", std::string(4096, '\0')))}),
         {kTextA, std::string(4096, '\0'), kTextC},
         none},
        {"a whole descriptor crafted in stored data",
         LocalsOnly({Streamed(a), Streamed(Make("b.txt", crafted)), Streamed(c)}),
         {kTextA, crafted, kTextC},
         none},
        {"a whole descriptor without signature crafted in stored data",
         LocalsOnly({Streamed(a), Streamed(Make("b.txt", craftedUnsigned), false), Streamed(c)}),
         {kTextA, craftedUnsigned, kTextC},
         none},
        {"an empty stored member",
         LocalsOnly({Streamed(a), Streamed(Make("b.txt", "")), Streamed(c)}),
         {kTextA, "", kTextC},
         none},
        {"an Info-ZIP style encrypted member", LocalsOnly({a, infoZip, c}), {kTextA, kTextB, kTextC}, none},
        {"sizes twice, descriptor without signature", LocalsOnly({a, bothSizes, c}), {kTextA, kTextB, kTextC}, none},
        {"sizes twice, 64-bit descriptor", LocalsOnly({a, bothSizesWide, c}), {kTextA, kTextB, kTextC}, none},
        {"bit 3 set, no descriptor", LocalsOnly({a, bit3Only, c}), {kTextA, kTextB, kTextC}, none},
        {"bit 3 set, a descriptor that says otherwise",
         otherDescriptor,
         {kTextA, kTextB, missing},
         {TPassOverReason::poWalkNoHeader}},
        // A member cut in its data, its sizes in its local header, is never
        // searched in part, and nothing after it is lost.
        {"stored, cut halfway through its data",
         plain.substr(0, bData + kTextB.size() / 2),
         {kTextA, missing, missing},
         {TPassOverReason::poDataCut}},
        {"deflated, cut halfway through its data",
         deflated.substr(0, (bDeflated + bDeflatedEnd) / 2),
         {kTextA, missing, missing},
         {TPassOverReason::poDataCut}},
        {"with a directory, data past the end of the file",
         pastTheEnd,
         {kTextA, missing, kTextC},
         {TPassOverReason::poDataCut}},
        // The file ends inside what begins as the directory; "P" and "PK"
        // may as well begin a local header.
        {"the directory cut after 1 byte", twoMembers + "P", {kTextA, kTextB, missing}, none},
        {"the directory cut after 2 bytes", twoMembers + "PK", {kTextA, kTextB, missing}, none},
        {"the directory cut after 3 bytes", twoMembers + "PK\x01", {kTextA, kTextB, missing}, none},
        {"sizes after stored data, the directory cut after 1 byte", twoStreamed + "P", {kTextA, kTextB, missing}, none},
        {"sizes after stored data, the directory cut after 2 bytes",
         twoStreamed + "PK",
         {kTextA, kTextB, missing},
         none},
        {"sizes after stored data, the directory cut after 3 bytes",
         twoStreamed + "PK\x01",
         {kTextA, kTextB, missing},
         none},
        {"sizes twice, the directory cut after 2 bytes",
         LocalsOnly({a, bothSizes}) + "PK",
         {kTextA, kTextB, missing},
         none},
        // Nothing but a local header begins so: the data's end is not proven.
        {"sizes after stored data, a cut inside a local header's signature",
         twoStreamed + "PK\x03",
         {kTextA, missing, missing},
         {TPassOverReason::poNoSizes}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        reports.clear();
        prompts.clear();
        answers = {"secret"};
        std::vector<TPassOverReason> passedOver;
        lorvane::budgettest::RecordPassOvers(zip, passedOver);
        ExtractBytes(t.bytes, std::string(t.what) + ".zip");
        EXPECT_EQ(lorvane::budgettest::Found(out(), ".txt"), t.found);
        EXPECT_EQ(passedOver, t.passedOver);
        std::filesystem::remove_all(out());
    }
}

TEST_F(UnZipTest, TheWalkEndsWhereNoEndIsProvenAndSaysSo) {
    using lorvane::archives::E_CRC_ERROR;
    using lorvane::archives::E_DISK_FULL;
    using lorvane::archives::E_READ_ERROR;
    using lorvane::archives::E_UNSUPPORTED_ARCHIVE;
    Member encrypted = Streamed(Make("b.txt", kTextB, 8));
    encrypted.password = "secret";
    Member otherMethod = Streamed(Make("b.txt", kTextB, 12));
    otherMethod.packed = std::string(40, 'x');
    Member wrongSize = Streamed(Make("b.txt", kTextB));
    wrongSize.statedSize = kTextB.size() + 1;
    Member wrongCrc = Streamed(Make("b.txt", kTextB, 8));
    wrongCrc.crc = 0x12345678u;
    Member large = Streamed(Make("b.txt", std::string(3000, 'l')));
    // Past the bound before its deflate stream ends.
    Member largeDeflated = Streamed(Make("b.txt", Incompressible(3000), 8));
    const std::string whole = LocalsOnly(
        {Streamed(Make("a.txt", kTextA, 8)), Streamed(Make("b.txt", kTextB, 8)), Streamed(Make("c.txt", kTextC, 8))});
    const auto withB = [](const Member& b) {
        return LocalsOnly({Streamed(Make("a.txt", kTextA, 8)), b, Streamed(Make("c.txt", kTextC, 8))});
    };
    // The file ends `back` bytes before c's local header: inside b's data or
    // its data descriptor, as an interrupted download leaves it.
    const auto cutBefore = [](const std::string& bytes, size_t back) {
        return bytes.substr(0, LocalHeaderOf(bytes, "c.txt") - back);
    };
    const std::string stored = withB(Streamed(Make("b.txt", kTextB)));
    std::string damaged = stored;
    damaged[LocalHeaderOf(stored, "b.txt") + 30 + 5 + 20] ^= 1;
    Member undecodable = Streamed(Make("b.txt", kTextB, 8));
    undecodable.packed = std::string(40, 'x');
    const struct {
        const char* what;
        std::string bytes;
        uint64_t maxMemberBytes;
        std::vector<std::string> found;  // a, b, c
        std::vector<TPassOverReason> passedOver;
        std::vector<int> codes;
        // What the walk may inflate to find deflated members' ends.
        uint64_t maxArchiveBytes = lorvane::archives::kMaxArchiveBytes;
        std::vector<std::string> leftOut{};
    } cases[] = {
        {"an encrypted member",
         LocalsOnly({Make("a.txt", kTextA), encrypted, Make("c.txt", kTextC)}),
         lorvane::archives::kMaxMemberBytes,
         {kTextA, "<missing>", "<missing>"},
         {TPassOverReason::poNoSizes},
         {E_UNSUPPORTED_ARCHIVE}},
        {"another method",
         LocalsOnly({Make("a.txt", kTextA), otherMethod, Make("c.txt", kTextC)}),
         lorvane::archives::kMaxMemberBytes,
         {kTextA, "<missing>", "<missing>"},
         {TPassOverReason::poNoSizes},
         {E_UNSUPPORTED_ARCHIVE}},
        {"a descriptor whose sizes do not match",
         LocalsOnly({Make("a.txt", kTextA), wrongSize, Make("c.txt", kTextC)}),
         lorvane::archives::kMaxMemberBytes,
         {kTextA, "<missing>", "<missing>"},
         {TPassOverReason::poNoSizes},
         {E_UNSUPPORTED_ARCHIVE}},
        // The file ends before the end is found: nothing follows the
        // member, which is told as any member cut short.
        {"deflated, cut off inside the member's data",
         whole.substr(0, whole.find("b.txt") + 12),
         lorvane::archives::kMaxMemberBytes,
         {kTextA, "<missing>", "<missing>"},
         {TPassOverReason::poDataCut},
         {E_READ_ERROR}},
        {"deflated, cut off right after its stream",
         cutBefore(whole, 16),
         lorvane::archives::kMaxMemberBytes,
         {kTextA, "<missing>", "<missing>"},
         {TPassOverReason::poDataCut},
         {E_READ_ERROR}},
        {"deflated, cut off inside its descriptor",
         cutBefore(whole, 6),
         lorvane::archives::kMaxMemberBytes,
         {kTextA, "<missing>", "<missing>"},
         {TPassOverReason::poDataCut},
         {E_READ_ERROR}},
        // Whole as a 32-bit descriptor, the start of a 64-bit one.
        {"deflated, cut off inside its 64-bit descriptor",
         cutBefore(withB(Streamed(Make("b.txt", kTextB, 8), true, true)), 4),
         lorvane::archives::kMaxMemberBytes,
         {kTextA, "<missing>", "<missing>"},
         {TPassOverReason::poDataCut},
         {E_READ_ERROR}},
        {"deflated, cut off inside its 64-bit descriptor without signature",
         cutBefore(withB(Streamed(Make("b.txt", kTextB, 8), false, true)), 6),
         lorvane::archives::kMaxMemberBytes,
         {kTextA, "<missing>", "<missing>"},
         {TPassOverReason::poDataCut},
         {E_READ_ERROR}},
        {"stored, cut off inside the member's data",
         cutBefore(stored, 16 + 100),
         lorvane::archives::kMaxMemberBytes,
         {kTextA, "<missing>", "<missing>"},
         {TPassOverReason::poDataCut},
         {E_READ_ERROR}},
        {"stored, cut off inside its descriptor",
         cutBefore(stored, 6),
         lorvane::archives::kMaxMemberBytes,
         {kTextA, "<missing>", "<missing>"},
         {TPassOverReason::poDataCut},
         {E_READ_ERROR}},
        {"stored, cut off inside its 64-bit descriptor",
         cutBefore(withB(Streamed(Make("b.txt", kTextB), true, true)), 4),
         lorvane::archives::kMaxMemberBytes,
         {kTextA, "<missing>", "<missing>"},
         {TPassOverReason::poDataCut},
         {E_READ_ERROR}},
        // Left out by the masks, it loses nothing after it.
        {"stored, cut off inside the member's data, left out",
         cutBefore(stored, 16 + 100),
         lorvane::archives::kMaxMemberBytes,
         {kTextA, "<missing>", "<missing>"},
         {},
         {},
         lorvane::archives::kMaxArchiveBytes,
         {"b.txt"}},
        // Damaged, not cut: what follows it is lost.
        {"stored, a byte changed",
         damaged,
         lorvane::archives::kMaxMemberBytes,
         {kTextA, "<missing>", "<missing>"},
         {TPassOverReason::poNoSizes},
         {E_UNSUPPORTED_ARCHIVE}},
        {"deflated, data that cannot be inflated",
         withB(undecodable),
         lorvane::archives::kMaxMemberBytes,
         {kTextA, "<missing>", "<missing>"},
         {TPassOverReason::poNoSizes},
         {E_UNSUPPORTED_ARCHIVE}},
        {"stored, no end within the member bound",
         LocalsOnly({Make("a.txt", kTextA), large, Make("c.txt", kTextC)}),
         2000,
         {kTextA, "<missing>", "<missing>"},
         {TPassOverReason::poTooLargeWalkEnd},
         {E_DISK_FULL}},
        {"deflated, no end within the archive bound",
         LocalsOnly({Make("a.txt", kTextA), largeDeflated, Make("c.txt", kTextC)}),
         lorvane::archives::kMaxMemberBytes,
         {kTextA, "<missing>", "<missing>"},
         {TPassOverReason::poTooLargeWalkEnd},
         {E_DISK_FULL},
         2000},
        // Each member within the bound, not both: what the walk inflates
        // adds up over the archive.
        {"deflated, no end within what the archive bound leaves",
         LocalsOnly({Streamed(Make("a.txt", kTextA, 8)), largeDeflated, Make("c.txt", kTextC)}),
         lorvane::archives::kMaxMemberBytes,
         {kTextA, "<missing>", "<missing>"},
         {TPassOverReason::poTooLargeWalkEnd},
         {E_DISK_FULL},
         3100},
        // The sizes and CRC found are the member's: its CRC test uses them,
        // tells it as damaged, and the walk goes on.
        {"a descriptor with a wrong CRC",
         LocalsOnly({Make("a.txt", kTextA), wrongCrc, Make("c.txt", kTextC)}),
         lorvane::archives::kMaxMemberBytes,
         {kTextA, kTextB, kTextC},
         {TPassOverReason::poDamagedData},
         {E_CRC_ERROR}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        std::vector<TPassOverReason> passedOver;
        zip.OnPassOver = [&passedOver](lorvane::archives::TZipCommon& sender, const std::string&,
                                       TPassOverReason reason) {
            passedOver.push_back(reason);
            // A member cut short is told with its date, which a date range
            // weighs.
            if (reason == TPassOverReason::poDataCut) {
                EXPECT_EQ(sender.PassOverDate(), lorvane::testzip::kDosDateTime);
            }
        };
        zip.Budget.maxMemberBytes = c.maxMemberBytes;
        zip.Budget.maxArchiveBytes = c.maxArchiveBytes;
        zip.ExcludeSpec = c.leftOut;
        ExtractBytes(c.bytes, std::string(c.what) + ".zip");
        EXPECT_EQ(lorvane::budgettest::Found(out(), ".txt"), c.found);
        EXPECT_EQ(passedOver, c.passedOver);
        EXPECT_EQ(Codes(), c.codes);
        EXPECT_TRUE(prompts.empty());
        std::filesystem::remove_all(out());
    }
}

// A stream whose reads fail from `failAt` on, as a failing disk's do.
class FailingStream : public lorvane::archives::TMemoryStream32 {
public:
    FailingStream(const std::string& bytes, int64_t failAt)
        : TMemoryStream32(std::vector<uint8_t>(bytes.begin(), bytes.end())), failAt_(failAt) {}
    int Read(void* buffer, int count) override {
        const int64_t at = Position();
        if (at >= failAt_) return 0;
        return TMemoryStream32::Read(buffer, static_cast<int>(std::min<int64_t>(count, failAt_ - at)));
    }

private:
    int64_t failAt_;
};

// A read that fails ends the search for a member's end as the end of the
// file does, but the file goes on: the member is not cut short, and what
// follows it is lost.
TEST(TrailingSizesFinder, AFailedReadIsNoEndOfTheFile) {
    using TEnd = lorvane::archives::TTrailingSizes::TEnd;
    const int64_t dataAt = 30 + 5;
    const int64_t stop = dataAt + 1000;
    for (const uint16_t method : {0, 8}) {
        const std::string bytes = LocalsOnly(
            {Streamed(Make("b.txt", Incompressible(3000), method)), Streamed(Make("c.txt", kTextC, method))});
        for (const bool fails : {false, true}) {
            SCOPED_TRACE(std::string(method == 0 ? "stored" : "deflated") + (fails ? ", a read fails" : ", cut"));
            lorvane::archives::TTrailingSizesFinder finder;
            FailingStream s(fails ? bytes : bytes.substr(0, stop), fails ? stop : std::numeric_limits<int64_t>::max());
            const lorvane::archives::TTrailingBounds bounds{lorvane::archives::kMaxMemberBytes,
                                                            lorvane::archives::kMaxArchiveBytes};
            EXPECT_EQ(finder.Find(s, dataAt, method, false, bounds, {}).end, fails ? TEnd::kUnknown : TEnd::kCut);
        }
    }
}

// Deflated at level 0: the text stands verbatim in a stored block, 5 bytes
// into the data.
Member LevelZero(Member m) {
    m.packed = lorvane::ziptest::RawDeflate(m.content, 0);
    return m;
}

// Contents as a failure shows them: a long one by its size and CRC.
std::vector<std::string> Shown(const std::vector<std::string>& contents) {
    std::vector<std::string> shown;
    for (const std::string& c : contents) {
        shown.push_back(c.size() <= 1000
                            ? c
                            : std::to_string(c.size()) + " bytes, CRC " + std::to_string(lorvane::testzip::Crc32(c)));
    }
    return shown;
}

// A deflated member's data may hold, as text, a data descriptor whose
// compressed size is its distance from the data's start, and any record
// after it; the member ends only where its stream does. Each archive is
// read with the crafted member selected and left out by the masks.
TEST_F(UnZipTest, ADeflatedMemberEndsWhereItsStreamEnds) {
    using lorvane::testzip::Put32;
    using lorvane::testzip::Put64;
    namespace tz = lorvane::testzip;
    const std::string head = "line 1 needle\nline 2 needle\nline 3 needle\n";
    std::string tail;
    for (int i = 4; i <= 9; ++i) tail += "line " + std::to_string(i) + " needle\n";
    // The descriptor the first three lines would have: right CRC and sizes.
    const std::string descriptor =
        tz::DataDescriptor(tz::Crc32(head), static_cast<uint32_t>(head.size() + 5), static_cast<uint32_t>(head.size()));
    tz::Header fake;
    fake.name = "fake.txt";
    const std::string fakeText = "fake needle\n";
    fake.crc = tz::Crc32(fakeText);
    fake.packedSize = fake.size = static_cast<uint32_t>(fakeText.size());
    const std::string fakeHeader = tz::LocalHeader(fake);
    tz::Header central = fake;
    // A local header whose data reaches over the rest of the member and its
    // real descriptor, up to the next member's header.
    const auto reaching = [&] {
        tz::Header h = fake;
        const std::string text = head + descriptor + tz::LocalHeader(h) + tail;
        const std::string packed = lorvane::ziptest::RawDeflate(text, 0);
        const size_t dataAt = packed.find("fake.txt") + h.name.size();
        h.packedSize = h.size = static_cast<uint32_t>(packed.size() - dataAt + 16);
        h.crc = 0;
        return head + descriptor + tz::LocalHeader(h) + tail;
    };
    const auto crafted = [&](const std::string& b) {
        return LocalsOnly({Streamed(Make("a.txt", kTextA, 8)), Streamed(LevelZero(Make("b.txt", b, 8))),
                           Streamed(Make("c.txt", kTextC, 8))});
    };
    // A 64-bit descriptor without a ZIP64 field in the local header: read as
    // a 32-bit one, its uncompressed size is 0 and the low half of its
    // 64-bit one, 0x02014B50, stands where the next signature would.
    const auto wideDescriptor = [&](const std::string& content, uint64_t statedSize) {
        const std::string packed = lorvane::ziptest::RawDeflate(content);
        tz::Header h;
        h.name = "b.txt";
        h.method = 8;
        h.flag = 8;
        std::string b = tz::LocalHeader(h) + packed;
        Put32(b, lorvane::platform::zipformat::kDataDescriptorSignature);
        Put32(b, tz::Crc32(content));
        Put64(b, packed.size());
        Put64(b, statedSize);
        return LocalsOnly({Streamed(Make("a.txt", kTextA, 8))}) + b + LocalsOnly({Streamed(Make("c.txt", kTextC, 8))});
    };
    const std::string large(0x02014B50, '\0');

    const std::string whole = head + descriptor + "PK\x01\x02" + tail;
    const std::vector<TPassOverReason> none;
    const std::string missing = "<missing>";
    const struct {
        const char* what;
        std::string bytes;
        std::string b, c;  // as found with b selected (a is always whole)
        std::vector<TPassOverReason> passedOver;
    } cases[] = {
        {"a central header after it", crafted(whole), whole, kTextC, none},
        {"a ZIP64 end record after it", crafted(head + descriptor + tz::Zip64EndOfDirectory(1, 46, 0) + tail),
         head + descriptor + tz::Zip64EndOfDirectory(1, 46, 0) + tail, kTextC, none},
        {"a ZIP64 locator after it", crafted(head + descriptor + tz::Zip64Locator(0) + tail),
         head + descriptor + tz::Zip64Locator(0) + tail, kTextC, none},
        {"a local header after it", crafted(head + descriptor + fakeHeader + fakeText + tail),
         head + descriptor + fakeHeader + fakeText + tail, kTextC, none},
        {"a local header whose data reaches the real descriptor", crafted(reaching()), reaching(), kTextC, none},
        {"a wrong CRC and size, a central header after it",
         crafted(head + tz::DataDescriptor(0x12345678u, static_cast<uint32_t>(head.size() + 5), 7) +
                 tz::CentralHeader(central) + tail),
         head + tz::DataDescriptor(0x12345678u, static_cast<uint32_t>(head.size() + 5), 7) +
             tz::CentralHeader(central) + tail,
         kTextC, none},
        {"a 64-bit descriptor without a ZIP64 field", wideDescriptor(large, large.size()), large, kTextC, none},
        // No descriptor has the sizes inflated: no end is found.
        {"a 64-bit descriptor stating another size",
         wideDescriptor(kTextB, 0x02014B50),
         missing,
         missing,
         {TPassOverReason::poNoSizes}},
    };
    for (const auto& t : cases) {
        for (const bool selected : {true, false}) {
            SCOPED_TRACE(std::string(t.what) + (selected ? ", selected" : ", left out"));
            reports.clear();
            std::vector<TPassOverReason> passedOver;
            lorvane::budgettest::RecordPassOvers(zip, passedOver);
            zip.ExcludeSpec = selected ? std::vector<std::string>{} : std::vector<std::string>{"b.txt"};
            ExtractBytes(t.bytes, std::string(t.what) + ".zip");
            EXPECT_EQ(Shown(lorvane::budgettest::Found(out(), ".txt")), Shown({kTextA, selected ? t.b : missing, t.c}));
            EXPECT_FALSE(Exists("fake.txt"));
            EXPECT_EQ(passedOver, t.passedOver);
            // Every member found is whole: no CRC test fails.
            if (t.passedOver.empty()) {
                EXPECT_TRUE(reports.empty()) << reports.front().code;
            }
            EXPECT_TRUE(messages.empty());
            std::filesystem::remove_all(out());
        }
    }
}

TEST_F(UnZipTest, SizesFoundAfterTheDataAreWhatTheBudgetWeighs) {
    // Declared sizes refuse a member whole, before anything is written; the
    // walk goes on past it. Stored members, whose ends the walk finds
    // without inflating them: what it inflates is weighed by the archive's
    // bound too.
    std::vector<TPassOverReason> passedOver;
    lorvane::budgettest::RecordPassOvers(zip, passedOver);
    zip.Budget.maxArchiveBytes = kTextA.size() + kTextC.size() + 10;
    ExtractBytes(LocalsOnly(
        {Streamed(Make("a.txt", kTextA)), Streamed(Make("b.txt", kTextB)), Streamed(Make("c.txt", kTextC))}));
    EXPECT_EQ(lorvane::budgettest::Found(out(), ".txt"), (std::vector<std::string>{kTextA, "<missing>", kTextC}));
    EXPECT_EQ(passedOver, (std::vector<TPassOverReason>{TPassOverReason::poTooLarge}));
}

}  // namespace

namespace {

// The same members, with and without their directory, give the same files
// and the same notice under every bound that what the walk inflates to find
// their ends stays within; past the archive's bound the walk ends there and
// says so.
TEST_F(UnZipTest, TheWalkFindsWhatTheDirectoryFinds) {
    const std::string large(100000, 'l');
    const std::vector<Member> members = {Streamed(Make("a.txt", kTextA, 8)), Streamed(Make("b.txt", large, 8)),
                                         Streamed(Make("c.txt", kTextC, 8))};
    const struct {
        const char* what;
        uint64_t maxMemberBytes;
        uint64_t maxArchiveBytes;
        std::vector<std::string> found;  // a, b, c
        bool walkEnds;                   // at b, with the directory cut
    } cases[] = {
        {"no bound met",
         lorvane::archives::kMaxMemberBytes,
         lorvane::archives::kMaxArchiveBytes,
         {kTextA, large, kTextC},
         false},
        {"a member over the member bound",
         2000,
         lorvane::archives::kMaxArchiveBytes,
         {kTextA, "<missing>", kTextC},
         false},
        {"members past the archive bound",
         lorvane::archives::kMaxMemberBytes,
         50000,
         {kTextA, "<missing>", kTextC},
         true},
    };
    for (const auto& c : cases) {
        for (const bool directory : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (directory ? ", with a directory" : ", directory cut"));
            std::vector<TPassOverReason> passedOver;
            lorvane::budgettest::RecordPassOvers(zip, passedOver);
            zip.Budget.maxMemberBytes = c.maxMemberBytes;
            zip.Budget.maxArchiveBytes = c.maxArchiveBytes;
            ExtractBytes(directory ? lorvane::ziptest::Build(members) : LocalsOnly(members),
                         directory ? "with.zip" : "without.zip");
            const bool walkEnds = c.walkEnds && !directory;
            const std::vector<std::string> walkEnd = {kTextA, "<missing>", "<missing>"};
            EXPECT_EQ(lorvane::budgettest::Found(out(), ".txt"), walkEnds ? walkEnd : c.found);
            const bool refused = c.found[1] == "<missing>";
            EXPECT_EQ(passedOver, walkEnds  ? std::vector<TPassOverReason>{TPassOverReason::poTooLargeWalkEnd}
                                  : refused ? std::vector<TPassOverReason>{TPassOverReason::poTooLarge}
                                            : std::vector<TPassOverReason>{});
            std::filesystem::remove_all(out());
        }
    }
}

}  // namespace

namespace {

// A member the masks leave out still ends the walk where its end is not
// proven; it is told by the path it would have been extracted to, as every
// member passed over is.
TEST_F(UnZipTest, AStoppingMemberLeftOutIsToldByItsPath) {
    Member stopping = Streamed(Make("sub/b.bin", kTextB, 8));
    stopping.password = "secret";
    std::vector<std::string> told;
    zip.OnPassOver = [&told](lorvane::archives::TZipCommon&, const std::string& fileName, TPassOverReason reason) {
        EXPECT_EQ(reason, TPassOverReason::poNoSizes);
        told.push_back(fileName);
    };
    zip.FileSpec = {"*.txt"};
    ExtractBytes(LocalsOnly({Make("a.txt", kTextA), stopping, Make("c.txt", kTextC)}));
    EXPECT_EQ(lorvane::budgettest::Found(out(), ".txt"), (std::vector<std::string>{kTextA, "<missing>", "<missing>"}));
    EXPECT_EQ(told, (std::vector<std::string>{out() + "sub/b.bin"}));
}

}  // namespace
