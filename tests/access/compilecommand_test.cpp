// qoridctl compile: the counts on two lines, one line on stderr on failure.

#include "compilationsupport.h"

#include "support/cliharness.h"

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;
using namespace qorid::test::compilation;

namespace {

QStringList loggedIn(const TestSite &site, QStringList words)
{
    return QStringList{QStringLiteral("--config-dir"),    site.configDir(),   QStringLiteral("--user"), kTestAdmin,
                       QStringLiteral("--password-file"), site.passwordFile()}
    + words;
}

qint64 count(const Database &database, const QString &table)
{
    return database.scalar(SqlQuery(QStringLiteral("select count(*) from %1").arg(table))).value().toLongLong();
}

TEST(CompileCommand, PrintsTheRowsOfBothTablesOfTheDemoSite)
{
    TestSite site(TestBackend::Sqlite, true);
    ASSERT_TRUE(site.ok()) << site.error().toStdString();
    const CliRun run = runQoridctl(loggedIn(site, {QStringLiteral("compile")}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.outLines();
    ASSERT_EQ(lines.size(), 2);
    ASSERT_TRUE(lines[0].startsWith(QLatin1String("CLKEMP ")));
    ASSERT_TRUE(lines[1].startsWith(QLatin1String("ACCCTL ")));

    RecordingNotifier notifier;
    const auto context = logInAsAdministrator(site, notifier);
    ASSERT_TRUE(context.ok()) << context.error().toStdString();
    const Database &prod = (*context)->global().connection(ConnectionId::GlobalProd);
    EXPECT_GT(count(prod, QStringLiteral("CLKEMP")), 0);
    EXPECT_EQ(lines[0], QStringLiteral("CLKEMP %1").arg(count(prod, QStringLiteral("CLKEMP"))));
    EXPECT_EQ(lines[1], QStringLiteral("ACCCTL %1").arg(count(prod, QStringLiteral("ACCCTL"))));
}

TEST(CompileCommand, FailsWithOneLineAndChangesNothing)
{
    TestSite site(TestBackend::Sqlite, true);
    ASSERT_TRUE(site.ok()) << site.error().toStdString();
    ASSERT_EQ(runQoridctl(loggedIn(site, {QStringLiteral("compile")})).exitCode, 0);
    QString before;
    {
        RecordingNotifier notifier;
        const auto context = logInAsAdministrator(site, notifier);
        ASSERT_TRUE(context.ok()) << context.error().toStdString();
        const Database &prod = (*context)->global().connection(ConnectionId::GlobalProd);
        ASSERT_TRUE(prod.execute(SqlQuery(QStringLiteral("update AccRule set TSTART = NULL"))).ok());
        const CompiledTables tables = readCompiledTables(prod);
        before = tables.clkEmp.join(QLatin1Char('\n')) + tables.accCtl.join(QLatin1Char('\n'));
    }

    const CliRun run = runQoridctl(loggedIn(site, {QStringLiteral("compile")}));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QLatin1String("is not a valid date and time"))) << run.err.toStdString();

    RecordingNotifier notifier;
    const auto context = logInAsAdministrator(site, notifier);
    ASSERT_TRUE(context.ok()) << context.error().toStdString();
    const CompiledTables tables = readCompiledTables((*context)->global().connection(ConnectionId::GlobalProd));
    EXPECT_EQ(tables.clkEmp.join(QLatin1Char('\n')) + tables.accCtl.join(QLatin1Char('\n')), before);
}

TEST(CompileCommand, WantsALogInAndNoArguments)
{
    TestSite site(TestBackend::Sqlite);
    ASSERT_TRUE(site.ok()) << site.error().toStdString();
    const CliRun anonymous = runQoridctl({QStringLiteral("--config-dir"), site.configDir(), QStringLiteral("compile")});
    EXPECT_EQ(anonymous.exitCode, 1);
    EXPECT_EQ(anonymous.err.count(QLatin1Char('\n')), 1);
    EXPECT_EQ(runQoridctl(loggedIn(site, {QStringLiteral("compile"), QStringLiteral("now")})).exitCode, 2);
}

TEST(ExplainCommand, WantsALogInAndAStaffNumberAndSaysWhenNoCardBelongsToIt)
{
    TestSite site(TestBackend::Sqlite);
    ASSERT_TRUE(site.ok()) << site.error().toStdString();
    const QStringList explain{QStringLiteral("access"), QStringLiteral("explain"), QStringLiteral("--staff"), QStringLiteral("NOBODY")};
    const CliRun anonymous = runQoridctl(QStringList{QStringLiteral("--config-dir"), site.configDir()} + explain);
    EXPECT_EQ(anonymous.exitCode, 1);
    EXPECT_EQ(anonymous.err.count(QLatin1Char('\n')), 1);
    EXPECT_EQ(runQoridctl(loggedIn(site, {QStringLiteral("access"), QStringLiteral("explain")})).exitCode, 2);
    EXPECT_EQ(runQoridctl(loggedIn(site, explain + QStringList{QStringLiteral("more")})).exitCode, 2);

    const CliRun unknown = runQoridctl(loggedIn(site, explain));
    EXPECT_EQ(unknown.exitCode, 0) << unknown.err.toStdString();
    EXPECT_TRUE(unknown.out.isEmpty());
    EXPECT_EQ(unknown.err, QStringLiteral("No card belongs to the staff number NOBODY\n"));
}

} // namespace
