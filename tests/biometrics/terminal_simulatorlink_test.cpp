// The program's link to a terminal over the simulator's TCP protocol,
// against the simulator's server on loopback.

#include "biometrics/terminals/simulatorlink.h"
#include "biometrics/terminals/terminaloperations.h"
#include "support/recordingnotifier.h"
#include "terminal-sim/terminalsimserver.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::terminals;

namespace {

// Fixture pairing the demo SimulatedTerminal, served over TCP by a TerminalSimServer on loopback,
// with a link whose deadline is 2000 ms. The device is declared before the server so it already
// exists when the server is built from it.
class SimulatorLinkTest : public ::testing::Test {
protected:
    // Port 0 lets the system choose a free port; server.port() then reports the one chosen.
    void SetUp() override { ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0)) << server.errorString().toStdString(); }
    bool connectLink() { return link.connectTo(QStringLiteral("127.0.0.1"), server.port()); }
    // Builds an Online terminal record with clock id 30001 that points at this fixture's server,
    // as TerminalOperations expects; the type defaults to the proximity-card type.
    Terminal terminal(const QString &type = kProximityCardType) const
    {
        Terminal t;
        t.clockId = 30001;
        t.address = QStringLiteral("127.0.0.1");
        t.port = QString::number(server.port());
        t.state = TerminalState::Online;
        t.type = type;
        return t;
    }

    sim::SimulatedTerminal device = sim::SimulatedTerminal::demo();
    sim::TerminalSimServer server{device};
    SimulatorTerminalLink link{2000};
};

TEST_F(SimulatorLinkTest, OptionsClockAndUsersTravelOverTcp)
{
    ASSERT_TRUE(connectLink()) << link.lastError();
    // The disable travels over TCP and shows on the simulated device itself.
    link.enableDevice(kMachineNumber, false);
    EXPECT_FALSE(device.isEnabled());
    // Option 5 of the demo device reads 3 and, once written, the device holds 8; an unknown option
    // 999 gives no value and leaves a nonzero lastError.
    EXPECT_EQ(link.readOption(kMachineNumber, 5), 3);
    EXPECT_TRUE(link.writeOption(kMachineNumber, 5, 8));
    EXPECT_EQ(device.option(5), 8);
    EXPECT_EQ(link.readOption(kMachineNumber, 999), std::nullopt);
    EXPECT_NE(link.lastError(), 0);

    // With the device clock five years behind, setClockFromComputer brings the year read back to
    // the current one.
    device.setClock(QDateTime::currentDateTime().addYears(-5));
    EXPECT_TRUE(link.setClockFromComputer(kMachineNumber));
    const auto clock = link.readClock(kMachineNumber);
    ASSERT_TRUE(clock.has_value());
    EXPECT_EQ(clock->year, QDate::currentDate().year());

    // readUserList starts the listing; fetchNextUser then yields one user per call until it
    // returns nothing. fetchedCardNumber is the card of the user just fetched, empty when that
    // user has none, and a lastError of 0 afterwards marks a normal end of list rather than a
    // failure.
    ASSERT_TRUE(link.readUserList(kMachineNumber));
    QStringList seen;
    while (const auto user = link.fetchNextUser(kMachineNumber))
        seen << QStringLiteral("%1 %2 [%3]").arg(user->enrolNumber).arg(user->name, link.fetchedCardNumber());
    EXPECT_EQ(link.lastError(), 0);
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("1 Anna Berg [4000123]"), QStringLiteral("2 Carl Dunn []"), QStringLiteral("123 Eva Frost [4000777]"),
                           QStringLiteral("123456 Gus Hale []")}));
    link.disconnect();
}

TEST_F(SimulatorLinkTest, RefusedConnectionsAndErrorsCarryTheTerminalsCodes)
{
    // failWith makes the device refuse the operation with the given code, and the link reports
    // that same code, here 11.
    device.failWith(sim::TerminalOperation::Connect, 11);
    EXPECT_FALSE(connectLink());
    EXPECT_EQ(link.lastError(), 11);

    // The connect failure must be cleared first, or the next connect would be refused with 11
    // again.
    device.clearFailure(sim::TerminalOperation::Connect);
    device.failWith(sim::TerminalOperation::ReadUsers, 5);
    ASSERT_TRUE(connectLink());
    EXPECT_FALSE(link.readUserList(kMachineNumber));
    EXPECT_EQ(link.lastError(), 5);

    // Nothing listens on loopback port 1 here, so the link reports its own kErrorNotConnected
    // rather than a code from a device.
    SimulatorTerminalLink nowhere(2000);
    EXPECT_FALSE(nowhere.connectTo(QStringLiteral("127.0.0.1"), 1));
    EXPECT_EQ(nowhere.lastError(), kErrorNotConnected);
}

TEST_F(SimulatorLinkTest, ATerminalDroppingMidListingEndsTheListingWithAnError)
{
    // The device drops the connection after one user. The log then shows that user's card line,
    // the FetchUser error and an employee count of 1, and the notifier gets one failure naming the
    // listing step.
    device.dropAfterUsers(1);
    test::RecordingNotifier notifier;
    QStringList log;
    TerminalOperations(
        link, [&log](const QString &line) { log << line; }, notifier)
        .readTerminal(terminal());
    const qsizetype fetchError = log.indexOf(QStringLiteral("! FetchUser ErrorNo.=%1").arg(kErrorConnectionLost));
    ASSERT_GE(fetchError, 0) << log.join(u'\n').toStdString();
    EXPECT_EQ(log.at(fetchError - 1), QStringLiteral("Card number:4000123"));
    EXPECT_EQ(log.at(fetchError + 1), QStringLiteral("Number of Employees:1"));
    EXPECT_EQ(notifier.errors, QStringList{failureMessage(terminal(), QStringLiteral("Get Unit Info (listing the users)"), kErrorConnectionLost)});
}

TEST_F(SimulatorLinkTest, ATerminalThatStopsMidOperationEndsItWithOneMessage)
{
    // The device stops answering after 20 requests. readTerminal ends Failed with a single error
    // message and a single ErrorNo line, and shows the log once, so no later step is attempted
    // after the failure.
    device.stopAfterRequests(20);
    test::RecordingNotifier notifier;
    QStringList log;
    int logShown = 0;
    TerminalOperations operations(
        link, [&log](const QString &line) { log << line; }, notifier);
    operations.setShowLog([&logShown] { ++logShown; });
    EXPECT_EQ(operations.readTerminal(terminal()), OperationEnd::Failed);
    EXPECT_EQ(notifier.errors, QStringList{failureMessage(terminal(), QStringLiteral("Get Unit Info"), kErrorConnectionLost)});
    EXPECT_EQ(logShown, 1);
    EXPECT_EQ(log.filter(QStringLiteral("ErrorNo.=")).size(), 1) << log.join(u'\n').toStdString();

    // Stopped, it takes no connection either.
    notifier.errors.clear();
    Terminal online = terminal();
    // The same operations object cannot reconnect to the stopped device, so Set Time fails with
    // kErrorNotConnected.
    EXPECT_EQ(operations.setTime(online), OperationEnd::Failed);
    EXPECT_EQ(notifier.errors, QStringList{failureMessage(online, QStringLiteral("Set Time"), kErrorNotConnected)});
}

// Cancel on a slow terminal: the request under way is answered or runs out
// its (short) deadline, then the operation stops and the terminal gets its
// keypad back.
TEST_F(SimulatorLinkTest, CancelOnASlowTerminalStopsBetweenRequests)
{
    // Each reply is delayed 30 ms, well within the slow link's 500 ms deadline, so requests finish
    // normally. The log callback raises the cancel flag once a line starting "Lock Duration"
    // appears, and the operation checks the flag between requests. It must end Cancelled before
    // the four-employee count is logged, with the device re-enabled and no error reported.
    server.setReplyDelayMs(30);
    SimulatorTerminalLink slow(500);
    test::RecordingNotifier notifier;
    QStringList log;
    bool cancel = false;
    TerminalOperations operations(
        slow,
        [&](const QString &line) {
            log << line;
            cancel = cancel || line.startsWith(QStringLiteral("Lock Duration"));
        },
        notifier);
    operations.setCancelRequested([&cancel] { return cancel; });
    EXPECT_EQ(operations.readTerminal(terminal()), OperationEnd::Cancelled);
    EXPECT_EQ(log.last(), kCancelledLogLine);
    EXPECT_FALSE(log.contains(QStringLiteral("Number of Employees:4")));
    EXPECT_TRUE(device.isEnabled());
    EXPECT_TRUE(notifier.errors.isEmpty());
}

// A peer that never ends its line is no terminal: the link drops it rather
// than collecting without end.
TEST(SimulatorLinkLimits, AnOverlongReplyLineDropsTheConnection)
{
    // A bare server that greets with "OK\n" and answers any request with kMaxReplyLineBytes + 100
    // bytes and no line end.
    QTcpServer flood;
    ASSERT_TRUE(flood.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&flood, &QTcpServer::newConnection, [&flood] {
        QTcpSocket *peer = flood.nextPendingConnection();
        peer->write("OK\n");
        QObject::connect(peer, &QTcpSocket::readyRead, peer, [peer] {
            peer->readAll();
            peer->write(QByteArray(kMaxReplyLineBytes + 100, 'x'));
        });
    });
    SimulatorTerminalLink link(5000);
    ASSERT_TRUE(link.connectTo(QStringLiteral("127.0.0.1"), flood.serverPort()));
    // The overlong line gives kErrorBadReply, and the link has dropped the connection, so the next
    // request fails with kErrorNotConnected.
    EXPECT_EQ(link.readOption(kMachineNumber, 5), std::nullopt);
    EXPECT_EQ(link.lastError(), kErrorBadReply);
    EXPECT_EQ(link.readOption(kMachineNumber, 5), std::nullopt);
    EXPECT_EQ(link.lastError(), kErrorNotConnected);
}

TEST_F(SimulatorLinkTest, ASilentTerminalTimesOutAndALateAnswerIsNotTakenForTheNext)
{
    // A 200 ms deadline against a 600 ms reply delay: the first request times out and the
    // connection is dropped, so the late answer cannot be read as the reply to the second request,
    // which fails as not connected.
    SimulatorTerminalLink impatient(200);
    ASSERT_TRUE(impatient.connectTo(QStringLiteral("127.0.0.1"), server.port()));
    server.setReplyDelayMs(600);
    EXPECT_EQ(impatient.readOption(kMachineNumber, 5), std::nullopt);
    EXPECT_EQ(impatient.lastError(), kErrorTimedOut);
    EXPECT_EQ(impatient.readOption(kMachineNumber, 5), std::nullopt);
    EXPECT_EQ(impatient.lastError(), kErrorNotConnected);
}

TEST(TerminalSimServerAnswers, MalformedRequestsAreRefused)
{
    // answer() is run directly on an in-process session, with no socket; connecting to port 1
    // succeeds because the session is simulated.
    sim::SimulatedTerminal device;
    sim::SimulatedTerminalLink session(device);
    ASSERT_TRUE(session.connectTo(QStringLiteral("127.0.0.1"), 1));
    // A non-numeric option, a request with no option, and a clock with month 13 are each refused
    // with "ERR -4"; a valid request gets "OK", a tab and the value.
    EXPECT_EQ(sim::TerminalSimServer::answer(session, "GETOPTION 1 x"), QByteArray("ERR -4"));
    EXPECT_EQ(sim::TerminalSimServer::answer(session, "FORMAT 1"), QByteArray("ERR -4"));
    EXPECT_EQ(sim::TerminalSimServer::answer(session, "SETCLOCK 1 2026 13 40 0 0 0"), QByteArray("ERR -4"));
    EXPECT_EQ(sim::TerminalSimServer::answer(session, "GETOPTION 1 4"), QByteArray("OK\t10"));
}

} // namespace

namespace {

// The simulator as the demo runs it: a program on loopback, driven by the
// program's link, refusing what it was told to refuse.
TEST(TerminalSimulatorProgram, ServesTheDemoUsersAndItsFailures)
{
    // Runs the simulator executable on a system-chosen port, told to refuse reading the clock with
    // code 6.
    QProcess simulator;
    simulator.start(QStringLiteral(QORID_TERMINAL_SIM_PROGRAM),
                    {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--fail"), QStringLiteral("readclock=6")});
    ASSERT_TRUE(simulator.waitForStarted(10000)) << simulator.errorString().toStdString();
    ASSERT_TRUE(simulator.waitForReadyRead(10000));
    // The first output line announces the listening address; the port is the text after its last
    // colon.
    const QByteArray greeting = simulator.readLine().trimmed();
    ASSERT_TRUE(greeting.startsWith("terminal listening on 127.0.0.1:")) << greeting.toStdString();
    const int port = greeting.mid(greeting.lastIndexOf(':') + 1).toInt();

    SimulatorTerminalLink link(5000);
    ASSERT_TRUE(link.connectTo(QStringLiteral("127.0.0.1"), port)) << link.lastError();
    // Reading the clock fails with the configured code 6, while listing still returns all four
    // demo users.
    EXPECT_EQ(link.readClock(kMachineNumber), std::nullopt);
    EXPECT_EQ(link.lastError(), 6);
    ASSERT_TRUE(link.readUserList(kMachineNumber));
    int users = 0;
    while (link.fetchNextUser(kMachineNumber))
        ++users;
    EXPECT_EQ(users, 4);
    link.disconnect();

    // Stops the simulator and waits for it to exit before the QProcess is destroyed.
    simulator.terminate();
    simulator.waitForFinished(5000);
}

TEST(TerminalSimulatorProgram, RefusesBadOptions)
{
    // Each argument set is invalid (a zero failure code, a "format" failure, a port above 65535),
    // and the program must exit with code 2 for each.
    for (const QStringList &args :
         {QStringList{QStringLiteral("--fail"), QStringLiteral("readusers=0")}, QStringList{QStringLiteral("--fail"), QStringLiteral("format=3")},
          QStringList{QStringLiteral("--port"), QStringLiteral("70000")}}) {
        QProcess simulator;
        simulator.start(QStringLiteral(QORID_TERMINAL_SIM_PROGRAM), args);
        ASSERT_TRUE(simulator.waitForFinished(10000));
        EXPECT_EQ(simulator.exitCode(), 2) << args.join(u' ').toStdString();
    }
}

} // namespace
