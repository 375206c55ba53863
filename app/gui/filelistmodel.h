// The rows of the file list: the result rows of the last search, in list
// order, with their visible columns and hidden values.
#pragma once

#include <QAbstractTableModel>
#include <string_view>
#include <vector>

#include "app/search/resultrow.h"

namespace lorvane {

// Column numbers of the file list.
enum FileColumn { colFileName = 0, colDirectory, colMatches, colType, colSize, colDate, kFileColumns };

// Negative when a sorts before b by `column`, times `direction` (+1 or -1):
// names, folders and types caseless in the locale's order; counts, sizes
// and dates by value; any other column 0.
int CompareFileRows(const app::search::TResultRow& a, const app::search::TResultRow& b, int column, int direction);

class TFileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const std::vector<app::search::TResultRow>& Rows() const { return rows_; }
    const app::search::TResultRow& Row(int i) const { return rows_.at(static_cast<size_t>(i)); }
    void Clear();
    void Append(const app::search::TResultRow& row);
    void Remove(int i);
    void SetRows(std::vector<app::search::TResultRow> rows);
    // Sorts by CompareFileRows; rows that compare equal keep their order.
    void Sort(int column, int direction);

private:
    std::vector<app::search::TResultRow> rows_;
};

// Text of a stored value for display: paths are UTF-8, the rest code-page text.
QString PathText(const std::string& utf8);
QString AnsiText(std::string_view ansi);

}  // namespace lorvane
