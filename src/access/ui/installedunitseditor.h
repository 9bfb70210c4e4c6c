#pragma once
// "Installed Units": the reader sides of every controller, switched on and
// off and renamed; the biometric units are listed for information.

#include "access/installedunits.h"

#include <QDialog>

class QTableWidget;

namespace qorid {

class AppContext;

class InstalledUnitsEditor : public QDialog {
    Q_OBJECT
public:
    explicit InstalledUnitsEditor(AppContext &context, QWidget *parent = nullptr);

    QTableWidget *grid() const { return m_grid; }
    // What the grid holds now, in the listed order.
    std::vector<ListedUnit> gridUnits() const;

    // Exit: stores the sides and closes; a failed store keeps the editor open.
    void exitEditor();
    void reject() override;

private:
    void loadUnits();
    void showUnits();
    bool storeUnits();

    AppContext &m_context;
    InstalledUnits m_units;
    std::vector<ListedUnit> m_listed;
    QTableWidget *m_grid;
};

} // namespace qorid
