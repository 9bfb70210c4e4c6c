#pragma once
// A red line naming the emergency and the doors forced open or closed,
// shown while the DOOR_EMER marker exists or a door is not on normal and
// hidden otherwise. It reads the database every few seconds, so an
// emergency raised by another workstation or by qoridctl shows everywhere.

#include "access/emergencystate.h"

#include <QLabel>

class QTimer;

namespace qorid {

class AppContext;

// How often the console and the banner read the controllers again.
inline constexpr int kLiveRefreshMs = 5000;

class EmergencyBanner : public QLabel {
    Q_OBJECT
public:
    explicit EmergencyBanner(AppContext &context, QWidget *parent = nullptr);

    // Reads the state now (the timer calls it).
    void refresh();
    QTimer *timer() const { return m_timer; }

private:
    AppContext &m_context;
    QTimer *m_timer;
};

} // namespace qorid
