// One sheet as the viewer's grid shows it: the text of every cell, taken
// once when the window opens, and the column letters and row numbers of the
// fixed row and column, which the grid shows as its headers.
//
// Coordinates here are the grid's own, as the window's handlers use them:
// row 0 is the fixed row of column letters, column 0 the fixed column of row
// numbers, and sheet cell (c, r) sits at grid column c + 1, row r + 1. Only
// cells with a text are stored, so a sheet with one cell far from the origin
// costs one entry, and the search for the next match visits stored cells
// only (an empty text never matches).
#pragma once

#include <QAbstractTableModel>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lorvane::spreadsheets {
class TSpreadSheetCells;
}

namespace lorvane::views::sheetviewer {

class TSheetGridModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // A cell with a text, in grid coordinates.
    struct Entry {
        int row;
        int col;
        size_t offset;  // into the text pool
        size_t length;
    };

    // Converts every stored cell of the sheet with ViewerCellText.
    explicit TSheetGridModel(const spreadsheets::TSpreadSheetCells& cells, QObject* parent = nullptr);

    // The sheet's rows and columns (the grid has one more of each).
    int Rows() const { return rows_; }
    int Cols() const { return cols_; }

    // The text of any grid cell, fixed ones included; empty outside the grid.
    std::string Cells(int col, int row) const;
    std::string_view TextOf(const Entry& e) const { return std::string_view(pool_).substr(e.offset, e.length); }

    // Cells with a text in row, then column order.
    const std::vector<Entry>& Entries() const { return entries_; }
    // The first entry at or after (row, col) in that order.
    size_t LowerBound(int row, int col) const;

    // Cell-text hints: the cell's text as its tool tip.
    bool Hints() const { return hints_; }
    void SetHints(bool on) { hints_ = on; }

    // Asked for the horizontal alignment of a grid cell (row, col).
    std::function<Qt::Alignment(int row, int col)> alignmentOf;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QVariant Aligned(int row, int col) const;

    int rows_ = 0;
    int cols_ = 0;
    std::vector<Entry> entries_;
    std::string pool_;
    bool hints_ = true;
};

// 8-bit text as the screen shows it; a CR LF line end (the .xls reader's)
// becomes one line break.
QString DisplayText(std::string_view ansi);

}  // namespace lorvane::views::sheetviewer
