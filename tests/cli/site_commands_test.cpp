// qoridctl's site commands: scrambling, site creation, credentials and the
// schema upgrade, as scripts use them.

#include "frame/connections.h"
#include "frame/scramble.h"
#include "platform/db/database.h"
#include "support/cliharness.h"
#include "support/testsite.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Opens the file for writing, replacing any earlier content. A failed open only records a
// non-fatal test failure, and the path is returned either way so it can be passed straight into a
// command line.
QString writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

// Every file below a folder with its size and contents, to show that a
// refused command changed nothing.
QStringList snapshot(const QString &folder)
{
    QStringList entries;
    // QDir::Hidden is included so dot files count too. Each entry is the path with the file's
    // contents in base64, so any change to a byte changes the entry.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        entries << path + QLatin1Char(':') + QString::fromLatin1(file.readAll().toBase64());
    }
    // Sorted so that two snapshots compare equal whatever order the iterator visits files in.
    entries.sort();
    return entries;
}

TEST(ScrambleCommand, RoundTripsWithThreeDigitsPerCharacter)
{
    // The seed is fixed so the scrambled text is the same on every run. Eight characters come out
    // as 24 digits, three per character.
    const CliRun scrambled = runQoridctl({QStringLiteral("scramble"), QStringLiteral("--seed"), QStringLiteral("57204"), QStringLiteral("USERNAME")});
    ASSERT_EQ(scrambled.exitCode, 0);
    EXPECT_EQ(scrambled.out, QStringLiteral("090055166161041132013019\n"));
    // outLines().value(0) is the first output line without its newline. It yields an empty string
    // if nothing was printed.
    const CliRun back = runQoridctl({QStringLiteral("unscramble"), QStringLiteral("--seed"), QStringLiteral("57204"), scrambled.outLines().value(0)});
    EXPECT_EQ(back.out, QStringLiteral("USERNAME\n"));
}

TEST(Usage, MistakesExitWithTwoAndTheUsage)
{
    // In order: no arguments, an unknown command, scramble without --seed, a non-numeric seed,
    // --data-dir with no value, an unknown option, and --config-dir with no value.
    const QList<QStringList> mistakes{
        {},
        {QStringLiteral("no-such-command")},
        {QStringLiteral("scramble"), QStringLiteral("USERNAME")},
        {QStringLiteral("scramble"), QStringLiteral("--seed"), QStringLiteral("x"), QStringLiteral("USERNAME")},
        {QStringLiteral("site"), QStringLiteral("create"), QStringLiteral("--data-dir")},
        {QStringLiteral("site"), QStringLiteral("create"), QStringLiteral("--data-dir"), QStringLiteral("/tmp/x"), QStringLiteral("--bogus")},
        {QStringLiteral("--config-dir")},
    };
    for (const QStringList &args : mistakes) {
        const CliRun run = runQoridctl(args);
        // Each mistake must exit with 2, mention "usage" on stderr, and print nothing on stdout.
        // The joined arguments label whichever case fails.
        EXPECT_EQ(run.exitCode, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("usage"))) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

TEST(MissingSite, IsToldInOneLineNamingSiteCreateAndNothingIsWritten)
{
    QTemporaryDir empty;
    // The config folder is created but left empty, so every command below finds no site in it.
    const QString config = empty.filePath(QStringLiteral("config"));
    ASSERT_TRUE(QDir().mkpath(config));
    const QList<QStringList> commands{
        {QStringLiteral("schema"), QStringLiteral("upgrade")},
        {QStringLiteral("template"), QStringLiteral("list")},
        {QStringLiteral("next-number"), QStringLiteral("iUnique")},
        {QStringLiteral("compile")},
    };
    for (const QStringList &command : commands) {
        SCOPED_TRACE(command.join(QLatin1Char(' ')).toStdString());
        const CliRun run = runQoridctl(QStringList{QStringLiteral("--config-dir"), config} + command);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.isEmpty());
        // Exactly one newline means the error is a single line.
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("There is no QorID site in ") + config)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("site create"))) << run.err.toStdString();
        // The message must not pass on the underlying "no tables" database error.
        EXPECT_FALSE(run.err.contains(QStringLiteral("no tables"))) << run.err.toStdString();
    }
    // None of the refused commands may create anything in the config folder.
    EXPECT_TRUE(QDir(config).isEmpty());
    // Commands that need no site still work there.
    EXPECT_EQ(runQoridctl({QStringLiteral("--config-dir"), config, QStringLiteral("scramble"), QStringLiteral("--seed"), QStringLiteral("57204"),
                           QStringLiteral("USERNAME")})
                  .exitCode,
              0);
    const CliRun help = runQoridctl({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("site create")));
}

TEST(SiteCreate, PrintsWhatItCreatedAndRefusesAnExistingSite)
{
    QTemporaryDir root;
    const QString passwordFile = writeFile(root.filePath(QStringLiteral("pw")), "first-password\n");
    // The same arguments are used for both runs, so the second run names the very site the first
    // one created.
    const QStringList args{QStringLiteral("--config-dir"),
                           root.filePath(QStringLiteral("cfg")),
                           QStringLiteral("site"),
                           QStringLiteral("create"),
                           QStringLiteral("--data-dir"),
                           root.filePath(QStringLiteral("data")),
                           QStringLiteral("--admin-user"),
                           QStringLiteral("ADMIN"),
                           QStringLiteral("--admin-password-file"),
                           passwordFile};
    const CliRun created = runQoridctl(args);
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
    // Each stdout line is one created path, and every listed path must exist afterwards.
    const QStringList paths = created.outLines();
    EXPECT_TRUE(paths.contains(root.filePath(QStringLiteral("cfg/QorID.Ini"))));
    EXPECT_TRUE(paths.contains(root.filePath(QStringLiteral("data/system/qorid.db"))));
    for (const QString &path : paths)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();

    // A byte-for-byte snapshot of everything under the root, compared after the refused second
    // run.
    const QStringList before = snapshot(root.path());
    const CliRun again = runQoridctl(args);
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.err.count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(again.out.isEmpty());
    EXPECT_EQ(snapshot(root.path()), before);
}

TEST(SiteCreate, AFailureLeavesNothingBehind)
{
    QTemporaryDir root;
    const QString passwordFile = writeFile(root.filePath(QStringLiteral("pw")), "pw\n");
    // The settings folder cannot be made: a file stands in its way.
    writeFile(root.filePath(QStringLiteral("cfg")), "not a folder");
    const CliRun run = runQoridctl({QStringLiteral("--config-dir"), root.filePath(QStringLiteral("cfg")), QStringLiteral("site"),
                                    QStringLiteral("create"), QStringLiteral("--data-dir"), root.filePath(QStringLiteral("data")),
                                    QStringLiteral("--admin-user"), QStringLiteral("ADMIN"), QStringLiteral("--admin-password-file"), passwordFile});
    EXPECT_EQ(run.exitCode, 1);
    // The data folder must not be left behind by the failed creation.
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("data"))));
}

TEST(CredentialsSet, WritesTheScrambledStore)
{
    TestSite site;
    ASSERT_TRUE(site.ok());
    const QString passwordFile = writeFile(site.root() + QStringLiteral("/db.pw"), "db pass\n");
    // Writes the login password to login.pw, overwriting it on each call. It then logs in as
    // kTestAdmin and sets the stored database credentials to user qoruser with the password read
    // from db.pw.
    const auto set = [&](const QString &loginPassword) {
        const QString loginFile = writeFile(site.root() + QStringLiteral("/login.pw"), loginPassword.toUtf8() + "\n");
        return runQoridctl({QStringLiteral("--config-dir"), site.configDir(), QStringLiteral("--user"), kTestAdmin, QStringLiteral("--password-file"),
                            loginFile, QStringLiteral("credentials"), QStringLiteral("set"), QStringLiteral("--user"), QStringLiteral("qoruser"),
                            QStringLiteral("--password-file"), passwordFile});
    };
    // Taken before any run, so the refused attempt can be checked to have left the stored user
    // unchanged.
    const QString userBefore = site.settings().databaseUserName();

    // A failed log-in keeps the store as it was.
    const CliRun refused = set(QStringLiteral("not the password"));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(site.settings().databaseUserName(), userBefore);

    const CliRun run = set(kTestPassword);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // A successful credentials set prints nothing on stdout.
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(site.settings().databaseUserName(), QStringLiteral("qoruser"));
    // The trailing newline of the password file is not part of the stored password: "db pass\n" is
    // stored as "db pass".
    EXPECT_EQ(site.settings().databasePassword(), QStringLiteral("db pass"));
}

class SchemaUpgradeCommand : public ::testing::TestWithParam<TestBackend> {
protected:
    // Writes the given login password to login.pw and runs schema upgrade as kTestAdmin. The
    // default is the site's real password.
    CliRun upgrade(const QString &password = kTestPassword)
    {
        const QString file = writeFile(site.root() + QStringLiteral("/login.pw"), password.toUtf8() + "\n");
        return runQoridctl({QStringLiteral("--config-dir"), site.configDir(), QStringLiteral("--user"), kTestAdmin, QStringLiteral("--password-file"),
                            file, QStringLiteral("schema"), QStringLiteral("upgrade")});
    }
    // A fresh site on the back end under test is built for each test.
    TestSite site{GetParam()};
};

TEST_P(SchemaUpgradeCommand, PrintsOnlyWhatItAdds)
{
    ASSERT_TRUE(site.ok()) << site.error().toStdString();
    const QStringList settingsBefore = snapshot(site.configDir());
    // On an up-to-date schema, the upgrade prints nothing and changes no file in the config
    // folder.
    const CliRun current = upgrade();
    ASSERT_EQ(current.exitCode, 0) << current.err.toStdString();
    EXPECT_EQ(current.out, QString());
    EXPECT_EQ(snapshot(site.configDir()), settingsBefore);

    {
        Database system(QStringLiteral("test"));
        ASSERT_TRUE(system.open(buildConnectionSpec(ConnectionId::GlobalIDHR, site.settings())).ok());
        // SQLite needs "drop column"; the other back ends take the shorter form.
        const QString drop = GetParam() == TestBackend::Sqlite ? QStringLiteral("alter table tid drop column iBarHeight")
                                                               : QStringLiteral("alter table tid drop iBarHeight");
        ASSERT_TRUE(system.execute(SqlQuery(drop)).ok());
    }
    const CliRun added = upgrade();
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    // The only output line is the exact statement that adds back the dropped column.
    EXPECT_EQ(added.outLines(), QStringList{QStringLiteral("alter TABLE  tid add iBarHeight integer")});
}

TEST_P(SchemaUpgradeCommand, WrongPasswordIsRefusedInOneLine)
{
    ASSERT_TRUE(site.ok());
    const CliRun refused = upgrade(QStringLiteral("wrong"));
    EXPECT_EQ(refused.exitCode, 1);
    // A wrong password is reported on exactly one stderr line, with nothing on stdout.
    EXPECT_EQ(refused.err.count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(refused.out.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Backends, SchemaUpgradeCommand, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

} // namespace

namespace {

TEST(NextNumberCommand, PrintsConsecutiveNumbersAndRefusesBadCounters)
{
    TestSite site;
    ASSERT_TRUE(site.ok());
    const QStringList login{QStringLiteral("--config-dir"),    site.configDir(),   QStringLiteral("--user"), kTestAdmin,
                            QStringLiteral("--password-file"), site.passwordFile()};
    const CliRun first = runQoridctl(login + QStringList{QStringLiteral("next-number"), QStringLiteral("iUnique")});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    // The counter is named in lower case here and still accepted. The second number must be the
    // first plus one.
    const CliRun second = runQoridctl(login + QStringList{QStringLiteral("next-number"), QStringLiteral("iunique")});
    EXPECT_EQ(second.outLines().value(0).toLongLong(), first.outLines().value(0).toLongLong() + 1);

    // An unknown counter fails with exit 1 and prints no number.
    const CliRun bad = runQoridctl(login + QStringList{QStringLiteral("next-number"), QStringLiteral("NoSuchCounter")});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.out.isEmpty());
    // Without --user and --password-file the command is refused.
    const CliRun noLogin = runQoridctl({QStringLiteral("--config-dir"), site.configDir(), QStringLiteral("next-number"), QStringLiteral("iUnique")});
    EXPECT_EQ(noLogin.exitCode, 1);
}

TEST(NextNumberCommand, ACounterThatCannotSucceedIsReportedOnce)
{
    TestSite site;
    ASSERT_TRUE(site.ok());
    {
        Database system(QStringLiteral("test"));
        ASSERT_TRUE(system.open(buildConnectionSpec(ConnectionId::GlobalIDHR, site.settings())).ok());
        // Emptying SYSNO removes every counter row, so no number can be handed out.
        ASSERT_TRUE(system.execute(SqlQuery(QStringLiteral("delete from SYSNO"))).ok());
    }
    const CliRun run =
        runQoridctl({QStringLiteral("--config-dir"), site.configDir(), QStringLiteral("--user"), kTestAdmin, QStringLiteral("--password-file"),
                     site.passwordFile(), QStringLiteral("next-number"), QStringLiteral("iUnique")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    // left(400) only shortens the failure message. The error must be one line that names SYSNO.
    EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.left(400).toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("SYSNO"))) << run.err.left(400).toStdString();
}

} // namespace
