#pragma once
// The staff grid grdStaff as a table model over the plain StaffGrid data:
// "Selected", "Emp Num", "ID Num", "Forename", "Surname", "Finger 1",
// "Finger 2", the hidden "Access", "On Clock", then one column per active
// unit headed by its name.

#include "biometrics/fpmanager/staffgrid.h"

#include <QAbstractTableModel>

namespace qorid {

class StaffGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        Selected = 0,
        EmpNum,
        IdNum,
        Forename,
        Surname,
        Finger1,
        Finger2,
        Access,
        OnClock,
        FirstUnit
    };

    explicit StaffGridModel(fpmanager::StaffGrid &grid, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The grid was rebuilt (rows or unit columns changed).
    void reload();
    // Cells changed in place.
    void refresh();

    // The text a cell shows, for counting and for the tests.
    QString cellText(int row, int column) const;

private:
    fpmanager::StaffGrid &m_grid;
};

} // namespace qorid
