// The terminal operations of the "Biometric Units" window against the
// in-process simulated terminal: what reaches the log and the operator.

#include "biometrics/terminals/terminaloperations.h"
#include "support/recordingnotifier.h"
#include "terminal-sim/simulatedterminal.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qorid;
using namespace qorid::terminals;

namespace {

// A SimulatedTerminal sits behind a SimulatedTerminalLink. A RecordingNotifier collects what the
// operator is told, and a string list collects each log line.
class TerminalOperationsTest : public ::testing::Test {
protected:
    Terminal terminal(TerminalState state = TerminalState::Online, const QString &type = {}) const
    {
        Terminal t;
        t.clockId = 30001;
        t.address = QStringLiteral("127.0.0.1");
        t.port = QStringLiteral("4370");
        t.name = QStringLiteral("Gate");
        t.state = state;
        t.type = type;
        return t;
    }
    // Each call builds a new TerminalOperations over the same link, log and notifier. Device state
    // and log lines therefore carry over between calls within one test.
    TerminalOperations operations()
    {
        return TerminalOperations(
            link, [this](const QString &line) { log << line; }, notifier);
    }

    sim::SimulatedTerminal device;
    sim::SimulatedTerminalLink link{device};
    test::RecordingNotifier notifier;
    QStringList log;
};

// Master and Offline rows are both refused before any connection: the operator gets one message,
// nothing is logged and the link stays closed.
TEST_F(TerminalOperationsTest, SetTimeIsRefusedUnlessTheRowReadsOnline)
{
    for (const TerminalState state : {TerminalState::Master, TerminalState::Offline}) {
        // The notifier is cleared each round so each state's message is checked on its own.
        notifier.informed.clear();
        operations().setTime(terminal(state));
        EXPECT_EQ(notifier.informed, QStringList{kMustBeOnlineMessage});
        EXPECT_TRUE(log.isEmpty());
        EXPECT_FALSE(link.isConnected());
    }
}

TEST_F(TerminalOperationsTest, SetTimeLogsTheTerminalClockAndDisconnects)
{
    // The clock starts three years back, so a read-back showing the current year proves the time
    // was written.
    device.setClock(QDateTime::currentDateTime().addYears(-3));
    operations().setTime(terminal());
    EXPECT_EQ(notifier.informed, QStringList{kTimeSetMessage});
    // The five lines are, in order: start, connect, set, clock read-back and disconnect.
    ASSERT_EQ(log.size(), 5) << log.join(u'\n').toStdString();
    EXPECT_EQ(log.at(0), QStringLiteral("setting time for 30001"));
    EXPECT_EQ(log.at(1), QStringLiteral("Device Connected."));
    EXPECT_EQ(log.at(2), QStringLiteral("SetDeviceTime OK. "));
    EXPECT_TRUE(log.at(3).startsWith(QStringLiteral("DeviceTime=%1-").arg(QDate::currentDate().year()))) << log.at(3).toStdString();
    EXPECT_EQ(log.at(4), QStringLiteral("Device Disconnected."));
    // Afterwards the terminal is enabled again and refreshed exactly once.
    EXPECT_TRUE(device.isEnabled());
    EXPECT_EQ(device.refreshCount(), 1);
}

TEST_F(TerminalOperationsTest, SetTimeFailuresLogTheErrorCodesAndNameTheTerminal)
{
    // When setting the clock fails, the result is Failed and nothing is told as information. The
    // one error joins the not-set message to failureMessage, which spells out code 6 as a busy
    // terminal.
    device.failWith(sim::TerminalOperation::SetClock, 6);
    EXPECT_EQ(operations().setTime(terminal()), OperationEnd::Failed);
    EXPECT_TRUE(notifier.informed.isEmpty());
    EXPECT_EQ(notifier.errors, QStringList{kTimeNotSetMessage + QStringLiteral("\n") + failureMessage(terminal(), QStringLiteral("Set Time"), 6)});
    EXPECT_TRUE(notifier.errors.value(0).endsWith(
        QStringLiteral("Set Time failed on terminal 30001 \"Gate\" (127.0.0.1:4370): the terminal is busy with another request (error 6).")));
    EXPECT_TRUE(log.contains(QStringLiteral("! SetDeviceTime ErrorNo.=6")));
    notifier.errors.clear();

    log.clear();
    notifier.informed.clear();
    // The set failure must be cleared first, or the second run would fail at the set again.
    device.clearFailure(sim::TerminalOperation::SetClock);
    device.failWith(sim::TerminalOperation::ReadClock, 7);
    // A failed clock read-back after a successful set is only logged, and the operator is told the
    // time was set.
    operations().setTime(terminal());
    EXPECT_EQ(notifier.informed, QStringList{kTimeSetMessage});
    EXPECT_TRUE(log.contains(QStringLiteral("! GetDeviceTime ErrorNo.=7")));

    EXPECT_TRUE(notifier.errors.isEmpty()); // the time was set; only its read-back failed

    log.clear();
    device.failWith(sim::TerminalOperation::Connect, 4);
    operations().setTime(terminal());
    // A failed connect logs only the start line and the connect error; there is no disconnect line
    // because no connection was made.
    EXPECT_EQ(log, (QStringList{QStringLiteral("setting time for 30001"), QStringLiteral("! ConnectDevice ErrorNo.=4")}));
    EXPECT_EQ(notifier.errors, QStringList{failureMessage(terminal(), QStringLiteral("Set Time"), 4)});
}

// errorMeaning gives the operator's wording for each code. endsTheOperation tells whether that
// code stops the current operation. An unknown code such as 987 gets a generic meaning and does
// not end it.
TEST(TerminalErrors, EveryCodeHasAMeaningForTheOperator)
{
    struct Case {
        int code;
        const char *meaning;
        bool endsTheOperation;
    };
    const Case cases[] = {
        {kTerminalNoData, "the terminal holds no data of that kind", false},
        {kTerminalNoSuchOption, "the terminal has no such option", false},
        {kErrorNotConnected, "the terminal cannot be reached", true},
        {kErrorTimedOut, "the terminal did not answer in time", true},
        {kErrorConnectionLost, "the connection to the terminal was lost", true},
        {kErrorBadReply, "the terminal's answer could not be understood", true},
        {kErrorCancelled, "cancelled by the operator", true},
        {987, "an error the terminal did not explain", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(errorMeaning(c.code), QString::fromLatin1(c.meaning)) << c.code;
        EXPECT_EQ(endsTheOperation(c.code), c.endsTheOperation) << c.code;
    }
    // With no name set, failureMessage leaves the quoted name out. kTerminalNoData shows as error
    // 5.
    Terminal unnamed;
    unnamed.clockId = 30007;
    unnamed.address = QStringLiteral("10.1.1.9");
    unnamed.port = QStringLiteral("4370");
    EXPECT_EQ(failureMessage(unnamed, QStringLiteral("Get Unit Info"), kTerminalNoData),
              QStringLiteral("Get Unit Info failed on terminal 30007 (10.1.1.9:4370): the terminal holds no data of that kind (error 5)."));
}

// A terminal that stops part-way: every operation ends at once with one
// message naming the terminal, the operation and the lost connection, and
// the log is brought into view.
TEST_F(TerminalOperationsTest, ATerminalThatStopsMidOperationIsReportedOnceAndNothingMoreIsSent)
{
    // The operation string must match the label failureMessage uses for that operation.
    struct Case {
        const char *operation;
        std::function<OperationEnd(TerminalOperations &, const Terminal &)> run;
    };
    const Case cases[] = {
        {"Get Unit Info", [](TerminalOperations &ops, const Terminal &t) { return ops.readTerminal(t); }},
        {"Set Defaults (option 18)", [](TerminalOperations &ops, const Terminal &t) { return ops.writeDefaults(t, 4); }},
        {"Update 1:N Threshold", [](TerminalOperations &ops, const Terminal &t) { return ops.updateOption(t, kOneToManyOption, 50); }},
        {"Set Time", [](TerminalOperations &ops, const Terminal &t) { return ops.setTime(t); }},
    };
    // Get Unit Info stops among the options; Set Defaults at the write of
    // option 18; the update at its read-back; Set Time at its clock
    // read-back, which is no failure: the time was set.
    const int stopAfter[] = {10, 5, 1, 1};
    // Each case uses its own stopping device, so the fixture's device and log are untouched.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        sim::SimulatedTerminal stopping;
        stopping.stopAfterRequests(stopAfter[i]);
        sim::SimulatedTerminalLink stoppingLink(stopping);
        test::RecordingNotifier told;
        QStringList lines;
        int logShown = 0;
        TerminalOperations ops(
            stoppingLink, [&lines](const QString &line) { lines << line; }, told);
        ops.setShowLog([&logShown] { ++logShown; });
        const OperationEnd end = c.run(ops, terminal());
        // For Set Time, a connection lost at the clock read-back still ends Done. It is only
        // logged, with the connection-lost code.
        if (QLatin1String(c.operation) == QLatin1String("Set Time")) {
            EXPECT_EQ(end, OperationEnd::Done);
            EXPECT_TRUE(lines.contains(QStringLiteral("! GetDeviceTime ErrorNo.=%1").arg(kErrorConnectionLost)));
            continue;
        }
        // For the other operations: one error message naming the operation, the log shown once,
        // and exactly one ErrorNo. line, which proves nothing more was sent after the loss. The
        // last log line is still the disconnect.
        EXPECT_EQ(end, OperationEnd::Failed) << c.operation;
        EXPECT_EQ(told.errors, QStringList{failureMessage(terminal(), QLatin1String(c.operation), kErrorConnectionLost)}) << c.operation;
        EXPECT_EQ(logShown, 1) << c.operation;
        EXPECT_EQ(lines.filter(QStringLiteral("ErrorNo.=")).size(), 1) << lines.join(u'\n').toStdString();
        EXPECT_EQ(lines.last(), QStringLiteral("Device Disconnected.")) << c.operation;
    }
}

TEST_F(TerminalOperationsTest, ACancelStopsBeforeTheNextRequestAndGivesTheKeypadBack)
{
    // The callback returns true from its sixth call on: the counter goes 5, 4, 3, 2, 1, then the
    // check 0 <= 0 passes.
    int requestsBeforeCancel = 5;
    auto ops = operations();
    int logShown = 0;
    ops.setShowLog([&logShown] { ++logShown; });
    ops.setCancelRequested([&requestsBeforeCancel] { return requestsBeforeCancel-- <= 0; });
    EXPECT_EQ(ops.readTerminal(terminal()), OperationEnd::Cancelled);
    EXPECT_TRUE(log.filter(QStringLiteral("not read")).isEmpty()) << log.join(u'\n').toStdString(); // nothing sent after the cancel
    EXPECT_EQ(log.at(3), QStringLiteral("Language: English"));
    EXPECT_EQ(log.at(4), QStringLiteral("Device Disconnected."));
    EXPECT_EQ(log.mid(log.size() - 2), (QStringList{QStringLiteral("Device Disconnected."), kCancelledLogLine}));
    // A cancel still enables the terminal again but does not refresh it, and the link is closed.
    // The operator is informed, not sent an error.
    EXPECT_TRUE(device.isEnabled());
    EXPECT_EQ(device.refreshCount(), 0);
    EXPECT_FALSE(link.isConnected());
    EXPECT_EQ(logShown, 1);
    EXPECT_TRUE(notifier.errors.isEmpty());
    EXPECT_EQ(notifier.informed, QStringList{QStringLiteral("Get Unit Info on terminal 30001 was cancelled.")});
}

// Values are checked against the option's range before connecting. The option is preset to 77, so
// an unchanged 77 shows nothing was written. Lock Duration takes 1 to 10, 1:N refuses 0 but takes
// 100, and 1:1 refuses 101.
TEST_F(TerminalOperationsTest, ValuesOutsideAnOptionsRangeAreRefusedBeforeAnythingIsSent)
{
    struct Case {
        const SingleOption *option;
        int value;
        bool sent;
    };
    const Case cases[] = {
        {&kLockDurationOption, -5, false}, {&kLockDurationOption, 0, false},  {&kLockDurationOption, 1, true},
        {&kLockDurationOption, 10, true},  {&kLockDurationOption, 11, false}, {&kOneToManyOption, 0, false},
        {&kOneToManyOption, 100, true},    {&kOneToOneOption, 101, false},    {&kRegistrationOption, 60, true},
    };
    for (const Case &c : cases) {
        device.setOption(c.option->option, 77);
        notifier.informed.clear();
        log.clear();
        const OperationEnd end = operations().updateOption(terminal(), *c.option, c.value);
        EXPECT_EQ(end, c.sent ? OperationEnd::Done : OperationEnd::Refused) << c.option->option << " " << c.value;
        EXPECT_EQ(device.option(c.option->option), c.sent ? c.value : 77) << c.option->option << " " << c.value;
        if (!c.sent) {
            // optionRangeProblem returns an optional text; for a refused value it holds the one
            // message the operator sees.
            EXPECT_EQ(notifier.informed, QStringList{*optionRangeProblem(*c.option, c.value)});
            EXPECT_TRUE(log.isEmpty());
        }
    }
    EXPECT_EQ(optionRangeProblem(kLockDurationOption, -5), QStringLiteral("Lock Duration must be from 1 to 10; -5 was not sent."));

    log.clear();
    // A Lock Duration of -5 for Set Defaults is refused as a whole. Nothing is logged and option
    // 18 keeps the value the simulator starts with.
    EXPECT_EQ(operations().writeDefaults(terminal(), -5), OperationEnd::Refused);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(device.option(18), 87);
}

// A port with a letter and an empty port are both reported with portConversionError. Nothing is
// logged and the link stays closed.
TEST_F(TerminalOperationsTest, NonNumericPortIsReportedAndNothingConnects)
{
    for (const QString &port : {QStringLiteral("43a0"), QString()}) {
        notifier.errors.clear();
        Terminal t = terminal();
        t.port = port;
        operations().readTerminal(t);
        EXPECT_EQ(notifier.errors, QStringList{portConversionError(port)});
        EXPECT_FALSE(link.isConnected());
        EXPECT_TRUE(log.isEmpty());
    }
}

// Option numbers choose their labels. Language 0 reads "English" and any other value "Other:n".
// Options 36 to 40 are rings 2 to 6, so 36 gives 2. Options 41 to 56 are state change points 1 to
// 16, so 56 gives 16.
TEST_F(TerminalOperationsTest, OptionLinesFollowTheLabels)
{
    EXPECT_EQ(optionLogLine(3, 0), QStringLiteral("Language: English"));
    EXPECT_EQ(optionLogLine(3, 5), QStringLiteral("Language Other:5"));
    EXPECT_EQ(optionLogLine(23, 45), QStringLiteral("1:n Match Threshold:45"));
    EXPECT_EQ(optionLogLine(36, 1), QStringLiteral("Automatic ring 2: 1"));
    EXPECT_EQ(optionLogLine(40, 1), QStringLiteral("Automatic ring 6: 1"));
    EXPECT_EQ(optionLogLine(41, 9), QStringLiteral("State change point (1): 9"));
    EXPECT_EQ(optionLogLine(56, 9), QStringLiteral("State change point (16): 9"));
    EXPECT_EQ(optionLogLine(66, 1), QStringLiteral("Whether to display attendance state: 1"));
}

// IDs are padded with zeros to at least five digits and never cut, so 123456 keeps all six.
TEST_F(TerminalOperationsTest, BioIdsArePaddedToFiveDigits)
{
    EXPECT_EQ(bioIdText(123), QStringLiteral("00123"));
    EXPECT_EQ(bioIdText(0), QStringLiteral("00000"));
    EXPECT_EQ(bioIdText(123456), QStringLiteral("123456"));
}

TEST_F(TerminalOperationsTest, ReadingAProximityTerminalListsOptionsUsersAndCards)
{
    device.setOption(3, 5);
    device.addUser({123, QStringLiteral("Eva"), QStringLiteral("4000777")});
    device.addUser({123456, QStringLiteral("Gus"), {}});
    operations().readTerminal(terminal(TerminalState::Online, QStringLiteral("A14")));

    ASSERT_GE(log.size(), 60);
    EXPECT_EQ(log.at(0), QStringLiteral("Device Connected."));
    EXPECT_EQ(log.at(1), QStringLiteral("Max Administrators: 10"));
    EXPECT_EQ(log.at(3), QStringLiteral("Language Other:5"));
    EXPECT_EQ(log.at(57), QStringLiteral("Whether to display attendance state: 0"));
    const QStringList listing = log.mid(58);
    EXPECT_EQ(listing,
              (QStringList{QStringLiteral("Employee :Eva Bio Id: 00123"), QStringLiteral("Card number:4000777"),
                           QStringLiteral("Employee :Gus Bio Id: 123456"), QStringLiteral("Number of Employees:2"),
                           QStringLiteral("Device Disconnected.")}));
}

// An empty type reads templates before listing and prints no card number, even for a user who has
// one. If reading the templates fails, the error is logged, the listing stops and the disconnect
// still follows.
TEST_F(TerminalOperationsTest, ReadingAFingerprintTerminalReadsTemplatesAndNoCards)
{
    device.addUser({7, QStringLiteral("Ann"), QStringLiteral("999")});
    operations().readTerminal(terminal());
    const QStringList listing = log.mid(58);
    EXPECT_EQ(listing,
              (QStringList{QStringLiteral("Read in templates"), QStringLiteral("Employee :Ann Bio Id: 00007"),
                           QStringLiteral("Number of Employees:1"), QStringLiteral("Device Disconnected.")}));

    log.clear();
    device.failWith(sim::TerminalOperation::ReadTemplates, 12);
    operations().readTerminal(terminal());
    EXPECT_EQ(log.mid(58), (QStringList{QStringLiteral("! ReadTemplates ErrorNo.=12"), QStringLiteral("Device Disconnected.")}));
}

// The device drops the link after two users. The listing shows those two, the FetchUser
// connection-lost line and a count of 2, so the count covers only the users actually read.
TEST_F(TerminalOperationsTest, AListingCutShortSaysSo)
{
    for (int enrol = 1; enrol <= 4; ++enrol)
        device.addUser({enrol, QStringLiteral("U%1").arg(enrol), {}});
    device.dropAfterUsers(2);
    operations().readTerminal(terminal(TerminalState::Online, QStringLiteral("A14")));
    const QStringList listing = log.mid(58);
    ASSERT_EQ(listing.size(), 5) << listing.join(u'\n').toStdString();
    EXPECT_EQ(listing.at(2), QStringLiteral("! FetchUser ErrorNo.=%1").arg(kErrorConnectionLost));
    EXPECT_EQ(listing.at(3), QStringLiteral("Number of Employees:2"));
}

TEST_F(TerminalOperationsTest, FailedOptionReadsAreNotShownAsValues)
{
    device.failWith(sim::TerminalOperation::ReadOption, 3);
    device.failWith(sim::TerminalOperation::ReadUsers, 3);
    operations().readTerminal(terminal());
    EXPECT_EQ(log.at(5), QStringLiteral("Lock Duration: not read (ErrorNo.=3)"));
    EXPECT_TRUE(log.contains(QStringLiteral("! ReadUserList ErrorNo.=3")));
    // A user list the terminal refuses is a failed operation, told with
    // what the code means; options it lacks are only logged.
    EXPECT_EQ(notifier.errors, QStringList{failureMessage(terminal(), QStringLiteral("Get Unit Info (reading the user list)"), 3)});
    EXPECT_TRUE(notifier.errors.value(0).endsWith(QStringLiteral("the terminal's memory is full (error 3).")));
}

// Set Defaults writes its table and logs each read-back in the order shown. Language is set to 0,
// the time format option 34 to 7, and Lock Duration to the given 4.
TEST_F(TerminalOperationsTest, SetDefaultsWritesTheTableAndLogsTheReadBacksInOrder)
{
    operations().writeDefaults(terminal(), 4);
    const QStringList expected = {
        QStringLiteral("Device Connected."),
        QStringLiteral("Language: English"),
        QStringLiteral("Idle Mins set to: 0"),
        QStringLiteral("Updated Lock Duration: 4"),
        QStringLiteral("Idle Mode (87:power off, 88: hibernate): 88"),
        QStringLiteral("Power off Time Point(255:off): 255"),
        QStringLiteral("Power on Time Point(255:off): 255"),
        QStringLiteral("Automatic Hiberation Point(255:off): 255"),
        QStringLiteral("Automatic Ring Point(65535:off): 65535"),
        QStringLiteral("1:n Match Threshold:45"),
        QStringLiteral("Match Threshold during Registration: 25"),
        QStringLiteral("1:1 Match Threshold: 25"),
        QStringLiteral("Display Score: 0"),
        QStringLiteral("Wait Time After no Operation: 10"),
        QStringLiteral("Wait Time After Pin: 10"),
        QStringLiteral("Wait Time After Menu:60"),
        QStringLiteral("Time Format: 7"),
        QStringLiteral("Device Disconnected."),
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(device.option(3), 0);
    EXPECT_EQ(device.option(34), 7);
}

// When the connect fails, only the connect error is logged and option 18 keeps its starting value.
TEST_F(TerminalOperationsTest, SetDefaultsOnAnUnreachableTerminalWritesNothing)
{
    device.failWith(sim::TerminalOperation::Connect, 9);
    operations().writeDefaults(terminal(), 4);
    EXPECT_EQ(log, QStringList{QStringLiteral("! ConnectDevice ErrorNo.=9")});
    EXPECT_EQ(device.option(18), 87);
}

// Each update connects, writes, logs the read-back under that option's label and disconnects. The
// hibernation point set to kTimePointOff is read back as 255.
TEST_F(TerminalOperationsTest, SingleOptionsWriteReadBackAndLog)
{
    operations().updateOption(terminal(), kOneToManyOption, 50);
    operations().updateOption(terminal(), kHibernationOption, kTimePointOff);
    EXPECT_EQ(log,
              (QStringList{QStringLiteral("Device Connected."), QStringLiteral("1:N Threshold: 50"), QStringLiteral("Device Disconnected."),
                           QStringLiteral("Device Connected."), QStringLiteral("Automatic Hiberation Point(255:off): 255"),
                           QStringLiteral("Device Disconnected.")}));
    EXPECT_EQ(device.option(23), 50);
}

} // namespace
