/*
 * Keeps the batch rows in one vector and shows them as five columns, the first carrying each row's
 * tick as its check state. setRows swaps in new rows under a model reset. Callers that change rows
 * in place through rowsForChange, for ticks or a sort, must call rowsChanged afterwards so views
 * repaint.
 */
#include "printing/ui/batchlistmodel.h"

#include <array>

namespace qorid {

namespace {
// The order of the captions is the order of the columns.
const std::array<QString, kBatchColumnCount> kCaptions = {QStringLiteral("Print "), QStringLiteral("Employee No."), QStringLiteral("Name"),
                                                          QStringLiteral("Forename"), QStringLiteral("Surname")};
}

void BatchListModel::setRows(std::vector<BatchRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void BatchListModel::rowsChanged()
{
    // With no rows there is no valid index range to report.
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, kBatchColumnCount - 1));
    // layoutChanged is also sent because a sort moves rows without resetting the model.
    emit layoutChanged();
}

void BatchListModel::setAllTicked(bool ticked)
{
    for (BatchRow &row : m_rows)
        row.ticked = ticked;
    rowsChanged();
}

void BatchListModel::setTicked(int row, bool ticked)
{
    // Rows outside the list are ignored without a signal.
    if (row < 0 || row >= rowCount())
        return;
    m_rows[size_t(row)].ticked = ticked;
    // Only column 0 shows the tick, so only its check state is reported.
    emit dataChanged(index(row, 0), index(row, 0), {Qt::CheckStateRole});
}

std::vector<BatchRow> BatchListModel::tickedRows() const
{
    std::vector<BatchRow> ticked;
    for (const BatchRow &row : m_rows) {
        if (row.ticked)
            ticked.push_back(row);
    }
    return ticked;
}

int BatchListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int BatchListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : kBatchColumnCount; }

QVariant BatchListModel::data(const QModelIndex &index, int role) const
{
    // The row check also catches indices a view still holds from before a reset.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const BatchRow &row = m_rows[size_t(index.row())];
    if (role == Qt::DisplayRole)
        return row.columnText(index.column());
    if (role == Qt::CheckStateRole && index.column() == 0)
        return row.ticked ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool BatchListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    // Only Qt::Checked ticks a row; any other state, partly checked included, unticks it.
    setTicked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags BatchListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Only the first column gets a check box the user can toggle.
    if (index.isValid() && index.column() == 0)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant BatchListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kBatchColumnCount)
        return kCaptions[size_t(section)];
    return {};
}

} // namespace qorid
