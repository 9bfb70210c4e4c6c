// qoridctl compile: the counts on two lines, one line on stderr on failure.

#include "compilationsupport.h"

#include "support/cliharness.h"

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;
using namespace qorid::test::compilation;

namespace {

// Puts the config directory, the test administrator and the password file before the command
// words, so the CLI runs logged in.
QStringList loggedIn(const TestSite &site, QStringList words)
{
    return QStringList{QStringLiteral("--config-dir"),    site.configDir(),   QStringLiteral("--user"), kTestAdmin,
                       QStringLiteral("--password-file"), site.passwordFile()}
    + words;
}

// Row count of one table. The table name is pasted into the SQL text and only fixed names are
// passed, and .value() expects the query to succeed.
qint64 count(const Database &database, const QString &table)
{
    return database.scalar(SqlQuery(QStringLiteral("select count(*) from %1").arg(table))).value().toLongLong();
}

// A full compile on the demo site prints exactly two lines, "CLKEMP n" and "ACCCTL n". A separate
// administrator login then checks that n matches the rows in each table and that CLKEMP is not
// empty.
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
    // A first compile must succeed, so that the tables hold compiled rows before the failing run.
    ASSERT_EQ(runQoridctl(loggedIn(site, {QStringLiteral("compile")})).exitCode, 0);
    QString before;
    {
        RecordingNotifier notifier;
        const auto context = logInAsAdministrator(site, notifier);
        ASSERT_TRUE(context.ok()) << context.error().toStdString();
        const Database &prod = (*context)->global().connection(ConnectionId::GlobalProd);
        // Every rule line loses its start time, which the next compile must reject as an invalid
        // date and time.
        ASSERT_TRUE(prod.execute(SqlQuery(QStringLiteral("update AccRule set TSTART = NULL"))).ok());
        const CompiledTables tables = readCompiledTables(prod);
        // Both tables are joined into one text after the good compile, as the reference for the
        // failed run.
        before = tables.clkEmp.join(QLatin1Char('\n')) + tables.accCtl.join(QLatin1Char('\n'));
    }

    const CliRun run = runQoridctl(loggedIn(site, {QStringLiteral("compile")}));
    // Failure means exit code 1, nothing on stdout and exactly one line on stderr naming the bad
    // date-time.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QLatin1String("is not a valid date and time"))) << run.err.toStdString();

    RecordingNotifier notifier;
    const auto context = logInAsAdministrator(site, notifier);
    ASSERT_TRUE(context.ok()) << context.error().toStdString();
    // The tables read after the failed run must equal the earlier text, so the failed compile
    // changed nothing.
    const CompiledTables tables = readCompiledTables((*context)->global().connection(ConnectionId::GlobalProd));
    EXPECT_EQ(tables.clkEmp.join(QLatin1Char('\n')) + tables.accCtl.join(QLatin1Char('\n')), before);
}

TEST(CompileCommand, WantsALogInAndNoArguments)
{
    TestSite site(TestBackend::Sqlite);
    ASSERT_TRUE(site.ok()) << site.error().toStdString();
    // Without --user the command fails with exit code 1 and a single error line.
    const CliRun anonymous = runQoridctl({QStringLiteral("--config-dir"), site.configDir(), QStringLiteral("compile")});
    EXPECT_EQ(anonymous.exitCode, 1);
    EXPECT_EQ(anonymous.err.count(QLatin1Char('\n')), 1);
    // An extra word after compile is a usage error, exit code 2.
    EXPECT_EQ(runQoridctl(loggedIn(site, {QStringLiteral("compile"), QStringLiteral("now")})).exitCode, 2);
}

QStringList rowsOf(const Database &prod, const QString &table, const QString &cardNumber)
{
    // Controller and rights of each row of one card, in IKEY order, as "controller|rights". The
    // table name is pasted in and the card number bound.
    auto q = prod.query(
        SqlQuery(QStringLiteral("select CONTROLLER_NUM, READER_SIDE_RIGHTS from %1 where EMP_NUM = ? order by IKEY").arg(table), {cardNumber}));
    QStringList rows;
    while (q->next())
        rows << q->value(0).toString() + QLatin1Char('|') + q->value(1).toString();
    return rows;
}

// compile --staff puts back the rows of the card-holder's cards alone;
// access revoke empties their templates and removes their rows at once.
TEST(CompileCommand, CompilesOneCardHoldersCardsAndRevokesThemAtOnce)
{
    TestSite site(TestBackend::Sqlite, true);
    ASSERT_TRUE(site.ok()) << site.error().toStdString();
    ASSERT_EQ(runQoridctl(loggedIn(site, {QStringLiteral("compile")})).exitCode, 0);
    RecordingNotifier notifier;
    const auto context = logInAsAdministrator(site, notifier);
    ASSERT_TRUE(context.ok()) << context.error().toStdString();
    const Database &prod = (*context)->global().connection(ConnectionId::GlobalProd);
    // The card of staff number 1008 in the demo data.
    const QString card = prod.scalar(SqlQuery(QStringLiteral("select EMP_NUM from CONTROLLER_EMP_INFO where STAFFNO = '1008'"))).value().toString();
    const QStringList clkEmp = rowsOf(prod, QStringLiteral("CLKEMP"), card);
    const QStringList accCtl = rowsOf(prod, QStringLiteral("ACCCTL"), card);
    ASSERT_FALSE(clkEmp.isEmpty());
    // The CLKEMP rows of every other card, so the test can later check that revoke leaves them.
    const qint64 otherRows = count(prod, QStringLiteral("CLKEMP")) - clkEmp.size();

    // Only this card's compiled rows are removed, so compile --staff has to rebuild them.
    ASSERT_TRUE(prod.execute(SqlQuery(QStringLiteral("delete from CLKEMP where EMP_NUM = ?"), {card})).ok());
    ASSERT_TRUE(prod.execute(SqlQuery(QStringLiteral("delete from ACCCTL where EMP_NUM = ?"), {card})).ok());
    const QStringList staff{QStringLiteral("--staff"), QStringLiteral("1008")};
    const CliRun compiled = runQoridctl(loggedIn(site, QStringList{QStringLiteral("compile")} + staff));
    ASSERT_EQ(compiled.exitCode, 0) << compiled.err.toStdString();
    // Unlike the full compile, compile --staff prints nothing.
    EXPECT_TRUE(compiled.out.isEmpty());
    // The rebuilt rows must equal those of the full compile, in the same IKEY order.
    EXPECT_EQ(rowsOf(prod, QStringLiteral("CLKEMP"), card), clkEmp);
    EXPECT_EQ(rowsOf(prod, QStringLiteral("ACCCTL"), card), accCtl);

    // revoke prints the affected card number, removes its rows from both tables and leaves the
    // other cards' rows.
    const CliRun revoked = runQoridctl(loggedIn(site, QStringList{QStringLiteral("access"), QStringLiteral("revoke")} + staff));
    ASSERT_EQ(revoked.exitCode, 0) << revoked.err.toStdString();
    EXPECT_EQ(revoked.outLines(), QStringList{card});
    EXPECT_TRUE(rowsOf(prod, QStringLiteral("CLKEMP"), card).isEmpty());
    EXPECT_TRUE(rowsOf(prod, QStringLiteral("ACCCTL"), card).isEmpty());
    EXPECT_EQ(count(prod, QStringLiteral("CLKEMP")), otherRows);
    // The card's template reads back as an empty string, which is also what a NULL gives through
    // toString.
    EXPECT_EQ(prod.scalar(SqlQuery(QStringLiteral("select aAccGroup from CONTROLLER_EMP_INFO where EMP_NUM = ?"), {card})).value().toString(),
              QString());
}

TEST(CompileCommand, RevokeWantsAStaffNumberThatHasACard)
{
    TestSite site(TestBackend::Sqlite);
    ASSERT_TRUE(site.ok()) << site.error().toStdString();
    const QStringList revoke{QStringLiteral("access"), QStringLiteral("revoke")};
    // revoke without --staff, and compile with --staff but no value, are usage errors with exit
    // code 2.
    EXPECT_EQ(runQoridctl(loggedIn(site, revoke)).exitCode, 2);
    EXPECT_EQ(runQoridctl(loggedIn(site, {QStringLiteral("compile"), QStringLiteral("--staff")})).exitCode, 2);
    // An unknown staff number is a runtime error: exit code 1, no output, and one named message on
    // stderr.
    const CliRun unknown = runQoridctl(loggedIn(site, revoke + QStringList{QStringLiteral("--staff"), QStringLiteral("NOBODY")}));
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.out.isEmpty());
    EXPECT_EQ(unknown.err, QStringLiteral("No card belongs to the staff number NOBODY\n"));
}

TEST(ExplainCommand, WantsALogInAndAStaffNumberAndSaysWhenNoCardBelongsToIt)
{
    TestSite site(TestBackend::Sqlite);
    ASSERT_TRUE(site.ok()) << site.error().toStdString();
    const QStringList explain{QStringLiteral("access"), QStringLiteral("explain"), QStringLiteral("--staff"), QStringLiteral("NOBODY")};
    // explain needs a login (exit code 1), and exactly one staff number: none or an extra word
    // gives exit code 2.
    const CliRun anonymous = runQoridctl(QStringList{QStringLiteral("--config-dir"), site.configDir()} + explain);
    EXPECT_EQ(anonymous.exitCode, 1);
    EXPECT_EQ(anonymous.err.count(QLatin1Char('\n')), 1);
    EXPECT_EQ(runQoridctl(loggedIn(site, {QStringLiteral("access"), QStringLiteral("explain")})).exitCode, 2);
    EXPECT_EQ(runQoridctl(loggedIn(site, explain + QStringList{QStringLiteral("more")})).exitCode, 2);

    // An unknown staff number still exits with 0, but says so on stderr and prints nothing on
    // stdout.
    const CliRun unknown = runQoridctl(loggedIn(site, explain));
    EXPECT_EQ(unknown.exitCode, 0) << unknown.err.toStdString();
    EXPECT_TRUE(unknown.out.isEmpty());
    EXPECT_EQ(unknown.err, QStringLiteral("No card belongs to the staff number NOBODY\n"));
}

} // namespace
