#pragma once
// The controller service, simulated: it works on a site's controller
// database as the service that drives the door controllers does. It
// registers its controllers in CONTROLLER_INFO and keeps their status and
// activity fresh (heartbeat), downloads the compiled rights (CLKEMP,
// ACCCTL) into CONTROLLER_EMP_ACCESS_INFO, obeys the emergency overrides the
// program writes into CONTROLLER_INFO and the timed door modes of
// CLOCK_DOOR_MODES (by controller number), and plays a scenario: each card
// presented is decided on the downloaded rights and written as an access
// event (EMPACC), a log-in (CONTROLLER_LOGIN_INFO) and the holder's presence
// (tempIn, card-holder database).
//
// It keeps no clock of its own: the caller passes the time to every call
// (the program the wall clock, tests any time they choose), and scenario
// event i happens at start + i's offset / speed.

#include "ctlservice-sim/compiledrights.h"
#include "ctlservice-sim/scenario.h"

#include "platform/db/database.h"
#include "platform/result.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace qorid::sim {

// Written by the program into CONTROLLER_INFO.DOOR_OVERRIDE_MODE.
enum class DoorMode {
    Normal = 0,
    ForcedOpen = 1,
    ForcedClosed = 2
};

struct ServedController {
    int number = 0;
    QString name;
    bool multiAccess = false;
    bool active = true;
    bool inError = false;
    DoorMode door = DoorMode::Normal;      // the emergency override in force
    DoorMode timedDoor = DoorMode::Normal; // the timed door mode last reported
    std::map<int, QString> sideNames;      // reader side -> ACCESS_SIDE_NAME

    QString statusText() const;
    QString sideName(int side) const;
};

// A period of CLOCK_DOOR_MODES: on a week day, the door of controller
// `controller` is held open or closed.
struct TimedDoorMode {
    int controller = 0;
    QString day; // "MONDAY" ... "SUNDAY"
    QTime start;
    QTime end;
    bool endsAtMidnight = false;
    DoorMode mode = DoorMode::Normal;
};

struct ServiceOptions {
    double speed = 1.0;        // scenario time runs this many times faster
    qint64 heartbeatMs = 5000; // status time and rights refreshed this often
};

class ControllerService {
public:
    using ReportLine = std::function<void(const QString &line)>;

    // `cardHolderDb` may be null: presence (tempIn) is then not written.
    ControllerService(const Database &controllerDb, const Database *cardHolderDb, Scenario scenario, ReportLine report, ServiceOptions options = {});

    // Registers or takes over the controllers, checks the scenario against
    // them (a line naming an unknown controller or side is refused before
    // anything is played), downloads the rights and obeys overrides in force.
    Status start(const QDateTime &now);
    // Obeys new overrides, refreshes rights and status when due and plays
    // every scenario event due by `now`. An event whose writing failed is
    // reported in the error and not played again.
    Status step(const QDateTime &now);
    // The service stops: its controllers become inactive.
    Status stop(const QDateTime &now);

    bool finished() const { return m_next >= m_scenario.events.size(); }
    QDateTime eventTime(const ScenarioEvent &event) const;
    const std::vector<ServedController> &controllers() const { return m_controllers; }
    // Staff number -> where the service last let the holder in; those who
    // went out are not listed.
    const std::map<QString, QString> &onSite() const { return m_onSite; }
    const CompiledRights &rights() const { return m_rights; }
    bool emergencyMarked() const { return m_emergency; }

private:
    Status registerDeclared(const QDateTime &now);
    Status readControllers();
    Status readSideNames();
    Status checkScenario() const;
    Status syncRights(bool first, const QDateTime &now);
    Status loadDoorModes();
    DoorMode timedMode(int controller, const QDateTime &when) const;
    DoorMode doorAt(const ServedController &controller, const QDateTime &when) const;
    void reportTimedModes(const QDateTime &now);
    Status writeAccessInfo() const;
    Status obeyOverrides(const QDateTime &now);
    void applyDoorMode(ServedController &controller, int mode, const QDateTime &now);
    Status watchEmergencyMarker(const QDateTime &now);
    Status heartbeat(const QDateTime &now) const;
    Status writeStatus(const ServedController &controller, const QDateTime &when) const;
    Status play(const ScenarioEvent &event, const QDateTime &when);
    Status present(const ScenarioEvent &event, const QDateTime &when);
    static QString overrideDecision(DoorMode door, bool knownCard, Decision &decision);
    Status changeStatus(const ScenarioEvent &event, const QDateTime &when);
    Status recordEvent(const ScenarioEvent &event, const KnownCard &card, const QDateTime &when, bool granted, bool clocked) const;
    Status recordPresence(const QString &staffNo, const QString &location, const QDateTime &when);
    void sayOnSite(const QDateTime &now);
    ServedController *served(int number);
    std::set<int> servedNumbers() const;
    void say(const QDateTime &when, const QString &text) const;

    const Database &m_db;
    const Database *m_cardHolderDb;
    Scenario m_scenario;
    ReportLine m_report;
    ServiceOptions m_options;
    std::vector<ServedController> m_controllers;
    CompiledRights m_rights;
    std::vector<TimedDoorMode> m_doorModes;
    std::map<QString, QString> m_onSite;
    QDateTime m_start;
    QDateTime m_lastHeartbeat;
    std::size_t m_next = 0;
    bool m_emergency = false;
    bool m_toldFinished = false;
};

} // namespace qorid::sim
