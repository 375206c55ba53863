/*
 * Draws a cell carrying TMarks in two passes: the style draws the item's background and selection
 * with the text removed, then a QTextLayout draws the text with the marked runs bold, yellow ones
 * black on yellow. Cells without marks use the default painting.
 */
#include "app/gui/richtextdelegate.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>

namespace lorvane {

QSize TRichTextDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // A positive row height replaces only the height; the width stays the style's.
    if (rowHeight_ > 0) s.setHeight(rowHeight_);
    return s;
}

void TRichTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QVariant marksVar = index.data(kMarksRole);
    if (!marksVar.canConvert<TMarks>()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // The text is cleared so the style's pass draws no text under the layout drawn later.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const TMarks marks = marksVar.value<TMarks>();
    QList<QTextLayout::FormatRange> ranges;
    QFont bold = opt.font;
    bold.setBold(true);
    for (const TMark& m : marks) {
        // Empty or out-of-range marks are skipped and long ones are cut at the text's end. For
        // example, with 10 characters a mark at 8 of length 5 keeps length 2, and one at 10 is
        // dropped.
        if (m.length <= 0 || m.start < 0 || m.start >= text.size()) continue;
        QTextLayout::FormatRange r;
        r.start = m.start;
        r.length = std::min<int>(m.length, static_cast<int>(text.size()) - m.start);
        r.format.setFont(bold);
        if (m.yellow) {
            r.format.setBackground(QColor(255, 255, 0));
            r.format.setForeground(QColor(0, 0, 0));
        }
        ranges.append(r);
    }

    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(2, 0, -2, 0);
    QTextLayout layout(text, opt.font);
    QTextOption to;
    to.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(to);
    layout.setFormats(ranges);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // A very wide line keeps the text on one line; the clip below cuts whatever does not fit.
    if (line.isValid()) line.setLineWidth(1e6);
    layout.endLayout();

    painter->save();
    painter->setClipRect(textRect);
    const bool selected = (opt.state & QStyle::State_Selected) != 0;
    // Unmarked text takes the palette colour for the item's state; the format's black on yellow
    // overrides it inside yellow runs.
    const QPalette::ColorGroup cg =
        (opt.state & QStyle::State_Enabled) != 0
            ? ((opt.state & QStyle::State_Active) != 0 ? QPalette::Normal : QPalette::Inactive)
            : QPalette::Disabled;
    painter->setPen(opt.palette.color(cg, selected ? QPalette::HighlightedText : QPalette::Text));
    // The line is centred vertically in the text rectangle.
    const qreal y = textRect.top() + (textRect.height() - (line.isValid() ? line.height() : 0)) / 2.0;
    layout.draw(painter, QPointF(textRect.left(), y));
    painter->restore();
}

}  // namespace lorvane
