/*
 * Exercises the OpenDocument spreadsheet reader end to end. Each test builds a zipped workbook in
 * memory with Ods, which wraps the given tables and automatic styles in one content.xml beside a
 * mimetype entry. LoadBytes writes the workbook to a temporary folder and loads it. The result is
 * compared through the Dump and Captions helpers or through direct cell queries. The tests cover
 * how repeats, spans and covered cells move the position, how cell text is built from paragraphs,
 * blanks and comments, the per-sheet, per-workbook, per-cell and table-count limits together with
 * the CutAtBound flag they set, style lookup, and inputs that are not workbooks.
 */
#include <gtest/gtest.h>

#include "spreadsheets/model/sheeterror.h"
#include "spreadsheets/ods/odsreader.h"
#include "tests/spreadsheets/sheetdump.h"
#include "tests/spreadsheets/zipbuilder.h"
#include "tests/support/testsupport.h"

using namespace lorvane::spreadsheets;
using lorvane::sheettest::Captions;
using lorvane::sheettest::Dump;
using lorvane::sheettest::ZipBuilder;

namespace {

using Cells = std::map<std::string, std::string>;

const char* const kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\">";

// An .ods whose content holds the given automatic styles and tables.
std::string Ods(const std::string& tables, const std::string& styles = "") {
    // An empty styles argument still yields an empty automatic-styles element, so every generated
    // document has the same outline ahead of the body.
    return ZipBuilder()
        .Add("mimetype", "application/vnd.oasis.opendocument.spreadsheet", false)
        .Add("content.xml", std::string(kHead) + "<office:automatic-styles>" + styles +
                                "</office:automatic-styles><office:body><office:spreadsheet>" + tables +
                                "</office:spreadsheet></office:body></office:document-content>")
        .Build();
}

// The temporary folder lives only for this call, so the load finishes while the file exists; a
// second call on the same reader replaces the earlier load, which the CutAtBound tests rely on.
void LoadBytes(TLVIOpenOfficeSpreadsheet& reader, const std::string& bytes) {
    lorvane::testsupport::TempDir dir;
    reader.LoadFromFile(dir.Write("book.ods", bytes));
}

// Attributes must begin with a space because they are pasted right after the tag name; an empty
// inner gives a cell with no content, which stores nothing, whereas an empty paragraph stores an
// empty string.
std::string Cell(const std::string& inner, const std::string& attributes = "") {
    return "<table:table-cell" + attributes + ">" + inner + "</table:table-cell>";
}

}  // namespace

// Dump shows every value here without a type suffix, numbers and dates included, so each is stored
// as text while CellType still records the cell's declared type.
TEST(Ods, SampleMadeByLibreOffice) {
    TLVIOpenOfficeSpreadsheet reader;
    reader.LoadFromFile(lorvane::sheettest::SheetData("sample.ods"));
    EXPECT_EQ(Captions(reader), "Budget|Notes");
    const Cells expected = {
        {"Budget!A1", "Line one\nLine two"},
        {"Budget!B1", "0.1"},
        {"Budget!C1", "0.333333333333333"},
        {"Budget!D1", "1E+020"},
        {"Budget!A2", "2010-01-01"},
        {"Budget!B2", "13:45:30"},
        {"Budget!C2", "12.5%"},
        {"Budget!D2", "TRUE"},
        {"Budget!E2", "FALSE"},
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
        {"Budget!D8", "only a note"},
        {"Budget!E8", "see the site now"},
        {"Notes!C5", "second sheet C5"},
    };
    EXPECT_EQ(Dump(reader), expected);
    // GetCell takes the column first, so (1, 0) is B1, holding 0.1, and (2, 1) is C2, the 12.5%
    // cell.
    const TSpreadSheetCells& budget = reader.Sheets.GetSheet(0)->Cells;
    TLVICell cell;
    ASSERT_TRUE(budget.GetCell(1, 0, cell));
    EXPECT_EQ(cell.CellType, TLVICellType::ictDecimal);
    EXPECT_EQ(cell.FormatIndex, -1);
    ASSERT_TRUE(budget.GetCell(0, 1, cell));
    EXPECT_EQ(cell.CellType, TLVICellType::ictDateTime);
    ASSERT_TRUE(budget.GetCell(2, 1, cell));
    EXPECT_EQ(cell.CellType, TLVICellType::ictString);  // a percentage is not a float
    EXPECT_EQ(budget.ColCount(), 5);
    EXPECT_EQ(budget.RowCount(), 8);
}

TEST(Ods, RepeatsAndCoveredCellsMoveThePosition) {
    // Row 1 skips three empty repeated columns, so x lands in D1. The second row repeats three
    // times, filling rows 2 to 4. In row 5 the spanned cell takes A and its covered cell takes B,
    // and a covered cell that holds text still stores it in D5. Rows inside table-header-rows
    // count like any other row, giving row 6. The empty row repeated 1048570 times fills rows 7 to
    // 1048576, so the row after it lies past the last row and is dropped.
    const std::string rows =
        "<table:table table:name=\"R\">"
        "<table:table-row>" +
        Cell("", " table:number-columns-repeated=\"3\"") + Cell("<text:p>x</text:p>") +
        "</table:table-row>"
        "<table:table-row table:number-rows-repeated=\"3\">" +
        Cell("<text:p>r</text:p>", " table:number-columns-repeated=\"2\"") + Cell("<text:p>y</text:p>") +
        "</table:table-row>"
        "<table:table-row>" +
        Cell("<text:p>m</text:p>", " table:number-columns-spanned=\"2\"") + "<table:covered-table-cell/>" +
        Cell("<text:p>after</text:p>") +
        "<table:covered-table-cell><text:p>hidden</text:p></table:covered-table-cell></table:table-row>"
        "<table:table-header-rows><table:table-row>" +
        Cell("<text:p>h</text:p>") +
        "</table:table-row></table:table-header-rows>"
        "<table:table-row table:number-rows-repeated=\"1048570\">" +
        Cell("") +
        "</table:table-row>"
        "<table:table-row>" +
        Cell("<text:p>too far</text:p>") +
        "</table:table-row>"
        "</table:table>";
    TLVIOpenOfficeSpreadsheet reader;
    LoadBytes(reader, Ods(rows));
    const Cells expected = {
        {"R!D1", "x"}, {"R!A2", "r"},     {"R!B2", "r"},      {"R!C2", "y"}, {"R!A3", "r"},
        {"R!B3", "r"}, {"R!C3", "y"},     {"R!A4", "r"},      {"R!B4", "r"}, {"R!C4", "y"},
        {"R!A5", "m"}, {"R!C5", "after"}, {"R!D5", "hidden"}, {"R!A6", "h"},
    };
    EXPECT_EQ(Dump(reader), expected);
}

TEST(Ods, ExpansionStopsAtTheLimits) {
    // The column repeat is clamped at 16384 columns, and the cell after it falls past the last
    // column. With 50000 cells allowed, three full rows take 3 × 16384 = 49152 cells and the
    // fourth row gets the remaining 848, so rows stop at 4 despite the repeat of two million.
    const std::string rows = "<table:table><table:table-row table:number-rows-repeated=\"2000000\">" +
                             Cell("<text:p>wide</text:p>", " table:number-columns-repeated=\"99999999999\"") +
                             Cell("<text:p>past the last column</text:p>") + "</table:table-row></table:table>";
    TLVIOpenOfficeSpreadsheet reader;
    reader.MaxCellsPerSheet = 50000;
    LoadBytes(reader, Ods(rows));
    const TSpreadSheetCells& cells = reader.Sheets.GetSheet(0)->Cells;
    EXPECT_EQ(cells.StoredCells(), 50000u);
    EXPECT_EQ(cells.ColCount(), 16384);
    EXPECT_EQ(cells.RowCount(), 4);  // 3 full rows and part of a fourth
    // Column 16383, the last column, is filled in row 3, which is a full row.
    EXPECT_EQ(cells.GetCellValue(16383, 2), Variant::Wide(u"wide"));
    // The repeated text is kept once, not once per cell.
    EXPECT_LT(cells.RetainedBytes(), 50000u * 24 + 4096);
}

TEST(Ods, ExpansionStopsAtTheWorkbookLimit) {
    // Every table repeats one cell over a whole sheet: the stored cells of
    // all tables together stay within the workbook's bound.
    std::string tables;
    for (int i = 0; i < 4; ++i)
        tables += "<table:table><table:table-row table:number-rows-repeated=\"1048576\">" +
                  Cell("<text:p>x</text:p>", " table:number-columns-repeated=\"16384\"") +
                  "</table:table-row></table:table>";
    TLVIOpenOfficeSpreadsheet reader;
    reader.MaxCellsPerSheet = 30000;
    reader.MaxCellsPerWorkbook = 70000;
    LoadBytes(reader, Ods(tables));
    ASSERT_EQ(reader.Sheets.Count(), 4);
    // The first two tables reach the per-sheet bound of 30000. The third gets only the 70000 −
    // 60000 = 10000 left in the workbook, and the fourth still exists as a sheet but stores
    // nothing.
    const size_t expected[] = {30000, 30000, 10000, 0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(reader.Sheets.GetSheet(i)->Cells.StoredCells(), expected[i]) << i;
}

TEST(Ods, CellTextFromParagraphsSpansBlanksAndComments) {
    // The cells run from A to J. A joins paragraphs with newlines, and B runs span and link text
    // inline. C turns a counted blank into that many spaces, a bare blank into one space, a tab
    // into a tab character and a line break into a newline. J caps a huge blank count at
    // kMaxBlanks.
    const std::string cells =
        Cell("<text:p>one</text:p><text:p>two</text:p><text:p>three</text:p>") +
        Cell("<text:p>plain <text:span>span</text:span><text:a>link</text:a> end</text:p>") +
        Cell("<text:p>a<text:s text:c=\"3\"/>b<text:s/>c<text:tab/>d<text:line-break/>e</text:p>") +
        Cell("<office:annotation><text:p>note 1</text:p><text:p>note 2</text:p></office:annotation>") +
        Cell("<office:annotation><text:p>note</text:p></office:annotation><text:p>own</text:p>") + Cell("<text:p/>") +
        Cell("") + Cell("<text:p>  lead &amp; &lt;tail&gt;  </text:p>") +
        Cell("<text:p><text:span>x</text:span> <text:span>y</text:span></text:p>") +
        Cell("<text:p>big<text:s text:c=\"99999999\"/></text:p>");
    TLVIOpenOfficeSpreadsheet reader;
    LoadBytes(reader,
              Ods("<table:table table:name=\"T\"><table:table-row>" + cells + "</table:table-row></table:table>"));
    const Cells got = Dump(reader);
    const Cells expected = {
        {"T!A1", "one\ntwo\nthree"},
        {"T!B1", "plain spanlink end"},
        {"T!C1", "a   b c\td\ne"},
        {"T!D1", "note 2"},
        {"T!E1", "own"},
        {"T!F1", ""},
        {"T!H1", "  lead & <tail>  "},
        {"T!I1", "x y"},
        {"T!J1", "big" + std::string(TLVIOpenOfficeSpreadsheet::kMaxBlanks, ' ')},
    };
    EXPECT_EQ(got, expected);
}

TEST(Ods, TablesStylesAndTypes) {
    const std::string styles =
        "<style:style style:name=\"P1\" style:family=\"paragraph\"><style:text-properties fo:text-align=\"center\"/>"
        "</style:style><style:style style:name=\"T2\" style:family=\"text\"><style:text-properties "
        "fo:text-align=\"end\"/></style:style><style:style style:name=\"ce1\" style:family=\"table-cell\"/>"
        "<text:list-style style:name=\"L1\"/>";
    // The named-expressions element is not a table, so the unnamed table is sheet index 0 and gets
    // the caption Sheet0; the second table is empty but still becomes a sheet.
    const std::string tables =
        "<table:named-expressions/>"
        "<table:table>"
        "<table:table-row>" +
        Cell("<text:p>c</text:p>", " table:style-name=\"P1\" office:value-type=\"float\"") +
        Cell("<text:p>r</text:p>", " table:style-name=\"T2\" office:value-type=\"date\"") +
        Cell("<text:p>l</text:p>", " table:style-name=\"ce1\" office:value-type=\"boolean\"") +
        "</table:table-row></table:table>"
        "<table:table table:name=\"Second\"/>";
    TLVIOpenOfficeSpreadsheet reader;
    LoadBytes(reader, Ods(tables, styles));
    EXPECT_EQ(Captions(reader), "Sheet0|Second");
    // All four automatic styles are counted whatever their family, the list style included.
    EXPECT_EQ(reader.Styles().Count(), 4);
    const TSpreadSheetCells& cells = reader.Sheets.GetSheet(0)->Cells;
    struct Case {
        int col;
        TAlignment alignment;
        TLVICellType type;
    };
    // Alignment comes from the cell's named style: center maps to taCenter, end maps to
    // taRightJustify, and a style without alignment leaves taLeftJustify. Value type float gives
    // ictDecimal, date gives ictDateTime, and boolean falls back to ictString.
    for (const Case c : {Case{0, TAlignment::taCenter, TLVICellType::ictDecimal},
                         Case{1, TAlignment::taRightJustify, TLVICellType::ictDateTime},
                         Case{2, TAlignment::taLeftJustify, TLVICellType::ictString}}) {
        TLVICell cell;
        ASSERT_TRUE(cells.GetCell(c.col, 0, cell));
        EXPECT_EQ(cell.Alignment, c.alignment) << c.col;
        EXPECT_EQ(cell.CellType, c.type) << c.col;
    }
    EXPECT_NE(dynamic_cast<const TLVIOOStyleNumList*>(reader.Styles().FindStyle("L1")), nullptr);

    // SheetIndex stops after the given table.
    reader.OnSheet = nullptr;
    reader.SheetIndex = 0;
    lorvane::testsupport::TempDir dir;
    const std::string path = dir.Write("book.ods", Ods(tables, styles));
    // After the load SheetIndex reads -1 again, so a value set for one load does not carry into
    // the next.
    reader.TSpreadSheetFile::LoadFromFile(path);  // resets SheetIndex like any load
    EXPECT_EQ(reader.SheetIndex, -1);
}

TEST(Ods, AStyleNameGivenTwiceKeepsItsFirstStyle) {
    const std::string styles =
        "<style:style style:name=\"P1\" style:family=\"paragraph\"><style:text-properties fo:text-align=\"center\"/>"
        "</style:style><style:style style:name=\"P1\" style:family=\"text\"><style:text-properties "
        "fo:text-align=\"end\"/></style:style>";
    TLVIOpenOfficeSpreadsheet reader;
    LoadBytes(reader, Ods("<table:table><table:table-row>" + Cell("<text:p>c</text:p>", " table:style-name=\"P1\"") +
                              "</table:table-row></table:table>",
                          styles));
    // Both entries named P1 stay in the list, yet the cell resolves to the first one, with center
    // alignment rather than the later end alignment.
    EXPECT_EQ(reader.Styles().Count(), 2);
    TLVICell cell;
    ASSERT_TRUE(reader.Sheets.GetSheet(0)->Cells.GetCell(0, 0, cell));
    EXPECT_EQ(cell.Alignment, TAlignment::taCenter);
}

TEST(Ods, CellTextIsBounded) {
    std::string blanks;
    // Each blank element asks for 32767 spaces, about 3.3 million in all, so the text is cut to
    // exactly kMaxCellText characters, still beginning with x and a blank.
    for (int i = 0; i < 100; ++i) blanks += "<text:s text:c=\"32767\"/>";
    const std::string cells = Cell("<text:p>x" + blanks + "</text:p><text:p>y</text:p>");
    TLVIOpenOfficeSpreadsheet reader;
    LoadBytes(reader, Ods("<table:table><table:table-row>" + cells + "</table:table-row></table:table>"));
    const Variant v = reader.Sheets.GetSheet(0)->Cells.GetCellValue(0, 0);
    ASSERT_EQ(v.WideText().size(), TLVIOpenOfficeSpreadsheet::kMaxCellText);
    EXPECT_EQ(v.WideText().substr(0, 2), u"x ");
}

TEST(Ods, TableCountIsBounded) {
    std::string tables;
    // Fifty tables beyond kMaxSheets are dropped and set CutAtBound. Then exactly kMaxSheets
    // tables load in full, and the same reader reports no cut, so each load resets the flag.
    for (int i = 0; i < TSpreadSheets::kMaxSheets + 50; ++i) tables += "<table:table/>";
    TLVIOpenOfficeSpreadsheet reader;
    LoadBytes(reader, Ods(tables));
    EXPECT_EQ(reader.Sheets.Count(), TSpreadSheets::kMaxSheets);
    EXPECT_TRUE(reader.CutAtBound);
    tables.resize(tables.size() - 50 * std::string("<table:table/>").size());
    LoadBytes(reader, Ods(tables));
    EXPECT_EQ(reader.Sheets.Count(), TSpreadSheets::kMaxSheets);
    EXPECT_FALSE(reader.CutAtBound);
}

// A cell whose text the limit cut marks the load as cut; text that only
// reaches the limit, and a cut comment that the cell's own text hides, do
// not.
TEST(Ods, ACellCutAtTheLimitMarksTheLoadAsCut) {
    const size_t limit = TLVIOpenOfficeSpreadsheet::kMaxCellText;
    const std::string full(limit, 'a');
    const std::string note = "<office:annotation><text:p>" + full + "b</text:p></office:annotation>";
    // The "blanks past it" case starts one character short of the limit, so its two blanks overrun
    // the limit by one. A cut comment counts only when the comment is what the cell shows.
    const struct {
        const char* what;
        std::string cell;
        bool cut;
    } cases[] = {
        {"text at the limit", "<text:p>" + full + "</text:p>", false},
        {"text past the limit", "<text:p>" + full + "b</text:p>", true},
        {"a second paragraph past it", "<text:p>" + full + "</text:p><text:p>b</text:p>", true},
        {"blanks past it", "<text:p>" + full.substr(1) + "<text:s text:c=\"2\"/></text:p>", true},
        {"a tab past it", "<text:p>" + full + "<text:tab/></text:p>", true},
        {"a cut comment under the cell's own text", note + "<text:p>own</text:p>", false},
        {"a cut comment as the cell's only text", note, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TLVIOpenOfficeSpreadsheet reader;
        LoadBytes(reader, Ods("<table:table><table:table-row>" + Cell(c.cell) + "</table:table-row></table:table>"));
        EXPECT_EQ(reader.CutAtBound, c.cut);
        // Whether cut or not, the stored text never exceeds the limit.
        EXPECT_LE(reader.Sheets.GetSheet(0)->Cells.GetCellValue(0, 0).WideText().size(), limit);
        // The next load starts whole.
        LoadBytes(reader, Ods("<table:table><table:table-row>" + Cell("<text:p>x</text:p>") +
                              "</table:table-row></table:table>"));
        EXPECT_FALSE(reader.CutAtBound);
    }
}

TEST(Ods, NotAWorkbookGivesNoSheets) {
    TLVIOpenOfficeSpreadsheet reader;
    // Bytes that are not an archive, an archive without content.xml, and a content.xml that is not
    // XML each load without error and give no sheets.
    LoadBytes(reader, "not a zip at all");
    EXPECT_EQ(reader.Sheets.Count(), 0);
    LoadBytes(reader, ZipBuilder().Add("other.xml", "<x/>").Build());
    EXPECT_EQ(reader.Sheets.Count(), 0);
    LoadBytes(reader, ZipBuilder().Add("content.xml", "\x01\x02<<<&&&").Build());
    EXPECT_EQ(reader.Sheets.Count(), 0);
    std::string broken =
        Ods("<table:table><table:table-row>" + Cell("<text:p>x</text:p>") + "</table:table-row></table:table>");
    // Flipping bits of the byte 20 positions past the first occurrence of the name content.xml
    // damages the archive; unlike the cases above, this load is expected to throw.
    broken[broken.find("content.xml") + 20] ^= 0x55;
    EXPECT_ANY_THROW(LoadBytes(reader, broken));
}

TEST(Ods, SharedFixtures) {
    struct Case {
        const char* file;
        const char* captions;
        Cells some;
        size_t count;
    };
    // A count of zero skips the check on the total number of stored cells, while "some" lists only
    // the cells that must be present with that text.
    const Case cases[] = {
        {"ods/poi_SampleSS.ods",
         "First Sheet|Sheet Number 2|Sheet3",
         {{"First Sheet!A1", "Test spreadsheet"},
          {"First Sheet!B2", "2nd row 2nd column"},
          {"Sheet Number 2!A4", "I'm in bold blue, on a yellow background"}},
         0},
        {"ods/xlrd_sample.ods", "Sheet1", {}, 0},
        {"ods/tika_LibreOfficeCalc_ods_1.3.ods", "Sheet1", {{"Sheet1!E1", "spreadsheet"}, {"Sheet1!E2", "4"}}, 10},
        {"ods/tika_testFooter.ods", "Sheet1|Sheet2|Sheet3", {{"Sheet1!B2", "Data 4"}}, 4},
    };
    for (const Case& c : cases) {
        REQUIRE_SHARED_FIXTURE(path, c.file);
        TLVIOpenOfficeSpreadsheet reader;
        reader.LoadFromFile(path);
        EXPECT_EQ(Captions(reader), c.captions) << c.file;
        const Cells cells = Dump(reader);
        for (const auto& [where, text] : c.some) {
            const auto it = cells.find(where);
            ASSERT_NE(it, cells.end()) << c.file << " " << where;
            EXPECT_EQ(it->second, text) << c.file << " " << where;
        }
        if (c.count) {
            EXPECT_EQ(cells.size(), c.count) << c.file;
        }
    }
}
