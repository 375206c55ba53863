// The shared-string table: strings cut across CONTINUE records, formatting
// runs and extensions passed over, and the table's failures.
#include <gtest/gtest.h>

#include <string>

#include "tests/spreadsheets/xls/biffbuilder.h"

using namespace lorvane::xlstest;
using lorvane::spreadsheets::Variant;

namespace {

// Writes each UTF-16 unit as a two-byte U16 field, the form the 16-bit strings take in these
// records.
std::string Wide(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out += U16(static_cast<uint16_t>(c));
    return out;
}

// Wraps data as record 0x00FC, the table, and 0x003C, the CONTINUE records that carry its
// overflow.
std::string Sst(const std::string& data) { return Rec(0x00FC, data); }
std::string Continue(const std::string& data) { return Rec(0x003C, data); }

// Cells A1.. of one sheet referring to shared strings 0..n-1.
std::string Refs(uint32_t n) {
    std::string out;
    for (uint32_t i = 0; i < n; ++i) out += LabelSst(0, static_cast<uint16_t>(i), 0, i);
    return out;
}

}  // namespace

// SstString takes the character count, the option byte (1 for 16-bit characters) and the character
// bytes. Reference 3 and 0xFFFFFFFF lie past the three strings. A second reference to entry 0
// reads the same text again, and an LF inside a shared string becomes CR LF as in labels.
TEST(XlsSharedStrings, StringsAndReferences) {
    const std::string sst =
        Sst(SstHead(3) + SstString(5, 0, "first") + SstString(2, 1, Wide(u"\u03A9\u00E9")) + SstString(3, 0, "a\nb"));
    const Loaded book =
        LoadBiff8(sst, Refs(3) + LabelSst(1, 0, 0, 3) + LabelSst(1, 1, 0, 0xFFFFFFFF) + LabelSst(2, 0, 0, 0));
    ASSERT_EQ(book.error, "");
    EXPECT_EQ(book.Cell(0, 0, 0), Variant::Wide(u"first"));
    EXPECT_EQ(book.Cell(0, 0, 1), Variant::Wide(u"\u03A9\u00E9"));
    EXPECT_EQ(book.Cell(0, 0, 2), Variant::Wide(u"a\r\nb"));
    // An index past the table gives an empty text, not an error.
    EXPECT_EQ(book.Cell(0, 1, 0), Variant::Wide(u""));
    EXPECT_EQ(book.Cell(0, 1, 1), Variant::Wide(u""));
    EXPECT_EQ(book.Cell(0, 2, 0), Variant::Wide(u"first"));
}

// A string cut at a record's end carries on in the next CONTINUE after a fresh option byte, and
// that byte may switch the character width. In the first case, 3 of the 10 characters are 16-bit
// and the other 7 arrive as 8-bit after option 0.
TEST(XlsSharedStrings, StringsCutAcrossContinueRecords) {
    struct Case {
        const char* what;
        std::string records;
        std::u16string expected;
    } cases[] = {
        // 10 wide characters, cut after 3; the rest comes as 8-bit.
        {"wide then 8-bit", Sst(SstHead(1) + SstString(10, 1, Wide(u"abc"))) + Continue(U8(0) + "defghij"),
         u"abcdefghij"},
        {"8-bit then wide", Sst(SstHead(1) + SstString(4, 0, "ab")) + Continue(U8(1) + Wide(u"\u03A9d")), u"ab\u03A9d"},
        {"three parts",
         Sst(SstHead(1) + SstString(6, 0, "ab")) + Continue(U8(0) + "cd") + Continue(U8(1) + Wide(u"ef")), u"abcdef"},
        {"header in the next record", Sst(SstHead(2) + SstString(1, 0, "x") + "\x01") + Continue(SstString(2, 0, "yz")),
         u"yz"},
    };
    for (const Case& c : cases) {
        const Loaded book = LoadBiff8(c.records, "");
        ASSERT_EQ(book.error, "") << c.what;
        const lorvane::spreadsheets::TWideStrings& table = book.excel->SharedStrings;
        // Only the table's last entry is checked. In the header case it must be "yz" read whole,
        // with the stray 0x01 that closed the first record taking no part in it.
        EXPECT_EQ(table.Get(table.Count() - 1), c.expected) << c.what;
    }
}

// SstString's last two arguments give the run count and the extension size, and options 0x0C flag
// both. The 12100 bytes that follow are split 8000, 4000 and 100. "three" starts right after the
// extension in the last CONTINUE, so any miscount of skipped bytes would misplace it.
TEST(XlsSharedStrings, RunsAndExtensionsArePassedOver) {
    // The second string's 3000 formatting runs (12000 bytes) and its
    // extension fill two further CONTINUE records.
    const std::string runs(12000, '\x07');
    const std::string ext(100, '\x09');
    const std::string all = runs + ext;
    const std::string records =
        Sst(SstHead(3) + SstString(3, 0, "one") + SstString(3, 0x0C, "two", 3000, 100) + all.substr(0, 8000)) +
        Continue(all.substr(8000, 4000)) + Continue(all.substr(12000) + SstString(5, 0, "three"));
    const Loaded book = LoadBiff8(records, Refs(3));
    ASSERT_EQ(book.error, "");
    EXPECT_EQ(book.Cell(0, 0, 0).WideText(), u"one");
    EXPECT_EQ(book.Cell(0, 0, 1).WideText(), u"two");
    EXPECT_EQ(book.Cell(0, 0, 2).WideText(), u"three");
}

// Options 0x02 and 0x41 are refused with a message naming the byte in hex. Data running past the
// SST into a DATEMODE record, and a CONTINUE of 8225 bytes, both end in the missing-CONTINUE
// error. Every case leaves no sheets.
TEST(XlsSharedStrings, Failures) {
    struct Case {
        const char* what;
        std::string records;
        std::string error;
    } cases[] = {
        {"option byte 0x02", Sst(SstHead(1) + SstString(1, 0x02, "x")),
         "String in SST (Options byte is 0x02) can not be processed."},
        {"option byte 0x41", Sst(SstHead(1) + SstString(1, 0x41, "x")),
         "String in SST (Options byte is 0x41) can not be processed."},
        {"string runs past its record", Sst(SstHead(1) + SstString(10, 0, "abc")) + Rec(0x0022, U16(0)),
         "CONTINUE record is not found in the stream"},
        {"more strings than the record holds", Sst(SstHead(2) + SstString(1, 0, "a")) + Rec(0x0022, U16(0)),
         "CONTINUE record is not found in the stream"},
        {"runs past the record", Sst(SstHead(1) + SstString(1, 0x08, "a", 5)) + Rec(0x0022, U16(0)),
         "CONTINUE record is not found in the stream"},
        {"CONTINUE over the length limit", Sst(SstHead(1) + SstString(9000, 0, "a")) + Continue(std::string(8225, 'b')),
         "CONTINUE record is not found in the stream"},
    };
    for (const Case& c : cases) {
        const Loaded book = LoadBiff8(c.records, Refs(1));
        EXPECT_EQ(book.error, c.error) << c.what;
        EXPECT_EQ(book.SheetCount(), 0) << c.what;
    }
}

// A stream that ends inside the table keeps the strings read so far and
// ends the load without an error.
TEST(XlsSharedStrings, StreamEndingInsideTheTable) {
    // The CONTINUE header claims 100 bytes, but only the 7 of "partial" follow before the stream
    // ends. "cut" needs 50 characters, so it is not kept and only "ok" is counted.
    const std::string stream = Bof8(0x0005) + Sst(SstHead(3) + SstString(2, 0, "ok") + SstString(50, 0, "cut")) +
                               U16(0x003C) + U16(100) + "partial";
    const Loaded book = LoadBytes(CompoundFile(stream));
    EXPECT_EQ(book.error, "");
    ASSERT_EQ(book.excel->SharedStrings.Count(), 1);
    EXPECT_EQ(book.excel->SharedStrings.Get(0), u"ok");
}

// Without the stream (a plain BIFF file) there is no table: references
// give empty texts.
TEST(XlsSharedStrings, PlainFileHasNoTable) {
    // The SST record sits in a BIFF5 stream loaded with no compound file around it, so the
    // reference to entry 0 finds no table.
    const std::string file = Bof5(0x0010) + Sst(SstHead(1) + SstString(2, 0, "hi")) + LabelSst(0, 0, 0, 0) + Eof();
    const Loaded book = LoadBytes(file);
    ASSERT_EQ(book.error, "");
    EXPECT_EQ(book.Cell(0, 0, 0), Variant::Wide(u""));
}
