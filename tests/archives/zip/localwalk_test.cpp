// Archives read from their local headers alone (no end record, or a
// directory cut off): members whose sizes follow their data, and where the
// walk has to end.
#include <filesystem>

#include "archives/core/errorcodes.h"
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

TEST_F(UnZipTest, TheWalkEndsWhereNoEndIsProvenAndSaysSo) {
    using lorvane::archives::E_CRC_ERROR;
    using lorvane::archives::E_DISK_FULL;
    using lorvane::archives::E_UNSUPPORTED_ARCHIVE;
    Member encrypted = Streamed(Make("b.txt", kTextB, 8));
    encrypted.password = "secret";
    Member otherMethod = Streamed(Make("b.txt", kTextB, 12));
    otherMethod.packed = std::string(40, 'x');
    Member wrongSize = Streamed(Make("b.txt", kTextB, 8));
    wrongSize.statedSize = kTextB.size() + 1;
    Member wrongCrc = Streamed(Make("b.txt", kTextB, 8));
    wrongCrc.crc = 0x12345678u;
    Member large = Streamed(Make("b.txt", std::string(3000, 'l')));
    // Past the bound before its deflate data ends.
    Member largeDeflated = Streamed(Make("b.txt", std::string(100000, 'l'), 8));
    const std::string whole = LocalsOnly(
        {Streamed(Make("a.txt", kTextA, 8)), Streamed(Make("b.txt", kTextB, 8)), Streamed(Make("c.txt", kTextC, 8))});
    const struct {
        const char* what;
        std::string bytes;
        uint64_t maxMemberBytes;
        std::vector<std::string> found;  // a, b, c
        std::vector<TPassOverReason> passedOver;
        std::vector<int> codes;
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
        {"cut off inside the member's data",
         whole.substr(0, whole.find("b.txt") + 12),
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
        {"deflated, no end within the member bound",
         LocalsOnly({Make("a.txt", kTextA), largeDeflated, Make("c.txt", kTextC)}),
         2000,
         {kTextA, "<missing>", "<missing>"},
         {TPassOverReason::poTooLargeWalkEnd},
         {E_DISK_FULL}},
        // The sizes and CRC found are the member's: its CRC test uses them,
        // and the walk goes on.
        {"a descriptor with a wrong CRC",
         LocalsOnly({Make("a.txt", kTextA), wrongCrc, Make("c.txt", kTextC)}),
         lorvane::archives::kMaxMemberBytes,
         {kTextA, kTextB, kTextC},
         {},
         {E_CRC_ERROR}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        std::vector<TPassOverReason> passedOver;
        lorvane::budgettest::RecordPassOvers(zip, passedOver);
        zip.Budget.maxMemberBytes = c.maxMemberBytes;
        ExtractBytes(c.bytes, std::string(c.what) + ".zip");
        EXPECT_EQ(lorvane::budgettest::Found(out(), ".txt"), c.found);
        EXPECT_EQ(passedOver, c.passedOver);
        EXPECT_EQ(Codes(), c.codes);
        EXPECT_TRUE(prompts.empty());
        std::filesystem::remove_all(out());
    }
}

TEST_F(UnZipTest, SizesFoundAfterTheDataAreWhatTheBudgetWeighs) {
    // Declared sizes refuse a member whole, before anything is written; the
    // walk goes on past it.
    std::vector<TPassOverReason> passedOver;
    lorvane::budgettest::RecordPassOvers(zip, passedOver);
    zip.Budget.maxArchiveBytes = kTextA.size() + kTextC.size() + 10;
    ExtractBytes(LocalsOnly(
        {Streamed(Make("a.txt", kTextA, 8)), Streamed(Make("b.txt", kTextB, 8)), Streamed(Make("c.txt", kTextC, 8))}));
    EXPECT_EQ(lorvane::budgettest::Found(out(), ".txt"), (std::vector<std::string>{kTextA, "<missing>", kTextC}));
    EXPECT_EQ(passedOver, (std::vector<TPassOverReason>{TPassOverReason::poTooLarge}));
}

}  // namespace
