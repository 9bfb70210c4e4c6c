/*
 * Backs the Access import's list with a flat table model. Column 0 is a tick per row, and each
 * later column shows one import column's value through importValueText. reset swaps in new columns
 * and rows inside a model reset, so attached views re-query everything. Callers that change
 * ImportRow::ticked through the mutable rows() accessor must call ticksChanged afterwards so views
 * repaint the tick column. Only the ticks can be edited; the values are read-only.
 */
#include "cardholders/ui/importlistmodel.h"

namespace qorid {

ImportListModel::ImportListModel(QObject *parent) : QAbstractTableModel(parent) {}

void ImportListModel::reset(std::vector<ImportColumn> columns, std::vector<ImportRow> rows)
{
    beginResetModel();
    m_columns = std::move(columns);
    m_rows = std::move(rows);
    endResetModel();
}

void ImportListModel::ticksChanged()
{
    // The guard matters because with no rows, index(rowCount() - 1, 0) would ask for row -1. One
    // signal covers the whole tick column, for example rows 0 to 9999, instead of one signal per
    // row.
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

void ImportListModel::setAllTicked(bool ticked)
{
    for (ImportRow &row : m_rows)
        row.ticked = ticked;
    ticksChanged();
}

int ImportListModel::tickedCount() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(), [](const ImportRow &row) { return row.ticked; }));
}

int ImportListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

// Column 0 holds the tick, so there is one more column than there are import columns: three import
// columns give four model columns.
int ImportListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_columns.size()) + 1; }

QVariant ImportListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const ImportRow &row = m_rows[size_t(index.row())];
    if (index.column() == 0)
        return role == Qt::CheckStateRole ? QVariant(row.ticked ? Qt::Checked : Qt::Unchecked) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    // The index shifts by one to skip the tick column, so model column 3 reads values[2]. A row
    // with fewer values than there are columns shows empty text there.
    const size_t column = size_t(index.column() - 1);
    return column < row.values.size() ? importValueText(row.values[column]) : QString();
}

bool ImportListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole || index.row() >= int(m_rows.size()))
        return false;
    // Any value other than Qt::Checked clears the tick, including Qt::PartiallyChecked.
    m_rows[size_t(index.row())].ticked = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags ImportListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant ImportListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == 0)
        return QString();
    const size_t column = size_t(section - 1);
    return column < m_columns.size() ? m_columns[column].column : QString();
}

} // namespace qorid
