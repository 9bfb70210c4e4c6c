// The simulator program as an operator runs it on a demo site: the shipped
// scenario played at once, and a bad scenario refused with its line.

#include "access/accesscompiler.h"
#include "access/progresssink.h"
#include "support/loggedinsite.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// The outcome of one run of the simulator program. exitCode stays -1 when the program does not
// finish in time.
struct SimulatorRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the built simulator from the QORID_TOOLS_DIR directory and waits up to 60 s. On a timeout
// it keeps the process error in err, kills the process and waits again, so that the QProcess is
// not destroyed while the program still runs.
SimulatorRun runSimulator(const QStringList &arguments)
{
    QProcess simulator;
    simulator.start(qEnvironmentVariable("QORID_TOOLS_DIR") + QStringLiteral("/ctlservice-sim/qorid-ctlservice-sim"), arguments);
    SimulatorRun run;
    if (!simulator.waitForFinished(60000)) {
        run.err = simulator.errorString();
        simulator.kill();
        simulator.waitForFinished();
        return run;
    }
    run.exitCode = simulator.exitCode();
    run.out = QString::fromUtf8(simulator.readAllStandardOutput());
    run.err = QString::fromUtf8(simulator.readAllStandardError());
    return run;
}

class SimulatorProgramTest : public ::testing::Test {
protected:
    // The access compiler runs on the global production connection before each test. If it does
    // not finish, the test stops here.
    void SetUp() override
    {
        ASSERT_TRUE(site.ok()) << site.error().toStdString();
        SilentProgress progress;
        const CompileOutcome compiled = AccessCompiler(site.connection(ConnectionId::GlobalProd)).compile(progress);
        ASSERT_TRUE(compiled.done()) << compiled.error.toStdString();
    }

    // Gives -1 when the query yields no value, so a failed query cannot pass as an empty table.
    qint64 count(const char *table) const
    {
        auto value = site.connection(ConnectionId::GlobalProd).scalar(SqlQuery(QStringLiteral("select count(*) from ") + QString::fromLatin1(table)));
        return value ? value->toLongLong() : -1;
    }

    LoggedInSite site{TestBackend::Sqlite, SiteContent::Demo};
};

// With --demo and --once the shipped scenario plays once. The run is checked by its on-site
// summary, by the rows written (15 in EMPACC, 13 in CONTROLLER_LOGIN_INFO) and by controller 2
// ending in ERROR.
TEST_F(SimulatorProgramTest, PlaysTheDemoScenarioAtOnceOnTheDemoSite)
{
    const SimulatorRun run =
        runSimulator({QStringLiteral("--config-dir"), site.site.configDir(), QStringLiteral("--demo"), QStringLiteral("--once")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("scenario finished; on site (4): 1006 at Laboratory Side A, 1007 at Laboratory Side C, "
                                 "1008 at Main Entrance Side A, 1012 at Goods Yard Gate Side A"))
        << run.out.toStdString();
    EXPECT_EQ(count("EMPACC"), 15);
    EXPECT_EQ(count("CONTROLLER_LOGIN_INFO"), 13);
    EXPECT_GT(count("CONTROLLER_EMP_ACCESS_INFO"), 0);
    auto status = site.connection(ConnectionId::GlobalProd).scalar(SqlQuery(QStringLiteral("select STATUS from CONTROLLER_INFO where NUMBER = 2")));
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(status->toString(), "ERROR");
}

TEST_F(SimulatorProgramTest, RefusesABadScenarioNamingItsLineAndWritesNothing)
{
    const QString path = site.site.root() + QStringLiteral("/bad.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("00:05 in 00001001 1 A\n00:10 enter 00001002 1 A\n");
    file.close();
    const SimulatorRun run =
        runSimulator({QStringLiteral("--config-dir"), site.site.configDir(), QStringLiteral("--scenario"), path, QStringLiteral("--once")});
    // Exit code 1 marks a bad scenario. The message starts with the program name and names the
    // file by its base name only.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.trimmed(),
              "qorid-ctlservice-sim: bad.txt line 2: unknown action \"enter\"; use in, out, pass, error, recover, offline or online");
    // Nothing is written, even for the valid first line, because the whole file is read before any
    // event plays.
    EXPECT_EQ(count("EMPACC"), 0);

    // Without --scenario or --demo the program exits with code 2.
    EXPECT_EQ(runSimulator({QStringLiteral("--config-dir"), site.site.configDir(), QStringLiteral("--once")}).exitCode, 2);
}

} // namespace
