// Paints the cells of a viewer grid: the selection is not filled but the
// current cell is framed, and the window chooses each cell's font colour as
// it is painted (the highlight of a matching cell).
#pragma once

#include <QColor>
#include <QStyledItemDelegate>
#include <functional>

namespace lorvane::views::sheetviewer {

class TSheetGridDelegate final : public QStyledItemDelegate {
public:
    // Called with the grid cell (row, col) and the colour the cell would
    // have; may change it.
    using FontColorHook = std::function<void(int row, int col, QColor& fontColor)>;

    TSheetGridDelegate(FontColorHook fontColorOf, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The options a cell is drawn with (tests look at the colour chosen).
    QStyleOptionViewItem CellOption(const QStyleOptionViewItem& option, const QModelIndex& index) const;

private:
    FontColorHook fontColorOf_;
};

}  // namespace lorvane::views::sheetviewer
