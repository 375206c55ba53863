/*
 * Holds one sheet's cell texts for a Qt table view. They are read once in the constructor and
 * appended to one string pool, each found again through a sorted entry of grid row, column, offset
 * and length. Cells answers any grid cell, fixed ones included, and data and headerData turn the
 * view's indexes into those grid coordinates before asking it.
 */
#include "views/sheetviewer/sheetgridmodel.h"

#include <algorithm>
#include <tuple>

#include "platform/text/cp1252.h"
#include "spreadsheets/model/cellrefparts.h"
#include "spreadsheets/model/sheetcells.h"
#include "views/sheetviewer/celltext.h"

namespace lorvane::views::sheetviewer {

QString DisplayText(std::string_view ansi) {
    std::u16string wide = platform::AnsiToWide(ansi);
    // Every carriage return is dropped, so "a\r\nb" shows as "a\nb".
    std::erase_if(wide, [](char16_t c) { return c == u'\r'; });
    return QString::fromStdU16String(wide);
}

TSheetGridModel::TSheetGridModel(const spreadsheets::TSpreadSheetCells& cells, QObject* parent)
    : QAbstractTableModel(parent), rows_(std::max(cells.RowCount(), 0)), cols_(std::max(cells.ColCount(), 0)) {
    cells.ForEachCell([this](int col, int row, const spreadsheets::VariantView& value) {
        // Cells outside the counted size are skipped and never stored.
        if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return;
        const std::string text = ViewerCellText(value);
        if (text.empty()) return;
        // The offset is the pool's length before this text is appended. LowerBound's binary search
        // holds only if ForEachCell visits cells in row, then column order.
        entries_.push_back(Entry{row + 1, col + 1, pool_.size(), text.size()});
        pool_ += text;
    });
    // Frees the spare capacity left over from growing the vector and the pool.
    entries_.shrink_to_fit();
    pool_.shrink_to_fit();
}

size_t TSheetGridModel::LowerBound(int row, int col) const {
    // Compares entries as (row, col) pairs: with entries (1,2), (1,5) and (2,1), the call for
    // (1,3) returns index 1.
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), std::make_pair(row, col),
                                     [](const Entry& e, const std::pair<int, int>& at) {
                                         return std::tie(e.row, e.col) < std::tie(at.first, at.second);
                                     });
    return static_cast<size_t>(it - entries_.begin());
}

std::string TSheetGridModel::Cells(int col, int row) const {
    // The upper bounds are inclusive because the grid has one more row and column than the sheet:
    // with cols_ of 3, grid columns 0 to 3 are valid.
    if (col < 0 || row < 0 || col > cols_ || row > rows_) return {};
    if (row == 0) return col == 0 ? std::string() : spreadsheets::ColumnLetters(col);
    if (col == 0) return std::to_string(row);
    const size_t i = LowerBound(row, col);
    // A cell with no stored entry, including one whose text was empty, reads as empty.
    if (i == entries_.size() || entries_[i].row != row || entries_[i].col != col) return {};
    return std::string(TextOf(entries_[i]));
}

int TSheetGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int TSheetGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

QVariant TSheetGridModel::Aligned(int row, int col) const {
    const Qt::Alignment horizontal = alignmentOf ? alignmentOf(row, col) : Qt::AlignLeft;
    return QVariant::fromValue(horizontal | Qt::AlignVCenter);
}

QVariant TSheetGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // The view's indexes start at the first sheet cell, so one is added to reach grid coordinates.
    const int row = index.row() + 1;
    const int col = index.column() + 1;
    switch (role) {
        case Qt::DisplayRole: return DisplayText(Cells(col, row));
        case Qt::ToolTipRole: {
            // An empty variant gives no tool tip: none while hints are off, and none for an empty
            // cell.
            if (!hints_) return {};
            const std::string text = Cells(col, row);
            if (text.empty()) return {};
            return DisplayText(text);
        }
        case Qt::TextAlignmentRole: return Aligned(row, col);
        default: return {};
    }
}

QVariant TSheetGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // A column header section s is grid cell (row 0, column s + 1), a row header section s is (row
    // s + 1, column 0).
    const int row = orientation == Qt::Horizontal ? 0 : section + 1;
    const int col = orientation == Qt::Horizontal ? section + 1 : 0;
    switch (role) {
        case Qt::DisplayRole: return DisplayText(Cells(col, row));
        case Qt::TextAlignmentRole: return Aligned(row, col);
        default: return {};
    }
}

Qt::ItemFlags TSheetGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Cells can be selected but are never editable.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace lorvane::views::sheetviewer
