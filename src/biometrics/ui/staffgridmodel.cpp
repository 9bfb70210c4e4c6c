/*
 * Exposes the StaffGrid it holds by reference as a Qt table model: nine fixed columns followed by
 * one column per entry of grid.units, and one row per staff row. Display text comes from cellText;
 * finger columns also get a background colour from the row's marks. The Selected column shows only
 * a check box, and toggling it writes straight back into the grid. Whoever changes the grid must
 * call reload after rows or units change and refresh after in-place edits, or views keep showing
 * stale data.
 */
#include "biometrics/ui/staffgridmodel.h"

#include <QColor>

namespace qorid {

namespace {

// Indexed by Column for sections below FirstUnit, so the order here must match the enum's order.
const char *const kHeaders[] = {"Selected", "Emp Num", "ID Num", "Forename", "Surname", "Finger 1", "Finger 2", "Access", "On Clock"};

// Templates are binary: the cell says how much is stored.
QString templateCaption(const QByteArray &bytes) { return bytes.isEmpty() ? QString() : QStringLiteral("%1 bytes").arg(bytes.size()); }

// None, and any value outside the switch, gives an empty QVariant, so the view keeps its default
// background.
QVariant markColour(fpmanager::FingerMark mark)
{
    switch (mark) {
    case fpmanager::FingerMark::Matches: return QColor(Qt::green); // lime
    case fpmanager::FingerMark::Problem: return QColor(Qt::red);
    case fpmanager::FingerMark::None: break;
    }
    return {};
}

} // namespace

StaffGridModel::StaffGridModel(fpmanager::StaffGrid &grid, QObject *parent) : QAbstractTableModel(parent), m_grid(grid) {}

int StaffGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_grid.rows.size()); }

// E.g. with 3 units the model has 9 + 3 = 12 columns, FirstUnit being 9.
int StaffGridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : FirstUnit + int(m_grid.units.size()); }

QString StaffGridModel::cellText(int row, int column) const
{
    if (row < 0 || row >= int(m_grid.rows.size()))
        return {};
    const fpmanager::StaffRow &person = m_grid.rows[std::size_t(row)];
    switch (column) {
    // The Y/N text is only for callers of cellText; data never displays it, because Selected
    // answers only the check-state role.
    case Selected: return person.selected ? QStringLiteral("Y") : QStringLiteral("N");
    case EmpNum: return person.staffNumber;
    case IdNum: return person.unitId;
    case Forename: return person.forename;
    case Surname: return person.surname;
    case Finger1: return templateCaption(person.fingers[0]);
    case Finger2: return templateCaption(person.fingers[1]);
    case Access: return {};
    case OnClock: return person.onClock;
    default: break;
    }
    // Unit column 10 with FirstUnit 9 reads access[1]; a person whose access list is shorter than
    // the unit list shows an empty cell.
    const std::size_t unit = std::size_t(column - FirstUnit);
    return unit < person.access.size() ? person.access[unit] : QString();
}

QVariant StaffGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_grid.rows.size()))
        return {};
    const fpmanager::StaffRow &person = m_grid.rows[std::size_t(index.row())];
    if (index.column() == Selected) {
        if (role == Qt::CheckStateRole)
            return person.selected ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    // marks[0] belongs to Finger 1 and marks[1] to Finger 2.
    if (role == Qt::BackgroundRole && (index.column() == Finger1 || index.column() == Finger2))
        return markColour(person.marks[index.column() == Finger1 ? 0 : 1]);
    if (role == Qt::DisplayRole)
        return cellText(index.row(), index.column());
    return {};
}

bool StaffGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != Selected || role != Qt::CheckStateRole || index.row() >= int(m_grid.rows.size()))
        return false;
    // Any check state other than Checked, including PartiallyChecked, clears the selection.
    m_grid.rows[std::size_t(index.row())].selected = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

QVariant StaffGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Sections 0 to 8 come from kHeaders; later sections use the unit's name, and a section past
    // the last unit gives no header.
    if (section >= 0 && section < FirstUnit)
        return QString::fromLatin1(kHeaders[section]);
    const std::size_t unit = std::size_t(section - FirstUnit);
    return unit < m_grid.units.size() ? m_grid.units[unit].name : QVariant();
}

Qt::ItemFlags StaffGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Access values are maintained elsewhere; here they are shown only.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == Selected)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

void StaffGridModel::reload()
{
    // An empty reset pair is enough because the data lives in the referenced grid; views query
    // counts and cells again afterwards.
    beginResetModel();
    endResetModel();
}

void StaffGridModel::refresh()
{
    // An empty grid is skipped, because index(-1, ...) would not form a valid range.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

} // namespace qorid
