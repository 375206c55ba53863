// Loading: which stream of a compound file is the workbook, versions and
// record limits, sheets and nested substreams, truncated streams, plain
// BIFF files and the document properties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/storage/propertysetwriter.h"
#include "tests/spreadsheets/xls/biffbuilder.h"
#include "tests/support/testsupport.h"

using namespace lorvane::xlstest;
using lorvane::cfbtest::I4;
using lorvane::cfbtest::Lpstr;
using lorvane::cfbtest::PropertySet;
using lorvane::spreadsheets::TExcelVersion;
using lorvane::spreadsheets::Variant;

namespace {

// A BIFF8 LABEL whose data is exactly `length` bytes.
std::string LabelOfLength(uint16_t row, size_t length) { return Label8(row, 0, 0, std::string(length - 9, 'L')); }

}  // namespace

// The stream's name decides the version when the records carry no BOF. An exact "Book" gives
// evExcel7, while "BOOK" gives evExcel8, as "Workbook" does in any letter case. A BIFF5 BOF inside
// Book gives evExcel5, and a 0x01C0 record in the globals raises a BIFF8 stream to evExcel9.
TEST(XlsLoader, WorkbookStreamAndVersion) {
    // A lone NUMBER record with no BOF before it. The version can then come only from the stream
    // name, yet the value must still land at A1 of sheet 0.
    const std::string bare = Number(0, 0, 0, 1);  // records without any BOF
    struct Case {
        const char* what;
        std::u16string name;
        std::string stream;
        TExcelVersion version;
    } cases[] = {
        {"Book", u"Book", bare, TExcelVersion::evExcel7},
        {"BOOK in capitals", u"BOOK", bare, TExcelVersion::evExcel8},
        {"Book with BIFF5 globals", u"Book", Biff5Stream("", {{"S", bare}}), TExcelVersion::evExcel5},
        {"Workbook", u"Workbook", Biff8Stream("", {{"S", bare}}), TExcelVersion::evExcel8},
        {"workbook in any case", u"wORKBOOK", Biff8Stream("", {{"S", bare}}), TExcelVersion::evExcel8},
        {"with record 0x01C0", u"Workbook", Biff8Stream(Rec(0x01C0, ""), {{"S", bare}}), TExcelVersion::evExcel9},
    };
    for (const Case& c : cases) {
        const Loaded book = LoadBytes(CompoundFile(c.stream, c.name));
        ASSERT_EQ(book.error, "") << c.what;
        EXPECT_EQ(book.excel->Version, c.version) << c.what;
        EXPECT_EQ(book.Cell(0, 0, 0), Variant::Double(1)) << c.what;
    }

    // Both streams present: the workbook wins over the book.
    const Loaded both = LoadBytes(CompoundFile(Biff8Stream("", {{"S", Number(0, 0, 0, 8)}}), u"Workbook",
                                               {{u"Book", Biff5Stream("", {{"S", Number(0, 0, 0, 5)}})}}));
    // The Workbook stream holds 8 and the extra Book stream holds 5, so reading 8 shows which
    // stream was chosen.
    ASSERT_EQ(both.error, "");
    EXPECT_EQ(both.Cell(0, 0, 0), Variant::Double(8));

    // A compound file with neither stream name is refused with exactly this text.
    const Loaded none = LoadBytes(CompoundFile("data", u"Other"));
    EXPECT_EQ(none.error, "File is not valid Excel Workbook");
}

// The length is the LABEL's data size; LabelOfLength subtracts its 9 fixed bytes from the text, so
// 8224 gives 8215 characters. BIFF8 streams take data up to 8224 bytes, while BIFF5 streams and
// plain files take up to 2080. A longer record is skipped without failing the load, and `handled`
// says whether A1 was filled.
TEST(XlsLoader, RecordLengthLimit) {
    enum Kind { kBiff8, kBiff5, kPlain };
    struct Case {
        Kind kind;
        size_t length;
        bool handled;
    } cases[] = {
        {kBiff8, 8224, true},  {kBiff8, 8225, false}, {kBiff8, 9000, false}, {kBiff5, 2080, true},
        {kBiff5, 2081, false}, {kPlain, 2080, true},  {kPlain, 2081, false}, {kPlain, 60000, false},
    };
    for (const Case& c : cases) {
        // The records after a passed-over one are still read.
        const std::string records = LabelOfLength(0, c.length) + Number(1, 0, 0, 2);
        std::string file;
        switch (c.kind) {
            case kBiff8: file = CompoundFile(Biff8Stream("", {{"S", records}})); break;
            case kBiff5: file = CompoundFile(Biff5Stream("", {{"S", records}}), u"Book"); break;
            // A plain file has no compound wrapper and no globals, only a sheet BOF, the records
            // and an EOF.
            case kPlain: file = Bof5(0x0010) + records + Eof(); break;
        }
        const Loaded book = LoadBytes(file);
        // A skipped record is not an error, so every case loads cleanly.
        ASSERT_EQ(book.error, "") << c.kind << " " << c.length;
        EXPECT_EQ(!book.Cell(0, 0, 0).IsNull(), c.handled) << c.kind << " " << c.length;
        // Row 1 follows the oversized record, so finding 2 there shows the reader stepped over it
        // by its announced length.
        EXPECT_EQ(book.Cell(0, 1, 0), Variant::Double(2)) << c.kind << " " << c.length;
    }
}

// The cut record has type 0x0203 and announces 14 bytes of data, but only row 7, column 7 and xf 0
// follow (6 bytes). The record before it wrote 9 to the same cell, so stale buffer bytes would
// fill in the missing 8-byte value. A cell made that way would change the value at 7/7.
TEST(XlsLoader, TruncatedStreamEndsWithWhatWasRead) {
    // The last record announces 14 bytes and holds 6; whatever the buffer
    // held before must not become a cell.
    const std::string cut = U16(0x0203) + U16(14) + U16(7) + U16(7) + U16(0);
    // The same records are tried inside a compound file and as a plain file.
    for (const bool compound : {true, false}) {
        const std::string records = Number(0, 0, 0, 1) + Number(7, 7, 0, 9) + cut;
        const std::string file =
            compound ? CompoundFile(Bof8(0x0005) + Eof() + Bof8(0x0010) + records) : Bof5(0x0010) + records;
        const Loaded book = LoadBytes(file);
        ASSERT_EQ(book.error, "") << compound;
        EXPECT_EQ(book.Cell(0, 0, 0), Variant::Double(1)) << compound;
        EXPECT_EQ(book.Cell(0, 7, 7), Variant::Double(9)) << compound;
        // Two cells only: the cut record adds none.
        EXPECT_EQ(book.CellCount(0), 2u) << compound;
    }
    // A header cut short is the end too.
    const Loaded header =
        LoadBytes(CompoundFile(Bof8(0x0005) + Eof() + Bof8(0x0010) + Number(0, 0, 0, 1) + "\x03\x02"));
    // Ending inside a header still counts as the end of the stream, not as an error.
    EXPECT_EQ(header.error, "");
    EXPECT_EQ(header.Cell(0, 0, 0), Variant::Double(1));
}

// Captions come from the BOUNDSHEET names and keep the order of the vector given to Biff8Stream.
TEST(XlsLoader, SheetsInOrderWithTheirNames) {
    const Loaded book = LoadBytes(CompoundFile(Biff8Stream(
        "", {{"First", Number(0, 0, 0, 1)}, {"Second", Label8(1, 1, 0, "two")}, {"Third", Number(2, 2, 0, 3)}})));
    ASSERT_EQ(book.error, "");
    ASSERT_EQ(book.SheetCount(), 3);
    EXPECT_EQ(book.excel->Sheets.GetSheet(0)->Caption, u"First");
    EXPECT_EQ(book.excel->Sheets.GetSheet(1)->Caption, u"Second");
    EXPECT_EQ(book.excel->Sheets.GetSheet(2)->Caption, u"Third");
    EXPECT_EQ(book.Cell(0, 0, 0), Variant::Double(1));
    // Text stored as 8-bit bytes in the file is still read back as a Wide variant.
    EXPECT_EQ(book.Cell(1, 1, 1), Variant::Wide(u"two"));
    EXPECT_EQ(book.Cell(2, 2, 2), Variant::Double(3));
}

// A chart embedded in a worksheet has its own BOF and EOF: it is neither a
// sheet of its own nor part of the sheet's cells, and the sheets after it
// are still read.
TEST(XlsLoader, EmbeddedChartIsNotASheet) {
    // The chart substream puts 99 at A1. Data's A1 must stay 1, which shows the chart's cells
    // never reach the sheet.
    const std::string chart = Bof8(0x0020) + Number(0, 0, 0, 99) + Eof();
    // The chart sits in a sheet followed by another sheet, and then in the last sheet with a sheet
    // before it.
    for (const bool lastSheet : {false, true}) {
        std::vector<Sheet> sheets{{"Data", Number(0, 0, 0, 1) + chart + Number(1, 0, 0, 2)}};
        if (!lastSheet) sheets.push_back({"More", Number(0, 0, 0, 3)});
        // Inserting at the front moves Data to index 1, which is why `data` depends on lastSheet.
        if (lastSheet) sheets.insert(sheets.begin(), Sheet{"Before", Number(5, 5, 0, 5)});
        const Loaded book = LoadBytes(CompoundFile(Biff8Stream("", sheets)));
        ASSERT_EQ(book.error, "") << lastSheet;
        ASSERT_EQ(book.SheetCount(), 2) << lastSheet;
        const int data = lastSheet ? 1 : 0;
        EXPECT_EQ(book.excel->Sheets.GetSheet(data)->Caption, u"Data");
        EXPECT_EQ(book.Cell(data, 0, 0), Variant::Double(1)) << lastSheet;
        EXPECT_EQ(book.Cell(data, 1, 0), Variant::Double(2)) << lastSheet;
        if (!lastSheet) {
            // The sheet after the chart is checked only when there is one.
            EXPECT_EQ(book.Cell(1, 0, 0), Variant::Double(3));
        }
    }
}

TEST(XlsLoader, SheetWithoutEofGivesWayToTheNextSheet) {
    // Sheet one's EOF is missing; sheet two starts where the sheet list says.
    const std::string one = Bof8(0x0010) + Number(0, 0, 0, 1);
    const std::string two = Bof8(0x0010) + Number(0, 0, 0, 2) + Eof();
    // A hand-made BOUNDSHEET: the 4-byte offset of the sheet's BOF, two zero bytes, the name
    // length, a zero option byte and the name.
    const auto bound = [](uint32_t pos, const std::string& name) {
        return Rec(0x0085, U32(pos) + U8(0) + U8(0) + U8(static_cast<uint8_t>(name.size())) + U8(0) + name);
    };
    // Size of the globals substream. Both names are one character and the offset field is
    // fixed-width, so each BOUNDSHEET has the size of bound(0, "A") whatever position it holds.
    const size_t globals = Bof8(0x0005).size() + 2 * bound(0, "A").size() + Eof().size();
    // Sheet one starts right after the globals and sheet two right after sheet one, which has no
    // EOF.
    const std::string stream = Bof8(0x0005) + bound(static_cast<uint32_t>(globals), "A") +
                               bound(static_cast<uint32_t>(globals + one.size()), "B") + Eof() + one + two;
    const Loaded book = LoadBytes(CompoundFile(stream));
    ASSERT_EQ(book.error, "");
    ASSERT_EQ(book.SheetCount(), 2);
    // Each value stays on its own sheet, so sheet two's BOF ends sheet one instead of being merged
    // into it.
    EXPECT_EQ(book.Cell(0, 0, 0), Variant::Double(1));
    EXPECT_EQ(book.Cell(1, 0, 0), Variant::Double(2));
}

TEST(XlsLoader, LastSheetWithoutEof) {
    const std::string stream = Biff8Stream("", {{"A", Number(0, 0, 0, 1)}});
    // Drops the stream's final 4 bytes, the last sheet's EOF record; A1 must still be kept.
    const Loaded book = LoadBytes(CompoundFile(stream.substr(0, stream.size() - 4)));
    ASSERT_EQ(book.error, "");
    EXPECT_EQ(book.Cell(0, 0, 0), Variant::Double(1));
}

TEST(XlsLoader, OtherSubstreamsAreNotRead) {
    // A VB module substream (type 6) between two sheets.
    const std::string sheetB = Bof8(0x0010) + Number(1, 1, 0, 2) + Eof();
    std::string stream = Biff8Stream("", {{"A", Number(0, 0, 0, 1)}, {"B", Number(1, 1, 0, 2)}});
    // Makes sure the stream ends with exactly sheet B's substream, so the insertion point below is
    // B's start.
    ASSERT_EQ(stream.substr(stream.size() - sheetB.size()), sheetB);
    // The BOUNDSHEET offsets were fixed by Biff8Stream before this insert. Sheet B's offset
    // therefore now points at the module's BOF, yet B must still be found past it.
    stream.insert(stream.size() - sheetB.size(), Bof8(0x0006) + Number(0, 0, 0, 66) + Number(5, 5, 0, 66) + Eof());
    const Loaded book = LoadBytes(CompoundFile(stream));
    ASSERT_EQ(book.error, "");
    ASSERT_EQ(book.SheetCount(), 2);
    EXPECT_EQ(book.Cell(0, 0, 0), Variant::Double(1));
    // The module's 66 at A1 neither replaces sheet A's cell nor adds one.
    EXPECT_EQ(book.CellCount(0), 1u);
    EXPECT_EQ(book.Cell(1, 1, 1), Variant::Double(2));
    EXPECT_EQ(book.CellCount(1), 1u);
}

TEST(XlsLoader, PlainBiffFiles) {
    // BIFF2: INTEGER, NUMBER, LABEL (Windows-1252), BOOLERR, FORMULA.
    const std::string attrs = U8(0) + U8(0) + U8(0);
    // BOF 0x0009, then INTEGER 42, NUMBER 2.5, a LABEL with a one-byte length, BOOLERR and
    // FORMULA. BOOLERR's third attribute byte is 3 and its value is 1 with flag 0. COLWIDTH sets
    // columns 1 to 2 to 0x0A80 (2688), which is 10.5 in 1/256 character units.
    const std::string biff2 = Rec(0x0009, U16(0x0002) + U16(0x0010)) + Rec(0x0002, U16(0) + U16(0) + attrs + U16(42)) +
                              Rec(0x0003, U16(0) + U16(1) + attrs + F64(2.5)) +
                              Rec(0x0004, U16(1) + U16(0) + attrs + U8(4) + "caf\xE9") +
                              Rec(0x0005, U16(1) + U16(1) + U8(0) + U8(0) + U8(3) + U8(1) + U8(0)) +
                              Rec(0x0006, U16(2) + U16(0) + attrs + F64(6) + U8(0) + U8(1) + U8(0)) +
                              Rec(0x0024, U8(1) + U8(2) + U16(0x0A80)) + Rec(0x000A, "");
    const Loaded book = LoadBytes(biff2);
    ASSERT_EQ(book.error, "");
    // Only the BIFF2 BOF type identifies this version.
    EXPECT_EQ(book.excel->Version, TExcelVersion::evExcel2);
    ASSERT_EQ(book.SheetCount(), 1);
    // A plain file has no BOUNDSHEET, so its one sheet gets the default caption.
    EXPECT_EQ(book.excel->Sheets.GetSheet(0)->Caption, u"Sheet1");
    // A BIFF2 INTEGER stays an Integer variant rather than becoming a Double.
    EXPECT_EQ(book.Cell(0, 0, 0), Variant::Integer(42));
    EXPECT_EQ(book.Cell(0, 0, 1), Variant::Double(2.5));
    EXPECT_EQ(book.Cell(0, 1, 0).WideText(), u"caf\u00E9");
    // The alignment comes from the BOOLERR's attribute byte 3, not from any XF.
    EXPECT_EQ(book.CellInfo(0, 1, 1).Alignment, lorvane::spreadsheets::TAlignment::taRightJustify);
    EXPECT_EQ(book.Cell(0, 1, 1), Variant::Boolean(true));
    EXPECT_EQ(book.Cell(0, 2, 0), Variant::Double(6));
    // COLWIDTH passes whole characters only.
    EXPECT_EQ(book.excel->Sheets.GetSheet(0)->ColumnWidths, (std::vector<int>{0, 10, 10}));

    // A formula's text result needs the look-ahead a plain file does not get.
    const Loaded text = LoadBytes(Bof5(0x0010) + FormulaSpecial(0, 0, 0, 0) + String8("lost") + Eof());
    ASSERT_EQ(text.error, "");
    EXPECT_EQ(text.Cell(0, 0, 0), Variant());
}

// In a plain file, the version comes from the type of the first BOF record: 0x0209 gives evExcel3,
// 0x0409 gives evExcel4 and a BIFF5 BOF gives evExcel5. An empty file, a single byte, a non-BOF
// first record or the 0x0609 type are refused and stay evUnknown.
TEST(XlsLoader, PlainFileVersionAndRefusal) {
    struct Case {
        std::string file;
        std::string error;
        TExcelVersion version;
    } cases[] = {
        {Rec(0x0209, U16(0) + U16(0x10)) + Eof(), "", TExcelVersion::evExcel3},
        {Rec(0x0409, U16(0) + U16(0x10)) + Eof(), "", TExcelVersion::evExcel4},
        {Bof5(0x0010) + Eof(), "", TExcelVersion::evExcel5},
        {"", "File is not an Excel file", TExcelVersion::evUnknown},
        {"\x09", "File is not an Excel file", TExcelVersion::evUnknown},
        {Number(0, 0, 0, 1), "File is not an Excel file", TExcelVersion::evUnknown},
        {Rec(0x0609, U16(0) + U16(0x10)), "File is not an Excel file", TExcelVersion::evUnknown},
        // A later BOF of an unknown family refuses the file as well.
        {Bof5(0x0010) + Eof() + Rec(0x1009, U16(0) + U16(0x10)), "File is not an Excel file", TExcelVersion::evExcel5},
    };
    for (const Case& c : cases) {
        const Loaded book = LoadBytes(c.file);
        EXPECT_EQ(book.error, c.error) << testing::PrintToString(c.file);
        // Version is checked even on refusal, so the BIFF5 version set before the later bad BOF
        // stays visible.
        EXPECT_EQ(book.excel->Version, c.version) << testing::PrintToString(c.file);
    }
}

// Without a DIMENSIONS record, a plain file reports its extent once from its cells. Cells at (9,2)
// and (3,4) give lastRow 10 and lastColumn 5, one past the largest row 9 and column 4.
TEST(XlsLoader, PlainFileReportsItsExtentWithoutDimensions) {
    struct Seen {
        int calls = 0, lastRow = 0, lastColumn = 0;
    };
    const auto load = [](const std::string& file, Seen& seen) {
        // The setup hook runs on the fresh TMSExcel before loading. The callback captures `seen`
        // by reference, which is safe because LoadBytes finishes before `seen` is read.
        return LoadBytes(file, [&](lorvane::spreadsheets::TMSExcel& x) {
            x.OnDimensions = [&](lorvane::spreadsheets::TCustomSpreadSheetFile&, int, int, int lastRow, int,
                                 int lastColumn) {
                ++seen.calls;
                seen.lastRow = lastRow;
                seen.lastColumn = lastColumn;
            };
        });
    };
    const std::string bof4 = Rec(0x0409, U16(0) + U16(0x10));
    Seen bare, covered;
    ASSERT_EQ(load(bof4 + Number(9, 2, 0, 1) + Number(3, 4, 0, 1) + Eof(), bare).error, "");
    EXPECT_EQ(bare.calls, 1);
    EXPECT_EQ(bare.lastRow, 10);
    EXPECT_EQ(bare.lastColumn, 5);
    // A DIMENSIONS record that covers the cells is enough.
    const std::string dims = Rec(0x0200, U16(0) + U16(10) + U16(0) + U16(5) + U16(0));
    // With a DIMENSIONS record whose row field is 10, the single report gives lastRow 11, taken
    // from the record rather than from the cell at row 9.
    ASSERT_EQ(load(bof4 + dims + Number(9, 2, 0, 1) + Eof(), covered).error, "");
    EXPECT_EQ(covered.calls, 1);
    EXPECT_EQ(covered.lastRow, 11);
}

TEST(XlsLoader, DocumentProperties) {
    // IDs 2, 4 and 14 are the title, author and page count of the summary set. ID 15 in the
    // document summary set is the company, which lands in the same SummaryInformation.
    const std::string summary = PropertySet({{2, Lpstr("Budget 2010")}, {4, Lpstr("Ann")}, {14, I4(3)}});
    const std::string document = PropertySet({{15, Lpstr("Dunmarsh Ltd")}});
    const Loaded book =
        LoadBytes(CompoundFile(Biff8Stream("", {{"S", ""}}), u"Workbook",
                               {{u"\005SummaryInformation", summary}, {u"\005DocumentSummaryInformation", document}}));
    ASSERT_EQ(book.error, "");
    EXPECT_EQ(book.excel->SummaryInformation.Title, "Budget 2010");
    EXPECT_EQ(book.excel->SummaryInformation.Author, "Ann");
    EXPECT_EQ(book.excel->SummaryInformation.PageCount, 3);
    EXPECT_EQ(book.excel->SummaryInformation.Company, "Dunmarsh Ltd");
}

// Damaged property sets must leave the workbook itself loading with no error and A1 intact. The
// sets are: empty, too short, a huge property count, a title length of 0x7FFFFFFF and a title
// offset past the end.
TEST(XlsLoader, DamagedPropertiesNeverFailTheWorkbook) {
    std::string hugeCount = PropertySet({{2, Lpstr("T")}});
    hugeCount.replace(52, 4, U32(0xFFFFFFFF));
    std::string longString = PropertySet({{2, Lpstr("T")}, {4, Lpstr("A")}});
    longString.replace(48 + 8 + 16 + 4, 4, U32(0x7FFFFFFF));  // Title's byte count
    std::string farValue = PropertySet({{2, Lpstr("T")}, {4, Lpstr("A")}});
    farValue.replace(48 + 8 + 4, 4, U32(0xFFFFFFF0));  // Title's offset
    const std::string sets[] = {
        "", "short", PropertySet({{2, Lpstr("T")}}, 0xFFFFFFF0), hugeCount, longString, farValue,
    };
    for (const std::string& set : sets) {
        const Loaded book = LoadBytes(CompoundFile(Biff8Stream("", {{"S", Number(0, 0, 0, 1)}}), u"Workbook",
                                                   {{u"\005SummaryInformation", set}}));
        ASSERT_EQ(book.error, "") << testing::PrintToString(set);
        EXPECT_EQ(book.Cell(0, 0, 0), Variant::Double(1));
    }
    // The readable properties of a damaged set still count.
    const Loaded partly =
        LoadBytes(CompoundFile(Biff8Stream("", {{"S", ""}}), u"Workbook", {{u"\005SummaryInformation", farValue}}));
    // farValue moves only Title's offset out of range. Title comes back empty while Author, read
    // from its own offset, is still "A".
    EXPECT_EQ(partly.excel->SummaryInformation.Title, "");
    EXPECT_EQ(partly.excel->SummaryInformation.Author, "A");
}

TEST(XlsLoader, FileNamesAreUsedAsTheyAre) {
    const lorvane::testsupport::TempDir dir;
    // A 240-character name ending in non-ASCII UTF-8 bytes, placed under a 40-character directory.
    const std::string longName = std::string(300, 'n').substr(0, 240) + "\xC3\xA9\xE2\x82\xAC.xls";
    const std::string path =
        dir.Write(std::string(40, 'd') + "/" + longName, CompoundFile(Biff8Stream("", {{"S", Number(0, 0, 0, 1)}})));
    // The full path exceeds 259 characters, and FileName must keep it byte for byte.
    ASSERT_GT(path.size(), 259u);
    const Loaded book = LoadFile(path);
    ASSERT_EQ(book.error, "");
    EXPECT_EQ(book.Cell(0, 0, 0), Variant::Double(1));
    EXPECT_EQ(book.excel->FileName, path);
}

// A second LoadFromFile on the same object replaces everything from the first load. The count
// drops from 2 sheets to 1, the old A1 is gone and SheetNames ends up empty after loading a plain
// file.
TEST(XlsLoader, LoadingAgainKeepsOnlyTheNewWorkbook) {
    const lorvane::testsupport::TempDir dir;
    const std::string first =
        dir.Write("a.xls", CompoundFile(Biff8Stream("", {{"A", Number(0, 0, 0, 1)}, {"B", Number(0, 0, 0, 2)}})));
    const std::string second = dir.Write("b.xls", Bof5(0x0010) + Number(4, 4, 0, 3) + Eof());
    lorvane::spreadsheets::TMSExcel excel;
    excel.LoadFromFile(first);
    ASSERT_EQ(excel.Sheets.Count(), 2);
    excel.LoadFromFile(second);
    ASSERT_EQ(excel.Sheets.Count(), 1);
    EXPECT_EQ(excel.Sheets.GetSheet(0)->Cells.GetCellValue(4, 4), Variant::Double(3));
    EXPECT_EQ(excel.Sheets.GetSheet(0)->Cells.GetCellValue(0, 0), Variant());
    EXPECT_EQ(excel.SheetNames.Count(), 0);
}

// The globals list one BOUNDSHEET more than kMaxSheets and the stream holds limit + 6 empty
// sheets, so only the limit can stop the count at kMaxSheets. Every BOUNDSHEET offset is 0 and
// every name is "s".
TEST(XlsLoader, SheetCountIsBounded) {
    const int limit = lorvane::spreadsheets::TMSExcel::kMaxSheets;
    std::string names, body;
    const std::string sheet = Bof8(0x0010) + Eof();
    for (int i = 0; i <= limit; ++i) names += Rec(0x0085, U32(0) + U8(0) + U8(0) + U8(1) + U8(0) + "s");
    for (int i = 0; i <= limit + 5; ++i) body += sheet;
    // One name more than the limit, so only the limit stops the sheets.
    const Loaded book = LoadBytes(CompoundFile(Bof8(0x0005) + names + Eof() + body));
    ASSERT_EQ(book.error, "");
    EXPECT_EQ(book.SheetCount(), limit);
}
