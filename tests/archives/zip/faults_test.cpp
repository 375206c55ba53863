// Archives with one exact fault each: what is reported, what is written,
// and that nothing reaches past a member's data.
#include <sys/stat.h>

#include <array>
#include <cstring>
#include <optional>

#include "archives/core/errorcodes.h"
#include "archives/core/zipcipher.h"
#include "archives/detect/zipheaders.h"
#include "tests/archives/budgetcases.h"
#include "tests/archives/zip/unziptest.h"
#include "tests/archives/zip/zipwriter.h"
#include "tests/archives/zipbuilder.h"

namespace {

using lorvane::ziptest::Make;
using lorvane::ziptest::Member;
using lorvane::ziptest::UnZipTest;

// Shrink codes at 9 bits, least significant bit first.
std::string ShrinkCodes(const std::vector<int>& codes) {
    // Packs each code into 9 bits, least significant bit first, and emits every whole byte as soon
    // as it fills. For example, 'a' (0x61) gives 9 bits and emits 0x61, leaving 1 bit. Then 256 is
    // shifted up by that 1 bit to 0x200, making 10 bits, which emits 0x00 and leaves 2 bits
    // holding 0x2.
    std::string out;
    uint32_t acc = 0;
    unsigned bits = 0;
    for (int c : codes) {
        acc |= static_cast<uint32_t>(c) << bits;
        // Drains whole bytes only, so at most 7 bits stay in acc and the next 9-bit code never
        // overflows 32 bits.
        for (bits += 9; bits >= 8; bits -= 8, acc >>= 8) out.push_back(static_cast<char>(acc & 0xFF));
    }
    // Flushes the last partial byte, zero-padded above its bits; without it a code count not a
    // multiple of 8 would lose its tail.
    if (bits > 0) out.push_back(static_cast<char>(acc & 0xFF));
    return out;
}

// Method 7, method 10 and an encrypted method-99 member each get 40 bytes of filler as data, which
// no decoder reads. The member after each one must still come out.
TEST_F(UnZipTest, MembersWithoutADecoderLeaveNoFileAndAreNotCounted) {
    struct Case {
        const char* what;
        uint16_t method;
        uint16_t flag;
    };
    const Case cases[] = {
        {"method 7", 7, 0},
        {"method 10", 10, 0},
        {"AES (method 99)", 99, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        Member m = Make("member.txt", "tokenized");
        m.method = c.method;
        m.flag = c.flag;
        m.packed = std::string(40, 'x');
        // Only next.txt counts as extracted: the member with no decoder leaves no file at all.
        EXPECT_EQ(ExtractBytes(lorvane::ziptest::Build({m, Make("next.txt", "next")}), std::string(c.what) + ".zip"),
                  1);
        EXPECT_EQ(Codes(), (std::vector<int>{lorvane::archives::E_UNSUPPORTED_METHOD}));
        // Here the report names the member by its full output path.
        EXPECT_EQ(reports[0].file, out() + "member.txt");
        EXPECT_FALSE(Exists("member.txt"));
        EXPECT_EQ(Read("next.txt"), "next");
        // The encrypted flag on the method-99 case must not lead to a password prompt, since the
        // member is refused before any decryption.
        EXPECT_TRUE(prompts.empty());
    }
}

// Code 256 followed by 3 is refused as a bad block. 258 is used before the dictionary holds it,
// and the test expects a stack overflow for that.
TEST_F(UnZipTest, DecodingErrorsShowOneMessageBoxPerArchive) {
    Member bad = Make("bad1.txt", std::string(100, 'x'), 1);
    bad.packed = ShrinkCodes({'a', 256, 3, 'b'});
    Member bad2 = bad;
    bad2.name = "bad2.txt";
    Member cycle = Make("cycle.txt", std::string(100, 'x'), 1);
    cycle.packed = ShrinkCodes({'a', 258, 'b', 258});
    ExtractBytes(lorvane::ziptest::Build({bad, bad2, cycle, Make("good.txt", "fine")}));
    // Three damaged members give three decoder errors and three CRC failures, yet only one box is
    // shown for the whole archive.
    EXPECT_EQ(CountOf(lorvane::archives::E_BAD_BLOCK), 2);
    EXPECT_EQ(CountOf(lorvane::archives::E_STACK_OVERFLOW), 1);
    EXPECT_EQ(CountOf(lorvane::archives::E_CRC_ERROR), 3);
    EXPECT_EQ(messages, (std::vector<std::string>{"Bad block"}));
    // What came before the damage is kept.
    EXPECT_EQ(Read("bad1.txt"), "a");
    EXPECT_EQ(Read("cycle.txt"), "aaab");
    EXPECT_EQ(Read("good.txt"), "fine");
    // The next archive may show its own box.
    ExtractBytes(lorvane::ziptest::Build({bad}), "again.zip");
    EXPECT_EQ(messages.size(), 2u);
}

TEST_F(UnZipTest, MembersNeverReadPastTheirData) {
    struct Case {
        const char* what;
        Member member;
        std::string written;
        bool crcPasses;
    };
    Member longerStored = Make("a.txt", "hello");
    // The stored data is 5 bytes but claims 1000. Only the 5 real bytes may be written, and the
    // CRC still passes because the content is whole.
    longerStored.statedSize = 1000;
    Member truncated = Make("a.txt", std::string(5000, 'q') + "tail", 8);
    // Only the first 10 bytes of the deflate stream are kept, so inflation must stop at the data's
    // end instead of reading the next member.
    truncated.packed = lorvane::ziptest::RawDeflate(truncated.content).substr(0, 10);
    Member shorterStated = Make("a.txt", "hello world", 8);
    // The stated size of 5 caps output at "hello" even though the stream holds more, and the CRC
    // then fails on the cut output.
    shorterStated.statedSize = 5;
    Member garbage = Make("a.txt", "hello", 8);
    garbage.packed = std::string(64, '\xFF');
    const Case cases[] = {
        {"stored, stated size beyond its data", longerStored, "hello", true},
        {"deflate data that ends early is not padded", truncated, "", false},
        {"deflate data longer than the stated size", shorterStated, "hello", false},
        {"deflate data that is no deflate data", garbage, "", false},
    };
    // The pass-over handler is registered once and cleared per case, so each case sees only its
    // own reasons.
    std::vector<lorvane::archives::TPassOverReason> told;
    lorvane::budgettest::RecordPassOvers(zip, told);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        told.clear();
        ExtractBytes(lorvane::ziptest::Build({c.member, Make("b.txt", "neighbour")}));
        // How much of a 10-byte stream inflates is not fixed, so this case checks only a bound
        // (5000 'q' plus "tail" is 5004) and that every byte written is a 'q'.
        if (c.what == std::string("deflate data that ends early is not padded")) {
            const std::string out = Read("a.txt");
            EXPECT_LT(out.size(), 5004u);
            EXPECT_EQ(out, std::string(out.size(), 'q'));
        } else {
            EXPECT_EQ(Read("a.txt"), c.written);
        }
        // Each failing case must report exactly one CRC error, and passing cases none.
        EXPECT_EQ(CountOf(lorvane::archives::E_CRC_ERROR), c.crcPasses ? 0 : 1);
        // What was written is searched, and the result says it is not all.
        EXPECT_EQ(told, c.crcPasses ? std::vector<lorvane::archives::TPassOverReason>{}
                                    : std::vector{lorvane::archives::TPassOverReason::poDamagedData});
        // In every case the neighbour must read intact, which shows the faulty member took no
        // bytes past its own data.
        EXPECT_EQ(Read("b.txt"), "neighbour");
    }
}

// A member whose data went through its decoder into its file but fails its
// CRC test, or whose decoder gave up, is told once as read only in part;
// what was written of it stays. The CRC test also runs for members that
// were never decoded (no password, no file): the register it tests then is
// not theirs, and they are not told as damaged.
TEST_F(UnZipTest, AMemberReadOnlyInPartIsToldOnce) {
    using lorvane::archives::TPassOverReason;
    // 3000 numbered lines give data long enough that a change in its middle lies well inside the
    // member.
    const std::string needles = [] {
        std::string text;
        for (int i = 0; i < 3000; ++i) text += "needle " + std::to_string(i) + "\n";
        return text;
    }();
    // Bytes changed in the middle of a member's data, as a text-mode
    // transfer or a failing disk leaves them.
    const auto changed = [](Member m, size_t count) {
        // Starts from the explicit packed bytes, else a deflate of the content for method 8, else
        // the stored content. XOR with 0x55 is sure to change every byte it touches.
        std::string data = m.packed ? *m.packed : m.method == 8 ? lorvane::ziptest::RawDeflate(m.content) : m.content;
        for (size_t i = 0; i < count; ++i)
            data[data.size() / 2 + i] = static_cast<char>(data[data.size() / 2 + i] ^ 0x55);
        m.packed = data;
        return m;
    };
    lorvane::ziptest::Layout noDirectory;
    // Without the end record, the extractor has to walk the local headers.
    noDirectory.endRecord = false;
    Member streamed = Make("b.txt", needles, 8);
    streamed.descriptor = true;
    // Stored deflate blocks: a changed byte keeps the stream's length, so
    // the walk proves the member's end by its sizes and its CRC fails.
    streamed.packed = lorvane::ziptest::RawDeflate(needles, 0);
    Member garbage = Make("b.txt", needles, 8);
    garbage.packed = std::string(64, '\xFF');
    // Same undecodable Shrink codes as in the one-box test, here to check how the member is told.
    Member badShrink = Make("b.txt", std::string(100, 'x'), 1);
    badShrink.packed = ShrinkCodes({'a', 256, 3, 'b'});
    // A wrong password that passes the check byte (one in 256 do): its
    // data deciphers to garbage, which cannot be told from damage.
    Member keyed = Make("b.txt", needles);
    keyed.password = "right";
    std::string wrong;
    // Tries "wrong0", "wrong1" and so on until one passes the header check for the right CRC and
    // DOS time, which needs about 256 tries on average.
    for (int i = 0; wrong.empty(); ++i) {
        const std::string candidate = "wrong" + std::to_string(i);
        const std::string bytes = lorvane::ziptest::Build({keyed});
        std::array<uint8_t, 24> header{};
        // Copies the 12 encryption-header bytes that follow the 30-byte fixed local header and the
        // name into the array from offset 12.
        std::memcpy(header.data() + 12, bytes.data() + 30 + keyed.name.size(), 12);
        lorvane::archives::TZipCipher cipher;
        if (cipher.CheckEncryptionHeader(header, 0, lorvane::testzip::Crc32(needles), lorvane::testzip::kDosDateTime,
                                         candidate))
            wrong = candidate;
    }
    // Making "d" a file means "d/e.txt" cannot be created, which yields the write failure with
    // ENOTDIR.
    Member file = Make("d", "a file");
    Member below = Make("d/e.txt", "below a file");
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> answers;
        std::vector<TPassOverReason> told;
        // Compared only when some reason arrived with an error code, against the last one
        // recorded.
        int error = 0;  // told with the last reason
    };
    const Case cases[] = {
        {"stored, 6 bytes changed",
         lorvane::ziptest::Build({Make("a.txt", "a"), changed(Make("b.txt", needles), 6)}),
         {},
         {TPassOverReason::poDamagedData}},
        {"deflated, 8 bytes changed",
         lorvane::ziptest::Build({Make("a.txt", "a"), changed(Make("b.txt", needles, 8), 8)}),
         {},
         {TPassOverReason::poDamagedData}},
        {"deflate data that cannot be decoded",
         lorvane::ziptest::Build({garbage}),
         {},
         {TPassOverReason::poDamagedData}},
        {"a decoder that gives up", lorvane::ziptest::Build({badShrink}), {}, {TPassOverReason::poDamagedData}},
        {"without the directory, stored with its sizes",
         lorvane::ziptest::Build({Make("a.txt", "a"), changed(Make("b.txt", needles), 6), Make("c.txt", "c")},
                                 noDirectory),
         {},
         {TPassOverReason::poDamagedData}},
        {"without the directory, deflated with its sizes after the data",
         lorvane::ziptest::Build({Make("a.txt", "a"), changed(streamed, 8), Make("c.txt", "c")}, noDirectory),
         {},
         {TPassOverReason::poDamagedData}},
        {"a whole member", lorvane::ziptest::Build({Make("b.txt", needles, 8)}), {}, {}},
        {"a prompt cancelled",
         lorvane::testsupport::ReadFile(lorvane::testsupport::TestData("zip/twopass.zip")),
         {},
         {}},
        {"a password refused, and the member after it",
         lorvane::testsupport::ReadFile(lorvane::testsupport::TestData("zip/twopass.zip")),
         {"wrong"},
         {}},
        {"a wrong password that passes the check byte",
         lorvane::ziptest::Build({keyed}),
         {wrong},
         {TPassOverReason::poDamagedData}},
        {"a member whose file cannot be made",
         lorvane::ziptest::Build({file, below}),
         {},
         {TPassOverReason::poWriteFailed},
         ENOTDIR},
    };
    std::vector<TPassOverReason> told;
    std::vector<int> errors;
    // Both vectors are hooked once and cleared per case; errors stays empty for reasons that carry
    // no system error.
    lorvane::budgettest::RecordPassOvers(zip, told, errors);
    // A new archive name per case keeps state from one archive from being reused by the next.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        told.clear();
        errors.clear();
        // An empty answer list cancels the prompt, and the twopass cases rely on this to tell no
        // member as damaged.
        answers = c.answers;
        prompts.clear();
        ExtractBytes(c.bytes, "told" + std::to_string(n++) + ".zip");
        EXPECT_EQ(told, c.told);
        if (!errors.empty()) {
            EXPECT_EQ(errors.back(), c.error);
        }
    }
    // What was written of a damaged member stays, to be searched.
    ExtractBytes(lorvane::ziptest::Build({changed(Make("b.txt", needles), 6)}), "kept.zip");
    // Stored data with 6 changed bytes keeps its length, so the full size stays on disk despite
    // the CRC failure.
    EXPECT_EQ(Read("b.txt").size(), needles.size());
}

TEST_F(UnZipTest, LocalHeadersWhereTheDirectoryDoesNotPoint) {
    // Junk in front of the first local header that no offset counts: the
    // first member's header is found again and the shift applies to all.
    lorvane::ziptest::Layout shifted;
    // The 100 junk bytes shift every offset by the same amount, so finding the first header
    // corrects all of them without any report.
    shifted.junkBeforeFirst = 100;
    EXPECT_EQ(ExtractBytes(lorvane::ziptest::Build({Make("a.txt", "alpha"), Make("b.txt", "bravo")}, shifted)), 2);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(Read("b.txt"), "bravo");

    // A later member whose header is not where its offset says is left out.
    Member moved = Make("b.txt", "bravo");
    // Only b's offset is wrong by 3, so the shift found from the first header does not apply and b
    // alone is dropped.
    moved.offsetDelta = 3;
    EXPECT_EQ(
        ExtractBytes(lorvane::ziptest::Build({Make("a.txt", "alpha"), moved, Make("c.txt", "charlie")}), "moved.zip"),
        2);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].code, lorvane::archives::E_BAD_LOCAL_OFFSET);
    // This report names the member as stored, without the output path.
    EXPECT_EQ(reports[0].file, "b.txt");
    EXPECT_EQ(Read("c.txt"), "charlie");
}

TEST_F(UnZipTest, AnEndRecordOnAnEarlierDiskThanTheDirectoryListsNothing) {
    lorvane::ziptest::Layout layout;
    layout.directoryDisk = 1;
    // With the directory said to be on disk 1, nothing is listed, so nothing is extracted or
    // reported.
    EXPECT_EQ(ExtractBytes(lorvane::ziptest::Build({Make("a.txt", "alpha")}, layout)), 0);
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(Exists("a.txt"));
}

TEST_F(UnZipTest, LongNamesAreCutTo255BytesAndTheDataStillFound) {
    // The 300-byte name keeps its first 255 bytes ("d/" plus 253 'n'). The local header is still
    // skipped by the full name length, so after.txt is found.
    const std::string name = "d/" + std::string(298, 'n');
    EXPECT_EQ(ExtractBytes(lorvane::ziptest::Build({Make(name, "long"), Make("after.txt", "after")})), 2);
    EXPECT_EQ(Read("d/" + std::string(253, 'n')), "long");
    EXPECT_EQ(Read("after.txt"), "after");
}

TEST_F(UnZipTest, SizesAndCrcFromTheCentralDirectory) {
    struct Case {
        const char* what;
        Member member;
        int crcFailures;
    };
    std::string hundred;
    // 100 bytes cycling a to z deflate to something small, whatever size the header states.
    for (int i = 0; i < 100; ++i) hundred.push_back(static_cast<char>('a' + i % 26));
    // 2^32 + 50 bytes stated: cut to 32 bits, only 50 would be decoded.
    const uint64_t huge = (uint64_t{1} << 32) + 50;
    Member central64 = Make("a.txt", hundred, 8);
    central64.statedSize = huge;
    central64.zip64Central = true;
    Member local64 = central64;
    local64.zip64Local = true;
    Member cut = Make("a.txt", hundred, 8);
    // A stated size of 50 cuts output short of 100, so the CRC fails once.
    cut.statedSize = 50;
    Member descriptor = Make("a.txt", hundred, 8);
    descriptor.descriptor = true;
    Member wrongCentral = descriptor;
    // With the CRC after the data, only the central CRC is changed, and its failure shows that it
    // is the one tested.
    wrongCentral.crc = 0x12345678u;
    const Case cases[] = {
        {"ZIP64 sizes in the central header only", central64, 0},
        {"ZIP64 sizes in both headers", local64, 0},
        {"a plain 32-bit size that is too small", cut, 1},
        {"CRC after the data: the central one is used", descriptor, 0},
        {"CRC after the data, central one wrong", wrongCentral, 1},
    };
    // The ZIP64 members declare more than a member, an archive or the disk
    // may hold by default.
    zip.Budget.maxMemberBytes = huge;
    zip.Budget.maxArchiveBytes = huge;
    // roomAt gives no free-space figure for any path, so the huge stated sizes meet no disk check.
    zip.Budget.roomAt = [](const std::string&) { return std::optional<uint64_t>(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        ExtractBytes(lorvane::ziptest::Build({c.member}));
        EXPECT_EQ(CountOf(lorvane::archives::E_CRC_ERROR), c.crcFailures);
        // Content is compared only where the CRC passed.
        if (c.crcFailures == 0) {
            EXPECT_EQ(Read("a.txt"), hundred);
        }
    }
}

TEST_F(UnZipTest, FolderEntriesAndFoldersOfMembers) {
    Member folder = Make("empty/", "");
    // 0x10 is the DOS directory attribute.
    folder.externalAttributes = 0x10;
    // A folder entry from Unix: no DOS bits, only the trailing slash.
    Member unixFolder = Make("unixdir/", "");
    // The high 16 bits hold Unix mode 040755, a directory, and the DOS bits are zero, so only the
    // trailing slash marks it.
    unixFolder.externalAttributes = 0x41ED0000u;
    // Folder entries are created but not counted, so only z.txt makes the count of 1.
    EXPECT_EQ(ExtractBytes(lorvane::ziptest::Build({folder, unixFolder, Make("x/y/z.txt", "deep")})), 1);
    EXPECT_TRUE(reports.empty());
    struct stat st {};
    EXPECT_EQ(::stat((out() + "empty").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(::stat((out() + "unixdir").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(Read("x/y/z.txt"), "deep");
}

TEST_F(UnZipTest, NamesNeverLeaveTheExtractionFolder) {
    EXPECT_EQ(ExtractBytes(lorvane::ziptest::Build(
                  {Make("../evil.txt", "1"), Make("/abs.txt", "2"), Make("a/../../up.txt", "3")})),
              3);
    EXPECT_EQ(Read("evil.txt"), "1");
    EXPECT_EQ(Read("abs.txt"), "2");
    EXPECT_EQ(Read("a/up.txt"), "3");
    struct stat st {};
    // Nothing named evil.txt may appear directly under dir.path().
    EXPECT_NE(::stat((dir.path() + "evil.txt").c_str(), &st), 0);
}

TEST_F(UnZipTest, EncipheredHeadersExtractWithTheHeaderKey) {
    lorvane::ziptest::Options o;
    o.headerKey = lorvane::archives::TZipKeys{11, 22, 33};
    const std::string bytes =
        lorvane::ziptest::Build(std::vector<lorvane::ziptest::Entry>{{"a.txt", "alpha"}, {"b.txt", "bravo"}}, o);
    // The extractor needs the same three keys the builder used, or the enciphered headers would
    // not parse.
    zip.SetHeaderKey(lorvane::archives::TZipKeys{11, 22, 33});
    const int n = ExtractBytes(bytes);
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(Read("b.txt"), "bravo");
}

TEST_F(UnZipTest, Zip64EndRecordsAndTheLongEndRecord) {
    for (bool zip64 : {true, false}) {
        lorvane::ziptest::Options o;
        o.zip64 = zip64;
        // Each pass tests one end-record form: ZIP64 records, or the long end record. Both sit
        // behind a 4-byte prefix that their offsets must take into account.
        o.longEndRecord = !zip64;
        o.prefix = "stub";
        reports.clear();
        EXPECT_EQ(ExtractBytes(lorvane::ziptest::Build(std::vector<lorvane::ziptest::Entry>{{"a.txt", "alpha"}}, o)),
                  1);
        EXPECT_TRUE(reports.empty());
        EXPECT_EQ(Read("a.txt"), "alpha");
    }
}

TEST_F(UnZipTest, EmptyMembersOfEveryMethodPassTheirCrc) {
    Member deflated = Make("deflated.txt", "", 8);
    Member shrunk = Make("shrunk.txt", "", 1);
    // A Shrink member with zero bytes of data must decode to nothing, and the CRC of empty data
    // then passes.
    shrunk.packed = "";
    EXPECT_EQ(ExtractBytes(lorvane::ziptest::Build({Make("stored.txt", ""), deflated, shrunk})), 3);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(Read("stored.txt"), "");
    EXPECT_EQ(Read("deflated.txt"), "");
    EXPECT_EQ(Read("shrunk.txt"), "");
}

}  // namespace
