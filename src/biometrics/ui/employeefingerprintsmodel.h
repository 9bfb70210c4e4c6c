#pragma once
// The "Employee Fingerprints" grid as a table model over the loaded
// EmployeeFingerprintGrid: the view asks for the cells it shows, so a list
// of 100,000 card-holders costs their data, not a widget item per cell.
//
// Columns: a blank column, "Emp No", "Bio/Card ID ", "Standard ID",
// "Wiegand ID", "Forename", "Surname", "Pin Code", "No of FPs", "Finger 1"
// to "Finger 10", "Admin", then one column per online terminal headed by its
// name (the header's UserRole holds the terminal number).

#include "biometrics/terminals/employeefingerprints.h"

#include <QAbstractTableModel>

namespace qorid {

class EmployeeFingerprintsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        kBlankColumn,
        kStaffNoColumn,
        kBioIdColumn,
        kStandardIdColumn,
        kWiegandIdColumn,
        kForenameColumn,
        kSurnameColumn,
        kPinColumn,
        kFingerCountColumn,
        kFirstFingerColumn,
        kAdminColumn = kFirstFingerColumn + terminals::kFingerCount,
        kFirstTerminalColumn
    };

    explicit EmployeeFingerprintsModel(QObject *parent = nullptr);

    const terminals::EmployeeFingerprintGrid &grid() const { return m_grid; }
    // A freshly loaded grid (rows and terminal columns).
    void setGrid(terminals::EmployeeFingerprintGrid grid);
    // A row's identifier was changed.
    void setBioId(int row, const QString &bioId);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The text a cell shows.
    QString cellText(int row, int column) const;

private:
    terminals::EmployeeFingerprintGrid m_grid;
};

} // namespace qorid
