// qoridctl fp-unit, run in-process against a simulated unit.

#include "cli/cli.h"
#include "fpunit-sim/fpunitsimulator.h"
#include "fpunittestsupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qorid::cli {
namespace {

using sim::FpUnitSimulator;

// Holds what one in-process CLI call left behind. The code stays -1 until runCli returns, and the
// two strings collect everything written to stdout and stderr.
struct CliRun {
    int code = -1;
    QString out;
    QString err;
};

class FpUnitCliTest : public ::testing::Test {
protected:
    // Each test gets its own temporary config directory. The quick link timings, with a 500 ms
    // reply wait, are written there before any command runs so runCli reads them through
    // --config-dir. The simulator listens on a free loopback address and holds the demo staff, so
    // template fetches for id 42 have something to return.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        fpunit::UnitLinkTimings timings = test::quickTimings();
        timings.replyWaitMs = 500;
        test::writeLinkTimings(dir.path(), timings);
        ASSERT_TRUE(unit.listenOnFreeLoopback());
        unit.loadDemoStaff();
    }

    // Words are taken by value because they are changed here. Prepending the path and then the
    // flag puts "--config-dir <dir>" first, ahead of the command words. Both streams are flushed
    // before returning so the strings hold all the output.
    CliRun run(QStringList words)
    {
        CliRun result;
        QTextStream out(&result.out);
        QTextStream err(&result.err);
        words.prepend(dir.path());
        words.prepend(QStringLiteral("--config-dir"));
        result.code = runCli(words, out, err);
        out.flush();
        err.flush();
        return result;
    }
    QString address() const { return unit.address().toString(); }
    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    FpUnitSimulator unit;
};

// Gives an empty array when the file cannot be opened, so a comparison against a missing file
// fails instead of throwing.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(FpUnitCliTest, SendPrintsTheStatusThenTheReply)
{
    // The output is the status word followed by every reply line up to the success marker. Here
    // that is seven lines, from "(cmd,ygdata,ok,5)" to "(cmd,ygdataend,ok)", so eight lines in
    // all.
    const CliRun run = this->run(
        {"fp-unit", "send", "--address", address(), "--request", "(ID,ygdata)", "--ok", "(cmd,ygdataend,ok)", "--err", "(cmd,ygdataend,err)"});
    EXPECT_EQ(run.code, kExitOk) << run.err.toStdString();
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines.at(0), QStringLiteral("Successful"));
    EXPECT_EQ(lines.at(1), QStringLiteral("(cmd,ygdata,ok,5)"));
    EXPECT_EQ(lines.at(7), QStringLiteral("(cmd,ygdataend,ok)"));
    EXPECT_EQ(unit.requests(), QList<QByteArray>{"(ID,ygdata)"});
}

TEST_F(FpUnitCliTest, SendWithoutSuccessMarkerDoesNotWait)
{
    // With both markers empty the exchange counts as successful without waiting for a reply. Only
    // the leading status line is checked, and the request text, leading space included, is sent as
    // given.
    const CliRun run = this->run({"fp-unit", "send", "--address", address(), "--request", "( ID,setlanip,10,0,0,8)", "--ok", "", "--err", ""});
    EXPECT_EQ(run.code, kExitOk) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("Successful\n")));
}

TEST_F(FpUnitCliTest, FailedExchangesPrintTheStatusAndExitOne)
{
    // The simulator answers ygdelall with its error line. The CLI then prints "Error" and that
    // reply on stdout, and a single line naming the address on stderr.
    unit.behaviour().failingCommands = {QStringLiteral("ygdelall")};
    CliRun run = this->run(
        {"fp-unit", "send", "--address", address(), "--request", "(ID,ygdelall)", "--ok", "(cmd,ygdelall,ok)", "--err", "(cmd,ygdelall,err)"});
    EXPECT_EQ(run.code, kExitFailed);
    EXPECT_EQ(run.out, QStringLiteral("Error\n(cmd,ygdelall,err)\n"));
    EXPECT_EQ(run.err, QStringLiteral("Error from unit ") + address() + QLatin1Char('\n'));

    // A silent unit sends nothing, so the 500 ms reply wait from SetUp runs out and only the
    // timeout status appears.
    unit.behaviour().silent = true;
    run = this->run(
        {"fp-unit", "send", "--address", address(), "--request", "(ID,ygdelall)", "--ok", "(cmd,ygdelall,ok)", "--err", "(cmd,ygdelall,err)"});
    EXPECT_EQ(run.code, kExitFailed);
    EXPECT_EQ(run.out, QStringLiteral("Time out Error\n"));
}

TEST_F(FpUnitCliTest, TemplatesTravelBothWaysUnchanged)
{
    // The template fetched for id "42" matches the one the simulator stores under "0042", so the
    // id reaches the unit padded to four digits. Sending the same file to 0002 finger 1 must store
    // identical bytes.
    const QString file = path(QStringLiteral("42_0.anv"));
    CliRun run = this->run({"fp-unit", "get-template", "--address", address(), "--id", "42", "--finger", "0", "--out", file});
    EXPECT_EQ(run.code, kExitOk) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("Successful\n"));
    const QByteArray stored = unit.templateOf(QStringLiteral("0042"), 0).value();
    EXPECT_EQ(readAll(file), stored);

    run = this->run({"fp-unit", "send-template", "--address", address(), "--id", "0002", "--finger", "1", "--file", file});
    EXPECT_EQ(run.code, kExitOk) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("Successful\n"));
    EXPECT_EQ(unit.templateOf(QStringLiteral("0002"), 1), stored);
}

TEST_F(FpUnitCliTest, NoTemplateMeansNoFile)
{
    const QString file = path(QStringLiteral("none.anv"));
    // The unit has no template for this id and finger. The failure must not create an empty or
    // partial output file.
    const CliRun run = this->run({"fp-unit", "get-template", "--address", address(), "--id", "0002", "--finger", "1", "--out", file});
    EXPECT_EQ(run.code, kExitFailed);
    EXPECT_EQ(run.out, QStringLiteral("Error\n"));
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(FpUnitCliTest, UnreachableUnitIsOneLineOnStderr)
{
    const QString gone = test::unusedLoopbackAddress(200);
    ASSERT_FALSE(gone.isEmpty());
    // The first run fails on the missing file. The second run has a real file and fails only on
    // the connection: stdout stays empty and stderr gets one line naming the address.
    const CliRun run = this->run({"fp-unit", "send-template", "--address", gone, "--id", "1", "--finger", "0", "--file", path("x")});
    EXPECT_EQ(run.code, kExitFailed); // the file does not exist
    QFile file(path(QStringLiteral("t.anv")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(FpUnitSimulator::demoTemplate(1));
    file.close();
    const CliRun second = this->run({"fp-unit", "send-template", "--address", gone, "--id", "1", "--finger", "0", "--file", file.fileName()});
    EXPECT_EQ(second.code, kExitFailed);
    EXPECT_TRUE(second.out.isEmpty());
    EXPECT_EQ(second.err, QStringLiteral("network problem for unit ") + gone + QLatin1Char('\n'));
}

TEST_F(FpUnitCliTest, UsageErrors)
{
    // Each case is malformed in one way: no --err, a five-digit id, a negative id, finger 2, no
    // --file, and a trailing extra word.
    const QList<QStringList> cases = {
        {"fp-unit", "send", "--address", address(), "--request", "(ID,ygdata)", "--ok", "x"},
        {"fp-unit", "get-template", "--address", address(), "--id", "12345", "--finger", "0", "--out", "f"},
        {"fp-unit", "get-template", "--address", address(), "--id", "-5", "--finger", "0", "--out", "f"},
        {"fp-unit", "get-template", "--address", address(), "--id", "42", "--finger", "2", "--out", "f"},
        {"fp-unit", "send-template", "--address", address(), "--id", "42", "--finger", "0"},
        {"fp-unit", "send-template", "--address", address(), "--id", "42", "--finger", "0", "--file", "f", "extra"},
    };
    for (const QStringList &words : cases) {
        const CliRun run = this->run(words);
        EXPECT_EQ(run.code, kExitUsage) << words.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("usage")));
    }
    // Every case is rejected before any connection is made, so the simulator has logged no
    // requests.
    EXPECT_TRUE(unit.requests().isEmpty());
}

} // namespace
} // namespace qorid::cli
