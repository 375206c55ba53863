/*
 * Table model over the match rows, with an optional closing row after them. Row hands it out as
 * caption " " and text " ". Column 0 gives the caption. Column 1 gives the text and, under
 * kMarksRole, its marks for the delegate. Column 2 gives the plain text, except on the closing
 * row. SetRows replaces everything in one model reset.
 */
#include "app/gui/matchlistmodel.h"

#include "app/gui/filelistmodel.h"
#include "app/gui/richtextdelegate.h"

namespace lorvane {
int TMatchListModel::rowCount(const QModelIndex& parent) const {
    // Flat table: any valid parent has no children; the closing row adds one.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size() + (closing_ ? 1 : 0));
}

int TMatchListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

app::search::TMatchRowView TMatchListModel::Row(int i) const {
    // The closing row is the index equal to rows_.size(), just past the last real row.
    if (IsClosingRow(i)) return app::search::TMatchRowView{" ", " ", {}, false};
    return rows_[static_cast<size_t>(i)];
}

QVariant TMatchListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const bool closing = IsClosingRow(index.row());
    const app::search::TMatchRowView r = Row(index.row());
    switch (index.column()) {
        case 0:
            if (role == Qt::DisplayRole) return AnsiText(r.LineNumber);
            if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
            return {};
        case 1:
            // A row keeps no more of its line than the list shows.
            if (role == Qt::DisplayRole) return AnsiText(r.LineText);
            if (role == kMarksRole) {
                TMarks marks;
                for (const app::search::MatchMark& m : r.Marks) {
                    // Offsets and lengths are narrowed to int for the delegate, and each mark
                    // carries its row's Excerpt flag.
                    marks.push_back(TMark{static_cast<int>(m.offset), static_cast<int>(m.length), r.Excerpt});
                }
                return QVariant::fromValue(marks);
            }
            return {};
        case 2:
            if (role == Qt::DisplayRole && !closing) return AnsiText(r.LineText);
            return {};
        default: return {};
    }
}

// The reset brackets the swap, so views drop every old index before the rows change.
void TMatchListModel::SetRows(app::search::TMatchRows rows, bool closingRow) {
    beginResetModel();
    rows_ = std::move(rows);
    closing_ = closingRow;
    endResetModel();
}

void TMatchListModel::Clear() { SetRows(app::search::TMatchRows(), false); }

}  // namespace lorvane
