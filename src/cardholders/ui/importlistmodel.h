#pragma once
// The import list of the Access import: a tick per row, then the values of
// the import columns. Ten thousand rows are one vector, not ten thousand
// widgets.

#include "cardholders/accessimport.h"

#include <QAbstractTableModel>

namespace qorid {

class ImportListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ImportListModel(QObject *parent = nullptr);

    void reset(std::vector<ImportColumn> columns, std::vector<ImportRow> rows);
    const std::vector<ImportColumn> &columns() const { return m_columns; }
    const std::vector<ImportRow> &rows() const { return m_rows; }
    std::vector<ImportRow> &rows() { return m_rows; }
    // After the rows' ticks were changed directly.
    void ticksChanged();
    void setAllTicked(bool ticked);
    int tickedCount() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<ImportColumn> m_columns;
    std::vector<ImportRow> m_rows;
};

} // namespace qorid
