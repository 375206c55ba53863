/*
 * Presents search result rows as a six-column Qt table for the file list, and orders them. Display
 * text comes from each row's stored strings: UTF-8 for names and folders, code-page text for the
 * rest. Sorting compares the row's own values through CompareFileRows. Each change to rows_ is
 * wrapped in the matching begin/end notifications, and Sort moves persistent indexes along with
 * their rows.
 */
#include "app/gui/filelistmodel.h"

#include <QDateTime>
#include <algorithm>
#include <cstdint>

#include "platform/locale/locale.h"
#include "platform/text/cp1252.h"

namespace lorvane {

QString PathText(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString AnsiText(std::string_view ansi) {
    const std::u16string w = platform::AnsiToWide(ansi);
    return QString::fromUtf16(w.data(), static_cast<qsizetype>(w.size()));
}

namespace {

int CompareText(const std::string& a, const std::string& b) {
    const platform::LocaleInfo& loc = platform::Locale();
    // Falls back to the default collation when the locale has none, then reduces the result to -1,
    // 0 or 1 so that multiplying by direction simply flips it.
    const int r = loc.collate ? loc.collate(a, b) : platform::DefaultCollate(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// A time that could not be read shows 1 January 1980 00:00 and sorts as that.
int64_t SortTime(const app::search::TResultRow& r) {
    // Computed once, in local time, on the first call.
    static const int64_t k1980 = QDateTime(QDate(1980, 1, 1), QTime(0, 0)).toSecsSinceEpoch();
    return r.ModifiedUnix == INT64_MIN ? k1980 : r.ModifiedUnix;
}

template <typename T>
int CompareValue(T a, T b, int direction) {
    // With direction -1, sizes 10 and 20 give 1 for (10, 20), so 20 sorts first.
    if (a > b) return direction;
    if (a < b) return -direction;
    return 0;
}

}  // namespace

int CompareFileRows(const app::search::TResultRow& a, const app::search::TResultRow& b, int column, int direction) {
    switch (column) {
        case colFileName: return CompareText(a.FileName, b.FileName) * direction;
        case colDirectory: return CompareText(a.Directory, b.Directory) * direction;
        case colType: return CompareText(a.FileType, b.FileType) * direction;
        // Counts, sizes and dates compare stored values, not the display strings that data()
        // returns, so 9 matches sorts before 10.
        case colMatches: return CompareValue(a.Matches, b.Matches, direction);
        case colSize: return CompareValue(a.Size, b.Size, direction);
        case colDate: return CompareValue(SortTime(a), SortTime(b), direction);
        default: return 0;
    }
}

int TFileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TFileListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kFileColumns; }

QVariant TFileListModel::data(const QModelIndex& index, int role) const {
    // Rows at or beyond rowCount() give an empty value instead of reading past rows_.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const app::search::TResultRow& r = rows_[static_cast<size_t>(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
            case colFileName: return PathText(r.FileName);
            case colDirectory: return PathText(r.Directory);
            case colMatches: return AnsiText(r.NumMatches);
            case colType: return AnsiText(r.FileType);
            case colSize: return AnsiText(r.FileSize);
            case colDate: return AnsiText(r.FileDate);
            default: return {};
        }
    }
    if (role == Qt::TextAlignmentRole) {
        switch (index.column()) {
            case colMatches:
            // Numbers align right and types are centred; headerData uses the same alignments so
            // that captions line up with their columns.
            case colSize: return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            case colType: return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
            default: return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    return {};
}

QVariant TFileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) {
        static const char* const kCaptions[kFileColumns] = {"File Name", "Directory", "Matches",
                                                            "Type",      "Size",      "Date/Time"};
        if (section >= 0 && section < kFileColumns) return QString::fromLatin1(kCaptions[section]);
    }
    if (role == Qt::TextAlignmentRole) {
        if (section == colMatches || section == colSize) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (section == colType) return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

void TFileListModel::Clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

void TFileListModel::Append(const app::search::TResultRow& row) {
    // The new row goes at the end, so its row number is the old count: with 3 rows it becomes row
    // 3.
    const int at = rowCount();
    beginInsertRows(QModelIndex(), at, at);
    rows_.push_back(row);
    endInsertRows();
}

void TFileListModel::Remove(int i) {
    // Out-of-range indices are ignored and views are not notified.
    if (i < 0 || i >= rowCount()) return;
    beginRemoveRows(QModelIndex(), i, i);
    rows_.erase(rows_.begin() + i);
    endRemoveRows();
}

void TFileListModel::SetRows(std::vector<app::search::TResultRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void TFileListModel::Sort(int column, int direction) {
    emit layoutAboutToBeChanged();
    // Taken before rows_ changes, while the indexes still hold the old row numbers.
    const QModelIndexList before = persistentIndexList();
    std::vector<size_t> order(rows_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorting positions rather than rows records where each old row goes, and stable_sort keeps
    // equal rows in their earlier order.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t x, size_t y) { return CompareFileRows(rows_[x], rows_[y], column, direction) < 0; });
    std::vector<app::search::TResultRow> sorted;
    sorted.reserve(rows_.size());
    std::vector<int> newPos(rows_.size());
    for (size_t i = 0; i < order.size(); ++i) {
        // newPos maps each old row to its new row: for order {2,0,1}, newPos becomes {1,2,0}.
        newPos[order[i]] = static_cast<int>(i);
        sorted.push_back(std::move(rows_[order[i]]));
    }
    rows_ = std::move(sorted);
    for (const QModelIndex& idx : before) {
        if (idx.isValid() && idx.row() < static_cast<int>(newPos.size())) {
            // Each persistent index moves to its row's new position in the same column, so
            // selections follow their rows.
            changePersistentIndex(idx, index(newPos[static_cast<size_t>(idx.row())], idx.column()));
        }
    }
    emit layoutChanged();
}

}  // namespace lorvane
