/*
 * Draws each grid cell with the item-view style of its widget after two changes: the selected and
 * focus states are taken out of the cell's options, and the window's hook may recolour its text.
 * The current cell then gets a one-pixel frame drawn over it.
 */
#include "views/sheetviewer/sheetgriddelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <utility>

namespace lorvane::views::sheetviewer {

TSheetGridDelegate::TSheetGridDelegate(FontColorHook fontColorOf, QObject* parent)
    : QStyledItemDelegate(parent), fontColorOf_(std::move(fontColorOf)) {}

QStyleOptionViewItem TSheetGridDelegate::CellOption(const QStyleOptionViewItem& option,
                                                    const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The selection colour is the window colour: a selected cell looks like
    // any other, and the frame below marks it.
    opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    QColor color = opt.palette.color(QPalette::Text);
    // The hook gets grid coordinates, where row 0 and column 0 are the fixed headers, so model
    // index (0, 0) is passed as (1, 1).
    if (fontColorOf_) fontColorOf_(index.row() + 1, index.column() + 1, color);
    opt.palette.setColor(QPalette::Text, color);
    // Both text roles get the hook's colour, so the same colour shows whichever role the style
    // draws with.
    opt.palette.setColor(QPalette::HighlightedText, color);
    return opt;
}

void TSheetGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QStyleOptionViewItem opt = CellOption(option, index);
    const QWidget* widget = opt.widget;
    // A cell painted with no widget falls back to the application's style.
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    const auto* view = qobject_cast<const QAbstractItemView*>(widget);
    if (view != nullptr && view->currentIndex() == index) {
        // Saved and restored so that the frame's pen and brush do not carry over to the next cell
        // painted.
        painter->save();
        painter->setPen(QPen(opt.palette.color(QPalette::WindowText), 1));
        painter->setBrush(Qt::NoBrush);
        // Pulling the right and bottom edges in by one keeps the one-pixel outline inside the
        // cell's rectangle.
        painter->drawRect(opt.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}

}  // namespace lorvane::views::sheetviewer
