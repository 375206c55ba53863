/*
 * Tests the in-memory sheet model and the reader base class. TSpreadSheetCells stores cells by
 * column and row, grows its counts from the highest stored position, shares reused texts by key
 * and reports the bytes it retains. TSpreadSheets creates sheets on demand, and TSpreadSheetFile's
 * default event handlers turn a reader's sheet, cell, width and dimension events into that model.
 * ScriptReader plays a fixed event sequence, so these handlers can be checked without a real file
 * format.
 */
#include <gtest/gtest.h>

#include <string>

#include "spreadsheets/model/columnletters.h"
#include "spreadsheets/model/sheeterror.h"
#include "spreadsheets/model/spreadsheetfile.h"
#include "tests/support/testsupport.h"

using namespace lorvane::spreadsheets;

namespace {

Variant W(const char16_t* s) { return Variant::Wide(s); }

// Takes SetCellValue's arguments with the alignment moved last, so most calls give only a position
// and a value.
void Store(TSpreadSheetCells& cells, int col, int row, const Variant& v, int fmt = -1,
           TLVICellType type = TLVICellType::ictString, TAlignment align = TAlignment::taLeftJustify) {
    cells.SetCellValue(col, row, v, align, fmt, type);
}

}  // namespace

TEST(SheetCells, EmptySheetHasNoExtentAndAnswersNull) {
    TSpreadSheetCells cells;
    EXPECT_EQ(cells.ColCount(), 0);
    EXPECT_EQ(cells.RowCount(), 0);
    EXPECT_TRUE(cells.GetCellValue(0, 0).IsNull());
    // Negative positions read as Null instead of raising.
    EXPECT_TRUE(cells.GetCellValue(-1, -1).IsNull());
}

TEST(SheetCells, CountsFollowTheHighestStoredPosition) {
    TSpreadSheetCells cells;
    // Counts are the highest index plus one, so column 3 makes ColCount 4, and the skipped columns
    // read as Null.
    Store(cells, 3, 0, W(u"x"));
    EXPECT_EQ(cells.ColCount(), 4);
    EXPECT_EQ(cells.RowCount(), 1);
    for (int c = 0; c < 3; ++c) EXPECT_TRUE(cells.GetCellValue(c, 0).IsNull()) << c;
    EXPECT_EQ(cells.GetCellValue(3, 0), W(u"x"));
    // One row and one column beyond the counts read safely as Null.
    EXPECT_TRUE(cells.GetCellValue(4, 1).IsNull());

    // Null and Empty values do not move the counts, even at 9,9. An empty wide text is a stored
    // value, so it extends the rows to 6.
    Store(cells, 0, 0, Variant::Null());
    Store(cells, 9, 9, Variant::Empty());
    EXPECT_EQ(cells.ColCount(), 4);
    EXPECT_EQ(cells.RowCount(), 1);
    Store(cells, 0, 5, W(u""));
    EXPECT_EQ(cells.RowCount(), 6);
    EXPECT_EQ(cells.GetCellValue(0, 5), W(u""));
}

TEST(SheetCells, LaterReportReplacesAllFourFields) {
    TSpreadSheetCells cells;
    Store(cells, 1, 1, W(u"first"), 3, TLVICellType::ictString, TAlignment::taCenter);
    Store(cells, 2, 2, Variant::Integer(7));
    // Out of order: the same position reported again after another cell.
    Store(cells, 1, 1, Variant::Double(2.5), 9, TLVICellType::ictDecimal, TAlignment::taRightJustify);
    TLVICell cell;
    ASSERT_TRUE(cells.GetCell(1, 1, cell));
    EXPECT_EQ(cell.Value, Variant::Double(2.5));
    EXPECT_EQ(cell.FormatIndex, 9);
    EXPECT_EQ(cell.CellType, TLVICellType::ictDecimal);
    EXPECT_EQ(cell.Alignment, TAlignment::taRightJustify);
    // The count staying at 2 shows that the repeated position replaced its cell instead of adding
    // a second entry.
    EXPECT_EQ(cells.StoredCells(), 2u);
}

TEST(SheetCells, KeepsEveryValueType) {
    TSpreadSheetCells cells;
    const Variant values[] = {W(u"w\u00e9"),        Variant::Ansi("a\xe9"), Variant::Integer(-42),
                              Variant::Double(0.1), Variant::Boolean(true), Variant::DateTime(40179.5)};
    int row = 0;
    for (const Variant& v : values) Store(cells, 0, row++, v);
    row = 0;
    for (const Variant& v : values) {
        const Variant got = cells.GetCellValue(0, row++);
        EXPECT_EQ(got, v);
        // Each type comes back as itself, so a Double does not turn into an Integer, nor Ansi text
        // into wide text.
        EXPECT_EQ(got.Type(), v.Type());
    }
    // Ansi text keeps its bytes; 0xE9 is not converted.
    EXPECT_EQ(cells.GetCellValue(0, 1).AnsiText(), "a\xe9");

    // Long and empty texts, blocks filled past their end, and cells added
    // after a load ended.
    const std::u16string longText(70000, u'L');
    // Row 0 gains 5000 cells before Compact, every seventh an empty text. The cells written after
    // it must still read back beside a 70000-character text.
    for (int c = 0; c < 5000; ++c) Store(cells, c + 1, 0, W(c % 7 == 0 ? u"" : u"some text here"));
    Store(cells, 0, 10, Variant::Wide(longText));
    cells.Compact();
    Store(cells, 1, 10, W(u"after"));
    Store(cells, 2, 10, Variant::Wide(std::u16string(5000, u'M')));
    for (int c = 3; c < 5000; ++c) Store(cells, c, 10, W(u"more"));
    EXPECT_EQ(cells.GetCellValue(0, 10), Variant::Wide(longText));
    EXPECT_EQ(cells.GetCellValue(1, 10), W(u"after"));
    EXPECT_EQ(cells.GetCellValue(2, 10).WideText().size(), 5000u);
    EXPECT_EQ(cells.GetCellValue(4999, 10), W(u"more"));
    // Column 1 is c = 0, a multiple of 7, so it holds an empty text. Column 4999 is c = 4998 = 7 *
    // 714, also empty, while column 5000 is c = 4999, which is not.
    EXPECT_EQ(cells.GetCellValue(1, 0), W(u""));
    EXPECT_EQ(cells.GetCellValue(4999, 0), W(u""));
    EXPECT_EQ(cells.GetCellValue(5000, 0), W(u"some text here"));
}

TEST(SheetCells, FarCellCostsOneSlotAndOutOfRangeIsDropped) {
    TSpreadSheetCells cells;
    // Row index 1048575 gives RowCount 1048576. Yet after Compact the sheet retains under 4096
    // bytes, so the empty rows above cost no storage of their own.
    EXPECT_TRUE(cells.SetCellValue(5, 1048575, W(u"far"), TAlignment::taLeftJustify, -1, TLVICellType::ictString));
    EXPECT_EQ(cells.RowCount(), 1048576);
    cells.Compact();
    EXPECT_LT(cells.RetainedBytes(), 4096u);
    struct Pos {
        int col, row;
    };
    // Positions are valid for columns 0 to 16383 and rows 0 to 1048575. Outside them SetCellValue
    // returns false and stores nothing.
    for (const Pos p : {Pos{-1, 0}, Pos{0, -1}, Pos{0, 1048576}, Pos{16384, 0}})
        EXPECT_FALSE(cells.SetCellValue(p.col, p.row, W(u"x"), TAlignment::taLeftJustify, -1, TLVICellType::ictString))
            << p.col << "," << p.row;
    EXPECT_EQ(cells.StoredCells(), 1u);
    EXPECT_EQ(cells.ColCount(), 6);
}

TEST(SheetCells, VisitsStoredCellsInRowThenColumnOrder) {
    TSpreadSheetCells cells;
    Store(cells, 2, 5, W(u"c"));
    Store(cells, 0, 5, W(u"b"));
    Store(cells, 7, 1, W(u"a"));
    Store(cells, 0, 9, W(u"d"));
    std::u16string order;
    // ForEachCell goes by row and then by column within the row, whatever the storing order: row
    // 1, then row 5 at columns 0 and 2, then row 9.
    cells.ForEachCell([&](int, int, const VariantView& v) { order += v.wide; });
    EXPECT_EQ(order, u"abcd");
}

TEST(SheetCells, ReusedTextIsStoredOnce) {
    TSpreadSheetCells cells;
    Variant text = Variant::Wide(std::u16string(1000, u'x'));
    // MarkReused(0) gives the text key 0, so all 100 cells share one copy. The bound allows 24
    // bytes per cell, one 2000-byte text and 1024 bytes to spare.
    text.MarkReused(0);
    for (int c = 0; c < 100; ++c) Store(cells, c, 0, text);
    cells.Compact();
    EXPECT_LT(cells.RetainedBytes(), 100 * 24 + 1000 * 2 + 1024);
    EXPECT_EQ(cells.GetCellValue(99, 0), text);
    // Without the mark every cell holds its own copy.
    TSpreadSheetCells plain;
    const Variant same = Variant::Wide(std::u16string(1000, u'x'));
    for (int c = 0; c < 100; ++c) Store(plain, c, 0, same);
    plain.Compact();
    // Without the mark, 100 separate 2000-byte copies exceed 200000 bytes.
    EXPECT_GT(plain.RetainedBytes(), 100 * 1000 * 2);
}

// Reused texts are known by the reader's key, near or far (a few cells
// naming keys far beyond the cells stored): each key's text is stored once,
// and every cell reads its own key's text, also after a later report
// replaced a cell.
TEST(SheetCells, ReusedTextsAreKnownByTheirKeys) {
    // The keys 0 and 70000 repeat, so seven entries give five distinct texts. text(key) depends on
    // key % 50 and stays under 60 characters.
    const uint32_t keys[] = {0, 1, 70000, 4000000000u, 5, 70000, 0};
    TSpreadSheetCells cells;
    const auto text = [](uint32_t key) { return u"text of " + std::u16string(key % 50 + 1, u'k') + u"#"; };
    int col = 0;
    for (int round = 0; round < 3; ++round) {
        // Three rounds of seven keys fill columns 0 to 20 and leave col at 21.
        for (const uint32_t key : keys) Store(cells, col++, 0, Variant::Wide(text(key)).MarkReused(key));
    }
    // Column 20 gets a text that is not reused, and column 21 then reuses key 1 after that
    // replacement.
    Store(cells, col - 1, 0, Variant::Wide(u"replaced"));
    Store(cells, col, 0, Variant::Wide(text(1)).MarkReused(1));
    for (int c = 0; c < col - 1; ++c) {
        // Column c was stored with keys[c % 7].
        const uint32_t key = keys[static_cast<size_t>(c) % std::size(keys)];
        EXPECT_EQ(cells.GetCellValue(c, 0), Variant::Wide(text(key))) << c;
    }
    EXPECT_EQ(cells.GetCellValue(col - 1, 0), W(u"replaced"));
    EXPECT_EQ(cells.GetCellValue(col, 0), Variant::Wide(text(1)));
    cells.Compact();
    // Five texts of at most 60 characters, and one not reused.
    EXPECT_LT(cells.RetainedBytes(), (col + 1) * 24 + 6 * 60 * 2 + 1024);
}

TEST(SheetCells, ClearForgetsCellsAndDimensions) {
    TSpreadSheetCells cells;
    Store(cells, 1, 1, W(u"x"));
    // LastRow and LastColumn are set apart from the counts; Clear resets them too and leaves
    // AutoExtend on.
    cells.LastRow = 4;
    cells.LastColumn = 3;
    cells.Clear();
    EXPECT_EQ(cells.ColCount() + cells.RowCount() + cells.LastRow + cells.LastColumn, 0);
    EXPECT_TRUE(cells.GetCellValue(1, 1).IsNull());
    EXPECT_TRUE(cells.AutoExtend);
}

TEST(Sheets, GetSheetAppendsOneSheetForAnyIndexPastTheEnd) {
    TSpreadSheets sheets;
    // An index past the end, even a negative one, appends exactly one sheet and returns it.
    // Captions number the sheets from 1 by position.
    TSpreadSheet* first = sheets.GetSheet(-3);
    EXPECT_EQ(sheets.Count(), 1);
    EXPECT_EQ(first->Caption, u"Sheet1");
    sheets.AddSheet();
    // With two sheets, index 5 appends only the third sheet, not sheets up to 5.
    TSpreadSheet* third = sheets.GetSheet(5);
    EXPECT_EQ(sheets.Count(), 3);
    EXPECT_EQ(third->Caption, u"Sheet3");
    EXPECT_EQ(sheets.GetSheet(0), first);
}

TEST(ColumnLetters, ReadsBijectiveBase26UpToTheLimit) {
    struct Case {
        const char* letters;
        int expected;
    };
    // The result is a 0-based index, or -1 when the index reaches the limit or a non-letter
    // appears. SR is 19 * 26 + 18 = 512, which is index 511, and SS would be 512, which is the
    // limit. Lower case is accepted, and an empty text gives 0.
    const Case cases[] = {{"A", 0},
                          {"Z", 25},
                          {"AA", 26},
                          {"SR", 511},
                          {"SS", -1},
                          {"AAA", -1},
                          {"", 0},
                          {"a", 0},
                          {"A1", -1},
                          {"sr", 511},
                          {"ZZZZZZZZZZZZZZZ", -1}};
    for (const Case& c : cases) EXPECT_EQ(ColumnLettersToIndex(c.letters, 512), c.expected) << c.letters;
    // XFD is the last of 16384 columns, index 16383.
    EXPECT_EQ(ColumnLettersToIndex("XFD", 16384), 16383);
}

namespace {

// A reader that reports a fixed script of events, as the real ones do.
class ScriptReader : public TSpreadSheetFile {
public:
    // The base LoadFromFile runs first, so a bad name raises before any event is played.
    void LoadFromFile(const std::string& fileName) override {
        TSpreadSheetFile::LoadFromFile(fileName);
        LoadScope scope(*this);
        bool skip = false;
        // The default handler appends one sheet per event in arrival order, so "Second" becomes
        // sheet 0 although its number is larger.
        OnSheet(*this, u"Second", 5, skip);
        OnSheet(*this, u"First", 2, skip);
        // Lands in sheet 1 at column 3, row 2, which is read back below as GetCellValue(3, 2).
        OnCellValue(*this, 1, 2, 3, -1, Variant::Wide(u"v"), TAlignment::taLeftJustify, TLVICellType::ictString);
        // Row -1 lies outside the sheet, so this cell is dropped.
        OnCellValue(*this, 0, -1, 0, -1, Variant::Wide(u"dropped"), TAlignment::taLeftJustify, TLVICellType::ictString);
        // Width 77 for column 2 of sheet 0 pads the earlier columns with 0.
        OnColumnWidth(*this, 0, 2, 77);
        // Sets LastRow to 10 and LastColumn to 20 on sheet 0.
        OnDimensions(*this, 0, 0, 10, 0, 20);
    }
};

}  // namespace

TEST(SpreadSheetFile, DefaultHandlersBuildTheModelInArrivalOrder) {
    lorvane::testsupport::TempDir dir;
    const std::string path = dir.Write("book.bin", "x");
    ScriptReader reader;
    reader.LoadFromFile(path);
    ASSERT_EQ(reader.Sheets.Count(), 2);
    EXPECT_EQ(reader.Sheets.GetSheet(0)->Caption, u"Second");
    EXPECT_EQ(reader.Sheets.GetSheet(1)->Caption, u"First");
    const TSpreadSheet* second = reader.Sheets.GetSheet(1);
    EXPECT_EQ(second->Cells.GetCellValue(3, 2), Variant::Wide(u"v"));
    const TSpreadSheet* first = reader.Sheets.GetSheet(0);
    EXPECT_EQ(first->Cells.StoredCells(), 0u);
    EXPECT_EQ(first->ColumnWidths, (std::vector<int>{0, 0, 77}));
    EXPECT_EQ(first->Cells.LastRow, 10);
    EXPECT_EQ(first->Cells.LastColumn, 20);
    EXPECT_EQ(first->Cells.RowCount(), 0);  // dimensions do not move the counts
    EXPECT_EQ(reader.FileName, path);

    // A second load starts from an empty workbook.
    reader.LoadFromFile(path);
    EXPECT_EQ(reader.Sheets.Count(), 2);
}

TEST(SpreadSheetFile, BadNamesRaiseAndLeaveTheWorkbookAlone) {
    lorvane::testsupport::TempDir dir;
    const std::string path = dir.Write("book.bin", "x");
    ScriptReader reader;
    reader.LoadFromFile(path);
    struct Case {
        std::string name;
        std::string_view message;
    };
    // A blank or whitespace-only name, a missing path and a directory each raise. The earlier
    // load's two sheets and file name remain after each.
    const Case cases[] = {{"", kFileNotDefined},
                          {" \t \r\n", kFileNotDefined},
                          {dir / "missing.xlsx", kFileDoesNotExist},
                          {dir.path(), kFileDoesNotExist}};
    for (const Case& c : cases) {
        try {
            reader.LoadFromFile(c.name);
            ADD_FAILURE() << "no error for '" << c.name << "'";
        } catch (const ESpreadSheetError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        EXPECT_EQ(reader.Sheets.Count(), 2);
        EXPECT_EQ(reader.FileName, path);
    }
}

TEST(SpreadSheetFile, CallerHandlerIsKeptAndRangeDropsCells) {
    lorvane::testsupport::TempDir dir;
    const std::string path = dir.Write("book.bin", "x");
    ScriptReader reader;
    int sheets = 0;
    // A caller's OnSheet handler takes the place of the default, so these sheet events add no
    // sheets.
    reader.OnSheet = [&](TCustomSpreadSheetFile&, const std::u16string&, int, bool&) { ++sheets; };
    // Range drops the cell at column 3, which lies past LastCol 2.
    reader.Range.LastCol = 2;
    reader.LoadFromFile(path);
    EXPECT_EQ(sheets, 2);
    // No sheet was added by the caller's handler; the cell past LastCol is
    // dropped, yet GetSheet still made the sheet it was aimed at.
    ASSERT_EQ(reader.Sheets.Count(), 1);
    EXPECT_EQ(reader.Sheets.GetSheet(0)->Cells.StoredCells(), 0u);
}
