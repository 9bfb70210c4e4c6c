// qoridctl card-writer, run in-process against a simulated writer, and once
// against the simulator program.

#include "biometrics/cardwriter/writercommands.h"
#include "biometrics/cardwriter/writersettings.h"
#include "cardwriter-sim/cardwritersimulator.h"
#include "cardwritertestsupport.h"
#include "cli/cli.h"
#include "frame/connections.h"
#include "platform/db/database.h"
#include "support/cliharness.h"
#include "support/testsite.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace qorid::cardwriter {
namespace {

using sim::CardWriterSimulator;
using test::CliRun;
using test::TestSite;

// Runs qoridctl's card-writer write and read commands in-process against a simulated serial
// writer, checking exit codes, printed lines, error text and the exact commands the writer
// received. One TestSite is shared by the whole suite and holds a single employee, staff number
// 12345 with employee number 00001234, which write looks up and read prints. Each test gets a
// fresh CardWriterSimulator whose port name goes into --port. SetUp shortens the answer period and
// clears the site code, so no test inherits another's settings. The last test starts the
// standalone simulator program and reads from the port that it announces.
class CardWriterCliTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Created once per suite with new and deleted in TearDownTestSuite; the static pointer
        // lets the const helpers reach it.
        site = new TestSite(test::TestBackend::Sqlite);
        ASSERT_TRUE(site->ok()) << site->error().toStdString();
        // A separate connection opened from the site's settings to seed the employee row.
        Database controller(connectionName(ConnectionId::GlobalProd));
        ASSERT_TRUE(controller.open(buildConnectionSpec(ConnectionId::GlobalProd, site->settings())).ok());
        // The employee whose STAFFNO 12345 the write test turns into card number 00001234.
        ASSERT_TRUE(
            controller
                .execute(SqlQuery(QStringLiteral("insert into CONTROLLER_EMP_INFO (EMP_NUM, NAME, PIN_NUM, IN_OUT, STAFFNO) values (?, ?, ?, ?, ?)"),
                                  {QStringLiteral("00001234"), QStringLiteral("Ann Lee"), QStringLiteral("1111"), 0, QStringLiteral("12345")}))
                .ok());
    }
    static void TearDownTestSuite() { delete site; }

    void SetUp() override
    {
        // The simulator's port is opened before any command runs; a failure shows the simulator's
        // own error.
        ASSERT_TRUE(writer.open()) << writer.errorString().toStdString();
        // A short answer period keeps the silent-writer test from waiting out the full default.
        test::writeAnswerPeriod(site->settings(), test::kQuickPeriodMs);
        // An empty site code, so only the Wiegand test, which sets "1", has one.
        ASSERT_TRUE(setSiteCode(site->settings(), QString()).ok());
    }

    // No --user: neither command logs in.
    CliRun run(const QStringList &words) const { return test::runQoridctl(QStringList{QStringLiteral("--config-dir"), site->configDir()} + words); }
    CliRun write(const QStringList &options) const
    {
        // Every write targets this test's simulator port; the caller's options follow it.
        return run(QStringList{QStringLiteral("card-writer"), QStringLiteral("write"), QStringLiteral("--port"), writer.portName()} + options);
    }
    CliRun read() const { return run({QStringLiteral("card-writer"), QStringLiteral("read"), QStringLiteral("--port"), writer.portName()}); }

    // Static so SetUpTestSuite can build it before any fixture object exists.
    static TestSite *site;
    // One per test, so commands() and receivedBytes() show only what this test sent.
    CardWriterSimulator writer;
};

TestSite *CardWriterCliTest::site = nullptr;

TEST_F(CardWriterCliTest, WritesTheCardOfAStaffNumberAndPrintsTheAnswer)
{
    // Site 1 and staff number 12345, looked up as employee 00001234, join as 100001234, sent as
    // the ten hex digits 0005F5E5D2.
    const CliRun result = write({QStringLiteral("--value"), QStringLiteral("12345"), QStringLiteral("--site"), QStringLiteral("1")});
    EXPECT_EQ(result.exitCode, cli::kExitOk) << result.err.toStdString();
    EXPECT_EQ(result.outLines(), QStringList{QStringLiteral("OK")});
    EXPECT_EQ(writer.commands(), QList<QByteArray>{"BD0005F5E5D2BSY"});
}

TEST_F(CardWriterCliTest, AWiegandWriteTakesTheSiteCodeOfTheSettings)
{
    ASSERT_TRUE(setSiteCode(site->settings(), QStringLiteral("1")).ok());
    // No --site option: the site code "1" comes from the settings and, with identifier 1234, forms
    // 0x0104D2.
    const CliRun result = write({QStringLiteral("--value"), QStringLiteral("1234"), QStringLiteral("--wiegand")});
    EXPECT_EQ(result.exitCode, cli::kExitOk) << result.err.toStdString();
    EXPECT_EQ(writer.commands(), QList<QByteArray>{"BD00000104D2BSY"});
}

TEST_F(CardWriterCliTest, RefusedValuesSendNothing)
{
    const struct {
        QStringList options;
        QString message;
    } cases[] = {
        {{"--value", "1", "--site", "256", "--wiegand"}, kSiteCodeOutOfRange},
        {{"--value", "-5", "--site", "1", "--wiegand"}, kIdNumberOutOfRange},
        {{"--value", "A12", "--site", "1"}, notAWholeNumberText(QStringLiteral("0100000A12"))},
    };
    // Each refusal exits as failed, with its message on stderr and nothing printed; the third
    // message quotes the joined text that failed to convert.
    for (const auto &c : cases) {
        const CliRun result = write(c.options);
        EXPECT_EQ(result.exitCode, cli::kExitFailed);
        EXPECT_EQ(result.err.trimmed(), c.message);
        EXPECT_TRUE(result.out.isEmpty());
    }
    // Checked after the loop: none of the refused writes sent a single byte.
    EXPECT_TRUE(writer.receivedBytes().isEmpty());
}

TEST_F(CardWriterCliTest, ASilentWriterIsUnableToWriteTheCard)
{
    // A silent writer never answers, so the write ends in the generic unable-to-write message.
    writer.behaviour().silent = true;
    const CliRun result = write({QStringLiteral("--value"), QStringLiteral("12345"), QStringLiteral("--site"), QStringLiteral("1")});
    EXPECT_EQ(result.exitCode, cli::kExitFailed);
    EXPECT_EQ(result.err.trimmed(), kUnableToWriteCard);
}

TEST_F(CardWriterCliTest, APortThatCannotBeOpenedGivesItsErrorThenUnableToWrite)
{
    // A path under the site's root that does not exist; the error names it and still ends with the
    // same failure line.
    const QString missing = site->root() + QStringLiteral("/ttyACM3");
    const CliRun result = run({"card-writer", "write", "--port", missing, "--value", "1", "--site", "1"});
    EXPECT_EQ(result.exitCode, cli::kExitFailed);
    EXPECT_TRUE(result.err.contains(missing)) << result.err.toStdString();
    EXPECT_TRUE(result.err.trimmed().endsWith(kUnableToWriteCard));
}

TEST_F(CardWriterCliTest, ReadPrintsWhatTheWindowShows)
{
    // 0005F5E5D2 is 100001234: its last eight digits, 00001234, are the seeded employee, and its
    // low 16 bits and the byte above them give Wiegand number 58834 and site code 245.
    writer.setCard("0005F5E5D2");
    const CliRun result = read();
    EXPECT_EQ(result.exitCode, cli::kExitOk) << result.err.toStdString();
    EXPECT_EQ(result.outLines(),
              (QStringList{"0005F5E5D2", "100001234", "Employee Number : 12345", "Wiegand Employee Number : 58834", "Wiegand Site code : 245"}));
    // A read sends one command and nothing else.
    EXPECT_EQ(writer.commands(), QList<QByteArray>{"BR"});
}

TEST_F(CardWriterCliTest, ReadOfAnAnswerThatIsNotACardNumberFails)
{
    // With garbage set the writer's answer is refused by the decoding step.
    writer.behaviour().garbage = true;
    const CliRun result = read();
    EXPECT_EQ(result.exitCode, cli::kExitFailed);
    EXPECT_TRUE(result.err.contains(QStringLiteral("is not a card number"))) << result.err.toStdString();
}

TEST_F(CardWriterCliTest, MissingArgumentsAreUsageErrors)
{
    // Missing --port, missing --value, read without --port, and an extra word are all usage
    // errors, and the writer receives no bytes.
    EXPECT_EQ(run({"card-writer", "write", "--value", "1"}).exitCode, cli::kExitUsage);
    EXPECT_EQ(run({"card-writer", "write", "--port", writer.portName()}).exitCode, cli::kExitUsage);
    EXPECT_EQ(run({"card-writer", "read"}).exitCode, cli::kExitUsage);
    EXPECT_EQ(run({"card-writer", "read", "--port", writer.portName(), "extra"}).exitCode, cli::kExitUsage);
    EXPECT_TRUE(writer.receivedBytes().isEmpty());
}

TEST_F(CardWriterCliTest, TheSimulatorProgramAnswersOnItsOwnTerminal)
{
    QProcess program;
    // The program takes its card on the command line, here in lowercase hex.
    program.start(QStringLiteral(QORID_CARDWRITER_SIM_PROGRAM), {QStringLiteral("--card"), QStringLiteral("0005f5e5d2")});
    ASSERT_TRUE(program.waitForStarted());
    // The program's first output line announces its port; waitUntil gives it time to start and
    // print it.
    ASSERT_TRUE(test::waitUntil([&] { return program.canReadLine(); }));
    const QString announced = QString::fromLocal8Bit(program.readLine()).trimmed();
    ASSERT_TRUE(announced.startsWith(QStringLiteral("port "))) << announced.toStdString();
    // Drops the five characters of "port ".
    const QString port = announced.mid(5);

    // A read through the program's port finds the seeded employee from its card.
    const CliRun result = run({"card-writer", "read", "--port", port});
    EXPECT_EQ(result.exitCode, cli::kExitOk) << result.err.toStdString();
    EXPECT_EQ(result.outLines().value(2), QStringLiteral("Employee Number : 12345"));
    // Killed and reaped so no process outlives the test.
    program.kill();
    program.waitForFinished();
}

} // namespace
} // namespace qorid::cardwriter
