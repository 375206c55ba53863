// Records of a workbook stream turned into cells, formats and sheet data,
// each built record by record into a small BIFF8 (or BIFF5) workbook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spreadsheets/model/sheetcells.h"
#include "spreadsheets/xls/bifftext.h"
#include "tests/spreadsheets/xls/biffbuilder.h"

using namespace lorvane::xlstest;
using lorvane::spreadsheets::TAlignment;
using lorvane::spreadsheets::TLVICellType;
using lorvane::spreadsheets::Variant;

namespace {

// XF 0: General, 1: m/d/yy (14), 2: 0% (9), 3: custom 164 "0.0 mm",
// 4: custom 165 "0.0%", 5: General, right-aligned, 6: General, centred.
std::string FormatTable() {
    // The XFs are numbered by their place in this string, so this order fixes the indices 0 to 6
    // that the cell records in these tests name as their XF; the two FORMAT records give the
    // custom ids 164 and 165 that XFs 3 and 4 name.
    return Format8(164, "0.0 mm") + Format8(165, "0.0%") + Xf(0) + Xf(14) + Xf(9) + Xf(164) + Xf(165) + Xf(0, 3) +
           Xf(0, 2);
}

// Builds an RK word from bytes 4 to 7 of F64's encoding, with byte 4 as the lowest byte. The cases
// use the word as is for a float RK, or with bit 0 set for the hundredths form, as DecodeRK's
// expected 1.0 and 0.01 show.
uint32_t RkOfDouble(double v) {
    const std::string bytes = F64(v);
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[4])) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[5])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[6])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[7])) << 24;
}

}  // namespace

// Bit 0 divides by 100 and bit 1 marks a signed integer held above the two flag bits. So (123 <<
// 2) | 3 gives 123 / 100 = 1.23. The word for -20 with bit 1 set is 0xFFFFFFEE, and its arithmetic
// shift by 2 gives -5.
TEST(XlsRecords, DecodeRK) {
    struct Case {
        uint32_t rk;
        double value;
    } cases[] = {
        {RkOfDouble(1.0), 1.0},  {RkOfDouble(1.0) | 1, 0.01},          {(123u << 2) | 2, 123},
        {(123u << 2) | 3, 1.23}, {static_cast<uint32_t>(-20) | 2, -5}, {RkOfDouble(-0.25), -0.25},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(lorvane::spreadsheets::xls::DecodeRK(c.rk), c.value) << std::hex << c.rk;
}

TEST(XlsRecords, NumbersFollowTheirFormat) {
    struct Case {
        const char* what;
        std::string globals;
        std::string cell;
        Variant expected;
        TLVICellType type;
    } cases[] = {
        {"plain number", "", Number(0, 0, 0, 2.5), Variant::Double(2.5), TLVICellType::ictDecimal},
        {"date format", "", Number(0, 0, 1, 39448), Variant::DateTime(39448), TLVICellType::ictDateTime},
        {"1904 dates", Rec(0x0022, U16(1)), Number(0, 0, 1, 39448), Variant::DateTime(40910),
         TLVICellType::ictDateTime},
        {"DATEMODE 0", Rec(0x0022, U16(0)), Number(0, 0, 1, 39448), Variant::DateTime(39448),
         TLVICellType::ictDateTime},
        {"percent RK", "", Rk(0, 0, 2, RkOfDouble(0.25)), Variant::Double(25), TLVICellType::ictDecimal},
        {"custom mm is a date", "", Rk(0, 0, 3, (7u << 2) | 2), Variant::DateTime(7), TLVICellType::ictDateTime},
        {"custom percent", "", Number(0, 0, 4, 0.5), Variant::Double(50), TLVICellType::ictDecimal},
        {"percent formula unscaled", "", FormulaNumber(0, 0, 2, 0.25), Variant::Double(0.25), TLVICellType::ictDecimal},
        {"date formula", "", FormulaNumber(0, 0, 1, 40000), Variant::DateTime(40000), TLVICellType::ictDateTime},
        {"XF beyond the list", "", Number(0, 0, 99, 3), Variant::Double(3), TLVICellType::ictDecimal},
    };
    for (const Case& c : cases) {
        const Loaded book = LoadBiff8(c.globals + FormatTable(), c.cell);
        ASSERT_EQ(book.error, "") << c.what;
        EXPECT_EQ(book.Cell(0, 0, 0), c.expected) << c.what;
        EXPECT_EQ(book.CellInfo(0, 0, 0).CellType, c.type) << c.what;
    }
}

// The body holds row 4 and first column 2, then for each entry an XF index followed by an RK word,
// and ends with the last column, 4. The entries are 0.5 under XF 2 (percent, so 50), integer 39448
// under XF 1 (a date) and integer 7 under XF 0 (plain 7). CellCount 3 shows the closing column
// field makes no extra cell.
TEST(XlsRecords, MulRkGivesOneCellPerEntryWithItsOwnFormat) {
    const std::string mulrk = Rec(0x00BD, U16(4) + U16(2) + U16(2) + U32(RkOfDouble(0.5)) + U16(1) +
                                              U32((39448u << 2) | 2) + U16(0) + U32((7u << 2) | 2) + U16(4));
    const Loaded book = LoadBiff8(FormatTable(), mulrk);
    ASSERT_EQ(book.error, "");
    EXPECT_EQ(book.Cell(0, 4, 2), Variant::Double(50));
    EXPECT_EQ(book.Cell(0, 4, 3), Variant::DateTime(39448));
    EXPECT_EQ(book.Cell(0, 4, 4), Variant::Double(7));
    EXPECT_EQ(book.CellCount(0), 3u);
}

// XFs 5 and 6 carry right and centre alignment, and XF 0 gives left. FormatIndex holds the XF
// index itself (5), not the General format that XF names.
TEST(XlsRecords, AlignmentComesFromTheXF) {
    const Loaded book = LoadBiff8(FormatTable(), Number(0, 0, 5, 1) + Number(0, 1, 6, 1) + Number(0, 2, 0, 1));
    ASSERT_EQ(book.error, "");
    EXPECT_EQ(book.CellInfo(0, 0, 0).Alignment, TAlignment::taRightJustify);
    EXPECT_EQ(book.CellInfo(0, 0, 1).Alignment, TAlignment::taCenter);
    EXPECT_EQ(book.CellInfo(0, 0, 2).Alignment, TAlignment::taLeftJustify);
    EXPECT_EQ(book.CellInfo(0, 0, 0).FormatIndex, 5);
}

// Every LF gets a CR put before it without looking at the character ahead of it, so a label
// already holding CR LF comes out as CR CR LF.
TEST(XlsRecords, LineFeedsBecomeCrLf) {
    const Loaded book = LoadBiff8("", Label8(0, 0, 0, "a\nb") + Label8(0, 1, 0, "a\r\nb"));
    ASSERT_EQ(book.error, "");
    EXPECT_EQ(book.Cell(0, 0, 0), Variant::Wide(u"a\r\nb"));
    EXPECT_EQ(book.Cell(0, 0, 1), Variant::Wide(u"a\r\r\nb"));
}

// The record body is row 1, column 1, XF 0, then a value byte and a flag byte. Flag 0 reads the
// value as a Boolean. Flag 1 reads it as an error code mapped to its text, and code 99, which has
// no text, gets a message naming it. Error cells are typed ictUnknown.
TEST(XlsRecords, BoolErrValues) {
    struct Case {
        uint8_t value, isError;
        Variant expected;
        TLVICellType type;
    } cases[] = {
        {1, 0, Variant::Boolean(true), TLVICellType::ictBoolean},
        {0, 0, Variant::Boolean(false), TLVICellType::ictBoolean},
        {7, 1, Variant::Ansi("#DIV/0!"), TLVICellType::ictUnknown},
        {42, 1, Variant::Ansi("#N/A"), TLVICellType::ictUnknown},
        {99, 1, Variant::Ansi("Unknown error code 99"), TLVICellType::ictUnknown},
    };
    for (const Case& c : cases) {
        const Loaded book = LoadBiff8("", Rec(0x0205, U16(1) + U16(1) + U16(0) + U8(c.value) + U8(c.isError)));
        ASSERT_EQ(book.error, "");
        EXPECT_EQ(book.Cell(0, 1, 1), c.expected) << int(c.value);
        EXPECT_EQ(book.CellInfo(0, 1, 1).CellType, c.type) << int(c.value);
    }
}

// FormulaSpecial's fourth argument picks the result kind. Kind 0 means the text follows in a
// STRING record; 1, 2 and 3 carry a Boolean, an error code (23 gives #REF!) or nothing. The reader
// looks past shared-formula, array and table records to reach the STRING. The Number at row 9
// checks that the record after that look-ahead is still read, even when no STRING comes. An
// 8300-character STRING gives an empty text, and a formula just before EOF gives no value.
TEST(XlsRecords, FormulaResults) {
    const std::string text = FormulaSpecial(2, 3, 0, 0);
    // Its ten bytes are filler; the case only needs a record of this type between the formula and
    // its STRING.
    const std::string shared = Rec(0x04BC, std::string(10, '\x01'));
    struct Case {
        const char* what;
        std::string records;
        Variant expected;  // at row 2, column 3
        Variant after;     // at row 9, column 0: the record after the look-ahead
    } cases[] = {
        {"text in STRING", text + String8("fish & chips") + Number(9, 0, 0, 1), Variant::Wide(u"fish & chips"),
         Variant::Double(1)},
        {"shared formula between", text + shared + String8("shared") + Number(9, 0, 0, 1), Variant::Wide(u"shared"),
         Variant::Double(1)},
        {"array formula between", text + Rec(0x0221, std::string(12, '\x01')) + String8("array") + Number(9, 0, 0, 1),
         Variant::Wide(u"array"), Variant::Double(1)},
        {"table between", text + Rec(0x0236, std::string(16, '\0')) + String8("table") + Number(9, 0, 0, 1),
         Variant::Wide(u"table"), Variant::Double(1)},
        {"STRING missing", text + Number(9, 0, 0, 1), Variant(), Variant::Double(1)},
        {"STRING too long", text + Rec(0x0207, U16(8300) + U8(0) + std::string(8300, 'x')) + Number(9, 0, 0, 1),
         Variant::Wide(u""), Variant::Double(1)},
        {"Boolean", FormulaSpecial(2, 3, 0, 1, 1), Variant::Boolean(true), Variant()},
        {"error", FormulaSpecial(2, 3, 0, 2, 23), Variant::Ansi("#REF!"), Variant()},
        {"empty", FormulaSpecial(2, 3, 0, 3), Variant(), Variant()},
        {"EOF follows", text, Variant(), Variant()},
    };
    for (const Case& c : cases) {
        const Loaded book = LoadBiff8("", c.records);
        ASSERT_EQ(book.error, "") << c.what;
        EXPECT_EQ(book.Cell(0, 2, 3), c.expected) << c.what;
        EXPECT_EQ(book.Cell(0, 9, 0), c.after) << c.what;
    }
}

// A rich-text label (Excel 5 to 97) is a label followed by its formatting
// runs.
TEST(XlsRecords, RichTextLabelsAreLabels) {
    // A one-byte run count and one two-byte run follow the text. The reader must pass over them
    // and keep only "rich".
    const std::string runs5 = U8(1) + U8(0) + U8(1);
    // The BIFF5 stream holds one sheet named S and is stored in the compound file under the stream
    // name Book, as BIFF5 workbooks use.
    const Loaded biff5 = LoadBytes(CompoundFile(
        Biff5Stream("", {{"S", Rec(0x00D6, U16(0) + U16(1) + U16(0) + U16(4) + "rich" + runs5)}}), u"Book"));
    ASSERT_EQ(biff5.error, "");
    EXPECT_EQ(biff5.Cell(0, 0, 1), Variant::Wide(u"rich"));

    // In BIFF8 the character count (2) is followed by an option byte, 1 here for 16-bit
    // characters, and the run count and run fields take two bytes each.
    const std::string runs8 = U16(1) + U16(0) + U16(1);
    const Loaded biff8 =
        LoadBiff8("", Rec(0x00D6, U16(2) + U16(0) + U16(0) + U16(2) + U8(1) + U16(0x00E9) + U16('x') + runs8));
    ASSERT_EQ(biff8.error, "");
    EXPECT_EQ(biff8.Cell(0, 2, 0), Variant::Wide(u"\u00E9x"));
}

// In a BIFF5 workbook the STRING record 0x0007 holds a one-byte length and 8-bit characters, so
// byte 0xE9 reads as é. The Number at row 1 shows that the record after the STRING is still
// handled.
TEST(XlsRecords, Biff2StringAfterAFormulaIsEightBit) {
    const std::string records = FormulaSpecial(0, 0, 0, 0) + Rec(0x0007, U8(4) + "caf\xE9") + Number(1, 0, 0, 2);
    const Loaded book = LoadBytes(CompoundFile(Biff5Stream("", {{"S", records}}), u"Book"));
    ASSERT_EQ(book.error, "");
    EXPECT_EQ(book.Cell(0, 0, 0).WideText(), u"caf\u00E9");
    EXPECT_EQ(book.Cell(0, 1, 0), Variant::Double(2));
}

// The first record gives width 2560 to columns 2 to 4, so the vector grows to five entries with
// zeros before them. The second names first column 7 and last column 6 and, being reversed, adds
// nothing.
TEST(XlsRecords, ColumnWidths) {
    const Loaded book = LoadBiff8("", Rec(0x007D, U16(2) + U16(4) + U16(2560) + U16(0) + U16(0) + U16(0)) +
                                          Rec(0x007D, U16(7) + U16(6) + U16(100) + U16(0) + U16(0) + U16(0)));
    ASSERT_EQ(book.error, "");
    EXPECT_EQ(book.excel->Sheets.GetSheet(0)->ColumnWidths, (std::vector<int>{0, 0, 2560, 2560, 2560}));

    // A damaged range reaching column 65535 stops at the last BIFF column.
    int calls = 0;
    // The callback count, not the vector, shows that the range is cut before any column is
    // visited: one call for each of columns 0 to 255.
    const Loaded wide =
        LoadBiff8("", Rec(0x007D, U16(0) + U16(0xFFFF) + U16(1) + U16(0) + U16(0) + U16(0)),
                  [&](lorvane::spreadsheets::TMSExcel& x) {
                      x.OnColumnWidth = [&](lorvane::spreadsheets::TCustomSpreadSheetFile&, int, int, int) { ++calls; };
                  });
    ASSERT_EQ(wide.error, "");
    EXPECT_EQ(calls, 256);
}

// BIFF5 stores the row bounds in 16 bits and BIFF8 in 32 bits, as dim5 and dim8 show. For the same
// stored bounds, 10 and 3, the BIFF8 reader reports them unchanged, while the BIFF5 reader reports
// one more (11 and 4).
TEST(XlsRecords, DimensionsByVersion) {
    struct Seen {
        int lastRow = -1, lastColumn = -1;
    };
    // Attaches an OnDimensions handler that copies the last row and last column it receives into
    // seen; the other arguments are ignored.
    const auto load = [](const std::string& file, Seen& seen) {
        return LoadBytes(file, [&](lorvane::spreadsheets::TMSExcel& x) {
            x.OnDimensions = [&](lorvane::spreadsheets::TCustomSpreadSheetFile&, int, int, int lastRow, int,
                                 int lastColumn) {
                seen.lastRow = lastRow;
                seen.lastColumn = lastColumn;
            };
        });
    };
    Seen biff5, biff8;
    // Rows 0 to 9 and columns 0 to 2 (the stored bounds are one past the last).
    const std::string dim5 = Rec(0x0200, U16(0) + U16(10) + U16(0) + U16(3) + U16(0));
    const std::string dim8 = Rec(0x0200, U32(0) + U32(10) + U16(0) + U16(3) + U16(0));
    ASSERT_EQ(load(CompoundFile(Biff5Stream("", {{"S", dim5}}), u"Book"), biff5).error, "");
    ASSERT_EQ(load(CompoundFile(Biff8Stream("", {{"S", dim8}})), biff8).error, "");
    EXPECT_EQ(biff5.lastRow, 11);
    EXPECT_EQ(biff5.lastColumn, 4);
    EXPECT_EQ(biff8.lastRow, 10);
    EXPECT_EQ(biff8.lastColumn, 3);
}

// A record too short for its fixed fields has no effect; in particular it
// never takes fields from the longer record read before it.
TEST(XlsRecords, ShortRecordsAreIgnored) {
    // The payload starts with row 5 and column 5, and the rest is 0x05, like the long label's
    // text. A reader that took missing fields from its buffer would therefore make a cell at row
    // 5, column 5, or set something from 5s.
    const std::string payload = U16(5) + U16(5) + std::string(40, '\x05');
    struct Case {
        uint16_t type;
        std::string data;
    } cases[] = {
        {0x0203, payload.substr(0, 13)}, {0x027E, payload.substr(0, 9)}, {0x00FD, payload.substr(0, 9)},
        {0x00BD, payload.substr(0, 5)},  {0x0204, payload.substr(0, 7)}, {0x0205, payload.substr(0, 7)},
        {0x0006, payload.substr(0, 13)}, {0x00E0, payload.substr(0, 7)}, {0x0085, payload.substr(0, 6)},
        {0x0200, payload.substr(0, 11)}, {0x007D, payload.substr(0, 5)}, {0x041E, payload.substr(0, 2)},
        {0x0031, payload.substr(0, 3)},  {0x00FC, payload.substr(0, 7)}, {0x0022, U8(1)},
    };
    for (const Case& c : cases) {
        // A long label at row 1 fills the buffer first.
        const std::string records = Number(3, 3, 0, 7) +
                                    Rec(0x0204, U16(1) + U16(3) + U16(0) + U16(30) + U8(0) + std::string(30, '\x05')) +
                                    Rec(c.type, c.data);
        const Loaded book = LoadBiff8("", records);
        ASSERT_EQ(book.error, "") << std::hex << c.type;
        // Beyond the absent cell, the two-cell count, DateBase 0, the single sheet name and the
        // empty widths show that the one-byte DATEMODE, the 0x0085 sheet-name record and the
        // 0x007D width record also had no effect.
        EXPECT_EQ(book.Cell(0, 5, 5), Variant()) << std::hex << c.type;
        EXPECT_EQ(book.CellCount(0), 2u) << std::hex << c.type;
        EXPECT_EQ(book.excel->DateBase, 0) << std::hex << c.type;
        EXPECT_EQ(book.excel->SheetNames.Count(), 1) << std::hex << c.type;
        EXPECT_EQ(book.excel->Sheets.GetSheet(0)->ColumnWidths.size(), 0u) << std::hex << c.type;
    }
}

// Only the cell after the object record is checked, so reading must go on past the object of type
// 21 and still load the Number at row 1.
TEST(XlsRecords, ObjectOfType21IsJustAnObject) {
    const std::string obj = Rec(0x005D, U16(0x15) + U16(18) + U16(21) + U16(1) + U16(0x6011) + std::string(12, '\0'));
    const Loaded book = LoadBiff8("", Number(0, 0, 0, 1) + obj + Number(1, 0, 0, 2));
    ASSERT_EQ(book.error, "");
    EXPECT_EQ(book.Cell(0, 1, 0), Variant::Double(2));
}

TEST(XlsRecords, SheetNamesByVersion) {
    // Excel 5 and OpenOffice's BIFF5 export write build 2412 with 8-bit names.
    const Loaded biff5 = LoadBytes(CompoundFile(Biff5Stream("", {{"Feuil1", ""}}), u"Book"));
    ASSERT_EQ(biff5.error, "");
    EXPECT_EQ(biff5.excel->Sheets.GetSheet(0)->Caption, u"Feuil1");

    // A BIFF8 name in 16-bit characters, in a workbook marked by record 0x01C0.
    const std::string stream = Bof8(0x0005) + Rec(0x01C0, "") +
                               Rec(0x0085, U32(0) + U8(0) + U8(0) + U8(2) + U8(1) + U16(0x03A9) + U16('x')) + Eof();
    // Bof8(0x0005) opens the globals and Bof8(0x0010) the sheet substream. The name's option byte
    // 1 makes its two characters 16-bit, giving Ω followed by x.
    const Loaded biff8 = LoadBytes(CompoundFile(stream + Bof8(0x0010) + Eof()));
    ASSERT_EQ(biff8.error, "");
    EXPECT_EQ(biff8.excel->Version, lorvane::spreadsheets::TExcelVersion::evExcel9);
    EXPECT_EQ(biff8.excel->Sheets.GetSheet(0)->Caption, u"\u03A9x");
}

// With record 0x002F in the globals, the reader calls OnPassword with the preset Password. asked
// staying at 1 and SheetCount 0 show that the load ends after that one call with the fixed error
// message.
TEST(XlsRecords, EncryptedWorkbookIsRefused) {
    int asked = 0;
    std::string offered;
    const Loaded book = LoadBiff8(
        Rec(0x002F, U16(0) + U16(0x1234) + U16(0x5678)), Number(0, 0, 0, 1), [&](lorvane::spreadsheets::TMSExcel& x) {
            x.Password = "abc";
            x.OnPassword = [&](lorvane::spreadsheets::TMSExcel&, std::string& password, bool& cont) {
                ++asked;
                offered = password;
                cont = true;  // keeps asking; the reader must still stop
            };
        });
    EXPECT_EQ(book.error, "Could not read the password protected file");
    EXPECT_TRUE(book.excel->IsEncrypted());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(offered, "abc");
    EXPECT_EQ(book.SheetCount(), 0);
}

// Record 0x002F cut to two bytes makes reading fail. OnErrorProcess receives the exception, and
// with abort cleared the reader drops that record, leaves error empty and still loads the cell
// after it.
TEST(XlsRecords, ErrorHandlerCanDropTheFailingRecord) {
    const Loaded book = LoadBiff8(Rec(0x002F, U16(0)), Number(0, 0, 0, 1), [](lorvane::spreadsheets::TMSExcel& x) {
        x.OnErrorProcess = [](lorvane::spreadsheets::TCustomSpreadSheetFile&, const std::exception&, bool& abort) {
            abort = false;
        };
    });
    EXPECT_EQ(book.error, "");
    EXPECT_EQ(book.Cell(0, 0, 0), Variant::Double(1));
}

// Each version lays its XF out differently; BIFF3 XFs carry no format, so
// their numbers are never dates.
TEST(XlsRecords, XfLayoutsByVersion) {
    // Ten zero bytes fill the rest of each BIFF3 and BIFF4 XF. Only the byte naming the format
    // varies: it is second in these XFs and third in the BIFF2 one, and 14 is a built-in date.
    const std::string rest(10, '\0');
    struct Case {
        const char* what;
        std::string file;
        TLVICellType type;
    } cases[] = {
        {"BIFF2", Rec(0x0009, U16(2) + U16(0x10)) + Rec(0x0043, U8(0) + U8(0) + U8(14) + U8(0)),
         TLVICellType::ictDateTime},
        {"BIFF3", Rec(0x0209, U16(0) + U16(0x10)) + Rec(0x0243, U8(0) + U8(14) + rest), TLVICellType::ictDecimal},
        {"BIFF4", Rec(0x0409, U16(0) + U16(0x10)) + Rec(0x0443, U8(0) + U8(14) + rest), TLVICellType::ictDateTime},
        {"BIFF4 own format",
         Rec(0x0409, U16(0) + U16(0x10)) + Rec(0x041E, U16(0) + U8(7) + "General") +
             Rec(0x041E, U16(0) + U8(8) + "yy-mm-dd") + Rec(0x0443, U8(0) + U8(1) + rest),
         TLVICellType::ictDateTime},
        {"BIFF5", Bof5(0x0010) + Xf(14), TLVICellType::ictDateTime},
        {"BIFF5 percent", Bof5(0x0010) + Xf(10), TLVICellType::ictDecimal},
    };
    // Each file is a version's BOF and XF records, then a Number of 40000 under XF 0 and EOF,
    // loaded as a plain stream. In "BIFF4 own format" the XF names the second FORMAT record,
    // yy-mm-dd.
    for (const Case& c : cases) {
        const Loaded book = LoadBytes(c.file + Number(0, 0, 0, 40000) + Eof());
        ASSERT_EQ(book.error, "") << c.what;
        EXPECT_EQ(book.CellInfo(0, 0, 0).CellType, c.type) << c.what;
    }
}

// A BIFF4 FORMAT record holds no index: the file's formats are numbered in
// the order they come, and XFs name them by that number.
TEST(XlsRecords, Biff4FormatsAreNumberedByArrival) {
    const std::string rest(10, '\0');
    // Builds one BIFF4 substream: BOF, the given FORMAT records each with a one-byte length, one
    // XF naming the given format number, then a Number of 0.125 under XF 0 and EOF.
    const auto book = [&](const std::vector<std::string>& formats, uint8_t format) {
        std::string file = Rec(0x0409, U16(0) + U16(0x10));
        for (const std::string& f : formats) file += Rec(0x041E, U16(0) + U8(static_cast<uint8_t>(f.size())) + f);
        return file + Rec(0x0443, U8(0) + U8(format) + rest) + Number(0, 0, 0, 0.125) + Eof();
    };
    // Twenty-two "0" formats take numbers 0 to 21, so "0.00%" arrives as number 22.
    std::vector<std::string> percentAt22(22, "0");
    percentAt22.push_back("0.00%");
    struct Case {
        const char* what;
        std::string file;
        Variant expected;
    } cases[] = {
        {"percentage", book({"General", "0.00%"}, 1), Variant::Double(12.5)},
        // The BIFF8 table would read number 22 as a date and time.
        {"percentage at a built-in date's number", book(percentAt22, 22), Variant::Double(12.5)},
        {"time", book({"General", "h:mm:ss"}, 1), Variant::DateTime(0.125)},
        {"a number past the file's formats", book({"General"}, 14), Variant::Double(0.125)},
        // Each sheet of a BIFF4 workbook lists its own formats and XFs.
        {"second substream", book({"General", "h:mm:ss"}, 0) + book({"General", "0%"}, 1), Variant::Double(12.5)},
    };
    // 12.5 is 0.125 × 100 under a percent format. In the second-substream case it can only come
    // from that substream's own "0%", since the first substream's XF names General and its format
    // 1 is a time.
    for (const Case& c : cases) {
        const Loaded loaded = LoadBytes(c.file);
        ASSERT_EQ(loaded.error, "") << c.what;
        EXPECT_EQ(loaded.Cell(0, 0, 0), c.expected) << c.what;
    }
}
