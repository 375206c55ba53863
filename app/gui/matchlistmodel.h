// The rows of the match list: caption, the text with its marked matches,
// and the plain text in a column that is never visible.
#pragma once

#include <QAbstractTableModel>
#include <string>
#include <vector>

#include "matchrow.h"

namespace lorvane {

struct TMatchListRow {
    search::TMatchRow row;
    // The closing row of the screen list: caption " ", text " ", no plain text.
    bool closing = false;
};

class TMatchListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const std::vector<TMatchListRow>& Rows() const { return rows_; }
    const TMatchListRow& Row(int i) const { return rows_.at(static_cast<size_t>(i)); }
    void SetRows(std::vector<TMatchListRow> rows);
    void Clear();

private:
    std::vector<TMatchListRow> rows_;
};

}  // namespace lorvane
