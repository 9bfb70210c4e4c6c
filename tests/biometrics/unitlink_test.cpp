// The link against simulated units on loopback addresses.

#include "biometrics/fpunit/unitlink.h"
#include "biometrics/fpunit/unittemplates.h"
#include "fpunit-sim/fpunitsimulator.h"
#include "fpunit-sim/unreachableunit.h"
#include "fpunittestsupport.h"
#include "support/recordingnotifier.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace qorid::fpunit {
namespace {

using sim::FpUnitSimulator;
using test::RecordingNotifier;

// Fixture with a simulated fingerprint unit on a free loopback address and a link configured from
// a temporary directory. Timings are written to that directory in SetUp, after the link is built,
// and tests change them mid-test, so the tests rely on the link reading its timings from the
// settings when it uses them.
class UnitLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(configDir.isValid());
        setTimings(test::quickTimings());
        // The simulator must be listening before any connect; loadDemoStaff gives it the five
        // people the staff-list test expects.
        ASSERT_TRUE(unit.listenOnFreeLoopback()) << unit.errorString().toStdString();
        unit.loadDemoStaff();
    }

    void setTimings(const UnitLinkTimings &timings) { test::writeLinkTimings(configDir.path(), timings); }
    // Keeps the quick timings and replaces only the reply wait, so a timeout test takes that many
    // milliseconds.
    void setReplyWait(int milliseconds)
    {
        UnitLinkTimings timings = test::quickTimings();
        timings.replyWaitMs = milliseconds;
        setTimings(timings);
    }
    QString unitAddress() const { return unit.address().toString(); }
    // A failed ASSERT here ends only this helper, not the calling test.
    void connectToUnit() { ASSERT_TRUE(link.openConnection(unitAddress())); }

    QTemporaryDir configDir;
    RecordingNotifier notifier;
    FpUnitSimulator unit;
    UnitLink link{Settings(configDir.path()), notifier};
};

TEST_F(UnitLinkTest, ReadsTheStaffList)
{
    // Of the five demo staff, the fourth has unit id "0042" with access allowed and the third is
    // refused. A normal close gives the notifier nothing.
    connectToUnit();
    ASSERT_EQ(link.sendCommand(request::readStaffList()), UnitStatus::Successful);
    const UnitStaffList list = parseStaffList(link.replyText());
    ASSERT_TRUE(list.count.has_value());
    EXPECT_EQ(*list.count, 5);
    ASSERT_EQ(list.people.size(), 5u);
    EXPECT_EQ(list.people[3].unitId, QStringLiteral("0042"));
    EXPECT_TRUE(list.people[3].accessAllowed);
    EXPECT_FALSE(list.people[2].accessAllowed);
    link.closeConnection();
    EXPECT_TRUE(notifier.informed.isEmpty());
}

TEST_F(UnitLinkTest, ClassifiesWhatTheUnitAnswers)
{
    // Each case sets a canned answer for one command word and a chunk size, then checks how the
    // link classifies it. The error marker wins over the success marker whenever it appears, case
    // does not matter, and a marker split across reads or containing a zero byte is still found.
    const struct {
        const char *name;
        UnitCommand command;
        QByteArray answer;
        int chunkSize;
        UnitStatus expected;
    } cases[] = {
        {"error marker containing the success marker", request::getTemplate("0042", 0), "(cmd,gettemplet,err\r\n", 0, UnitStatus::Error},
        {"both markers", request::addEmployee("0042", "D", "1", UnitAccess::AccessAllowed), "(cmd,ygadd,ok)\r\n(cmd,ygadd,err)\r\n", 0,
         UnitStatus::Error},
        {"upper case", request::addEmployee("0042", "D", "1", UnitAccess::AccessAllowed), "(CMD,YGADD,OK)\r\n", 0, UnitStatus::Successful},
        {"marker split over reads", request::addEmployee("0042", "D", "1", UnitAccess::AccessAllowed), "(cmd,ygadd,ok)\r\n", 7,
         UnitStatus::Successful},
        {"zero byte inside the marker", request::deleteEmployee("0042"), QByteArray("(cmd,yg\0del,ok)\r\n", 17), 0, UnitStatus::Successful},
        {"error marker that starts like the success marker", request::getNetworkInfo(), "(cmd,syslan,err)\r\n", 0, UnitStatus::Error},
        {"error line arriving after the success prefix", request::getTemplate("0042", 0), "(cmd,gettemplet,err)\r\n", 16, UnitStatus::Error},
    };
    connectToUnit();
    // A 20 ms pause between chunks makes split answers arrive in separate reads.
    unit.behaviour().chunkDelayMs = 20;
    for (const auto &c : cases) {
        // The command word is the second comma-separated field of the request, e.g. "setlanip"
        // from "( ID,setlanip,...)".
        const QString word = splitReplyLine(QString::fromLatin1(c.command.request)).value(1);
        unit.behaviour().cannedReplies = {{word, c.answer}};
        unit.behaviour().chunkSize = c.chunkSize;
        EXPECT_EQ(link.sendCommand(c.command), c.expected) << c.name;
        // rawReply keeps the bytes exactly as sent, zero bytes included.
        EXPECT_EQ(link.rawReply(), c.answer) << c.name;
    }
}

TEST_F(UnitLinkTest, EmptySuccessMarkerIsSuccessfulWithoutLookingAtTheReply)
{
    unit.behaviour().cannedReplies = {{QStringLiteral("setlanip"), "(cmd,setlanip,err)\r\n"}};
    connectToUnit();
    EXPECT_EQ(link.sendCommand(request::setIpAddress(QStringLiteral("10.0.0.7"))), UnitStatus::Successful);
    link.closeConnection();
    // The unit records the request asynchronously, so this waits up to 2000 ms for it.
    QTRY_COMPARE_WITH_TIMEOUT(unit.requests().size(), 1, 2000);
    EXPECT_EQ(unit.requests().front(), QByteArray("( ID,setlanip,10,0,0,7)"));
}

TEST_F(UnitLinkTest, RequestsReachTheUnitExactlyAsBuilt)
{
    const QList<UnitCommand> commands = {
        request::setDate(QDate(2026, 3, 15)),
        request::setTime(QTime(8, 5, 9)),
        request::addEmployee(QStringLiteral("0099"), QStringLiteral("Maximilian-Alexander"), QStringLiteral("8461"), UnitAccess::TimeRecordingOnly),
        request::sleepOff(),
    };
    connectToUnit();
    QByteArray expected;
    for (const UnitCommand &command : commands) {
        EXPECT_EQ(link.sendCommand(command), UnitStatus::Successful) << command.request.toStdString();
        expected += command.request;
    }
    // Nothing is added to a request: no line end, no terminating zero.
    EXPECT_EQ(unit.receivedBytes(), expected);
    // The date is sent as two-digit year, month and day, so 2026-03-15 becomes "26,03,15".
    EXPECT_EQ(unit.requests().front(), QByteArray("( ID,setdate,26,03,15)"));
    EXPECT_EQ(unit.state().date, QStringLiteral("26,03,15"));
    // The unit keeps only "Maximilian" of the longer name it was sent.
    EXPECT_EQ(unit.staff().back().name, QStringLiteral("Maximilian"));
}

TEST_F(UnitLinkTest, TemplateWithZeroBytesSurvivesReadAndSend)
{
    // The demo template for "0042" holds zero bytes, so a text-based read or send would lose data.
    const QByteArray stored = unit.templateOf(QStringLiteral("0042"), 0).value();
    ASSERT_TRUE(stored.contains('\0'));
    connectToUnit();

    const TemplateReadResult read = readTemplate(link, QStringLiteral("0042"), 0);
    EXPECT_EQ(read.status, UnitStatus::Successful);
    ASSERT_TRUE(read.templateBytes.has_value());
    EXPECT_EQ(*read.templateBytes, stored);
    // The zero bytes reach templateBytes whole, while replyText has them removed.
    EXPECT_FALSE(link.replyText().contains(QChar(0)));

    const TemplateSendResult sent = sendTemplate(link, QStringLiteral("0001"), 1, *read.templateBytes);
    EXPECT_EQ(sent.status, UnitStatus::Successful);
    EXPECT_TRUE(sent.templateSent);
    // Sending a template takes two requests: the sendtemplet command, then the raw template bytes
    // on their own.
    EXPECT_EQ(unit.requests().value(unit.requests().size() - 2), QByteArray("(ID,sendtemplet,0001,1)"));
    EXPECT_EQ(unit.requests().back(), stored);
    EXPECT_EQ(unit.templateOf(QStringLiteral("0001"), 1), stored);
}

TEST_F(UnitLinkTest, TemplateArrivingInPiecesIsKeptWhole)
{
    // The template arrives in 40-byte pieces 5 ms apart and must be joined into one.
    unit.behaviour().chunkSize = 40;
    unit.behaviour().chunkDelayMs = 5;
    connectToUnit();
    const TemplateReadResult read = readTemplate(link, QStringLiteral("0001"), 1);
    EXPECT_EQ(read.status, UnitStatus::Successful);
    EXPECT_EQ(read.templateBytes, unit.templateOf(QStringLiteral("0001"), 1));
}

TEST_F(UnitLinkTest, TemplateReplyWithoutTheStartLineStoresNothing)
{
    // The canned reply has a "begin" line and template bytes but lacks the line readTemplate takes
    // as the template's start, so the command succeeds and no bytes are kept.
    unit.behaviour().cannedReplies = {{QStringLiteral("gettemplet"), "(cmd,gettemplet,begin)\r\n" + FpUnitSimulator::demoTemplate(7)}};
    connectToUnit();
    const TemplateReadResult read = readTemplate(link, QStringLiteral("0042"), 0);
    EXPECT_EQ(read.status, UnitStatus::Successful);
    EXPECT_FALSE(read.templateBytes.has_value());
}

TEST_F(UnitLinkTest, UnitNotReadyForATemplateGetsNoTemplateBytes)
{
    // When sendtemplet is refused, the template bytes are never sent: the unit sees only the
    // command.
    unit.behaviour().failingCommands = {QStringLiteral("sendtemplet")};
    connectToUnit();
    const TemplateSendResult sent = sendTemplate(link, QStringLiteral("0042"), 0, FpUnitSimulator::demoTemplate(3));
    EXPECT_EQ(sent.status, UnitStatus::Error);
    EXPECT_FALSE(sent.templateSent);
    EXPECT_EQ(unit.requests(), QList<QByteArray>{"(ID,sendtemplet,0042,0)"});
}

TEST_F(UnitLinkTest, UnitThatNeverAnswersTimesOut)
{
    // A silent unit costs the 300 ms reply wait and ends as TimeOutError, yet the connection stays
    // open and no network problem is reported.
    setReplyWait(300);
    unit.behaviour().silent = true;
    connectToUnit();
    EXPECT_EQ(link.sendCommand(request::readStaffList()), UnitStatus::TimeOutError);
    EXPECT_TRUE(link.isConnected());
    EXPECT_TRUE(notifier.informed.isEmpty());
}

TEST_F(UnitLinkTest, GarbageWithoutAMarkerTimesOut)
{
    setReplyWait(300);
    // 3000 bytes of a fixed pattern followed by truncated markers that match neither success nor
    // error.
    QByteArray garbage;
    for (int i = 0; i < 3000; ++i)
        garbage += char((i * 131 + 7) % 256);
    garbage += "(cmd,ygadd,o)(cmd,ygadd,er)";
    unit.behaviour().cannedReplies = {{QStringLiteral("ygadd"), garbage}};
    connectToUnit();
    EXPECT_EQ(link.sendCommand(request::addEmployee("0001", "A", "1", UnitAccess::AccessAllowed)), UnitStatus::TimeOutError);
    // The whole answer is kept raw, while the text view has its zero bytes removed.
    EXPECT_EQ(link.rawReply(), garbage);
    EXPECT_FALSE(link.replyTextBytes().contains('\0'));
}

TEST_F(UnitLinkTest, EndlessDataWithoutAMarkerTimesOutWithinTheReplyLimit)
{
    setReplyWait(400);
    // With the unit sending without end, the collected reply stops growing at
    // UnitReply::kDefaultLimit, and the exchange still ends as a timeout.
    unit.behaviour().flood = true;
    connectToUnit();
    EXPECT_EQ(link.sendCommand(request::getSystemInfo()), UnitStatus::TimeOutError);
    EXPECT_GT(link.rawReply().size(), 0);
    EXPECT_LE(link.rawReply().size(), UnitReply::kDefaultLimit);
}

TEST_F(UnitLinkTest, ConnectionDroppedMidReplyEndsTheExchange)
{
    // The unit closes after 12 bytes. The reply is those bytes and the link is disconnected, so
    // the second command never reaches the unit.
    unit.behaviour().dropAfterBytes = 12;
    connectToUnit();
    EXPECT_EQ(link.sendCommand(request::readStaffList()), UnitStatus::TimeOutError);
    EXPECT_EQ(link.rawReply(), QByteArray("(cmd,ygdata,"));
    EXPECT_FALSE(link.isConnected());
    // Nothing can answer on the dropped connection.
    EXPECT_EQ(link.sendCommand(request::readStaffList()), UnitStatus::TimeOutError);
    EXPECT_EQ(unit.requests().size(), 1);
}

TEST_F(UnitLinkTest, BytesLeftFromAnEarlierExchangeAreDiscarded)
{
    setReplyWait(300);
    // The unit answers the address command late, with what would be the
    // success marker of the next request, and answers that one with no marker.
    unit.behaviour().replyDelayMs = 50;
    unit.behaviour().cannedReplies = {{QStringLiteral("setlanip"), "(cmd,ygdel,ok)\r\n"}, {QStringLiteral("ygdel"), "(cmd,ygdel,busy)\r\n"}};
    connectToUnit();
    // Set-address succeeds without waiting for its reply; the delayed "(cmd,ygdel,ok)" arrives
    // during the 200 ms wait. The delete must discard it and see only "busy", so it times out.
    EXPECT_EQ(link.sendCommand(request::setIpAddress(QStringLiteral("10.0.0.9"))), UnitStatus::Successful);
    QTest::qWait(200);
    EXPECT_EQ(link.sendCommand(request::deleteEmployee(QStringLiteral("0042"))), UnitStatus::TimeOutError);
    EXPECT_EQ(link.rawReply(), QByteArray("(cmd,ygdel,busy)\r\n"));
}

TEST_F(UnitLinkTest, RefusedConnectionIsReportedAsANetworkProblem)
{
    // A loopback address with no listener refuses the connection, which the notifier reports as a
    // network problem for that address.
    const QString address = test::unusedLoopbackAddress(200);
    ASSERT_FALSE(address.isEmpty());
    EXPECT_FALSE(link.openConnection(address));
    EXPECT_FALSE(link.isConnected());
    EXPECT_EQ(notifier.informed, QStringList{QStringLiteral("network problem for unit ") + address});
}

TEST_F(UnitLinkTest, UnreachableUnitCostsTheConnectWait)
{
    // The connect wait is cut to 300 ms so the unreachable unit's failure arrives quickly;
    // afterwards the link connects to the working unit.
    UnitLinkTimings timings = test::quickTimings();
    timings.connectWaitMs = 300;
    setTimings(timings);
    sim::UnreachableUnit offline;
    ASSERT_TRUE(offline.listenOnFreeLoopback());
    const QString address = offline.address().toString();
    EXPECT_FALSE(link.openConnection(address));
    EXPECT_EQ(notifier.informed, QStringList{QStringLiteral("network problem for unit ") + address});
    // The link is free for the next unit.
    EXPECT_TRUE(link.openConnection(unitAddress()));
}

TEST_F(UnitLinkTest, CancelEndsTheWaitAndTheOperation)
{
    // A 60 s reply wait against a silent unit: the timer fires during sendCommand, which can only
    // happen if the link runs the event loop while it waits.
    setReplyWait(60000);
    unit.behaviour().silent = true;
    connectToUnit();
    QTimer::singleShot(100, &link, [this] { link.cancel(); });
    EXPECT_EQ(link.sendCommand(request::readStaffList()), UnitStatus::Cancelled);
    // Cancelling drops the connection, and every command returns Cancelled until a new connection
    // clears the flag.
    EXPECT_TRUE(link.wasCancelled());
    EXPECT_FALSE(link.isConnected());
    EXPECT_EQ(link.sendCommand(request::sleepOff()), UnitStatus::Cancelled);

    // A new connection starts afresh.
    unit.behaviour().silent = false;
    connectToUnit();
    EXPECT_FALSE(link.wasCancelled());
    EXPECT_EQ(link.sendCommand(request::sleepOff()), UnitStatus::Successful);
}

TEST_F(UnitLinkTest, SignalsBusyAroundEveryWaitAndTheConnectionState)
{
    // Busy goes true then false around the connect wait and again around the command wait. The
    // panel text for a connection starts with a space.
    QList<bool> busy;
    QStringList panel;
    QObject::connect(&link, &UnitLink::busyChanged, [&](bool value) { busy << value; });
    QObject::connect(&link, &UnitLink::connectionStatusChanged, [&](const QString &text) { panel << text; });
    connectToUnit();
    EXPECT_TRUE(link.isConnected());
    EXPECT_EQ(link.sendCommand(request::realTimeModeOn()), UnitStatus::Successful);
    link.closeConnection();
    EXPECT_EQ(busy, (QList<bool>{true, false, true, false}));
    EXPECT_EQ(panel, (QStringList{QStringLiteral(" Connected"), QStringLiteral("Disconnected")}));
    EXPECT_TRUE(unit.state().realTimeMode);
}

TEST_F(UnitLinkTest, SeveralUnitsOneConnectionAtATime)
{
    // A second unit with one added staff member; each unit is connected exactly once, and each
    // listing matches that unit's staff.
    FpUnitSimulator second;
    ASSERT_TRUE(second.listenOnFreeLoopback());
    second.addStaff({QStringLiteral("0500"), QStringLiteral("Z"), QStringLiteral("1"), true});
    for (FpUnitSimulator *each : {&unit, &second}) {
        ASSERT_TRUE(link.openConnection(each->address().toString()));
        EXPECT_EQ(link.sendCommand(request::readStaffList()), UnitStatus::Successful);
        EXPECT_EQ(parseStaffList(link.replyText()).people.size(), size_t(each->staff().size()));
        link.closeConnection();
    }
    EXPECT_EQ(unit.connectionCount(), 1);
    EXPECT_EQ(second.connectionCount(), 1);
}

TEST(UnitLinkTimings, DefaultsAreTheUnitsEstablishedWaits)
{
    // With no ini file in the directory, the built-in defaults apply.
    QTemporaryDir empty;
    const UnitLinkTimings timings = UnitLinkTimings::fromSettings(Settings(empty.path()));
    EXPECT_EQ(timings.connectWaitMs, 10050); // 201 polls of 50 ms
    EXPECT_EQ(timings.commandPauseMs, 500);
    EXPECT_EQ(timings.replyWaitMs, 15050); // 301 polls of 50 ms, after the pause
    EXPECT_EQ(timings.replySettleMs, 50);
}

TEST(UnitLinkTimings, AreReadFromQorIdIni)
{
    QTemporaryDir config;
    const IniFile ini(config.path() + QStringLiteral("/QorID.Ini"));
    // Section and key names are matched without regard to case; the negative ReplyWait is ignored
    // and the unset CommandPause stays at 500.
    ASSERT_TRUE(ini.writeInteger(QStringLiteral("fingerprintunit"), QStringLiteral("connectwait"), 2500).ok());
    ASSERT_TRUE(ini.writeInteger(QStringLiteral("FingerprintUnit"), QStringLiteral("ReplyWait"), -4).ok()); // nonsense keeps the default
    const UnitLinkTimings timings = UnitLinkTimings::fromSettings(Settings(config.path()));
    EXPECT_EQ(timings.connectWaitMs, 2500);
    EXPECT_EQ(timings.commandPauseMs, 500);
    EXPECT_EQ(timings.replyWaitMs, 15050);
}

} // namespace
} // namespace qorid::fpunit
