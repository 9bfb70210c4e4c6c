#pragma once
// "Emergency Door Control": forcing the allowed (or all) doors open, closed
// or back to normal, and ending the emergency; and the same override for
// one controller from the floor plan's unit label menu.

#include "access/emergencydoors.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace qorid {

class AppContext;

// Opens "Emergency Door Control" modally (console function 10).
void openEmergencyDoorControl(AppContext &context, QWidget *parent);

// The unit label menu's Force Open, Force Closed and Normal for the
// controller `controllerNumber` (CLOCK_NUMBER of the label's side): asks,
// sets the override, raises the emergency marker, and says what it did.
void overrideDoorFromFloorPlan(AppContext &context, QWidget *parent, qint64 controllerNumber, DoorOverride mode);

class EmergencyDoorWindow : public QDialog {
    Q_OBJECT
public:
    explicit EmergencyDoorWindow(AppContext &context, QWidget *parent = nullptr);

    QTableWidget *grid() const { return m_grid; }
    QPushButton *endEmergencyButton() const { return m_endEmergency; }
    std::vector<EmergencySide> gridSides() const;

    void applyOverride(DoorOverride mode, EmergencyScope scope);
    void endEmergency();
    void done(int result) override;

private:
    void loadSides();
    void showMarker();

    AppContext &m_context;
    EmergencyDoors m_doors;
    std::vector<EmergencySide> m_sides;
    QTableWidget *m_grid;
    QLabel *m_status;
    QPushButton *m_endEmergency;
};

} // namespace qorid
