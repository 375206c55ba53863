// Draws a cell's text with marked runs (bold, optionally on yellow), the
// way the match list shows its matches.
#pragma once

#include <QMetaType>
#include <QStyledItemDelegate>
#include <vector>

namespace lorvane {

// A run of marked characters, 0-based in the cell's text.
struct TMark {
    int start = 0;
    int length = 0;
    bool yellow = false;
    bool operator==(const TMark&) const = default;
};
using TMarks = std::vector<TMark>;

// The model role that carries a cell's TMarks.
inline constexpr int kMarksRole = Qt::UserRole + 1;

class TRichTextDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Fixed row height in pixels; 0 leaves it to the style.
    void SetRowHeight(int pixels) { rowHeight_ = pixels; }
    int RowHeight() const { return rowHeight_; }

private:
    int rowHeight_ = 0;
};

}  // namespace lorvane

Q_DECLARE_METATYPE(lorvane::TMarks)
