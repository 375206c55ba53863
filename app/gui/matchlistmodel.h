// The rows of the match list: caption, the text with its marked matches,
// and the plain text in a column that is never visible.
#pragma once

#include <QAbstractTableModel>

#include "app/search/matchrow.h"

namespace lorvane {

class TMatchListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const app::search::TMatchRows& Rows() const { return rows_; }
    // Row i; the closing row reads as caption " " and text " ".
    app::search::TMatchRowView Row(int i) const;
    bool IsClosingRow(int i) const { return closing_ && static_cast<size_t>(i) == rows_.size(); }
    // The rows, and with `closingRow` the closing row of the screen list
    // after them (caption " ", text " ", no plain text).
    void SetRows(app::search::TMatchRows rows, bool closingRow);
    void Clear();

private:
    app::search::TMatchRows rows_;
    bool closing_ = false;
};

}  // namespace lorvane
