// A user of the site's directory through qoridctl: logged in by the
// directory, acting with the role of its group, on every back end.

#include "frame/connections.h"
#include "frame/directorylogin.h"
#include "platform/db/database.h"
#include "support/cliharness.h"
#include "support/localdirectory.h"
#include "support/testsite.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// If QORID_FIXTURES_DIR is unset, the path becomes "/" followed by the name.
QString fixture(const char *name) { return qEnvironmentVariable("QORID_FIXTURES_DIR") + QLatin1Char('/') + QString::fromUtf8(name); }

// The directory account that every command here runs as. Its password comes from
// directoryPassword.
const QString kBadgeUser = QStringLiteral("badge1");

class DirectoryUserCliTest : public ::testing::TestWithParam<TestBackend> {
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp skips the test body as well.
        if (!LocalDirectory::installed())
            GTEST_SKIP() << "slapd is not installed (scripts/install-deps.sh installs it)";
        ASSERT_TRUE(directory.ok()) << directory.error().toStdString();
        ASSERT_TRUE(site.ok()) << site.error().toStdString();
        // Points the site's directory settings at the local server's URI before any command runs.
        ASSERT_TRUE(writeDirectorySettings(site.settings(), directory.uri()).ok());
        QFile file(passwordFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The password is followed by a newline. The file closes when SetUp returns, before any
        // command reads it.
        file.write(directoryPassword(kBadgeUser).toUtf8() + '\n');
    }

    QString passwordFile() const { return scratch.filePath(QStringLiteral("badge1.pw")); }

    CliRun runAsBadgeUser(const QStringList &command) const
    {
        return runQoridctl(QStringList{QStringLiteral("--config-dir"), site.configDir(), QStringLiteral("--user"), kBadgeUser,
                                       QStringLiteral("--password-file"), passwordFile()}
                           + command);
    }

    int masterRows() const
    {
        // Each call opens its own connection to the current card-holder database, reads one count,
        // and closes it again.
        Database db(QStringLiteral("check"));
        const Settings settings = site.settings();
        EXPECT_TRUE(db.open(buildConnectionSpec(ConnectionId::EmployeeID, settings, settings.currentDatabaseLocation())).ok());
        const int rows = db.scalar(SqlQuery(QStringLiteral("select count(*) from master"))).value().toInt();
        db.close();
        return rows;
    }

    // Without slapd, the directory is given empty entry text, and SetUp skips before it is used.
    // It is declared before site, so it is built first.
    LocalDirectory directory{LocalDirectory::installed() ? sampleDirectoryEntries() : QString()};
    TestSite site{GetParam(), true};
    QTemporaryDir scratch;
};

TEST_P(DirectoryUserCliTest, ABadgeOfficeUserOfTheDirectoryPrintsCardsAndMayNotEmptyTheCardHolderTable)
{
    const CliRun printed =
        runAsBadgeUser({QStringLiteral("print-batch"), QStringLiteral("--template"), QStringLiteral("Main"), QStringLiteral("--group"),
                        QStringLiteral("Fire Wardens"), QStringLiteral("--pdf"), scratch.filePath(QStringLiteral("cards.pdf"))});
    EXPECT_EQ(printed.exitCode, 0) << printed.err.toStdString();
    // At least one card was printed, and every line ends with a tab and "printed".
    EXPECT_FALSE(printed.outLines().isEmpty());
    for (const QString &line : printed.outLines())
        EXPECT_TRUE(line.endsWith(QStringLiteral("\tprinted"))) << line.toStdString();

    // The count is taken before the refused import, so the check after it shows that nothing was
    // emptied.
    const int before = masterRows();
    const CliRun emptied = runAsBadgeUser({QStringLiteral("import-access"), QStringLiteral("--file"), fixture("nwind.mdb"), QStringLiteral("--table"),
                                           QStringLiteral("Employees"), QStringLiteral("--map"), QStringLiteral("EmployeeID=Employee Number"),
                                           QStringLiteral("--map"), QStringLiteral("LastName=surname"), QStringLiteral("--empty-table")});
    EXPECT_EQ(emptied.exitCode, 1);
    EXPECT_TRUE(emptied.err.contains(QStringLiteral("Your role (Badge office) does not allow emptying the card-holder table.")))
        << emptied.err.toStdString();
    EXPECT_EQ(masterRows(), before);
}

TEST_P(DirectoryUserCliTest, ADirectoryUserIsToldWhenTheDirectoryCannotBeReached)
{
    // The directory is stopped after SetUp wrote its settings. The command has to fail with 1, and
    // its error has to start with kDirectoryUnreachable.
    directory.stop();
    const CliRun copied = runAsBadgeUser({QStringLiteral("template"), QStringLiteral("copy"), QStringLiteral("Main"), QStringLiteral("Badge copy")});
    EXPECT_EQ(copied.exitCode, 1);
    EXPECT_TRUE(copied.err.startsWith(kDirectoryUnreachable)) << copied.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, DirectoryUserCliTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

} // namespace
