#include "matchlistmodel.h"

#include <algorithm>

#include "filelistmodel.h"
#include "richtextdelegate.h"

namespace lorvane {
namespace {

// A line can be megabytes long (minified text, binary-looking text files);
// no screen shows more than this much of it, and laying out the rest on
// every paint would stall the list.
constexpr size_t kMaxShownChars = 4000;

}  // namespace

int TMatchListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TMatchListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant TMatchListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const TMatchListRow& r = rows_[static_cast<size_t>(index.row())];
    switch (index.column()) {
        case 0:
            if (role == Qt::DisplayRole) return AnsiText(r.row.LineNumber);
            if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
            return {};
        case 1:
            if (role == Qt::DisplayRole) {
                return r.closing ? QStringLiteral(" ") : AnsiText(r.row.LineText.substr(0, kMaxShownChars));
            }
            if (role == kMarksRole) {
                TMarks marks;
                for (const search::MatchMark& m : r.row.Marks) {
                    if (m.offset >= kMaxShownChars) break;
                    marks.push_back(TMark{static_cast<int>(m.offset),
                                          static_cast<int>(std::min(m.length, kMaxShownChars - m.offset)),
                                          r.row.Excerpt});
                }
                return QVariant::fromValue(marks);
            }
            return {};
        case 2:
            if (role == Qt::DisplayRole && !r.closing) return AnsiText(r.row.LineText);
            return {};
        default:
            return {};
    }
}

void TMatchListModel::SetRows(std::vector<TMatchListRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void TMatchListModel::Clear() { SetRows({}); }

}  // namespace lorvane
