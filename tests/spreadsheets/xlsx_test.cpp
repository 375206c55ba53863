/*
 * Loads XLSX workbooks through TMSExcelX, from a sample file, shared fixtures and small ZIPs built
 * in memory with MinimalXlsx or ZipBuilder, and checks the sheets, cells and document properties
 * it yields. Most checks compare Dump's map from "Sheet!Cell" to the cell's text, where a date
 * cell carries a ":dt" suffix, and Captions gives the sheet names joined by '|'. Several tests
 * lower the reader's bounds (MaxPartSize, MaxSharedStrings, MaxWorkbookSize, sheet and item
 * counts) and check CutAtBound, which is set when a bound leaves content unread and cleared by the
 * next whole load. Damaged ZIP members must make the load throw.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "spreadsheets/model/celltext.h"
#include "spreadsheets/model/sheeterror.h"
#include "spreadsheets/sheetxml/sheetxmltree.h"
#include "spreadsheets/xlsx/cellref.h"
#include "spreadsheets/xlsx/msexcelx.h"
#include "tests/spreadsheets/sheetdump.h"
#include "tests/spreadsheets/zipbuilder.h"
#include "tests/support/testsupport.h"

using namespace lorvane::spreadsheets;
using lorvane::sheettest::Captions;
using lorvane::sheettest::Dump;
using lorvane::sheettest::MinimalXlsx;
using lorvane::sheettest::ZipBuilder;

namespace {

using Cells = std::map<std::string, std::string>;

// Loads bytes through a file, as the search does.
void LoadBytes(TMSExcelX& reader, const std::string& bytes) {
    // The reader opens a path, so the bytes are written as book.xlsx inside a scratch directory
    // that lives only for this call.
    lorvane::testsupport::TempDir dir;
    reader.LoadFromFile(dir.Write("book.xlsx", bytes));
}

}  // namespace

// The expected map lists only cells that hold a value: row 4 before D4 and B7 beside the merged A7
// have no entry. The second sheet's only cell, C5, makes its column and row counts 3 and 5.
TEST(Xlsx, SampleMadeByLibreOffice) {
    TMSExcelX reader;
    reader.LoadFromFile(lorvane::sheettest::SheetData("sample.xlsx"));
    EXPECT_EQ(Captions(reader), "Budget|Notes");
    const Cells expected = {
        {"Budget!A1", "Line one\nLine two"},
        {"Budget!B1", "0.1"},
        {"Budget!C1", "0.333333333333333"},
        {"Budget!D1", "1E+020"},
        {"Budget!A2", "40179:dt"},
        {"Budget!B2", "0.573263888888889:dt"},  // hh:mm:ss holds "mm"
        {"Budget!C2", "0.125"},
        {"Budget!D2", "1"},
        {"Budget!E2", "0"},
        {"Budget!A3", "#DIV/0!"},
        {"Budget!B3", "fish & chips"},
        {"Budget!C3", "42"},
        {"Budget!D4", "after gap"},
        {"Budget!A5", "rep"},
        {"Budget!B5", "rep"},
        {"Budget!C5", "end"},
        {"Budget!A6", "rep"},
        {"Budget!B6", "rep"},
        {"Budget!C6", "end"},
        {"Budget!A7", "merged"},
        {"Budget!C7", "beside merged"},
        {"Budget!A8", "Hello big world"},
        {"Budget!B8", "a   b c"},
        {"Budget!C8", "own text"},
        {"Budget!E8", "see the site now"},
        {"Notes!C5", "second sheet C5"},
    };
    EXPECT_EQ(Dump(reader), expected);
    // GetCell takes the column first: (0, 1) is A2, the date, and (0, 4) is A5, a text.
    TLVICell cell;
    ASSERT_TRUE(reader.Sheets.GetSheet(0)->Cells.GetCell(1, 0, cell));
    EXPECT_EQ(cell.CellType, TLVICellType::ictUnknown);
    ASSERT_TRUE(reader.Sheets.GetSheet(0)->Cells.GetCell(0, 1, cell));
    EXPECT_EQ(cell.CellType, TLVICellType::ictDateTime);
    ASSERT_TRUE(reader.Sheets.GetSheet(0)->Cells.GetCell(0, 4, cell));
    EXPECT_EQ(cell.CellType, TLVICellType::ictString);
    EXPECT_EQ(reader.Sheets.GetSheet(1)->Cells.ColCount(), 3);
    EXPECT_EQ(reader.Sheets.GetSheet(1)->Cells.RowCount(), 5);
}

// The rich entry joins its runs and drops the phonetic PHON text. <si/> is an empty entry that
// still counts, so the table holds 5. Entities are decoded once, leaving &amp; from &amp;amp;.
// G1's non-numeric index and K1 with no value make no cell, and for J1 of type str the cached
// value is kept, not the formula.
TEST(Xlsx, SharedAndInlineStrings) {
    const std::string strings =
        "<si><t>first</t></si>"
        "<si><r><t>rich </t></r><r><rPr><b/></rPr><t>text</t></r><rPh sb=\"0\" eb=\"1\"><t>PHON</t></rPh></si>"
        "<si/>"
        "<si><t xml:space=\"preserve\">  lead and trail  </t></si>"
        "<si><t>&lt;&amp;amp;&gt; \"q\"</t></si>";
    const std::string data =
        "<row r=\"1\">"
        "<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c>"
        "<c r=\"D1\" t=\"s\"><v>3</v></c><c r=\"E1\" t=\"s\"><v>4</v></c><c r=\"F1\" t=\"s\"><v>99</v></c>"
        "<c r=\"G1\" t=\"s\"><v>x</v></c>"
        "<c r=\"H1\" t=\"inlineStr\"><is><t>in</t></is></c>"
        "<c r=\"I1\" t=\"inlineStr\"><is><r><t>a</t></r><r><t>b</t></r></is></c>"
        "<c r=\"J1\" t=\"str\"><f>\"x\"&amp;\"y\"</f><v>x&amp;y</v></c>"
        "<c r=\"K1\" s=\"0\"/>"
        "</row>";
    TMSExcelX reader;
    LoadBytes(reader, MinimalXlsx({data}, strings));
    const Cells expected = {
        {"Sheet1!A1", "first"},
        {"Sheet1!B1", "rich text"},
        {"Sheet1!C1", ""},
        {"Sheet1!D1", "  lead and trail  "},
        {"Sheet1!E1", "<&amp;> \"q\""},
        {"Sheet1!F1", ""},  // past the table: an empty string
        {"Sheet1!H1", "in"},
        {"Sheet1!I1", "ab"},
        {"Sheet1!J1", "x&y"},
    };
    EXPECT_EQ(Dump(reader), expected);
    EXPECT_EQ(reader.SharedStrings.Count(), 5);
}

// Each case is written once as a shared string in column A and once inline in column B, so both
// paths must decode alike. Hex digits may be in either case, two escapes forming a surrogate pair
// join into one character, and _x005F_ yields an underscore that starts no further escape. A bad
// digit, two digits, no leading underscore, an upper-case X or no closing underscore leaves the
// text as written.
TEST(Xlsx, StringEscapesAreDecoded) {
    // Excel writes characters that XML cannot hold as _xHHHH_, and an
    // underscore that would start such a text as _x005F_.
    const struct {
        const char* written;
        const char16_t* read;
    } cases[] = {
        {"one_x000D__x000A_two", u"one\r\ntwo"},
        {"_x005F_x0041_", u"_x0041_"},
        {"_x00e9_t_x00E9_", u"\u00e9t\u00e9"},
        {"_xD83D__xDE00_", u"\U0001F600"},
        {"_x00G1_ _x41_ x0041_ _X0041_ _x0041", u"_x00G1_ _x41_ x0041_ _X0041_ _x0041"},  // no escapes
    };
    std::string strings, data = "<row r=\"1\">";
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string n = std::to_string(i + 1);
        strings += std::string("<si><t>") + cases[i].written + "</t></si>";
        data += "<c r=\"A" + n + "\" t=\"s\"><v>" + std::to_string(i) + "</v></c>";
        data += "<c r=\"B" + n + "\" t=\"inlineStr\"><is><t>" + cases[i].written + "</t></is></c>";
    }
    // An escape does not reach across runs.
    strings += "<si><r><t>_x00</t></r><r><t>41_</t></r></si>";
    // C1 names the entry after the cases, the one split over two runs.
    data += "<c r=\"C1\" t=\"s\"><v>" + std::to_string(std::size(cases)) + "</v></c></row>";
    TMSExcelX reader;
    LoadBytes(reader, MinimalXlsx({data}, strings));
    TSpreadSheet* sheet = reader.Sheets.GetSheet(0);
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        EXPECT_EQ(sheet->Cells.GetCellValue(0, i), Variant::Wide(cases[i].read)) << cases[i].written;
        EXPECT_EQ(sheet->Cells.GetCellValue(1, i), Variant::Wide(cases[i].read)) << cases[i].written;
    }
    EXPECT_EQ(sheet->Cells.GetCellValue(2, 0), Variant::Wide(u"_x0041_"));
}

// With MaxPartSize at 4096, 2000 rows and 2000 shared strings still load, 4000 cells in all. The
// single 600000-character text is what makes the second load throw runtime_error.
TEST(Xlsx, LargePartsAreReadAsAStream) {
    // A worksheet and a shared-string table each many times the bound of a
    // part read whole are read in full; only one token past the bound fails.
    std::string data, strings;
    for (int r = 1; r <= 2000; ++r) {
        const std::string n = std::to_string(r);
        data += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n + "\" t=\"s\"><v>" +
                std::to_string(r - 1) + "</v></c></row>";
        strings += "<si><t>text " + n + "</t></si>";
    }
    TMSExcelX reader;
    reader.MaxPartSize = 4096;
    LoadBytes(reader, MinimalXlsx({data}, strings));
    const Cells cells = Dump(reader);
    EXPECT_EQ(cells.size(), 4000u);
    EXPECT_EQ(cells.at("Sheet1!A2000"), "2000");
    EXPECT_EQ(cells.at("Sheet1!B2000"), "text 2000");

    TMSExcelX bounded;
    bounded.MaxPartSize = 4096;
    const std::string longText =
        "<row><c r=\"A1\" t=\"inlineStr\"><is><t>" + std::string(600000, 'x') + "</t></is></c></row>";
    EXPECT_THROW(LoadBytes(bounded, MinimalXlsx({longText})), std::runtime_error);
}

// Each bloat string holds kMaxItems / 2 + 1 elements, so the two copies together exceed kMaxItems.
// A1 under numFmt 0 stays a number and B1 under custom 164 (yyyy) becomes a date, and the one font
// keeps its name, size 14 and bold style.
TEST(Xlsx, StyleBloatIsPassedOver) {
    // More cell styles than a tree of the part may hold: only the fonts,
    // the number formats and the cell formats are kept.
    std::string bloat;
    for (size_t i = 0; i <= TLVXMLEngine::kMaxItems / 2; ++i) bloat += "<x/>";
    const std::string styles =
        "<numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy\"/></numFmts>"
        "<fonts><font><b/><sz val=\"14\"/><name val=\"Arial\"/></font></fonts>"
        "<cellStyleXfs><xf numFmtId=\"14\"/>" +
        bloat +
        "</cellStyleXfs>"
        "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\" fontId=\"0\"/></cellXfs>"
        "<cellStyles>" +
        bloat + "</cellStyles>";
    const std::string data = "<row><c r=\"A1\" s=\"0\"><v>40179</v></c><c r=\"B1\" s=\"1\"><v>40179</v></c></row>";
    TMSExcelX reader;
    LoadBytes(reader, MinimalXlsx({data}, "", styles));
    EXPECT_EQ(Dump(reader), (Cells{{"Sheet1!A1", "40179"}, {"Sheet1!B1", "40179:dt"}}));
    ASSERT_EQ(reader.Fonts.size(), 1u);
    EXPECT_EQ(reader.Fonts[0].Name, "Arial");
    EXPECT_EQ(reader.Fonts[0].Size, 14);
    EXPECT_EQ(reader.Fonts[0].Style, fsBold);
}

// Column letters count in base 26 with A as 1. SR is 19 × 26 + 18 = 512, index 511, the last one
// accepted, while SS (513) and AAA give -1. Rows run to 1048576; a larger or overflowing number,
// or none, gives row -1, and a bare number gives its row with column 0. Letters may be lower case,
// leading quote characters are skipped, and a range yields its first cell.
TEST(Xlsx, CellReferencesAndLimits) {
    struct Case {
        const char16_t* ref;
        int row, column;
    };
    const Case cases[] = {
        {u"B14", 13, 1},      {u"SR1", 0, 511},
        {u"SS1", 0, -1},      {u"AAA1", 0, -1},
        {u"b14", 13, 1},      {u"sR1", 0, 511},
        {u"'\"C3", 2, 2},     {u"A1048576", 1048575, 0},
        {u"A1048577", -1, 0}, {u"A99999999999999999999", -1, 0},
        {u"A", -1, 0},        {u"7", 6, 0},
        {u"C3:D4", 2, 2},
    };
    for (const Case& c : cases) {
        int row = 0, column = 0;
        ParseCellRef(c.ref, row, column);
        EXPECT_EQ(row, c.row) << std::string(c.ref, c.ref + std::char_traits<char16_t>::length(c.ref));
        EXPECT_EQ(column, c.column);
    }
    // In the sheet, SS1 and row 1048577 are dropped and a1 is read as A1. After D3 a cell without
    // r lands in E3, and a row without r after row 3 becomes row 4. RowCount reaches 1048576 from
    // B1048576.
    const std::string data =
        "<row r=\"1\"><c r=\"SR1\"><v>1</v></c><c r=\"SS1\"><v>2</v></c><c r=\"a1\"><v>3</v></c></row>"
        "<row r=\"1048576\"><c r=\"B1048576\"><v>4</v></c></row>"
        "<row r=\"1048577\"><c r=\"B1048577\"><v>5</v></c></row>"
        // Cells without a reference follow the one before, in the row's row.
        "<row r=\"3\"><c><v>6</v></c><c r=\"D3\"><v>7</v></c><c><v>8</v></c></row>"
        "<row><c><v>9</v></c></row>";
    TMSExcelX reader;
    LoadBytes(reader, MinimalXlsx({data}));
    const Cells expected = {{"Sheet1!SR1", "1"}, {"Sheet1!A1", "3"}, {"Sheet1!B1048576", "4"}, {"Sheet1!A3", "6"},
                            {"Sheet1!D3", "7"},  {"Sheet1!E3", "8"}, {"Sheet1!A4", "9"}};
    EXPECT_EQ(Dump(reader), expected);
    EXPECT_EQ(reader.Sheets.GetSheet(0)->Cells.RowCount(), 1048576);
}

// Only cells read as numbers whose format is a date become dates. C1 of type str, D1 whose text is
// no number, E1 under General and F1 under percent 9 stay as written, and percent is not scaled
// here (0.5 stays 0.5). Format id 70000 with code yy gives no date, and H1's unreadable s leaves
// FormatIndex -1. With date1904 the serial gains 1462 days, so 40179 becomes 41641.
TEST(Xlsx, DatesOnlyForNumbersWithDateFormats) {
    const std::string styles =
        "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/>"
        "<numFmt numFmtId=\"70000\" formatCode=\"yy\"/></numFmts>"
        "<cellXfs count=\"5\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"9\"/>"
        "<xf numFmtId=\"70000\"/></cellXfs>";
    const std::string data =
        "<row r=\"1\">"
        "<c r=\"A1\" s=\"1\"><v>40179</v></c>"
        "<c r=\"B1\" s=\"2\" t=\"n\"><v>40179.25</v></c>"
        "<c r=\"C1\" s=\"1\" t=\"str\"><v>40179</v></c>"
        "<c r=\"D1\" s=\"1\"><v>1,5</v></c>"
        "<c r=\"E1\" s=\"0\"><v>40179</v></c>"
        "<c r=\"F1\" s=\"3\"><v>0.5</v></c>"
        "<c r=\"G1\" s=\"4\"><v>7</v></c>"
        "<c r=\"H1\" s=\"x\"><v>8</v></c>"
        "<c r=\"I1\" s=\"1\" t=\"e\"><v>#N/A</v></c>"
        "</row>";
    for (const bool base1904 : {false, true}) {
        TMSExcelX reader;
        LoadBytes(reader, MinimalXlsx({data}, "", styles, base1904 ? "<workbookPr date1904=\"1\"/>" : ""));
        const std::string offset = base1904 ? "41641" : "40179";
        const Cells expected = {
            {"Sheet1!A1", offset + ":dt"},
            {"Sheet1!B1", offset + ".25:dt"},
            {"Sheet1!C1", "40179"},
            {"Sheet1!D1", "1,5"},
            {"Sheet1!E1", "40179"},
            {"Sheet1!F1", "0.5"},
            {"Sheet1!G1", "7"},
            {"Sheet1!H1", "8"},
            {"Sheet1!I1", "#N/A"},
        };
        EXPECT_EQ(Dump(reader), expected) << base1904;
        TLVICell cell;
        ASSERT_TRUE(reader.Sheets.GetSheet(0)->Cells.GetCell(7, 0, cell));
        EXPECT_EQ(cell.FormatIndex, -1);
        ASSERT_TRUE(reader.Sheets.GetSheet(0)->Cells.GetCell(0, 0, cell));
        EXPECT_EQ(cell.FormatIndex, 1);
    }
}

// Each sheet's r:id is looked up in the relationships rather than taken by position. rId7 reaches
// b.xml through an absolute target containing .., so First shows "from b" and Second "from a".
// Third's id has no relationship and falls back to the part numbered by its position, sheet3.xml.
TEST(Xlsx, SheetsFoundThroughRelationships) {
    const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const std::string rns = " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    ZipBuilder zip;
    zip.Add("xl/workbook.xml",
            "<workbook " + ns + rns +
                "><sheets><sheet name=\"First\" r:id=\"rId7\"/><sheet name=\"Second\" r:id=\"rId8\"/>"
                "<sheet name=\"Third\" r:id=\"rIdMissing\"/></sheets></workbook>");
    zip.Add("xl/_rels/workbook.xml.rels",
            "<Relationships><Relationship Id=\"rId8\" Target=\"worksheets/a.xml\"/>"
            "<Relationship Id=\"rId7\" Target=\"/xl/worksheets/../worksheets/b.xml\"/></Relationships>");
    const auto sheet = [&](const char* v) {
        return "<worksheet " + ns + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + v +
               "</t></is></c></row></sheetData></worksheet>";
    };
    zip.Add("xl/worksheets/a.xml", sheet("from a"));
    zip.Add("xl/worksheets/b.xml", sheet("from b"));
    zip.Add("xl/worksheets/sheet3.xml", sheet("by position"));
    TMSExcelX reader;
    LoadBytes(reader, zip.Build());
    EXPECT_EQ(Captions(reader), "First|Second|Third");
    const Cells expected = {{"First!A1", "from b"}, {"Second!A1", "from a"}, {"Third!A1", "by position"}};
    EXPECT_EQ(Dump(reader), expected);
}

// Elements are matched whatever their prefix, and a sheet without r:id is read from sheet1.xml.
TEST(Xlsx, PrefixedNamesAndMissingParts) {
    ZipBuilder prefixed;
    prefixed.Add("xl/workbook.xml",
                 "<x:workbook xmlns:x=\"s\"><x:sheets><x:sheet name=\"P\"/></x:sheets></x:workbook>");
    prefixed.Add("xl/worksheets/sheet1.xml",
                 "<x:worksheet xmlns:x=\"s\"><x:sheetData><x:row><x:c r=\"B2\"><x:v>5</x:v></x:c></x:row>"
                 "</x:sheetData></x:worksheet>");
    TMSExcelX reader;
    LoadBytes(reader, prefixed.Build());
    EXPECT_EQ(Dump(reader), (Cells{{"P!B2", "5"}}));

    // No workbook and no titles: three sheets named by position, filled
    // from the parts numbered 1 to 3.
    ZipBuilder bare;
    bare.Add("xl/worksheets/sheet2.xml",
             "<worksheet><sheetData><row><c r=\"A1\"><v>2</v></c></row></sheetData></worksheet>");
    // The same reader serves every load below; each load replaces the earlier sheets and captions,
    // as the changing Captions show.
    LoadBytes(reader, bare.Build());
    EXPECT_EQ(Captions(reader), "Sheet1|Sheet2|Sheet3");
    EXPECT_EQ(Dump(reader), (Cells{{"Sheet2!A1", "2"}}));

    // The titles of the document properties name the one sheet they give.
    ZipBuilder titled;
    // Only Alpha becomes a sheet although the vector lists two titles. Company is taken, the
    // non-numeric Pages causes no error, and the impossible date of 30 February leaves Created at
    // 0.
    titled.Add("docProps/app.xml",
               "<Properties><TitlesOfParts><vt:vector size=\"2\"><vt:lpstr>Alpha</vt:lpstr><vt:lpstr>Beta</vt:lpstr>"
               "</vt:vector></TitlesOfParts><Company>Dunmarsh</Company><Pages>x</Pages></Properties>");
    titled.Add("docProps/core.xml",
               "<cp:coreProperties><dc:title>T</dc:title><dcterms:created>2010-02-30T00:00:00Z</dcterms:created>"
               "</cp:coreProperties>");
    LoadBytes(reader, titled.Build());
    EXPECT_EQ(Captions(reader), "Alpha");
    EXPECT_EQ(reader.SummaryInformation.Company, "Dunmarsh");
    EXPECT_EQ(reader.SummaryInformation.Title, "T");
    EXPECT_EQ(reader.SummaryInformation.Created, 0);

    // Not a ZIP container at all: three empty sheets, no error.
    LoadBytes(reader, "plain text, not a workbook");
    EXPECT_EQ(Captions(reader), "Sheet1|Sheet2|Sheet3");
    EXPECT_TRUE(Dump(reader).empty());
}

// All kMaxSheets + 50 entries share rId1, and only kMaxSheets are kept. The last kept sheet is
// still filled from one.xml, with the untyped 1 read as text, and CutAtBound records the sheets
// dropped.
TEST(Xlsx, SheetCountIsBounded) {
    std::string sheets;
    for (int i = 0; i < TSpreadSheets::kMaxSheets + 50; ++i)
        sheets += "<sheet name=\"s" + std::to_string(i) + "\" r:id=\"rId1\"/>";
    ZipBuilder zip;
    zip.Add("xl/workbook.xml", "<workbook><sheets>" + sheets + "</sheets></workbook>");
    zip.Add("xl/_rels/workbook.xml.rels",
            "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/one.xml\"/></Relationships>");
    zip.Add("xl/worksheets/one.xml",
            "<worksheet><sheetData><row><c r=\"A1\"><v>1</v></c></row></sheetData></worksheet>");
    TMSExcelX reader;
    LoadBytes(reader, zip.Build());
    ASSERT_EQ(reader.Sheets.Count(), TSpreadSheets::kMaxSheets);
    EXPECT_EQ(reader.Sheets.GetSheet(TSpreadSheets::kMaxSheets - 1)->Cells.GetCellValue(0, 0), Variant::Wide(u"1"));
    EXPECT_TRUE(reader.CutAtBound);
}

// A bound that leaves text unread marks the load as cut, so the search can
// say so; a workbook that only reaches a bound is whole.
TEST(Xlsx, BoundsThatLeaveTextUnreadMarkTheLoadAsCut) {
    const std::string strings = "<si><t>s0</t></si><si><t>s1</t></si><si><t>s2</t></si>";
    const std::string shown = "<row><c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>2</v></c></row>";
    std::string big;
    for (int r = 1; r <= 500; ++r)
        big += "<row><c r=\"A" + std::to_string(r) + "\"><v>needle " + std::to_string(r) + "</v></c></row>";
    const std::string twoSheets = MinimalXlsx({"<row><c r=\"A1\"><v>first</v></c></row>", big});
    struct Case {
        const char* what;
        int maxStrings;
        uint64_t maxBytes;
        std::string book;
        bool cut;
        Cells cells;  // some cells: their text, or "(none)" for a cell not read
    };
    // MaxSharedStrings 3 keeps all three strings and is no cut, while 2 drops s2, so B1 reads
    // empty and the load is cut. A MaxWorkbookSize of 4000 stops inside the second sheet's 500
    // rows, while 100000 takes them all.
    const std::string withStrings = MinimalXlsx({shown}, strings);
    constexpr int kStrings = TMSExcelX::kMaxSharedStrings;
    constexpr uint64_t kBytes = TMSExcelX::kMaxWorkbookSize;
    const Case cases[] = {
        {"strings at the count", 3, kBytes, withStrings, false, {{"Sheet1!A1", "s1"}, {"Sheet1!B1", "s2"}}},
        {"strings past the count", 2, kBytes, withStrings, true, {{"Sheet1!A1", "s1"}, {"Sheet1!B1", ""}}},
        {"parts within the size", kStrings, 100000, twoSheets, false, {{"Sheet2!A500", "needle 500"}}},
        // The first sheet is read whole, the second up to the bound: the
        // load ends there instead of failing.
        {"parts past the size", kStrings, 4000, twoSheets, true, {{"Sheet1!A1", "first"}, {"Sheet2!A500", "(none)"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMSExcelX reader;
        reader.MaxSharedStrings = c.maxStrings;
        reader.MaxWorkbookSize = c.maxBytes;
        ASSERT_NO_THROW(LoadBytes(reader, c.book));
        EXPECT_EQ(reader.CutAtBound, c.cut);
        const Cells cells = Dump(reader);
        for (const auto& [at, text] : c.cells) EXPECT_EQ(cells.count(at) ? cells.at(at) : "(none)", text) << at;
        // The next load starts whole.
        reader.MaxSharedStrings = TMSExcelX::kMaxSharedStrings;
        reader.MaxWorkbookSize = TMSExcelX::kMaxWorkbookSize;
        LoadBytes(reader, MinimalXlsx({shown}, strings));
        EXPECT_FALSE(reader.CutAtBound);
    }
}

TEST(Xlsx, CorruptMemberFailsTheLoad) {
    std::string book = MinimalXlsx({"<row><c r=\"A1\"><v>1</v></c></row>"});
    // Damage the deflated data of the first member.
    const size_t at = book.find("xl/workbook.xml") + 20;
    for (size_t i = at; i < at + 8; ++i) book[i] = static_cast<char>(~book[i]);
    TMSExcelX reader;
    // Any exception type satisfies this check.
    EXPECT_ANY_THROW(LoadBytes(reader, book));
}

// Each damaged book flips the low bit of the byte 3 past where "<v>12" or "<t>text" starts in the
// sound build, turning '1' into '0' or 't' into 'u'. Both changed texts would still parse, so only
// the member's check can make the load throw.
TEST(Xlsx, DamageAfterTheCellsStillFailsTheLoad) {
    // Stored parts, longer than the head read to tell their encoding, with
    // one byte changed: reading stops at the end of the cells, yet the
    // member is read on to its end, where the CRC is checked.
    const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const std::string sheet = "<worksheet " + ns +
                              "><sheetData><row><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>12</v></c></row>"
                              "</sheetData><!--" +
                              std::string(2000, '-') + "--></worksheet>";
    std::string strings = "<sst " + ns + "><si><t>text</t></si>";
    for (int i = 0; i < 100; ++i) strings += "<si><t>more</t></si>";
    strings += "</sst>\n";
    const auto book = [&](size_t damageAt) {
        std::string bytes =
            ZipBuilder()
                .Add("xl/workbook.xml", "<workbook " + ns + "><sheets><sheet name=\"S\"/></sheets></workbook>")
                .Add("xl/worksheets/sheet1.xml", sheet, false)
                .Add("xl/sharedStrings.xml", strings, false)
                .Build();
        if (damageAt != std::string::npos) bytes[damageAt] ^= 1;
        return bytes;
    };
    TMSExcelX reader;
    LoadBytes(reader, book(std::string::npos));
    EXPECT_EQ(Dump(reader), (Cells{{"S!A1", "text"}, {"S!B1", "12"}}));
    const std::string sound = book(std::string::npos);
    for (const char* damaged : {"<v>12", "<t>text"})
        EXPECT_THROW(LoadBytes(reader, book(sound.find(damaged) + 3)), std::runtime_error) << damaged;
}

// Line ends are normalised in each text node on its own. So the run ending in CR and the run
// starting with LF give two LFs, and val CR CR ue also gives two LFs. Only &#13; and _x000D_
// survive as CR.
TEST(Xlsx, LineEndsInCellTextAreReadAsXmlReadsThem) {
    // CR LF and a lone CR are LF; a CR written as a reference or an escape
    // stays CR.
    const std::string strings =
        "<si><t>line\r\nsecond</t></si><si><t>lone\rcr</t></si><si><t>ref&#13;\r\nx</t></si>"
        "<si><r><t>run\r</t></r><r><t>\nnext</t></r></si><si><t>esc_x000D_\r\ny</t></si>";
    const std::string data =
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c>"
        "<c r=\"D1\" t=\"s\"><v>3</v></c><c r=\"E1\" t=\"s\"><v>4</v></c>"
        "<c r=\"F1\" t=\"inlineStr\"><is><t>in\r\nline</t></is></c>"
        "<c r=\"G1\" t=\"str\"><v>val\r\rue&#13;</v></c></row>";
    TMSExcelX reader;
    LoadBytes(reader, MinimalXlsx({data}, strings));
    const Cells expected = {{"Sheet1!A1", "line\nsecond"}, {"Sheet1!B1", "lone\ncr"}, {"Sheet1!C1", "ref\r\nx"},
                            {"Sheet1!D1", "run\n\nnext"},  {"Sheet1!E1", "esc\r\ny"}, {"Sheet1!F1", "in\nline"},
                            {"Sheet1!G1", "val\n\nue\r"}};
    EXPECT_EQ(Dump(reader), expected);
}

// Each fixture must give its captions, the listed cells and exactly count cells in all, so extra
// cells fail the test as well as missing ones.
TEST(Xlsx, SharedFixtures) {
    struct Case {
        const char* file;
        const char* captions;
        Cells some;  // cells that must be there with these texts
        size_t count;
    };
    const Case cases[] = {
        {"xlsx/poi_InlineStrings.xlsx",
         "Sheet1|Sheet2|Sheet3",
         {{"Sheet1!C1", "Inline Strings"}, {"Sheet1!C2", "1st Inline String"}, {"Sheet1!A2", "12"}, {"Sheet1!B2", "A"}},
         28},
        {"xlsx/poi_Booleans.xlsx",
         "Sheet1|Sheet2|Sheet3",
         {{"Sheet1!A1", "1"}, {"Sheet1!A4", "0"}, {"Sheet1!C5", "false from copy"}},
         8},
        {"xlsx/poi_SampleSS.xlsx",
         "First Sheet|Sheet Number 2|Sheet3",
         {{"First Sheet!A1", "Test spreadsheet"},
          {"Sheet Number 2!A4", "I'm in bold blue, on a yellow background"},
          {"Sheet Number 2!D7", "13"}},
         15},
        {"xlsx/poi_SampleSS.strict.xlsx",
         "First Sheet|Sheet Number 2|Sheet3",
         {{"First Sheet!B2", "2nd row 2nd column"}, {"Sheet Number 2!A6", "cb=1"}},
         15},
        {"xlsx/poi_MalformedSSTCount.xlsx", "Sheet1", {{"Sheet1!C2", "asdfXZc"}, {"Sheet1!A3", "23"}}, 12},
        {"xlsx/cc_zipbomb.xlsx", "Sheet1|Sheet2|Sheet3", {{"Sheet1!A6", "consectetuer"}, {"Sheet1!B6", "666"}}, 20},
        {"xlsx/poi_xxe_in_schema.xlsx", "Sheet1", {{"Sheet1!C9", "/Test/Test"}}, 4},
    };
    for (const Case& c : cases) {
        REQUIRE_SHARED_FIXTURE(path, c.file);
        TMSExcelX reader;
        reader.LoadFromFile(path);
        EXPECT_EQ(Captions(reader), c.captions) << c.file;
        const Cells cells = Dump(reader);
        for (const auto& [where, text] : c.some) {
            const auto it = cells.find(where);
            ASSERT_NE(it, cells.end()) << c.file << " " << where;
            EXPECT_EQ(it->second, text) << c.file << " " << where;
        }
        EXPECT_EQ(cells.size(), c.count) << c.file;
    }
}

TEST(Xlsx, EntityBombIsNotExpanded) {
    REQUIRE_SHARED_FIXTURE(path, "xlsx/poi_poc-xmlbomb.xlsx");
    TMSExcelX reader;
    reader.LoadFromFile(path);
    // The shared string keeps its references as written: no larger than the
    // 200 KB part that holds it.
    const Cells cells = Dump(reader);
    ASSERT_EQ(cells.count("Tabelle1!A1"), 1u);
    const std::string& text = cells.at("Tabelle1!A1");
    // The first 15 characters show the entity references kept as literal text rather than
    // expanded.
    EXPECT_EQ(text.substr(0, 15), "test123&a5;&a5;");
    EXPECT_LT(text.size(), 200388u);
}
