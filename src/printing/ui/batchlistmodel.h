#pragma once
// The batch print window's list as a model over its rows: a check box and
// the four sub-items, thousands of rows without thousands of widgets.

#include "printing/batchlist.h"

#include <QAbstractTableModel>

namespace qorid {

class BatchListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<BatchRow> rows);
    const std::vector<BatchRow> &rows() const { return m_rows; }
    std::vector<BatchRow> &rowsForChange() { return m_rows; }
    // Tell the views that the rows changed in place (ticks, order).
    void rowsChanged();

    void setAllTicked(bool ticked);
    void setTicked(int row, bool ticked);
    std::vector<BatchRow> tickedRows() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<BatchRow> m_rows;
};

} // namespace qorid
