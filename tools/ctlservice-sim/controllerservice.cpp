/*
 * Simulates the service that drives door controllers, working only through the site's database
 * tables. start registers and reads the served controllers, checks the scenario against them,
 * writes their status, downloads the rights and takes in door modes and overrides. step is called
 * repeatedly with the caller's time: it polls overrides, refreshes rights, door modes and status
 * when a heartbeat is due, and plays each scenario event whose scaled time has come. A card
 * presentation is decided on the downloaded rights, adjusted for the door mode in force, then
 * written as an access event, a log-in and the holder's presence.
 */
#include "ctlservice-sim/controllerservice.h"

#include "access/accessvalues.h"
#include "platform/textflag.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace qorid::sim {

namespace {

// recordPresence takes this value as a departure, so it removes the holder from m_onSite instead
// of listing them.
const QString kOutside = QStringLiteral("OUT"); // tempIn.ALOCATION of a holder who went out

// Drops the milliseconds so that stored timestamps are whole seconds, e.g. 10:00:05.750 becomes
// 10:00:05.
QDateTime toSeconds(const QDateTime &when) { return when.addMSecs(-when.time().msec()); }

QString doorModeText(DoorMode mode)
{
    switch (mode) {
    case DoorMode::Normal: return QStringLiteral("back to normal");
    case DoorMode::ForcedOpen: return QStringLiteral("doors forced OPEN");
    case DoorMode::ForcedClosed: return QStringLiteral("doors forced CLOSED");
    }
    // Reached only for a value outside the three named modes.
    return {};
}

// Gives e.g. "Gate (7)" for controller 7 named Gate.
QString controllerLabel(const ServedController &controller) { return QStringLiteral("%1 (%2)").arg(controller.name).arg(controller.number); }

} // namespace

QString ServedController::statusText() const
{
    // An inactive controller reports OFFLINE even when it is also in error.
    if (!active)
        return QStringLiteral("OFFLINE");
    return inError ? QStringLiteral("ERROR") : QStringLiteral("OK");
}

QString ServedController::sideName(int side) const
{
    const auto found = sideNames.find(side);
    // A side name that is missing or only blanks falls back to the controller name, " Side " and
    // the letter readerSideLetter gives for the side.
    if (found != sideNames.end() && !found->second.trimmed().isEmpty())
        return found->second;
    return name + QStringLiteral(" Side ") + readerSideLetter(side);
}

ControllerService::ControllerService(const Database &controllerDb, const Database *cardHolderDb, Scenario scenario, ReportLine report,
                                     ServiceOptions options)
    : m_db(controllerDb), m_cardHolderDb(cardHolderDb), m_scenario(std::move(scenario)), m_report(std::move(report)), m_options(options)
{
    // The negated test also catches NaN, so zero, negative or NaN speeds all become 1.
    if (!(m_options.speed > 0))
        m_options.speed = 1.0;
}

QDateTime ControllerService::eventTime(const ScenarioEvent &event) const
{
    // The offset is divided by the speed and rounded to milliseconds, then cut to whole seconds:
    // atMs 61000 at speed 4 lands 15250 ms after start and is stored as start + 15 s.
    return toSeconds(m_start.addMSecs(std::llround(static_cast<double>(event.atMs) / m_options.speed)));
}

void ControllerService::say(const QDateTime &when, const QString &text) const
{
    if (m_report)
        m_report(when.toString(QStringLiteral("HH:mm:ss ")) + text);
}

// The pointer is into m_controllers, so it stays good only until readControllers clears the
// vector.
ServedController *ControllerService::served(int number)
{
    for (ServedController &controller : m_controllers) {
        if (controller.number == number)
            return &controller;
    }
    return nullptr;
}

std::set<int> ControllerService::servedNumbers() const
{
    std::set<int> numbers;
    for (const ServedController &controller : m_controllers)
        numbers.insert(controller.number);
    return numbers;
}

// ---------------------------------------------------------------------------
// Starting and stopping

Status ControllerService::start(const QDateTime &now)
{
    // Playing restarts from the first event, and the heartbeat clock starts at the given time.
    m_start = now;
    m_lastHeartbeat = now;
    m_next = 0;
    // Registering comes before reading, so declared controllers that were missing are in
    // CONTROLLER_INFO when it is read.
    if (Status registered = registerDeclared(now); !registered)
        return registered;
    if (Status read = readControllers(); !read)
        return read;
    if (m_controllers.empty())
        return makeError(QStringLiteral("No controllers to serve: CONTROLLER_INFO is empty and the scenario declares none"));
    // The scenario can only be checked once the served controllers and their types are known.
    if (Status checked = checkScenario(); !checked)
        return checked;
    for (const ServedController &controller : m_controllers) {
        if (Status written = writeStatus(controller, now); !written)
            return written;
        say(now,
            QStringLiteral("%1: serving, %2")
                .arg(controllerLabel(controller), controller.multiAccess ? QStringLiteral("multi-access") : QStringLiteral("standard")));
    }
    // first = true forces the download even when the rights already held look the same.
    if (Status synced = syncRights(true, now); !synced)
        return synced;
    // Door modes must be loaded before reportTimedModes reads them.
    if (Status loaded = loadDoorModes(); !loaded)
        return loaded;
    reportTimedModes(now);
    // m_emergency starts false, so a marker already present at start is reported once here;
    // obeyOverrides checks again but reports only a change.
    if (Status watched = watchEmergencyMarker(now); !watched)
        return watched;
    return obeyOverrides(now);
}

Status ControllerService::stop(const QDateTime &now)
{
    // The in-memory state goes inactive even if the database write below fails.
    for (ServedController &controller : m_controllers)
        controller.active = false;
    // One transaction: either all served controllers are marked STOPPED or none is.
    const Status stopped = m_db.inTransaction([&]() -> Status {
        for (const ServedController &controller : m_controllers) {
            const SqlQuery update(QStringLiteral("update CONTROLLER_INFO set CONACTIVE = 0, STATUS = ?, STATUS_TS = ? where NUMBER = ?"),
                                  {QStringLiteral("STOPPED"), toSeconds(now), controller.number});
            if (Status done = m_db.execute(update); !done)
                return done;
        }
        return Status::success();
    });
    if (stopped)
        say(now, QStringLiteral("service stopped; its controllers are inactive"));
    return stopped;
}

// A declared controller is inserted when missing and otherwise takes the
// declared name, address and type; the override columns are the program's
// and are left as they are.
Status ControllerService::registerDeclared(const QDateTime &now)
{
    return m_db.inTransaction([&]() -> Status {
        for (const ControllerDeclaration &declared : m_scenario.controllers) {
            const auto exists = m_db.scalar(SqlQuery(QStringLiteral("select count(*) from CONTROLLER_INFO where NUMBER = ?"), {declared.number}));
            if (!exists)
                return makeError(exists.error());
            // NUMBER comes last so the same values fit the where clause of the update and the
            // column order of the insert.
            const QVariantList common = {declared.name,        declared.address, declared.port,  declared.type,
                                         QStringLiteral("OK"), toSeconds(now),   declared.number};
            // A new row starts with override mode 0 and the modified flag 0, that is, doors normal
            // and nothing to obey.
            const SqlQuery statement = exists->toInt() > 0
                ? SqlQuery(QStringLiteral("update CONTROLLER_INFO set NAME = ?, IPADDRESS = ?, PORTNUM = ?, ATYPE = ?, CONACTIVE = 1, STATUS = ?, "
                                          "STATUS_TS = ? where NUMBER = ?"),
                           common)
                : SqlQuery(QStringLiteral("insert into CONTROLLER_INFO (NAME, IPADDRESS, PORTNUM, ATYPE, CONACTIVE, STATUS, STATUS_TS, NUMBER, "
                                          "DOOR_OVERRIDE_MODE, DOOR_OVERRIDE_MODIFIED) values (?, ?, ?, ?, 1, ?, ?, ?, 0, 0)"),
                           common);
            if (Status done = m_db.execute(statement); !done)
                return done;
        }
        return Status::success();
    });
}

// The declared controllers, or every registered one when none is declared.
Status ControllerService::readControllers()
{
    // Calling this again rebuilds the list from scratch, resetting status, overrides and side
    // names.
    m_controllers.clear();
    auto rows = m_db.query(SqlQuery(QStringLiteral("select NUMBER, NAME, ATYPE from CONTROLLER_INFO order by NUMBER")));
    if (!rows)
        return makeError(rows.error());
    while (rows->next()) {
        const int number = rows->value(0).toInt();
        const bool declared = std::any_of(m_scenario.controllers.begin(), m_scenario.controllers.end(),
                                          [number](const ControllerDeclaration &d) { return d.number == number; });
        // With no declared controllers every registered row is served; otherwise only the declared
        // numbers are.
        if (!m_scenario.controllers.empty() && !declared)
            continue;
        ServedController controller;
        controller.number = number;
        controller.name = rows->value(1).toString().trimmed();
        // The type is compared trimmed and case-insensitively, so "multi-access " also counts.
        controller.multiAccess = rows->value(2).toString().trimmed().compare(QLatin1String("Multi-Access"), Qt::CaseInsensitive) == 0;
        m_controllers.push_back(controller);
    }
    return readSideNames();
}

Status ControllerService::readSideNames()
{
    auto sides = m_db.query(SqlQuery(QStringLiteral("select CLOCK_NUMBER, READER_SIDE, ACCESS_SIDE_NAME from INSTALLED_CLOCKS")));
    if (!sides)
        return makeError(sides.error());
    while (sides->next()) {
        // Rows for clocks that are not served are ignored; a repeated side of the same clock keeps
        // the last name read.
        if (ServedController *controller = served(sides->value(0).toInt()))
            controller->sideNames[sides->value(1).toInt()] = sides->value(2).toString().trimmed();
    }
    return Status::success();
}

// Every line must name a served controller and one of its sides, so that a
// typing error is found before the first event is written.
Status ControllerService::checkScenario() const
{
    // Only gathered to list the served numbers in the error message.
    QStringList numbers;
    for (const ServedController &controller : m_controllers)
        numbers << QString::number(controller.number);
    for (const ScenarioEvent &event : m_scenario.events) {
        const auto controller =
            std::find_if(m_controllers.begin(), m_controllers.end(), [&](const ServedController &c) { return c.number == event.controller; });
        const QString where = m_scenario.source + QStringLiteral(" line ") + QString::number(event.line) + QStringLiteral(": ");
        if (controller == m_controllers.end())
            return makeError(where
                             + QStringLiteral("controller %1 is not served by the simulator (served: %2)")
                                   .arg(event.controller)
                                   .arg(numbers.join(QStringLiteral(", "))));
        // Only presentations are checked for sides: a standard controller has sides 1 and 2, so
        // side 3 on one is refused.
        if (isPresentation(event.action) && !controller->multiAccess && event.side > 2)
            return makeError(where + QStringLiteral("%1 is a standard controller with sides A and B only").arg(controllerLabel(*controller)));
    }
    return Status::success();
}

// ---------------------------------------------------------------------------
// Rights, status, overrides

Status ControllerService::syncRights(bool first, const QDateTime &now)
{
    auto loaded = CompiledRights::load(m_db, servedNumbers());
    if (!loaded)
        return makeError(loaded.error());
    // The comparison is with the rights held before this load, so it must come before m_rights is
    // replaced.
    const bool changed = first || !loaded->sameRightsAs(m_rights);
    m_rights = std::move(loaded).value();
    if (!changed)
        return Status::success();
    if (Status written = writeAccessInfo(); !written)
        return written;
    // An empty download is told, since every card will then be refused.
    if (m_rights.rightCount() == 0) {
        say(now,
            QStringLiteral("no compiled rights for these controllers: every card is refused until the access compilation runs "
                           "(Update in the console, or qoridctl compile)"));
    } else {
        say(now, QStringLiteral("rights downloaded: %1 unit rights, %2 cards known").arg(m_rights.rightCount()).arg(m_rights.cardCount()));
    }
    return Status::success();
}

// What each controller now holds, replacing what it held before.
Status ControllerService::writeAccessInfo() const
{
    return m_db.inTransaction([&]() -> Status {
        for (const int number : servedNumbers()) {
            // Rows of every served controller are deleted first, so a card that lost its rights
            // leaves no stale row behind.
            if (Status done = m_db.execute(SqlQuery(QStringLiteral("delete from CONTROLLER_EMP_ACCESS_INFO where CONTROLLER_NUM = ?"), {number}));
                !done)
                return done;
        }
        const QString insert = QStringLiteral(
            "insert into CONTROLLER_EMP_ACCESS_INFO (EMP_NUM, CONTROLLER_NUM, READER_SIDE_RIGHTS, ACCESS_USER, TIME_USER) values (?, ?, ?, ?, ?)");
        for (const AccessInfoRow &row : m_rights.accessInfo()) {
            // The side rights are stored as their decimal text.
            const SqlQuery statement(insert, {row.card, row.controller, QString::number(row.rights), row.accessUser ? 1 : 0, row.timeUser ? 1 : 0});
            if (Status done = m_db.execute(statement); !done)
                return done;
        }
        return Status::success();
    });
}

Status ControllerService::writeStatus(const ServedController &controller, const QDateTime &when) const
{
    return m_db.execute(SqlQuery(QStringLiteral("update CONTROLLER_INFO set CONACTIVE = ?, STATUS = ?, STATUS_TS = ? where NUMBER = ?"),
                                 {controller.active ? 1 : 0, controller.statusText(), toSeconds(when), controller.number}));
}

Status ControllerService::heartbeat(const QDateTime &now) const
{
    // One transaction for all controllers, so their status times move together.
    return m_db.inTransaction([&]() -> Status {
        for (const ServedController &controller : m_controllers) {
            if (Status written = writeStatus(controller, now); !written)
                return written;
        }
        return Status::success();
    });
}

// A mode the program wrote (DOOR_OVERRIDE_MODIFIED = 1), or one that differs
// from what the doors do, is obeyed; the flag is then put back to 0 for that
// very mode, so that a newer mode written meanwhile is seen at the next poll.
Status ControllerService::obeyOverrides(const QDateTime &now)
{
    auto rows = m_db.query(SqlQuery(QStringLiteral("select NUMBER, DOOR_OVERRIDE_MODE, DOOR_OVERRIDE_MODIFIED from CONTROLLER_INFO")));
    if (!rows)
        return makeError(rows.error());
    struct Seen {
        int number;
        int mode;
        bool modified;
    };
    std::vector<Seen> seen;
    // All rows are read before any acknowledging update runs.
    while (rows->next())
        seen.push_back({rows->value(0).toInt(), rows->value(1).toInt(), rows->value(2).toInt() == 1});
    for (const Seen &row : seen) {
        ServedController *controller = served(row.number);
        // Rows of unserved controllers are skipped, as are unflagged rows whose mode the doors
        // already follow; e.g. mode 1 unflagged while the doors are normal is still obeyed.
        if (controller == nullptr || (!row.modified && row.mode == static_cast<int>(controller->door)))
            continue;
        applyDoorMode(*controller, row.mode, now);
        // An unflagged mismatch is obeyed without writing anything back.
        if (!row.modified)
            continue;
        // If the program wrote another mode after the select, the mode no longer matches, the flag
        // stays 1 and the newer mode is obeyed at the next poll.
        const SqlQuery acknowledge(QStringLiteral("update CONTROLLER_INFO set DOOR_OVERRIDE_MODIFIED = 0 where NUMBER = ? and DOOR_OVERRIDE_MODE = ? "
                                                  "and DOOR_OVERRIDE_MODIFIED = 1"),
                                   {row.number, row.mode});
        if (Status done = m_db.execute(acknowledge); !done)
            return done;
    }
    return watchEmergencyMarker(now);
}

void ControllerService::applyDoorMode(ServedController &controller, int mode, const QDateTime &now)
{
    // An out-of-range mode leaves the doors unchanged and is only reported.
    if (mode < 0 || mode > 2) {
        say(now, QStringLiteral("%1: override mode %2 is not 0, 1 or 2; the doors stay as they are").arg(controllerLabel(controller)).arg(mode));
        return;
    }
    controller.door = static_cast<DoorMode>(mode);
    say(now, QStringLiteral("%1: emergency override obeyed: %2").arg(controllerLabel(controller), doorModeText(controller.door)));
}

Status ControllerService::watchEmergencyMarker(const QDateTime &now)
{
    const auto rows = m_db.scalar(SqlQuery(QStringLiteral("select count(*) from DOOR_EMER")));
    if (!rows)
        return makeError(rows.error());
    // Any row in DOOR_EMER counts as the marker, whatever it holds.
    const bool marked = rows->toInt() > 0;
    // Only a change of state is reported, so repeated polls stay quiet.
    if (marked != m_emergency) {
        say(now,
            marked ? QStringLiteral("emergency marker raised by the program")
                   : QStringLiteral("emergency ended by the program; door overrides stay as last set"));
    }
    m_emergency = marked;
    return Status::success();
}

// ---------------------------------------------------------------------------
// Timed door modes

Status ControllerService::loadDoorModes()
{
    m_doorModes.clear();
    auto rows = m_db.query(SqlQuery(QStringLiteral("select ICLOCKID, DSTART, DEND, ADAYOFWEEK, ITYPE from CLOCK_DOOR_MODES")));
    if (!rows)
        return makeError(rows.error());
    while (rows->next()) {
        const auto start = readTimeOfDay(rows->value(1));
        const auto end = readTimeOfDay(rows->value(2));
        const int type = rows->value(4).toInt();
        // Only types 1 and 2 (forced open, forced closed) are kept; a period is also dropped when
        // either time cannot be read or its controller is not served.
        if (!start || !end || type < 1 || type > 2 || served(rows->value(0).toInt()) == nullptr)
            continue; // normal periods, and periods without times, hold nothing
        // The day is trimmed and upper-cased to match the names timedMode builds.
        m_doorModes.push_back({rows->value(0).toInt(), rows->value(3).toString().trimmed().toUpper(), start->time, end->time, end->endOfDay,
                               static_cast<DoorMode>(type)});
    }
    return Status::success();
}

DoorMode ControllerService::timedMode(int controller, const QDateTime &when) const
{
    // The C locale gives English day names, so this yields e.g. "MONDAY" whatever the system
    // language.
    const QString day = QLocale::c().dayName(when.date().dayOfWeek()).toUpper();
    for (const TimedDoorMode &period : m_doorModes) {
        // Start is inclusive and end exclusive unless the period runs to midnight: 08:00–12:00
        // holds at 08:00 but not at 12:00. The first matching period in table order wins.
        if (period.controller == controller && period.day == day && when.time() >= period.start
            && (period.endsAtMidnight || when.time() < period.end))
            return period.mode;
    }
    return DoorMode::Normal;
}

// An emergency override wins; "normal" hands the door back to its timed
// modes.
DoorMode ControllerService::doorAt(const ServedController &controller, const QDateTime &when) const
{
    // Only an emergency override other than Normal hides the timed mode.
    return controller.door != DoorMode::Normal ? controller.door : timedMode(controller.number, when);
}

void ControllerService::reportTimedModes(const QDateTime &now)
{
    for (ServedController &controller : m_controllers) {
        const DoorMode mode = timedMode(controller.number, now);
        // timedDoor starts Normal, so at start only a forced timed mode is reported.
        if (mode == controller.timedDoor)
            continue;
        controller.timedDoor = mode;
        say(now, QStringLiteral("%1: timed door mode: %2").arg(controllerLabel(controller), doorModeText(mode)));
    }
}

// ---------------------------------------------------------------------------
// Playing the scenario

Status ControllerService::step(const QDateTime &now)
{
    if (Status obeyed = obeyOverrides(now); !obeyed)
        return obeyed;
    // Due is decided once per step, so the refresh and the heartbeat below happen in the same
    // call.
    const bool due = m_lastHeartbeat.msecsTo(now) >= m_options.heartbeatMs;
    if (due) {
        if (Status synced = syncRights(false, now); !synced)
            return synced;
        if (Status loaded = loadDoorModes(); !loaded)
            return loaded;
    }
    reportTimedModes(now);
    // Every event due by now is played in one call, so a late step, or the single step of a
    // whole-scenario run, catches up.
    while (!finished() && eventTime(m_scenario.events[m_next]) <= now) {
        // m_next advances before playing, so an event whose writing fails is not played again.
        const ScenarioEvent &event = m_scenario.events[m_next++];
        // Each event is recorded at its own scheduled time, not at the time of this step.
        if (Status played = play(event, eventTime(event)); !played)
            return makeError(m_scenario.source + QStringLiteral(" line ") + QString::number(event.line) + QStringLiteral(": ") + played.error());
    }
    // The on-site summary is given once, when the last event has been played.
    if (finished() && !m_toldFinished) {
        m_toldFinished = true;
        sayOnSite(now);
    }
    if (!due)
        return Status::success();
    // The heartbeat clock is reset only when due, so steps between heartbeats do not delay it.
    m_lastHeartbeat = now;
    return heartbeat(now);
}

void ControllerService::sayOnSite(const QDateTime &now)
{
    QStringList people;
    // m_onSite is a map, so the list is in staff-number order.
    for (const auto &[staffNo, location] : m_onSite) {
        const QString at = location.isEmpty() ? QString() : QStringLiteral(" at ") + location;
        people << staffNo + at;
    }
    say(now,
        QStringLiteral("scenario finished; on site (%1): %2")
            .arg(people.size())
            .arg(people.isEmpty() ? QStringLiteral("nobody") : people.join(QStringLiteral(", "))));
}

Status ControllerService::play(const ScenarioEvent &event, const QDateTime &when)
{
    return isPresentation(event.action) ? present(event, when) : changeStatus(event, when);
}

Status ControllerService::changeStatus(const ScenarioEvent &event, const QDateTime &when)
{
    // checkScenario refused any event naming an unserved controller, so the lookup finds one here.
    ServedController &controller = *served(event.controller);
    switch (event.action) {
    case ScenarioAction::Error: controller.inError = true; break;
    case ScenarioAction::Recover: controller.inError = false; break;
    case ScenarioAction::Offline: controller.active = false; break;
    case ScenarioAction::Online: controller.active = true; break;
    // Other actions change nothing, but are still reported and written as the current status.
    default: break;
    }
    const QString note = event.note.isEmpty() ? QString() : QStringLiteral(" (") + event.note + QLatin1Char(')');
    say(when, QStringLiteral("%1: status %2%3").arg(controllerLabel(controller), controller.statusText(), note));
    return writeStatus(controller, when);
}

// A door held open lets the holder of any card through; one held closed
// opens for nobody, though a time right still records the clocking.
QString ControllerService::overrideDecision(DoorMode door, bool knownCard, Decision &decision)
{
    // A closed door refuses even a granted card; the recorded clocking is left as decided.
    if (door == DoorMode::ForcedClosed && decision.doorOpens) {
        decision.doorOpens = false;
        return QStringLiteral("refused: door forced closed");
    }
    // A held-open door lets any known card through, whatever the rights say; an unknown card keeps
    // the plain verdict.
    if (door == DoorMode::ForcedOpen && knownCard) {
        decision.doorOpens = true;
        return QStringLiteral("passed: door forced open");
    }
    return verdictText(decision.verdict);
}

Status ControllerService::present(const ScenarioEvent &event, const QDateTime &when)
{
    ServedController &controller = *served(event.controller);
    const QString reader = QStringLiteral("%1 (%2/%3)").arg(controller.sideName(event.side)).arg(controller.number).arg(readerSideLetter(event.side));
    const QString who = QStringLiteral("card %1 %2").arg(event.card, actionWord(event.action));
    // A controller that is offline or in error reports nothing, so no event, log-in or presence is
    // written.
    if (!controller.active || controller.inError) {
        say(when,
            QStringLiteral("%1: %2: not reported, the controller is %3")
                .arg(reader, who, controller.active ? QStringLiteral("in error") : QStringLiteral("offline")));
        return Status::success();
    }
    const KnownCard *card = m_rights.card(event.card);
    Decision decision = m_rights.decide(event.card, event.controller, event.side, when, event.pin);
    const QString outcome = overrideDecision(doorAt(controller, when), card != nullptr, decision);
    // Unknown cards are only reported, since nothing can be written without a staff number.
    if (card == nullptr) {
        say(when, QStringLiteral("%1: %2: %3").arg(reader, who, outcome));
        return Status::success(); // no staff number to write the event under
    }
    say(when, QStringLiteral("%1: %2 (%3): %4").arg(reader, who, card->name.trimmed(), outcome));
    if (Status recorded = recordEvent(event, *card, when, decision.doorOpens, decision.timeRecorded); !recorded)
        return recorded;
    // A refused card that recorded no time leaves the holder's presence unchanged.
    if (!decision.doorOpens && !decision.timeRecorded)
        return Status::success();
    const bool leaving = event.action == ScenarioAction::Out;
    // Leaving records OUT, which removes the holder from the on-site list; any other passage
    // records the reader side's name.
    return recordPresence(card->staffNo, leaving ? kOutside : controller.sideName(event.side), when);
}

// The access event, and the log-in of a card the controller accepted, in
// one transaction: a reader of the log sees both or neither.
Status ControllerService::recordEvent(const ScenarioEvent &event, const KnownCard &card, const QDateTime &when, bool granted, bool clocked) const
{
    const QString side = QString::number(event.side);
    return m_db.inTransaction([&]() -> Status {
        // The date at midnight, the time of day and the HH:mm:ss text are stored separately, next
        // to the full timestamp; the flags use their upper-case spelling.
        const SqlQuery access(QStringLiteral("insert into EMPACC (STAFFNO, ICLOCKNO, READER_SIDE_RIGHTS, DACCESS, TACCESS, ATIME, DTIMESTAMP, "
                                             "LACCESSGRANTED, LCLOCKIN) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                              {card.staffNo, event.controller, side, QDateTime(when.date(), QTime(0, 0)), timeOfDay(when.time()),
                               when.toString(QStringLiteral("HH:mm:ss")), when, flagText(granted, FlagSpelling::Upper),
                               flagText(clocked, FlagSpelling::Upper)});
        if (Status done = m_db.execute(access); !done)
            return done;
        // A refusal with no time recorded gets the access event only, no log-in.
        if (!granted && !clocked)
            return Status::success();
        // The log-in is keyed by the card number, whereas the access event uses the staff number.
        return m_db.execute(
            SqlQuery(QStringLiteral("insert into CONTROLLER_LOGIN_INFO (EMP_NUM, CONTROLLER_NUM, READER_SIDE, CONTROLLER_TS) values (?, ?, ?, ?)"),
                     {event.card, event.controller, side, when}));
    });
}

// tempIn keeps one row per holder: "OUT", or where they were last let in.
Status ControllerService::recordPresence(const QString &staffNo, const QString &location, const QDateTime &when)
{
    // The in-memory list is kept even when there is no card-holder database.
    if (location == kOutside)
        m_onSite.erase(staffNo);
    else
        m_onSite[staffNo] = location;
    if (m_cardHolderDb == nullptr)
        return Status::success();
    return m_cardHolderDb->inTransaction([&]() -> Status {
        // Deleting then inserting in one transaction keeps exactly one row per holder.
        if (Status done = m_cardHolderDb->execute(SqlQuery(QStringLiteral("delete from tempIn where STAFFNO = ?"), {staffNo})); !done)
            return done;
        return m_cardHolderDb->execute(SqlQuery(QStringLiteral("insert into tempIn (STAFFNO, ALOCATION, AIN) values (?, ?, ?)"),
                                                {staffNo, location, when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}));
    });
}

} // namespace qorid::sim
