// The spreadsheet viewer: a found workbook shown one sheet per tab page,
// every cell as text, the cells that match the search pattern in the
// highlight colour, numbers right-aligned, and buttons that step to the next
// or previous matching cell of the sheet on show.
//
// The window reads the main window's shared state: FileToView (the workbook),
// the viewer font and highlight colour of the settings, and the search's
// pattern object, which it runs on a cell's text whenever the cell is painted.
#pragma once

#include <QColor>
#include <QDialog>
#include <QSize>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/search/formattable.h"
#include "spreadsheets/model/spreadsheetfile.h"

class QCheckBox;
class QPushButton;
class QTabWidget;
class QTableView;
namespace lorvane {
class TfrmMain;
}  // namespace lorvane

namespace lorvane::spreadsheets {
class TSpreadSheet;
}
namespace lorvane::views::sheetviewer {
class TSheetGridModel;
}

namespace lorvane {

class TfrmExcelviewer : public QDialog {
    Q_OBJECT
public:
    explicit TfrmExcelviewer(TfrmMain& main);
    ~TfrmExcelviewer() override;

    // The cell to show ("B14", "S2-C7"), empty for none; set before FormShow.
    std::string CellRef;
    // The sheets shown, one page each.
    int SheetCount = 0;
    // The most pages a workbook gets. A tab bar lays out all of its tabs
    // again for every tab added, so the sheets a damaged or hostile workbook
    // may name by the thousand would take minutes to show; sheets past this
    // are left out.
    int MaxPages = 1000;
    // The grid of the active page; nullptr while there is none.
    QTableView* CurrentGrid = nullptr;

    // ---- window steps and handlers ----
    // Loads FileToView and builds the pages; a workbook that cannot be read
    // raises the reader's error, leaving no page.
    void FormShow();
    void PageControl1Change();
    // (row, col) are the grid's: row 0 and column 0 are the fixed ones.
    void GridGetCellColor(QTableView* grid, int row, int col, QColor& fontColor);
    void GridGetAlignment(QTableView* grid, int row, int col, Qt::Alignment& alignment);
    static bool IsNumericText(std::string_view s);
    void cmdNextClick();
    void cmdPrevClick();
    void chkAutosizeClick();
    void FormResize();
    void cmdCloseClick();

    // ---- the grids, in their own coordinates ----
    // The grid named "Grid" + n on page n, or nullptr.
    QTableView* Grid(int n);
    static lorvane::views::sheetviewer::TSheetGridModel* ModelOf(const QTableView* grid);
    // The text of a grid cell, fixed ones included.
    static std::string Cells(const QTableView* grid, int col, int row);
    // The current cell; 0 when the grid has none.
    static int Row(const QTableView* grid);
    static int Col(const QTableView* grid);

    // The screen width FormShow assumes (0: the screen's own); for tests.
    void UseScreenWidth(int width) { screenWidth_ = width; }
    // The factory the workbook's reader comes from; tests put a stand-in here.
    std::function<std::unique_ptr<lorvane::spreadsheets::TSpreadSheetFile>(lorvane::app::search::SpreadsheetKind)>
        MakeReader;

    // ---- controls ----
    QTabWidget* PageControl1 = nullptr;
    QWidget* pnlButtons = nullptr;
    QPushButton* cmdPrev = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdClose = nullptr;
    QCheckBox* chkAutosize = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    void AddSheetPage(int n, const lorvane::spreadsheets::TSpreadSheet& sheet);
    QTableView* MakeGrid(QWidget* page, int n, lorvane::views::sheetviewer::TSheetGridModel* model);
    static lorvane::views::sheetviewer::TSheetGridModel* PageModel(const QWidget* page);
    void RemovePages();
    void PositionOnCellRef();
    static void SetCurrentCell(QTableView* grid, int row, int col);
    void AutoSizeColumns(QTableView* grid);
    int ScreenWidth() const;

    TfrmMain& main_;
    int screenWidth_ = 0;
    // The client size FormResize last laid the controls out for: the resize
    // that showing the window delivers for a size already handled must not
    // undo the narrow-screen layout of FormShow.
    QSize layoutSize_;
};

}  // namespace lorvane
