#pragma once
// Shared pieces of the fingerprint-manager tests: a logged-in site with
// short unit waits, card-holders and units put straight into its tables,
// simulated units, and a helper that handles the modal dialogs a click opens.

#include "biometrics/fpmanager/fpsettings.h"
#include "biometrics/fpmanager/templatetext.h"
#include "fpunit-sim/fpunitsimulator.h"
#include "fpunittestsupport.h"
#include "support/loggedinsite.h"

#include <QApplication>
#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace qorid::test {

// A site with the fingerprint tables, quick unit waits and helpers to fill it.
class FingerprintSite : public LoggedInSite {
public:
    explicit FingerprintSite(TestBackend backend = TestBackend::Sqlite) : LoggedInSite(backend)
    {
        if (!ok())
            return;
        fpunit::UnitLinkTimings timings = quickTimings();
        // Loopback answers come in one piece: a short settle keeps runs of
        // hundreds of exchanges quick.
        timings.commandPauseMs = 5;
        timings.replySettleMs = 20;
        writeLinkTimings(site.configDir(), timings);
        const IniFile ini(site.configDir() + QStringLiteral("/QorID.Ini"));
        [[maybe_unused]] const Status wait = ini.writeInteger(fpunit::kTimingsSection, fpmanager::kAddressChangeWaitKey, 20);
    }

    const Database &system() const { return connection(ConnectionId::GlobalIDHR); }
    const Database &cardHolders() const { return connection(ConnectionId::EmployeeID); }
    const Database &controller() const { return connection(ConnectionId::GlobalProd); }

    void run(const Database &db, const SqlQuery &statement) const
    {
        const Status done = db.execute(statement);
        ASSERT_TRUE(done.ok()) << statement.text.toStdString() << ": " << done.error().toStdString();
    }
    void addCardHolder(const QString &staffNo, const QString &forename = QStringLiteral("Ann"),
                       const QString &classification = QStringLiteral("Current"), const QVariant &leaving = QVariant()) const
    {
        run(cardHolders(),
            SqlQuery(QStringLiteral("insert into master (StaffNo, Forenames, Surname, absClass, DateofLeaving) values (?, ?, ?, ?, ?)"),
                     {staffNo, forename, QStringLiteral("Surname") + staffNo, classification, leaving}));
    }
    void addFingerprintRow(const QString &staffNo, const QString &unitId, const QByteArray &finger0 = {}, const QByteArray &finger1 = {}) const
    {
        run(system(),
            SqlQuery(QStringLiteral("insert into fpAnviz (staffno, aID, Finger0, Finger1) values (?, ?, ?, ?)"),
                     {staffNo, unitId, fpmanager::encodeTemplateText(finger0), fpmanager::encodeTemplateText(finger1)}));
    }
    void addUnit(int clockId, const QString &address, const QString &offline = QStringLiteral("False"), const QString &name = {}) const
    {
        run(system(),
            SqlQuery(QStringLiteral("insert into AnvizUnits (Clockid, AIpAddress, APort, offline, AName) values (?, ?, ?, ?, ?)"),
                     {clockId, address, QStringLiteral("5010"), offline, name.isEmpty() ? QStringLiteral("Unit %1").arg(clockId) : name}));
    }
    void grant(int clockId, const QString &staffNo, const QString &access) const
    {
        run(system(), SqlQuery(QStringLiteral("insert into fpAnzSec (Clockid, staffno, aSecurity) values (?, ?, ?)"), {clockId, staffNo, access}));
    }
    void addPin(const QString &staffNo, const QString &pin) const
    {
        run(controller(),
            SqlQuery(QStringLiteral("insert into CONTROLLER_EMP_INFO (EMP_NUM, NAME, PIN_NUM, IN_OUT, STAFFNO) values (?, ?, ?, ?, ?)"),
                     {QStringLiteral("9") + staffNo, QStringLiteral("Someone"), pin, 0, staffNo}));
    }
    QString accessOf(int clockId, const QString &staffNo) const
    {
        const auto value =
            system().scalar(SqlQuery(QStringLiteral("select aSecurity from fpAnzSec where Clockid = ? and staffno = ?"), {clockId, staffNo}));
        return value ? value->toString() : QStringLiteral("<error>");
    }
    int count(const Database &db, const QString &statement, const QVariantList &values = {}) const
    {
        const auto value = db.scalar(SqlQuery(statement, values));
        return value ? value->toInt() : -1;
    }
    QString unitIdOf(const QString &staffNo) const
    {
        const auto value = system().scalar(SqlQuery(QStringLiteral("select aID from fpAnviz where staffno = ?"), {staffNo}));
        return value ? value->toString() : QStringLiteral("<error>");
    }
    QByteArray storedFinger(const QString &staffNo, int finger) const
    {
        const auto value = system().scalar(SqlQuery(QStringLiteral("select Finger%1 from fpAnviz where staffno = ?").arg(finger), {staffNo}));
        return value ? fpmanager::decodeTemplateText(value->toString()).value_or("<damaged>") : QByteArray("<error>");
    }
    QString fingerprintFolder() const { return fpmanager::fingerprintFolder(site.settings()).valueOr(QString()); }
};

// A simulated unit on a free loopback address.
inline std::unique_ptr<sim::FpUnitSimulator> startUnit()
{
    auto unit = std::make_unique<sim::FpUnitSimulator>();
    if (!unit->listenOnFreeLoopback())
        return nullptr;
    unit->behaviour().templateQuietMs = 10;
    return unit;
}

// The requests a unit received whose command word is `word`.
inline QList<QByteArray> requestsOf(const sim::FpUnitSimulator &unit, const QByteArray &word)
{
    QList<QByteArray> found;
    for (const QByteArray &request : unit.requests()) {
        if (request.contains(',' + word + ',') || request.contains(',' + word + ')'))
            found << request;
    }
    return found;
}

// Handles the modal dialogs a command opens, one step per dialog, in order.
class ModalScript {
public:
    using Step = std::function<void(QWidget *)>;

    explicit ModalScript(std::deque<Step> steps) : m_steps(std::move(steps)) { startPolling(); }

    bool finished() const { return m_steps.empty(); }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || m_steps.empty() || !modal->isVisible() || modal->property("qoridScriptHandled").toBool())
            return;
        modal->setProperty("qoridScriptHandled", true);
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        // A timer is not delivered again while its own handler runs: a step
        // that opens a further modal (a message over a dialog) needs a fresh
        // timer to reach it.
        startPolling();
        step(modal);
    }

    void startPolling()
    {
        auto timer = std::make_unique<QTimer>();
        timer->setInterval(5);
        QObject::connect(timer.get(), &QTimer::timeout, [this] { poll(); });
        timer->start();
        m_timers.push_back(std::move(timer));
    }

    std::deque<Step> m_steps;
    std::vector<std::unique_ptr<QTimer>> m_timers;
};

} // namespace qorid::test
