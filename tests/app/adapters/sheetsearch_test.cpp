/*
 * Tests the spreadsheet search adapter in two ways. SearchWorkbook runs over a workbook model
 * filled in memory, and SearchSpreadsheet runs over files on disk. Both return the number of
 * matching cells. When given a row list, they add one row per matching cell, holding its
 * reference, its text and a mark for each match. A file that fails to load comes back as an empty
 * optional. The later tests cover a FIFO put where a workbook should be, sample workbooks from the
 * shared fixtures, and the bound on the total cell text searched, which is reported through
 * BoundStop.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <utility>

#include "app/adapters/sheetsearch.h"
#include "app/search/pcreregex.h"
#include "platform/locale/locale.h"
#include "spreadsheets/model/spreadsheetfile.h"
#include "spreadsheets/ods/odsreader.h"
#include "tests/spreadsheets/sheetdump.h"
#include "tests/spreadsheets/zipbuilder.h"
#include "tests/support/testsupport.h"

using namespace lorvane::app::adapters;
using lorvane::app::search::BoundStop;
using lorvane::app::search::SpreadsheetKind;
using lorvane::app::search::TMatchRows;
using lorvane::app::search::TPcreRegEx;

namespace {

// Caseless unless asked otherwise, and ungreedy, so each match ends as early as it can.
TPcreRegEx Pattern(const std::string& regex, bool caseless = true) {
    TPcreRegEx p;
    p.SetRegEx(regex);
    p.SetOptions(lorvane::app::search::preUnGreedy | (caseless ? lorvane::app::search::preCaseLess : 0u));
    return p;
}

// A workbook filled directly through the model's handlers.
class Book : public lorvane::spreadsheets::TSpreadSheetFile {
public:
    // Sheet indexes passed to Put are 0-based positions among the sheets added here.
    explicit Book(int sheetCount) {
        Reset();
        for (int i = 0; i < sheetCount; ++i) Sheets.AddSheet();
    }
    // Column and row are 0-based, so Put(0, 1, 13, ...) shows up in the results as reference B14.
    // The book is returned so that calls chain.
    Book& Put(int sheet, int col, int row, const lorvane::spreadsheets::Variant& v) {
        Sheets.GetSheet(sheet)->Cells.SetCellValue(col, row, v, lorvane::spreadsheets::TAlignment::taLeftJustify, -1,
                                                   lorvane::spreadsheets::TLVICellType::ictUnknown);
        return *this;
    }
};

// Each reference is followed by a space, so an empty list gives "" and three rows give a string
// such as "C1 B14 F1048576 ".
std::string Refs(const TMatchRows& rows) {
    std::string out;
    for (const auto r : rows) out.append(r.LineNumber).append(" ");
    return out;
}

}  // namespace

TEST(SheetSearch, CountsMatchingCellsAndMarksEveryMatch) {
    Book book(1);
    book.Put(0, 1, 13, lorvane::spreadsheets::Variant::Wide(u"cat cat cat"))
        .Put(0, 0, 0, lorvane::spreadsheets::Variant::Wide(u"dog"))
        .Put(0, 2, 0, lorvane::spreadsheets::Variant::Wide(u"Cat"))
        .Put(0, 5, 1048575, lorvane::spreadsheets::Variant::Wide(u"far cat"));
    TPcreRegEx pattern = Pattern("cat");
    TMatchRows rows;
    // Three of the four cells match, including "Cat" because case is ignored. The count is of
    // cells, so "cat cat cat" adds one.
    EXPECT_EQ(SearchWorkbook(book, pattern, &rows), 3);
    // Rows come out in row order and not in the order of Put: C1 (row 0), then B14 (row 13), then
    // F1048576 (row 1048575, column 5). A book with one sheet gets references without a sheet
    // prefix.
    EXPECT_EQ(Refs(rows), "C1 B14 F1048576 ");
    ASSERT_EQ(rows[1].Marks.size(), 3u);
    // The third "cat" starts at byte 8, after "cat " twice (4 + 4 bytes).
    EXPECT_EQ(rows[1].Marks[2].offset, 8u);
    EXPECT_EQ(rows[1].Marks[2].length, 3u);
    EXPECT_EQ(rows[1].LineText, "cat cat cat");
    // Without a row list only the count is made, and it must be the same.
    EXPECT_EQ(SearchWorkbook(book, pattern, nullptr), 3);
}

// Non-text values are matched by the text they show under the current locale. The test sets a
// comma decimal separator and a dd.MM.yyyy date format, so 0.5 reads as "0,5" and date 40179 reads
// as "01.01.2010".
TEST(SheetSearch, ValuesAreMatchedAsTheirText) {
    const lorvane::platform::LocaleInfo saved = lorvane::platform::Locale();
    lorvane::platform::LocaleInfo info;
    info.decimalSeparator = ',';
    info.shortDateFormat = "dd.MM.yyyy";
    lorvane::platform::SetLocale(info);
    // With two sheets, every reference carries a sheet prefix, S1- or S2-.
    Book book(2);
    book.Put(0, 0, 0, lorvane::spreadsheets::Variant::Boolean(true))
        .Put(0, 1, 0, lorvane::spreadsheets::Variant::Double(0.5))
        .Put(1, 2, 2, lorvane::spreadsheets::Variant::DateTime(40179))
        .Put(1, 3, 2, lorvane::spreadsheets::Variant::Integer(-7))
        .Put(1, 4, 2, lorvane::spreadsheets::Variant::Wide(u"caf\u00e9"));
    struct Case {
        const char* regex;
        const char* refs;
    };
    const Case cases[] = {{"true", "S1-A1 "}, {"0,5", "S1-B1 "},         {"01\\.01\\.2010", "S2-C3 "},
                          {"-7", "S2-D3 "},   {"CAF\xC3\x89", "S2-E3 "}, {"nothing", ""}};
    for (const Case& c : cases) {
        TPcreRegEx pattern = Pattern(c.regex);
        TMatchRows rows;
        SearchWorkbook(book, pattern, &rows);
        EXPECT_EQ(Refs(rows), c.refs) << c.regex;
    }
    // The loop uses EXPECT only, which does not leave the test, so the saved locale is put back
    // after failed cases too.
    lorvane::platform::SetLocale(saved);
}

// Both sample files hold the same cells in two formats, so one expectation covers both: five
// matching cells, four on the first sheet and one on the second.
TEST(SheetSearch, RealWorkbooksAndFailures) {
    struct Case {
        SpreadsheetKind kind;
        const char* file;
    };
    for (const Case c : {Case{SpreadsheetKind::Xlsx, "sample.xlsx"}, Case{SpreadsheetKind::Ods, "sample.ods"}}) {
        TPcreRegEx pattern = Pattern("rep|second");
        TMatchRows rows;
        // An empty optional means the file could not be searched; a value, even 0, means it was.
        const std::optional<int64_t> count =
            SearchSpreadsheet(lorvane::sheettest::SheetData(c.file), c.kind, pattern, &rows);
        ASSERT_TRUE(count.has_value()) << c.file;
        EXPECT_EQ(*count, 5) << c.file;
        EXPECT_EQ(Refs(rows), "S1-A5 S1-B5 S1-A6 S1-B6 S2-C5 ") << c.file;
    }
    // A number in a cell is found by its digits.
    TPcreRegEx number = Pattern("42");
    EXPECT_EQ(SearchSpreadsheet(lorvane::sheettest::SheetData("sample.xlsx"), SpreadsheetKind::Xlsx, number, nullptr),
              1);

    lorvane::testsupport::TempDir dir;
    TPcreRegEx pattern = Pattern("x");
    // Missing file, a corrupt container, and a kind without a reader.
    EXPECT_FALSE(SearchSpreadsheet(dir / "missing.xlsx", SpreadsheetKind::Xlsx, pattern, nullptr));
    std::string broken = lorvane::sheettest::MinimalXlsx({"<row><c r=\"A1\"><v>x</v></c></row>"});
    // Corrupts one byte near the workbook part's name so that the container no longer loads.
    broken[broken.find("xl/workbook.xml") + 20] ^= 0x55;
    EXPECT_FALSE(SearchSpreadsheet(dir.Write("broken.xlsx", broken), SpreadsheetKind::Xlsx, pattern, nullptr));
    EXPECT_FALSE(SearchSpreadsheet(dir.Write("nothing.xls", "x"), SpreadsheetKind::Xls, pattern, nullptr));
    // Not a ZIP container: three empty sheets, searched and without match.
    EXPECT_EQ(SearchSpreadsheet(dir.Write("text.xlsx", "x"), SpreadsheetKind::Xlsx, pattern, nullptr), 0);
}

// A FIFO put in a workbook's place after the folder walk: each reader
// refuses it at once instead of waiting in open() for a writer.
TEST(SheetSearch, FifoInAWorkbooksPlaceIsRefusedWithoutWaiting) {
    for (const auto& [kind, name] :
         {std::pair{SpreadsheetKind::Xlsx, "book.xlsx"}, std::pair{SpreadsheetKind::Ods, "book.ods"},
          std::pair{SpreadsheetKind::Xls, "book.xls"}}) {
        lorvane::testsupport::TempDir dir;
        const std::string fifo = dir / name;
        // The FIFO has no writer, so a reader that opened it for reading would block;
        // FinishesWithoutBlocking turns such a hang into a failed expectation.
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // kind is a structured binding, which a C++17 lambda cannot capture, so it is copied by an
        // init-capture.
        EXPECT_TRUE(lorvane::testsupport::FinishesWithoutBlocking(fifo, [&, kind = kind] {
            // The reader on its own throws, and the whole search turns the same failure into an
            // empty optional.
            EXPECT_ANY_THROW(MakeSpreadsheetReader(kind)->LoadFromFile(fifo));
            TPcreRegEx pattern = Pattern("x");
            EXPECT_FALSE(SearchSpreadsheet(fifo, kind, pattern, nullptr));
        })) << name;
    }
}

// Each sample is only required to finish, either with no count or with a count that is not
// negative.
TEST(SheetSearch, HostileWorkbooksAreSkippedQuietly) {
    TPcreRegEx pattern = Pattern("a");
    for (const char* file : {"xlsx/cc_zipbomb.xlsx", "xlsx/poi_poc-xmlbomb.xlsx", "xlsx/poi_xxe_in_schema.xlsx"}) {
        REQUIRE_SHARED_FIXTURE(path, file);
        const std::optional<int64_t> count = SearchSpreadsheet(path, SpreadsheetKind::Xlsx, pattern, nullptr);
        EXPECT_TRUE(!count || *count >= 0) << file;
    }
}

TEST(SheetSearch, SearchedCellTextIsBounded) {
    // One four-character cell repeated 10 x 100 times: a few bytes of file
    // for a thousand texts, each of which counts against the bound.
    const std::string content =
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet><table:table table:name=\"T\">"
        "<table:table-row table:number-rows-repeated=\"100\"><table:table-cell "
        "table:number-columns-repeated=\"10\"><text:p>cat.</text:p></table:table-cell></table:table-row>"
        "</table:table></office:spreadsheet></office:body></office:document-content>";
    lorvane::testsupport::TempDir dir;
    // Loaded once; every case searches the same model under another bound.
    lorvane::spreadsheets::TLVIOpenOfficeSpreadsheet book;
    book.LoadFromFile(dir.Write("repeat.ods", lorvane::sheettest::ZipBuilder().Add("content.xml", content).Build()));
    struct Case {
        uint64_t maxText;
        int64_t cells;  // matching cells searched
        const char* lastText;
        bool cut;  // text was left unsearched
    };
    // The cell that reaches the bound is searched as far as it goes; a
    // bound that the whole text just fills cuts nothing.
    for (const Case c :
         {Case{kMaxWorkbookText, 1000, "cat.", false}, Case{4000, 1000, "cat.", false}, Case{3999, 1000, "cat", true},
          Case{40, 10, "cat.", true}, Case{42, 10, "cat.", true}, Case{43, 11, "cat", true}, Case{2, 0, "", true}}) {
        // There are 1000 cells of 4 bytes each, 4000 in all. A bound of 4000 is just filled and
        // cuts nothing. At 3999 the last cell is searched as "cat" and still matches. At 42 the
        // eleventh cell gets "ca", which does not match, so 10 cells are counted and the last row
        // is the tenth. At 43 it gets "cat", so 11 are counted. At 2 no cell matches.
        SCOPED_TRACE(c.maxText);
        TPcreRegEx pattern = Pattern("cat");
        EXPECT_EQ(SearchWorkbook(book, pattern, nullptr, c.maxText), c.cells);
        TMatchRows rows;
        // Some text is searched before the bound in every case.
        const BoundStop expected = c.cut ? BoundStop::AfterText : BoundStop::None;
        // Starts as BeforeText, which no case expects, so the call must overwrite it, with None
        // when nothing was cut.
        BoundStop stop = BoundStop::BeforeText;
        EXPECT_EQ(SearchWorkbook(book, pattern, &rows, c.maxText, &stop), c.cells);
        EXPECT_EQ(stop, expected);
        ASSERT_EQ(rows.size(), static_cast<size_t>(c.cells));
        if (!rows.empty()) {
            EXPECT_EQ(rows[rows.size() - 1].LineText, c.lastText);
        }
        // Reset so the file path has to set the stop value on its own.
        stop = BoundStop::BeforeText;
        // Loading from the file under the same bound must agree with the in-memory model.
        EXPECT_EQ(SearchSpreadsheet(dir / "repeat.ods", SpreadsheetKind::Ods, pattern, nullptr, &stop, c.maxText),
                  c.cells);
        EXPECT_EQ(stop, expected);
    }
}
