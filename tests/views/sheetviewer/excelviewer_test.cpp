/*
 * Exercises the spreadsheet viewer window, which reads the main window's FileToView when FormShow
 * runs and builds one tab page with one grid per sheet. It then moves to the cell named by
 * CellRef, highlights cells matching the main window's regex, and steps through the matches with
 * Next and Previous. The Viewer fixture builds a main window whose search is a case-less, ungreedy
 * "apple", then opens workbooks either from fixture files or from books written to a temp folder.
 * Grid cells are 1-based, with row 0 and column 0 as the fixed title cells.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <filesystem>
#include <memory>

#include "app/gui/mainwindow.h"
#include "app/gui/matchlistmodel.h"
#include "app/search/pcreregex.h"
#include "spreadsheets/model/cellrefparts.h"
#include "tests/app/gui/fakeservices.h"
#include "tests/support/testsupport.h"
#include "tests/views/sheetviewer/sheetbooks.h"
#include "views/sheetviewer/excelviewer.h"
#include "views/sheetviewer/sheetgriddelegate.h"
#include "views/sheetviewer/sheetgridmodel.h"
#include "views/sheetviewer/sheetviewer.h"

using lorvane::sheetviewtest::Sheet;
using lorvane::sheetviewtest::Xlsx;

namespace {

// A main window whose last search looked for `pattern`, and a viewer on a
// workbook.
class Viewer : public ::testing::Test {
protected:
    void SetUp() override {
        // The window must exist before Search, since the regex lives on it.
        win.Make();
        Search("apple");
    }
    void Search(const std::string& pattern) {
        lorvane::app::search::TPcreRegEx& re = win.w->PcreRegEx1();
        // The viewer reads this regex when it colours cells and when it steps, so a later Search
        // call changes what the next click finds.
        re.SetRegEx(pattern);
        re.SetOptions(lorvane::app::search::preCaseLess | lorvane::app::search::preUnGreedy);
    }
    // Opens `path` as FormShow does when the window shows.
    lorvane::TfrmExcelviewer& Open(const std::string& path, const std::string& cellRef = {}) {
        win.w->FileToView = path;
        // Replacing the unique_ptr destroys the previous viewer, so a test can call Open several
        // times in a row.
        viewer = std::make_unique<lorvane::TfrmExcelviewer>(*win.w);
        viewer->CellRef = cellRef;
        // FormShow reads FileToView and CellRef, so both must be set before it runs.
        viewer->FormShow();
        return *viewer;
    }
    std::string Book(const std::vector<Sheet>& sheets) { return dir.Write("book.xlsx", Xlsx(sheets)); }
    static std::string Fixture(const char* name) {
        return lorvane::testsupport::TestData(std::string("sheetviewer/") + name);
    }
    // Row and column of the current cell of the grid on show.
    std::pair<int, int> Current() const {
        // Returns the pair as (row, column), the order Cell has in every Current() comparison.
        // Cells() takes column first instead.
        return {lorvane::TfrmExcelviewer::Row(viewer->CurrentGrid), lorvane::TfrmExcelviewer::Col(viewer->CurrentGrid)};
    }

    lorvane::guitest::Environment env;
    lorvane::guitest::Window win;
    lorvane::testsupport::TempDir dir;
    std::unique_ptr<lorvane::TfrmExcelviewer> viewer;
};

using Cell = std::pair<int, int>;

// A sheet of `cols` columns with `text` in row 1 of each.
Sheet Wide(int cols, const std::string& text) {
    Sheet s{"Wide", {}};
    for (int c = 1; c <= cols; ++c) {
        std::string letters;
        // Builds the column title in bijective base 26. For example, 28 gives (27 % 26) = 1, which
        // is 'B', then n = 27 / 26 = 1, which gives 'A', so the title is "AB". For 26 it gives 'Z'
        // and then stops, because (25 / 26) = 0.
        for (int n = c; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
        s.cells.emplace_back(letters + "1", text);
    }
    return s;
}

}  // namespace

TEST_F(Viewer, WindowAsDesigned) {
    // Constructed without FormShow, so this checks the designed state, with no pages.
    lorvane::TfrmExcelviewer v(*win.w);
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Excel File Viewer"));
    EXPECT_EQ(v.size(), QSize(725, 523));
    EXPECT_TRUE(v.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(v.cmdPrev->text(), QStringLiteral("&Previous Match"));
    EXPECT_EQ(v.cmdNext->text(), QStringLiteral("&Next Match"));
    EXPECT_EQ(v.cmdClose->text(), QStringLiteral("&Close"));
    EXPECT_EQ(v.chkAutosize->text(), QStringLiteral("&Auto-size columns"));
    EXPECT_FALSE(v.chkAutosize->isChecked());
    EXPECT_EQ(v.PageControl1->count(), 0);
    // Centred on the 1280 x 1024 test screen.
    EXPECT_EQ(v.pos(), QPoint((1280 - 725) / 2, (1024 - 523) / 2));
    // Esc closes, as Close does.
    v.show();
    QApplication::processEvents();
    // Process events first so the window is really shown before the key arrives.
    QTest::keyClick(&v, Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
    v.show();
    v.cmdClose->click();
    EXPECT_FALSE(v.isVisible());
}

TEST_F(Viewer, ShowsEverySheetOfAnXlsWorkbook) {
    lorvane::platform::SetLocale(lorvane::platform::LocaleInfo{});
    win.w->Settings.ViewerFontName = "DejaVu Sans";
    win.w->Settings.ViewerFontSize = 11;
    lorvane::TfrmExcelviewer& v = Open(Fixture("book.xls"));
    // SheetCount and the number of tab pages agree once FormShow has loaded the book.
    ASSERT_EQ(v.SheetCount, 2);
    ASSERT_EQ(v.PageControl1->count(), 2);
    EXPECT_EQ(v.PageControl1->widget(0)->objectName(), QStringLiteral("Tab1"));
    EXPECT_EQ(v.PageControl1->widget(1)->objectName(), QStringLiteral("Tab2"));
    EXPECT_EQ(v.PageControl1->tabText(0), QStringLiteral("Fruit"));
    EXPECT_EQ(v.PageControl1->tabText(1), QStringLiteral("Second"));

    QTableView* grid = v.Grid(1);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->objectName(), QStringLiteral("Grid1"));
    EXPECT_EQ(grid->parentWidget(), v.PageControl1->widget(0));
    // The model counts only data cells; the fixed row and column come from the header data.
    EXPECT_EQ(grid->model()->rowCount(), 14);
    EXPECT_EQ(grid->model()->columnCount(), 28);
    // LibreOffice writes TRUE and FALSE into .xls files as numbers.
    const std::pair<Cell, std::string> cells[] = {
        {{1, 1}, "apple"},      {{2, 1}, "3.14"}, {{3, 1}, "-12"},   {{4, 1}, "1,234"}, {{5, 1}, "1E5"},
        {{6, 1}, "1.00"},       {{7, 1}, "0.00"}, {{2, 2}, "-2.50"}, {{1, 3}, "pear"},  {{28, 3}, "apple tart"},
        {{2, 14}, "apple pie"}, {{3, 14}, ""},    {{1, 0}, "A"},     {{26, 0}, "Z"},    {{27, 0}, "AA"},
        {{28, 0}, "AB"},        {{0, 1}, "1"},    {{0, 14}, "14"},   {{0, 0}, ""},
    };
    // Cells takes (grid, column, row), so {28, 3} is AB3 and {0, 14} is the title of row 14.
    for (const auto& [at, text] : cells)
        EXPECT_EQ(lorvane::TfrmExcelviewer::Cells(grid, at.first, at.second), text) << at.first << "," << at.second;
    // Two paragraphs are two lines on screen.
    EXPECT_EQ(grid->model()->index(1, 0).data().toString(), QStringLiteral("Line one\nLine two"));
    EXPECT_EQ(grid->model()->headerData(27, Qt::Horizontal).toString(), QStringLiteral("AB"));
    EXPECT_EQ(grid->model()->headerData(13, Qt::Vertical).toString(), QStringLiteral("14"));

    // Fonts: the fixed cells bold at 8 points, the others the viewer font.
    EXPECT_EQ(grid->font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(grid->font().pointSize(), 11);
    EXPECT_TRUE(grid->horizontalHeader()->font().bold());
    EXPECT_EQ(grid->horizontalHeader()->font().pointSize(), 8);
    EXPECT_TRUE(grid->verticalHeader()->font().bold());

    // No editing and no range selection; rows and columns can be resized.
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(grid->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    EXPECT_EQ(grid->verticalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    // 64 pixels is the width every column gets when auto-size is off; later tests compare against
    // it.
    EXPECT_EQ(grid->columnWidth(0), 64);

    // Opened without a cell: the first page, at A1.
    EXPECT_EQ(v.PageControl1->currentIndex(), 0);
    EXPECT_EQ(v.CurrentGrid, grid);
    EXPECT_EQ(Current(), Cell(1, 1));
    // FormShow shows a wait cursor while loading; it must be gone again afterwards.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Viewer, NumbersAreRightAlignedFixedCellsIncluded) {
    lorvane::TfrmExcelviewer& v = Open(Fixture("book.xls"));
    QTableView* grid = v.Grid(1);
    const std::pair<Cell, Qt::Alignment> cases[] = {
        {{2, 1}, Qt::AlignRight},  // 3.14
        {{3, 1}, Qt::AlignRight},  // -12
        {{4, 1}, Qt::AlignLeft},   // 1,234
        {{5, 1}, Qt::AlignLeft},   // 1E5
        {{1, 1}, Qt::AlignLeft},   // apple
        {{0, 7}, Qt::AlignRight},  // row number
        {{3, 0}, Qt::AlignLeft},   // column letter
    };
    for (const auto& [at, expected] : cases) {
        Qt::Alignment a = Qt::AlignCenter;
        // GridGetAlignment takes (grid, row, column) and writes its answer into a, so the case
        // table's column-first pairs are swapped here. Starting from AlignCenter shows that every
        // case is actually written.
        v.GridGetAlignment(grid, at.second, at.first, a);
        EXPECT_EQ(a, expected) << at.first << "," << at.second;
    }
    // What the grid and its fixed row and column are given to draw.
    const auto alignment = [](const QVariant& value) {
        // Masks out vertical flags, because only the horizontal part carries the numeric decision.
        return Qt::Alignment(value.toInt()) & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(alignment(grid->model()->index(0, 1).data(Qt::TextAlignmentRole)), Qt::AlignRight);
    EXPECT_EQ(alignment(grid->model()->index(0, 3).data(Qt::TextAlignmentRole)), Qt::AlignLeft);
    EXPECT_EQ(alignment(grid->model()->headerData(4, Qt::Vertical, Qt::TextAlignmentRole)), Qt::AlignRight);
    EXPECT_EQ(alignment(grid->model()->headerData(4, Qt::Horizontal, Qt::TextAlignmentRole)), Qt::AlignLeft);
}

TEST_F(Viewer, TheSameWorkbookInEveryFormat) {
    for (const char* name : {"book.xls", "book.xlsx", "book.ods"}) {
        SCOPED_TRACE(name);
        // "S2-C7" names sheet 2, cell C7. The sheet prefix picks the page and is stripped, leaving
        // CellRef "C7".
        lorvane::TfrmExcelviewer& v = Open(Fixture(name), "S2-C7");
        ASSERT_EQ(v.SheetCount, 2);
        EXPECT_EQ(v.PageControl1->tabText(0), QStringLiteral("Fruit"));
        EXPECT_EQ(lorvane::TfrmExcelviewer::Cells(v.Grid(1), 28, 3), "apple tart");
        EXPECT_EQ(lorvane::TfrmExcelviewer::Cells(v.Grid(1), 2, 14), "apple pie");
        EXPECT_EQ(lorvane::TfrmExcelviewer::Cells(v.Grid(2), 3, 7), "apple");
        // Opened from S2-C7: the second page, at C7.
        EXPECT_EQ(v.PageControl1->currentIndex(), 1);
        EXPECT_EQ(v.CurrentGrid, v.Grid(2));
        // (7, 3) is row 7, column C, in Current's row-first order.
        EXPECT_EQ(Current(), Cell(7, 3));
        EXPECT_EQ(v.CellRef, "C7");
        // The first sheet keeps its own current cell.
        EXPECT_EQ(lorvane::TfrmExcelviewer::Row(v.Grid(1)), 1);
        EXPECT_EQ(lorvane::TfrmExcelviewer::Col(v.Grid(1)), 1);
    }
}

TEST_F(Viewer, PositionsOnTheCellOfTheMatchRow) {
    const std::string book = Book({Sheet{"Only", {{"A1", "x"}, {"B14", "apple"}, {"AB3", "apple"}, {"S20", "s"}}}});
    struct Case {
        const char* ref;
        Cell cell;  // row, column
    };
    const Case cases[] = {
        {"B14", {14, 2}},  {"AB3", {3, 28}},  // found through its two-letter title
        {"S5", {5, 19}},                      // column S, not a sheet prefix
        {"ZZ9", {9, 1}},                      // letters the sheet has no column for: the column stays
        {"B99", {1, 2}},                      // a row the sheet does not have: the row stays
        {"S9-C4", {1, 1}},                    // a sheet the workbook does not have: first page, A1
        {"", {1, 1}},
    };
    for (const Case& c : cases) {
        lorvane::TfrmExcelviewer& v = Open(book, c.ref);
        EXPECT_EQ(v.PageControl1->currentIndex(), 0) << c.ref;
        // Every case has one sheet, so the first page is always on show.
        EXPECT_EQ(Current(), c.cell) << c.ref;
    }
}

TEST_F(Viewer, TheCurrentCellIsInViewWhenTheWindowShows) {
    lorvane::TfrmExcelviewer& v = Open(Book({Sheet{"Far", {{"A1", "x"}, {"AZ5000", "apple"}}}}), "AZ5000");
    v.show();
    QApplication::processEvents();
    QTableView* grid = v.CurrentGrid;
    // Scrolling to the current cell must happen once the window shows, so the cell's centre lies
    // in the viewport even at AZ5000.
    EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(grid->currentIndex()).center()));
    // And so is the cell Previous steps to.
    Search("x");
    // With the search "x", the only earlier match is A1, so Previous jumps back across the whole
    // sheet and must scroll to it.
    v.cmdPrevClick();
    EXPECT_EQ(Current(), Cell(1, 1));
    EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(grid->currentIndex()).center()));
    v.close();
}

TEST_F(Viewer, APatternThatCannotRunIsReportedByTheButtons) {
    lorvane::TfrmExcelviewer& v = Open(Fixture("book.xls"));
    // An empty pattern cannot run, so the button reports the error through the main window's
    // prompts and leaves the current cell where it was.
    win.w->PcreRegEx1().SetRegEx("");
    v.cmdNext->click();
    ASSERT_EQ(win.prompts->messages.size(), 1u);
    EXPECT_EQ(win.prompts->messages[0].icon, lorvane::MsgIcon::Error);
    EXPECT_EQ(win.prompts->messages[0].caption, QStringLiteral("Lorvane"));
    EXPECT_EQ(Current(), Cell(1, 1));
}

TEST_F(Viewer, ColumnTitlesAreLookedForUpToColumn256) {
    const std::string book = Book({Wide(300, "w")});
    // IV is 9 * 26 + 22 = 256, the last column whose title is searched.
    Open(book, "IV1");  // column 256
    EXPECT_EQ(Current(), Cell(1, 256));
    // IW is 257, past that limit, so the column stays at 1 even though the grid has a column
    // titled IW.
    Open(book, "IW1");  // column 257: not looked for
    EXPECT_EQ(Current(), Cell(1, 1));
    EXPECT_EQ(lorvane::TfrmExcelviewer::Cells(viewer->CurrentGrid, 257, 0), "IW");
}

TEST_F(Viewer, AReferenceThatIsNotANumberFailsTheWindow) {
    // A sheet prefix without a number makes FormShow throw a conversion error, and the wait cursor
    // must still be restored.
    EXPECT_THROW(Open(Fixture("book.xls"), "S2-"), lorvane::spreadsheets::EConvertError);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Viewer, NextAndPreviousStepThroughTheMatchesWithoutWrapping) {
    lorvane::TfrmExcelviewer& v = Open(Fixture("book.xls"));
    ASSERT_EQ(Current(), Cell(1, 1));
    // A1 itself matches but Next starts after it.
    v.cmdNextClick();
    // Matches are taken in row order: A1, then AB3 in row 3, then B14 in row 14. Starting from A1,
    // Next therefore lands on AB3 before B14, even though B is the lower column.
    EXPECT_EQ(Current(), Cell(3, 28));
    v.cmdNext->click();
    EXPECT_EQ(Current(), Cell(14, 2));
    v.cmdNextClick();  // the last match: nothing changes
    EXPECT_EQ(Current(), Cell(14, 2));
    v.cmdPrevClick();
    EXPECT_EQ(Current(), Cell(3, 28));
    v.cmdPrev->click();
    EXPECT_EQ(Current(), Cell(1, 1));
    v.cmdPrevClick();  // the first match: nothing changes
    EXPECT_EQ(Current(), Cell(1, 1));

    // From a cell without a match, in the middle of a row.
    viewer->CurrentGrid->setCurrentIndex(viewer->CurrentGrid->model()->index(2, 5));  // F3
    v.cmdPrevClick();
    EXPECT_EQ(Current(), Cell(1, 1));
    viewer->CurrentGrid->setCurrentIndex(viewer->CurrentGrid->model()->index(2, 5));
    v.cmdNextClick();
    EXPECT_EQ(Current(), Cell(3, 28));

    // The buttons work on the page on show.
    v.PageControl1->setCurrentIndex(1);
    EXPECT_EQ(v.CurrentGrid, v.Grid(2));
    v.cmdNextClick();
    EXPECT_EQ(Current(), Cell(7, 3));
    v.cmdNextClick();
    EXPECT_EQ(Current(), Cell(7, 3));
    EXPECT_EQ(lorvane::TfrmExcelviewer::Row(v.Grid(1)), 3);
}

TEST_F(Viewer, BooleansAndNumbersOfAnXlsFile) {
    // Biff2Row writes a single row holding a number, two booleans and the text "1E5".
    lorvane::TfrmExcelviewer& v = Open(dir.Write("row.xls", lorvane::sheetviewtest::Biff2Row()));
    QTableView* grid = v.Grid(1);
    EXPECT_EQ(lorvane::TfrmExcelviewer::Cells(grid, 1, 1), "3.14");
    EXPECT_EQ(lorvane::TfrmExcelviewer::Cells(grid, 2, 1), "True");
    EXPECT_EQ(lorvane::TfrmExcelviewer::Cells(grid, 3, 1), "False");
    EXPECT_EQ(lorvane::TfrmExcelviewer::Cells(grid, 4, 1), "1E5");
    // Only the number is right-aligned; True, False and 1E5 are not numeric text.
    const Qt::Alignment expected[] = {Qt::AlignRight, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft};
    for (int c = 1; c <= 4; ++c) {
        Qt::Alignment a = Qt::AlignCenter;
        v.GridGetAlignment(grid, 1, c, a);
        EXPECT_EQ(a, expected[c - 1]) << c;
    }
    // Next matches the text the grid shows, not the stored value.
    Search("^3\\.14$");
    // Starting at A1, Previous finds no earlier match and stays put, so the first check holds
    // trivially.
    v.cmdPrevClick();
    EXPECT_EQ(Current(), Cell(1, 1));
    Search("^False$");
    v.cmdNextClick();
    // Cell(1, 3) is row 1, column 3, where False is shown.
    EXPECT_EQ(Current(), Cell(1, 3));
    Search("^True$");
    v.cmdPrevClick();
    EXPECT_EQ(Current(), Cell(1, 2));
    Search("^3\\.14$");
    v.cmdPrevClick();
    EXPECT_EQ(Current(), Cell(1, 1));
}

TEST_F(Viewer, MatchingCellsTakeTheHighlightColourButNeverTheFixedOnes) {
    // The colour value is read with red in its lowest byte, so 0x00FF00 is green and 0x0000FF is
    // red.
    win.w->Settings.ViewerHighColor = 0x00FF00;  // green
    // Case-less "A|1" matches apple, -12, 3.14 and pear, and matches the title cells too, but
    // those must stay uncoloured.
    Search("A|1");
    lorvane::TfrmExcelviewer& v = Open(Fixture("book.xls"));
    QTableView* grid = v.Grid(1);
    const QColor green(0, 255, 0);
    const QColor black(Qt::black);
    const std::pair<Cell, QColor> cases[] = {
        {{1, 1}, green},   // apple
        {{1, 3}, green},   // -12
        {{1, 2}, green},   // 3.14
        {{2, 2}, black},   // -2.50
        {{14, 3}, black},  // an empty cell
        {{0, 1}, black},   // the letter A
        {{1, 0}, black},   // the row number 1
        {{0, 0}, black},
    };
    for (const auto& [at, expected] : cases) {
        QColor color = black;
        // GridGetCellColor takes (grid, row, column) and changes color only for a matching data
        // cell.
        v.GridGetCellColor(grid, at.first, at.second, color);
        EXPECT_EQ(color, expected) << at.first << "," << at.second;
    }

    // The grid paints with that colour and without a selection fill.
    auto* delegate = dynamic_cast<lorvane::views::sheetviewer::TSheetGridDelegate*>(grid->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    QStyleOptionViewItem option;
    option.palette.setColor(QPalette::Text, black);
    option.state = QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_Enabled;
    // The delegate swaps in the highlight as the text colour and drops State_Selected, so the
    // current cell is not filled with the selection colour.
    const QStyleOptionViewItem apple = delegate->CellOption(option, grid->model()->index(0, 0));
    EXPECT_EQ(apple.palette.color(QPalette::Text), green);
    EXPECT_FALSE(apple.state.testFlag(QStyle::State_Selected));
    EXPECT_EQ(delegate->CellOption(option, grid->model()->index(1, 1)).palette.color(QPalette::Text), black);

    // An empty pattern (no search compiled) highlights nothing and does not
    // stop the painting.
    win.w->PcreRegEx1().SetRegEx("");
    QColor color = black;
    v.GridGetCellColor(grid, 1, 1, color);
    EXPECT_EQ(color, black);
}

TEST_F(Viewer, PaintsTheHighlightOnScreen) {
    win.w->Settings.ViewerHighColor = 0x0000FF;  // red
    // A large font gives enough glyph pixels for the colour count to be reliable.
    win.w->Settings.ViewerFontSize = 20;
    Search("W");
    lorvane::TfrmExcelviewer& v = Open(Book({Sheet{"Paint", {{"A1", "WWWW"}, {"B1", "MMMM"}}}}));
    v.show();
    QApplication::processEvents();
    QTableView* grid = v.Grid(1);
    const QImage image = grid->viewport()->grab().toImage();
    const auto redPixels = [&](const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Counts strongly red pixels only, which tells the highlighted text apart from the
                // black text and the grid lines.
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++n;
            }
        return n;
    };
    EXPECT_GT(redPixels(grid->visualRect(grid->model()->index(0, 0))), 0);
    EXPECT_EQ(redPixels(grid->visualRect(grid->model()->index(0, 1))), 0);
    v.close();
}

TEST_F(Viewer, TheCurrentCellIsFramedWithoutASelectionFill) {
    win.w->Settings.ViewerHighColor = 0x0000FF;  // red
    win.w->Settings.ViewerFontSize = 20;
    Search("W");
    lorvane::TfrmExcelviewer& v = Open(Book({Sheet{"Paint", {{"A1", "WWWW"}, {"B1", "MMMM"}}}}), "A1");
    v.show();
    QApplication::processEvents();
    QTableView* grid = v.Grid(1);
    grid->setFocus();
    // The same checks run with the current cell on the match A1 and then on the non-match B1.
    for (const Cell& at : {Cell{1, 1}, Cell{1, 2}}) {
        SCOPED_TRACE(at.second);
        grid->setCurrentIndex(grid->model()->index(at.first - 1, at.second - 1));
        QApplication::processEvents();
        const QImage image = grid->viewport()->grab().toImage();
        const QRect cell = grid->visualRect(grid->currentIndex());
        const QColor base = grid->palette().color(QPalette::Base);
        int frame = 0;
        int filled = 0;
        int red = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                const bool edge = x == cell.left() || y == cell.top();
                // Dark pixels on the top and left edges count as the focus frame.
                if (edge && qGray(c.rgb()) < 100) ++frame;
                // Anything blue-ish: the selection colour, or text on it.
                if (c.blue() > c.red() + 60 && c.blue() > c.green() + 30) ++filled;
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++red;
            }
        }
        // More dark edge pixels than the cell is wide means a frame on both the top edge and the
        // left edge, not just one.
        EXPECT_GT(frame, cell.width());  // the frame's top and left edges
        EXPECT_EQ(filled, 0);
        // A pixel near the bottom centre keeps the plain base colour, again showing there is no
        // selection fill.
        EXPECT_EQ(image.pixelColor(cell.center().x(), cell.bottom() - 2), base);
        EXPECT_EQ(red > 0, at.second == 1);  // the match keeps its colour on the window colour
    }
    v.close();
}

TEST_F(Viewer, AutoSizeShowsTheWidestTextWhole) {
    // Texts without a blank to wrap at and with one, at sizes whose advances
    // are not whole pixels; a two-line cell sizes to its longer line; a
    // number is right-aligned.
    const std::string book = Book({Sheet{"Fit",
                                         {{"A1", "ZORBLAXQUUX"},
                                          {"B1", "WWWWWWWWWWWWW"},
                                          {"C1", "iiiiiiiiiiiiiiiiiiiiiii"},
                                          {"D1", "short\nZORBLAX line two"},
                                          {"E1", "1234567.891"},
                                          {"F1", "x"},
                                          {"G1", "apple tart"}}}});
    // What the grid itself asks for a column to show every cell whole (as
    // resizeColumnToContents uses it).
    struct Grid : QTableView {
        using QTableView::sizeHintForColumn;
    };
    for (const int size : {9, 11}) {
        SCOPED_TRACE(size);
        win.w->Settings.ViewerFontSize = size;
        lorvane::TfrmExcelviewer& v = Open(book);
        QTableView* grid = v.Grid(1);
        // Checking the box sizes every column at once.
        v.chkAutosize->setChecked(true);
        const auto sizeHintForColumn = [grid](int c) { return (grid->*(&Grid::sizeHintForColumn))(c); };
        for (int c = 0; c < 7; ++c) {
            // Each column must be at least as wide as the grid's own hint, so no text is cut.
            EXPECT_GE(grid->columnWidth(c), sizeHintForColumn(c)) << c;
            // No more than that where the text, not the title, is the widest.
            if (c != 5) {
                // The 2-pixel slack allows for rounding when glyph advances are not whole pixels.
                EXPECT_LE(grid->columnWidth(c), sizeHintForColumn(c) + 2) << c;
            }
        }
    }
}

TEST_F(Viewer, AutoSizeFitsTheColumnsAndSwitchesTheHintsOff) {
    lorvane::TfrmExcelviewer& v = Open(Fixture("book.xls"));
    QTableView* grid = v.Grid(1);
    QModelIndex apple = grid->model()->index(0, 0);
    // Without auto-size the full text is offered as a tooltip, since narrow columns may cut it;
    // empty cells have none.
    EXPECT_EQ(apple.data(Qt::ToolTipRole).toString(), QStringLiteral("apple"));
    EXPECT_FALSE(grid->model()->index(13, 2).data(Qt::ToolTipRole).isValid());  // empty cell

    v.chkAutosize->setChecked(true);
    const QFontMetrics metrics(grid->font());
    EXPECT_GE(grid->columnWidth(27), metrics.horizontalAdvance(QStringLiteral("apple tart")));
    EXPECT_LT(grid->columnWidth(27), metrics.horizontalAdvance(QStringLiteral("apple tart")) + 20);
    // The widest line of a two-line cell.
    EXPECT_GE(grid->columnWidth(0), metrics.horizontalAdvance(QStringLiteral("Line one")));
    // A two-line cell is sized to its longer line, not to both lines laid end to end.
    EXPECT_LT(grid->columnWidth(0), metrics.horizontalAdvance(QStringLiteral("Line one\nLine two")));
    // An empty column is as wide as its title.
    EXPECT_LT(grid->columnWidth(10), 30);
    EXPECT_GT(grid->columnWidth(10), 0);
    // Once the columns fit their text the tooltips are switched off.
    EXPECT_FALSE(apple.data(Qt::ToolTipRole).isValid());
    // The second sheet's grid, made after the click, is sized as it is made.
    EXPECT_GT(v.Grid(2)->columnWidth(2), 0);
    EXPECT_LT(v.Grid(2)->columnWidth(2), 64);
    EXPECT_FALSE(v.Grid(2)->model()->index(6, 2).data(Qt::ToolTipRole).isValid());
    // Shown again with the box checked, the new grids are sized too.
    v.FormShow();
    EXPECT_LT(v.Grid(2)->columnWidth(2), 64);
    EXPECT_FALSE(v.Grid(1)->model()->index(0, 0).data(Qt::ToolTipRole).isValid());
    grid = v.Grid(1);

    apple = grid->model()->index(0, 0);
    v.chkAutosize->setChecked(false);
    // Unchecking puts every column back to the 64-pixel default and brings the tooltips back.
    for (int c = 0; c < 28; ++c) EXPECT_EQ(grid->columnWidth(c), 64) << c;
    EXPECT_EQ(v.Grid(2)->columnWidth(2), 64);
    EXPECT_EQ(apple.data(Qt::ToolTipRole).toString(), QStringLiteral("apple"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Viewer, ButtonsKeepTheirPlaceWhenTheWindowIsResized) {
    lorvane::TfrmExcelviewer& v = Open(Fixture("book.xls"));
    v.resize(1000, 700);
    v.show();
    QApplication::processEvents();
    // The button panel is centred horizontally and sits 50 pixels above the bottom of the window.
    EXPECT_EQ(v.pnlButtons->pos(), QPoint(1000 / 2 - v.pnlButtons->width() / 2, 650));
    EXPECT_EQ(v.PageControl1->geometry(), QRect(0, 0, 1000, 635));
    v.close();
}

TEST_F(Viewer, OnAnEightHundredPixelScreenTheWindowOpensAtTheTop) {
    win.w->FileToView = Fixture("book.xls");
    viewer = std::make_unique<lorvane::TfrmExcelviewer>(*win.w);
    // Must be called before FormShow, which is where the screen width picks the layout.
    viewer->UseScreenWidth(800);
    viewer->FormShow();
    EXPECT_EQ(viewer->pos().y(), 0);
    // At 800 pixels the window opens at the top at 800 x 575, with the page control and the
    // buttons placed to fit.
    EXPECT_EQ(viewer->size(), QSize(800, 575));
    EXPECT_EQ(viewer->PageControl1->size(), QSize(790, 475));
    EXPECT_EQ(viewer->pnlButtons->pos(), QPoint(170, 490));
    // Showing the window keeps that layout.
    viewer->show();
    QApplication::processEvents();
    EXPECT_EQ(viewer->PageControl1->size(), QSize(790, 475));
    EXPECT_EQ(viewer->pnlButtons->pos(), QPoint(170, 490));
    viewer->close();

    // Any other width leaves the designed size.
    Open(Fixture("book.xls"));
    // Open builds a new viewer without UseScreenWidth, so the designed size stays.
    EXPECT_EQ(viewer->size(), QSize(725, 523));
}

TEST_F(Viewer, AWorkbookThatCannotBeReadShowsNoSheet) {
    // Bytes that are not a workbook, plain text, missing files of two kinds, and an empty path:
    // each one must make FormShow throw.
    const std::string cases[] = {
        dir.Write("bad.xls", std::string(4096, '\xD0')),
        dir.Write("text.xls", "not a workbook at all"),
        dir / "missing.xlsx",
        dir / "missing.ods",
        "",
    };
    for (const std::string& path : cases) {
        win.w->FileToView = path;
        lorvane::TfrmExcelviewer v(*win.w);
        EXPECT_THROW(v.FormShow(), std::exception) << path;
        EXPECT_EQ(v.PageControl1->count(), 0) << path;
        EXPECT_EQ(v.CurrentGrid, nullptr);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << path;
        // With no grid, both buttons must do nothing rather than fail.
        v.cmdNextClick();  // nothing to step through
        v.cmdPrevClick();
    }
}

// A factory without a reader for the kind fails the window as a reader that
// cannot read the workbook does.
TEST_F(Viewer, NoReaderFromTheFactoryFailsLikeAReader) {
    win.w->FileToView = Fixture("book.xlsx");
    lorvane::TfrmExcelviewer v(*win.w);
    // The factory hook picks the reader by kind; returning null must behave like a reader that
    // fails.
    v.MakeReader = [](lorvane::app::search::SpreadsheetKind) {
        return std::unique_ptr<lorvane::spreadsheets::TSpreadSheetFile>();
    };
    EXPECT_THROW(v.FormShow(), std::exception);
    EXPECT_EQ(v.PageControl1->count(), 0);
    EXPECT_EQ(v.CurrentGrid, nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    v.cmdNextClick();
    v.cmdPrevClick();
}

TEST_F(Viewer, ShowingAgainReplacesThePages) {
    lorvane::TfrmExcelviewer& v = Open(Fixture("book.xls"));
    // A workbook that fails leaves no page of the one before.
    win.w->FileToView = dir / "gone.xls";
    // A failing FormShow clears the pages of the book shown before, and SheetCount drops to 0.
    EXPECT_THROW(v.FormShow(), std::exception);
    EXPECT_EQ(v.SheetCount, 0);
    EXPECT_EQ(v.PageControl1->count(), 0);
    // Toggling auto-size with no grids must not fail.
    v.chkAutosize->setChecked(true);
    v.chkAutosize->setChecked(false);

    win.w->FileToView = Book({Sheet{"New", {{"A1", "apple"}}}});
    v.FormShow();
    EXPECT_EQ(v.SheetCount, 1);
    EXPECT_EQ(v.PageControl1->count(), 1);
    EXPECT_EQ(v.PageControl1->tabText(0), QStringLiteral("New"));
    // Grid returns nullptr for a sheet number past those shown.
    EXPECT_EQ(v.Grid(2), nullptr);
    EXPECT_EQ(v.CurrentGrid, v.Grid(1));
}

TEST_F(Viewer, EmptySheetsAndFarCells) {
    // A sheet without cells: a grid of the fixed cells only.
    lorvane::TfrmExcelviewer& v =
        Open(Book({Sheet{"Empty", {}}, Sheet{"Far", {{"A1048576", "apple"}, {"SR1", "x"}}}}), "S1-A1");
    EXPECT_EQ(v.SheetCount, 2);
    EXPECT_EQ(v.Grid(1)->model()->rowCount(), 0);
    // An empty sheet has no current index, so Row and Col report 0.
    EXPECT_EQ(Current(), Cell(0, 0));
    v.cmdNextClick();
    v.cmdPrevClick();
    // Auto-size and both buttons must also work on a grid with only its title cells.
    v.chkAutosize->setChecked(true);
    EXPECT_EQ(Current(), Cell(0, 0));

    // One cell far from the origin costs one cell, and Next finds it.
    Open(Book({Sheet{"Far", {{"A1048576", "apple"}, {"SR1", "x"}}}}), "SR1");
    // The grid spans to the farthest cell: A1048576 sets the rows and SR1 sets the columns, since
    // SR is 19 * 26 + 18 = 512.
    EXPECT_EQ(viewer->CurrentGrid->model()->rowCount(), 1048576);
    EXPECT_EQ(viewer->CurrentGrid->model()->columnCount(), 512);
    // Column 512 lies beyond the 256 titles that are searched, so the column stays at 1.
    EXPECT_EQ(Current(), Cell(1, 1));  // SR is past column 256
    viewer->cmdNextClick();
    EXPECT_EQ(Current(), Cell(1048576, 1));
    Open(Book({Sheet{"Far", {{"A1048576", "apple"}}}}), "A1048576");
    EXPECT_EQ(Current(), Cell(1048576, 1));
}

TEST_F(Viewer, TheWidestSheetIsSizedAndSteppedThrough) {
    lorvane::TfrmExcelviewer& v = Open(dir.Write("wide.ods", lorvane::sheetviewtest::WideOds("apple")));
    QTableView* grid = v.Grid(1);
    ASSERT_EQ(grid->model()->columnCount(), 16384);
    EXPECT_EQ(lorvane::TfrmExcelviewer::Cells(grid, 16384, 0), "XFD");
    v.chkAutosize->setChecked(true);
    // Every column of 16384 is sized, the last one the same as the first, and not left at the
    // default width.
    EXPECT_EQ(grid->columnWidth(16383), grid->columnWidth(0));
    EXPECT_NE(grid->columnWidth(0), 64);
    v.chkAutosize->setChecked(false);
    EXPECT_EQ(grid->columnWidth(16383), 64);
    // Index (0, 16382) is column 16383, so Next lands on the last column (XFD) and then stops
    // there.
    grid->setCurrentIndex(grid->model()->index(0, 16382));
    v.cmdNextClick();
    EXPECT_EQ(Current(), Cell(1, 16384));
    v.cmdNextClick();
    EXPECT_EQ(Current(), Cell(1, 16384));
}

TEST_F(Viewer, PagesAreBoundedForWorkbooksOfThousandsOfSheets) {
    // A fresh viewer caps the pages at 1000.
    EXPECT_EQ(lorvane::TfrmExcelviewer(*win.w).MaxPages, 1000);
    const std::string book =
        Book({Sheet{"One", {{"A1", "a"}}}, Sheet{"Two", {{"A1", "b"}}}, Sheet{"Three", {{"A1", "apple"}}}});
    win.w->FileToView = book;
    viewer = std::make_unique<lorvane::TfrmExcelviewer>(*win.w);
    // Set before FormShow, so only the first two of the three sheets get pages.
    viewer->MaxPages = 2;
    viewer->CellRef = "S3-A1";  // past the pages shown: the first page
    viewer->FormShow();
    EXPECT_EQ(viewer->SheetCount, 2);
    EXPECT_EQ(viewer->PageControl1->count(), 2);
    EXPECT_EQ(viewer->PageControl1->tabText(1), QStringLiteral("Two"));
    EXPECT_EQ(viewer->PageControl1->currentIndex(), 0);
    EXPECT_EQ(Current(), Cell(1, 1));
}

TEST_F(Viewer, SheetCaptionsAreShownInTheCodePageAsTheyAre) {
    lorvane::TfrmExcelviewer& v = Open(Book({Sheet{"R&amp;D caf\xC3\xA9 \xE2\x80\x94 \xE4\xB8\xAD", {{"A1", "x"}}}}));
    // The entity in the stored name comes through as one ampersand, doubled so the tab does not
    // read it as a shortcut mark. The last character becomes '?'.
    EXPECT_EQ(v.PageControl1->tabText(0), QString::fromUtf8("R&&D caf\xC3\xA9 \xE2\x80\x94 ?"));
}

TEST_F(Viewer, RealWorkbooksOpenOrFailWithTheirError) {
    const char* names[] = {"xls/poi_SampleSS.xls",      "xls/tika_testEXCEL_95.xls", "xls/poi_password.xls",
                           "xlsx/poi_SampleSS.xlsx",    "xlsx/poi_Booleans.xlsx",    "xlsx/cc_zipbomb.xlsx",
                           "xlsx/poi_poc-xmlbomb.xlsx", "ods/poi_SampleSS.ods",      "ods/xlrd_sample.ods"};
    for (const char* name : names) {
        const std::string path = lorvane::testsupport::SharedFixture(name);
        // An empty path means the shared fixture is not present, so the case is skipped.
        if (path.empty()) continue;
        SCOPED_TRACE(name);
        try {
            // Each book must either open fully, with one page per sheet, or throw an error whose
            // message is not empty; in both cases the cursor is restored.
            lorvane::TfrmExcelviewer& v = Open(path, "A1");
            EXPECT_EQ(v.PageControl1->count(), v.SheetCount);
            v.cmdNextClick();
            v.chkAutosize->setChecked(true);
        } catch (const std::exception& e) {
            EXPECT_STRNE(e.what(), "");
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// ---------------------------------------------------------------- opening

TEST_F(Viewer, TheHookOpensSpreadsheetsModallyAndPassesOtherFilesOn) {
    lorvane::TWindowHooks hooks;
    std::vector<std::string> others;
    hooks.showViewer = [&](const lorvane::TViewerRequest& r) { others.push_back(r.caption); };
    // Installing wraps the hook that was there, so the lambda above still receives non-spreadsheet
    // requests.
    lorvane::InstallSpreadsheetViewer(*win.w, hooks);

    win.w->FileToView = Fixture("book.xls");
    QString title;
    Cell seen;
    int pages = 0;
    // showViewer runs the viewer modally and blocks. This zero-delay timer fires inside that modal
    // loop, records what is shown and closes the window so the call can return.
    QTimer::singleShot(0, [&] {
        auto* v = qobject_cast<lorvane::TfrmExcelviewer*>(QApplication::activeModalWidget());
        if (v == nullptr) return;
        title = v->windowTitle();
        seen = {lorvane::TfrmExcelviewer::Row(v->CurrentGrid), lorvane::TfrmExcelviewer::Col(v->CurrentGrid)};
        pages = v->PageControl1->count();
        v->cmdClose->click();
    });
    lorvane::TViewerRequest request;
    request.spreadsheet = true;
    request.caption = "Spreadsheet File Viewer - book.xls";
    request.cellRef = "S1-B14";
    // "S1-B14" opens the first page at row 14, column B.
    hooks.showViewer(request);
    EXPECT_EQ(title, QStringLiteral("Spreadsheet File Viewer - book.xls"));
    EXPECT_EQ(seen, Cell(14, 2));
    EXPECT_EQ(pages, 2);
    EXPECT_TRUE(others.empty());
    // No viewer child may be left on the main window once the modal call returns.
    EXPECT_EQ(win.w->findChildren<lorvane::TfrmExcelviewer*>().size(), 0u);  // freed after closing

    request.spreadsheet = false;
    request.caption = "File Viewer - notes.txt";
    // A request that is not a spreadsheet goes to the hook installed before, with its caption.
    hooks.showViewer(request);
    EXPECT_EQ(others, std::vector<std::string>{"File Viewer - notes.txt"});
}

TEST_F(Viewer, AReaderErrorReachesTheCallerWithoutAWindow) {
    lorvane::TWindowHooks hooks;
    lorvane::InstallSpreadsheetViewer(*win.w, hooks);
    win.w->FileToView = dir.Write("broken.xls", std::string(600, 'x'));
    lorvane::TViewerRequest request;
    request.spreadsheet = true;
    // The reader's error reaches the caller through the hook, and no viewer is left behind.
    EXPECT_THROW(hooks.showViewer(request), std::exception);
    EXPECT_EQ(win.w->findChildren<lorvane::TfrmExcelviewer*>().size(), 0u);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(SheetViewerAfterASearch, OpensOnTheCellOfTheChosenMatchRow) {
    lorvane::guitest::Environment env;
    lorvane::testsupport::TempDir folder;
    lorvane::testsupport::WriteFile(
        folder / "book.xls", lorvane::testsupport::ReadFile(lorvane::testsupport::TestData("sheetviewer/book.xls")));
    lorvane::guitest::Window win;
    win.Make({QString::fromStdString(folder.path())});
    win.Show();
    lorvane::TfrmMain* w = win.w.get();
    lorvane::TWindowHooks hooks;
    lorvane::InstallSpreadsheetViewer(*w, hooks);
    // The main window takes the hooks, so a double-click on a match row reaches the spreadsheet
    // viewer.
    w->InstallHooks(hooks);

    Ui(w).cboSearch->setEditText(QStringLiteral("apple"));
    QTest::mouseClick(Ui(w).cmdSearch, Qt::LeftButton);
    QStringList captions;
    for (int r = 0; r < w->MatchRows().rowCount(); ++r) captions << w->MatchRows().index(r, 0).data().toString();
    // Each match row's first column holds its sheet and cell reference; row 2 is "S1-B14" and row
    // 3 is "S2-C7".
    ASSERT_EQ(captions, (QStringList{"S1-A1", "S1-AB3", "S1-B14", "S2-C7"}));

    struct Seen {
        QString title;
        int page = -1;
        Cell cell;
        QColor color;
    };
    for (const int matchRow : {2, 3}) {
        Seen seen;
        // Runs inside the modal loop of the double-click, captures the page, cell and colour, then
        // closes the viewer.
        QTimer::singleShot(0, [&seen] {
            auto* v = qobject_cast<lorvane::TfrmExcelviewer*>(QApplication::activeModalWidget());
            if (v == nullptr) return;
            seen.title = v->windowTitle();
            seen.page = v->PageControl1->currentIndex();
            seen.cell = {lorvane::TfrmExcelviewer::Row(v->CurrentGrid), lorvane::TfrmExcelviewer::Col(v->CurrentGrid)};
            seen.color = Qt::black;
            // The cell is passed row first, the order GridGetCellColor takes.
            v->GridGetCellColor(v->CurrentGrid, seen.cell.first, seen.cell.second, seen.color);
            v->close();
        });
        Ui(w).lstLines1->setCurrentIndex(w->MatchRows().index(matchRow, 1));
        // Opening from the match row positions the viewer on that row's sheet and cell.
        w->lstLines1DblClick();
        EXPECT_EQ(seen.title, QStringLiteral("Spreadsheet File Viewer - ") + QString::fromStdString(folder.path()) +
                                  QStringLiteral("book.xls"));
        EXPECT_EQ(seen.page, matchRow == 2 ? 0 : 1);
        EXPECT_EQ(seen.cell, matchRow == 2 ? Cell(14, 2) : Cell(7, 3));
        // The current cell holds a match, so it takes the highlight colour, which here is the
        // settings default.
        EXPECT_EQ(seen.color, QColor(Qt::red));  // the default highlight colour
    }
    // No error prompt may appear anywhere in the whole flow.
    EXPECT_TRUE(win.prompts->messages.empty());
}
