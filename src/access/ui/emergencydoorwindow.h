#pragma once
// "Emergency Door Control": forcing the allowed (or all) doors open, closed
// or back to normal, and ending the emergency; and the same override for
// one controller from the floor plan's unit label menu.

#include "access/emergencydoors.h"
#include "access/emergencystate.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;

namespace qorid {

class AppContext;

// Opens "Emergency Door Control" modally (console function 10).
void openEmergencyDoorControl(AppContext &context, QWidget *parent);

// The unit label menu's Force Open, Force Closed and Normal for the
// controller `controllerNumber` (CLOCK_NUMBER of the label's side): asks,
// sets the override, raises the emergency marker, and says what it did.
void overrideDoorFromFloorPlan(AppContext &context, QWidget *parent, qint64 controllerNumber, DoorOverride mode);

// What "End Emergency" does with doors still forced: Yes sets them to
// normal and ends, No ends and leaves them, Cancel does nothing.
enum class StillForcedAnswer {
    SetNormal,
    Leave,
    Cancel
};
using StillForcedQuestion = std::function<StillForcedAnswer(QWidget *parent, const QString &question)>;
// The question as a Yes/No/Cancel box captioned "QorID"; Cancel is the
// default button, so Return alone changes nothing.
StillForcedAnswer askStillForced(QWidget *parent, const QString &question);

class EmergencyDoorWindow : public QDialog {
    Q_OBJECT
public:
    explicit EmergencyDoorWindow(AppContext &context, QWidget *parent = nullptr);

    QTableWidget *grid() const { return m_grid; }
    QPushButton *endEmergencyButton() const { return m_endEmergency; }
    QLabel *statusLabel() const { return m_status; }
    QLabel *stateLabel() const { return m_state; }
    QTimer *followTimer() const { return m_followTimer; }
    void setStillForcedQuestion(StillForcedQuestion ask) { m_askStillForced = std::move(ask); }
    std::vector<EmergencySide> gridSides() const;

    void applyOverride(DoorOverride mode, EmergencyScope scope);
    // Asks first when doors are still forced: Yes sets them to normal and
    // ends, No ends and leaves them, Cancel does nothing.
    void endEmergency();
    // Shows the emergency as the database has it now (the timer calls it).
    void followDatabase();
    void done(int result) override;

private:
    void loadSides();
    QString doorNamesOf(const std::vector<qint64> &controllers) const;

    AppContext &m_context;
    EmergencyDoors m_doors;
    std::vector<EmergencySide> m_sides;
    QTableWidget *m_grid;
    QLabel *m_status;
    QLabel *m_state;
    QPushButton *m_endEmergency;
    QTimer *m_followTimer;
    std::optional<bool> m_markerShown;
    StillForcedQuestion m_askStillForced = askStillForced;
};

} // namespace qorid
