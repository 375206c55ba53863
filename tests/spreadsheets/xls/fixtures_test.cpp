// Real workbooks of every BIFF version, checked against values read from
// the same files by an independent reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/spreadsheets/xls/biffbuilder.h"
#include "tests/support/testsupport.h"

using namespace lorvane::xlstest;
using lorvane::spreadsheets::TExcelVersion;
using lorvane::spreadsheets::Variant;

namespace {

// One expected cell: the sheet index, the zero-based row and column, and the exact Variant that
// Loaded::Cell must equal. The kind matters as much as the value, so Ansi text does not match Wide
// text and a DateTime does not match a Double.
struct Expect {
    int sheet, row, col;
    Variant value;
};

// One workbook on disk and what it must load to: its version, the captions of all its sheets in
// order, the cell count of sheet 0 only, and a few sample cells that may lie on any sheet.
struct Book {
    const char* file;  // shared fixture, or "data:" + project test data
    TExcelVersion version;
    std::vector<std::u16string> sheets;
    size_t firstSheetCells;
    std::vector<Expect> cells;
};

// A name that starts with "data:" loses those five characters and is looked up with TestData, so
// "data:xls/sample.xls" becomes TestData("xls/sample.xls"). Any other name goes to SharedFixture.
// rfind with start position 0 can only match at the front, which makes this a prefix test.
std::string PathOf(const std::string& file) {
    if (file.rfind("data:", 0) == 0) return lorvane::testsupport::TestData(file.substr(5));
    return lorvane::testsupport::SharedFixture(file);
}

}  // namespace

// Each book is loaded from its file and checked for no error, its version, its sheet count and
// captions, the number of cells on sheet 0 and each listed cell. Books whose path comes back empty
// are passed over, so the test still runs where the shared samples are not installed.
TEST(XlsFixtures, WorkbooksOfEveryVersion) {
    // An entry with firstSheetCells 0 and no cells, like the Excel 95 sample, pins only the
    // version and the sheet names.
    const Book books[] = {
        {"xls/freexl_simple2003_21.xls",
         TExcelVersion::evExcel2,
         {u"Sheet1"},
         16,
         {{0, 0, 0, Variant::Ansi("Column 1")},
          {0, 3, 0, Variant::Double(3.14)},
          {0, 3, 1, Variant::Double(-56.3089)}}},
        {"xls/poi_testEXCEL_3.xls",
         TExcelVersion::evExcel3,
         {u"Sheet1"},
         183,
         {{0, 0, 0, Variant::Wide(u"Table C-13--Lemons: Utilization of production, by State, 1977/78 to date")},
          {0, 5, 2, Variant::Double(376.2)},
          {0, 34, 0,
           Variant::Wide(u"Sources: National Agricultural Statistics Service and Economic Research "
                         u"Service, USDA.")}}},
        {"xls/xlrd_biff4_no_format_no_window2.xls",
         TExcelVersion::evExcel4,
         {u"Sheet1"},
         108,
         {{0, 1, 1, Variant::Wide(u"DOG & CAT PRODUCTS")}, {0, 1, 3, Variant::Wide(u"")}}},
        // Its formats are numbered by arrival: a 67 % cell and a time.
        {"xls/freexl_simple2003_4.xls",
         TExcelVersion::evExcel4,
         {u"Sheet1"},
         16,
         {{0, 3, 2, Variant::Double(67)},
          {0, 1, 5, Variant::DateTime(0.9819907407407408)},
          {0, 3, 3, Variant::DateTime(24746)}}},
        // A BIFF4 workbook (.xlw) is a plain file: both of its sheets land
        // in the one sheet, the second over the first.
        {"xls/freexl_simple2003_4WB.xlw",
         TExcelVersion::evExcel4,
         {u"Sheet1"},
         17,
         {{0, 2, 5, Variant::Wide(u"sheet 2")}, {0, 3, 0, Variant::Double(3.14)}}},
        {"xls/poi_testEXCEL_5.xls",
         TExcelVersion::evExcel5,
         {u"Feuil1", u"Feuil2", u"Feuil3"},
         46,
         {{0, 0, 0, Variant::Wide(u"Sample Excel Worksheet - Numbers and their Squares")},
          {0, 5, 1, Variant::Double(1)},
          {0, 6, 2, Variant::Double(4)}}},
        // Written with build 2412, like Excel 5 itself.
        {"xls/freexl_oocalc_simple95.xls",
         TExcelVersion::evExcel5,
         {u"Sheet1", u"Excel95 format sheet 2", u"Sheet3"},
         12,
         {{0, 0, 0, Variant::Wide(u"Col 1")}, {0, 1, 3, Variant::Double(4.2)}}},
        {"xls/tika_testEXCEL_95.xls", TExcelVersion::evExcel5, {u"Foglio1"}, 0, {}},
        {"xls/poi_SampleSS.xls",
         TExcelVersion::evExcel9,
         {u"First Sheet", u"Sheet Number 2", u"Sheet3"},
         4,
         {{0, 0, 0, Variant::Wide(u"Test spreadsheet")},
          {1, 3, 0, Variant::Wide(u"I'm in bold blue, on a yellow background")},
          {1, 6, 3, Variant::Double(13)}}},
        {"xls/tika_testEXCEL.xls",
         TExcelVersion::evExcel9,
         {u"Feuil1", u"Feuil2", u"Feuil3"},
         34,
         {{0, 21, 0, Variant::Wide(u"Written and saved in Microsoft Excel X for Mac Service Release 1.\r\n")},
          {0, 10, 2, Variant::Double(36)}}},
        {"xls/poi_ContinueRecordProblem.xls",
         TExcelVersion::evExcel9,
         {u"Bad Worksheet"},
         81,
         {{0, 0, 0, Variant::Wide(u"data")}, {0, 4, 0, Variant::Wide(u"HEADER")}}},
        {"xls/poi_1904DateWindowing.xls",
         TExcelVersion::evExcel8,
         {u"Sheet1", u"Sheet2", u"Sheet3"},
         2,
         {{0, 0, 0, Variant::DateTime(35064 + 1462)}}},
        // Converted from tests/data/spreadsheets/sample.fods by LibreOffice.
        {"data:xls/sample.xls",
         TExcelVersion::evExcel9,
         {u"Budget", u"Notes"},
         25,
         {{0, 0, 0, Variant::Wide(u"Line one\r\nLine two")},
          {0, 0, 3, Variant::Double(1e20)},
          {0, 1, 0, Variant::DateTime(40179)},
          {0, 1, 2, Variant::Double(12.5)},
          {0, 1, 3, Variant::Boolean(true)},
          {0, 2, 0, Variant::Ansi("#DIV/0!")},
          {0, 7, 1, Variant::Wide(u"a   b c")},
          {1, 4, 2, Variant::Wide(u"second sheet C5")}}},
    };
    for (const Book& b : books) {
        const std::string path = PathOf(b.file);
        if (path.empty()) continue;  // the shared samples are absent
        const Loaded book = LoadFile(path);
        // An ASSERT failure leaves the whole test, so the first book that fails to load hides the
        // results of every book after it.
        ASSERT_EQ(book.error, "") << b.file;
        EXPECT_EQ(book.excel->Version, b.version) << b.file;
        // Checked with ASSERT before the caption loop, because that loop calls GetSheet for every
        // expected index. With fewer sheets than expected, it would ask for sheets the load never
        // built.
        ASSERT_EQ(book.SheetCount(), static_cast<int>(b.sheets.size())) << b.file;
        for (size_t i = 0; i < b.sheets.size(); ++i)
            EXPECT_EQ(book.excel->Sheets.GetSheet(static_cast<int>(i))->Caption, b.sheets[i]) << b.file;
        // Only sheet 0 has its cell count checked; cells on later sheets are pinned only through
        // the listed values.
        EXPECT_EQ(book.CellCount(0), b.firstSheetCells) << b.file;
        // Loaded::Cell returns a null Variant for a missing sheet or cell, so a cell that was not
        // read fails here as a value mismatch. The message names the file, sheet, row and column.
        for (const Expect& e : b.cells)
            EXPECT_EQ(book.Cell(e.sheet, e.row, e.col), e.value)
                << b.file << " " << e.sheet << "/" << e.row << "/" << e.col;
    }
}

// Both files must be refused with exactly the error text below and must still report IsEncrypted.
TEST(XlsFixtures, EncryptedWorkbooksAreRefused) {
    for (const char* file : {"xls/poi_xor-encryption-abc.xls", "xls/poi_password.xls"}) {
        REQUIRE_SHARED_FIXTURE(path, file);
        const Loaded book = LoadFile(path);
        EXPECT_EQ(book.error, "Could not read the password protected file") << file;
        EXPECT_TRUE(book.excel->IsEncrypted()) << file;
    }
}

// Reads the summary and document properties of a real file. The author names, application and
// company are compared exactly, while the creation time only has to be nonzero.
TEST(XlsFixtures, DocumentProperties) {
    REQUIRE_SHARED_FIXTURE(path, "xls/poi_1904DateWindowing.xls");
    const Loaded book = LoadFile(path);
    ASSERT_EQ(book.error, "");
    // A reference into book.excel, which lives as long as book does in this test.
    const lorvane::spreadsheets::TLVISummaryInformation& info = book.excel->SummaryInformation;
    EXPECT_EQ(info.Author, "Dan Sherman");
    EXPECT_EQ(info.LastAuthor, "Alex Jacoby");
    EXPECT_EQ(info.AppName, "Microsoft Excel");
    EXPECT_EQ(info.Company, "Isis");
    EXPECT_NE(info.Created, 0);
}
