/*
 * Presents a loaded EmployeeFingerprintGrid as a flat, read-only table. The fixed employee columns
 * come first, then one column per finger, an Admin column, and one column per entry in the grid's
 * terminal list. Row and column counts are read straight from the grid's vectors. cellText maps a
 * column number to a row field, data delegates to it, and headerData uses a shared header list.
 * setGrid swaps the whole grid under a model reset, while setBioId changes one field and reports
 * just that cell.
 */
#include "biometrics/ui/employeefingerprintsmodel.h"

#include <QStringList>

namespace qorid {

using namespace terminals;

namespace {

// Header texts for every column below kFirstTerminalColumn, built once on first use and indexed by
// column number, so their order must follow the Column enum.
const QStringList &fixedHeaders()
{
    static const QStringList headers = [] {
        // The leading empty string heads kBlankColumn.
        QStringList list = {QString(),
                            QStringLiteral("Emp No"),
                            QStringLiteral("Bio/Card ID "),
                            QStringLiteral("Standard ID"),
                            QStringLiteral("Wiegand ID"),
                            QStringLiteral("Forename"),
                            QStringLiteral("Surname"),
                            QStringLiteral("Pin Code"),
                            QStringLiteral("No of FPs")};
        // One entry per finger, numbered from 1, so the list ends exactly at kAdminColumn.
        for (int finger = 1; finger <= kFingerCount; ++finger)
            list << QStringLiteral("Finger %1").arg(finger);
        list << QStringLiteral("Admin");
        return list;
    }();
    return headers;
}

} // namespace

EmployeeFingerprintsModel::EmployeeFingerprintsModel(QObject *parent) : QAbstractTableModel(parent) {}

// A valid parent is a cell, and cells have no children in a flat table, so only the root reports
// rows.
int EmployeeFingerprintsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : static_cast<int>(m_grid.rows.size()); }

int EmployeeFingerprintsModel::columnCount(const QModelIndex &parent) const
{
    // Terminal columns follow the fixed ones: with 3 terminals the count is kFirstTerminalColumn +
    // 3.
    return parent.isValid() ? 0 : kFirstTerminalColumn + static_cast<int>(m_grid.terminals.size());
}

QString EmployeeFingerprintsModel::cellText(int row, int column) const
{
    // Out-of-range coordinates give an empty string.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    const EmployeeFingerprintRow &person = m_grid.rows[static_cast<std::size_t>(row)];
    // Each row's access list is expected in terminal order, one entry per terminal, so column
    // kFirstTerminalColumn + 2 reads access entry 2.
    if (column >= kFirstTerminalColumn)
        return person.access.at(static_cast<std::size_t>(column - kFirstTerminalColumn));
    // Finger k (counting from 0) sits at kFirstFingerColumn + k, just before kAdminColumn.
    if (column >= kFirstFingerColumn && column < kAdminColumn)
        return person.fingers.at(static_cast<std::size_t>(column - kFirstFingerColumn));
    switch (column) {
    case kStaffNoColumn: return person.staffNo;
    case kBioIdColumn: return person.bioId;
    case kStandardIdColumn: return person.standardId;
    case kWiegandIdColumn: return person.wiegandId;
    case kForenameColumn: return person.forename;
    case kSurnameColumn: return person.surname;
    case kPinColumn: return person.pin;
    // Computed from the row each time, not stored.
    case kFingerCountColumn: return QString::number(person.fingerCount());
    case kAdminColumn: return person.admin ? QStringLiteral("Yes") : QStringLiteral("No");
    // kBlankColumn lands here and shows nothing.
    default: break;
    }
    return {};
}

QVariant EmployeeFingerprintsModel::data(const QModelIndex &index, int role) const
{
    // The edit role returns the same text as display; every other role is empty.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return cellText(index.row(), index.column());
}

QVariant EmployeeFingerprintsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections fall back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const bool terminal = section >= kFirstTerminalColumn;
    // Only terminal sections have a TerminalColumn; fixed sections keep null and read
    // fixedHeaders.
    const TerminalColumn *column = terminal ? &m_grid.terminals.at(static_cast<std::size_t>(section - kFirstTerminalColumn)) : nullptr;
    if (role == Qt::DisplayRole)
        return column ? column->name : fixedHeaders().at(section);
    // Lets callers map a terminal column back to its clockId; fixed columns return nothing here.
    if (role == Qt::UserRole && column)
        return column->clockId;
    return {};
}

void EmployeeFingerprintsModel::setGrid(EmployeeFingerprintGrid grid)
{
    // A reset, not a data change, because the terminal list and so the column count can change.
    beginResetModel();
    m_grid = std::move(grid);
    endResetModel();
}

void EmployeeFingerprintsModel::setBioId(int row, const QString &bioId)
{
    if (row < 0 || row >= rowCount())
        return;
    m_grid.rows[static_cast<std::size_t>(row)].bioId = bioId;
    // Only the identifier cell of that row is reported as changed.
    emit dataChanged(index(row, kBioIdColumn), index(row, kBioIdColumn));
}

} // namespace qorid
