// qoridctl group list | group members and import-access, as scripts use
// them.

#include "frame/connections.h"
#include "platform/db/database.h"
#include "support/cliharness.h"
#include "support/testsite.h"

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// If QORID_FIXTURES_DIR is unset, the path becomes "/" followed by the name.
QString fixture(const char *name) { return qEnvironmentVariable("QORID_FIXTURES_DIR") + QLatin1Char('/') + QString::fromUtf8(name); }

class GroupImportCliTest : public ::testing::TestWithParam<TestBackend> {
protected:
    void SetUp() override { ASSERT_TRUE(site.ok()) << site.error().toStdString(); }

    // Every command runs as kTestAdmin, with the site's password file and config directory.
    CliRun run(const QStringList &command)
    {
        return runQoridctl(QStringList{QStringLiteral("--config-dir"), site.configDir(), QStringLiteral("--user"), kTestAdmin,
                                       QStringLiteral("--password-file"), site.passwordFile()}
                           + command);
    }
    // Opens a fresh connection to the current card-holder database, reads one scalar as an int,
    // and closes it.
    int count(const QString &sql)
    {
        Database db(QStringLiteral("check"));
        const Settings settings = site.settings();
        EXPECT_TRUE(db.open(buildConnectionSpec(ConnectionId::EmployeeID, settings, settings.currentDatabaseLocation())).ok());
        const int n = db.scalar(SqlQuery(sql)).value().toInt();
        db.close();
        return n;
    }
    // Maps five Northwind Employees columns to card-holder captions, with EmployeeID as the
    // employee number. extra is appended, so a test can add --photo, --filter, further maps or
    // --empty-table.
    QStringList importEmployees(const QStringList &extra = {})
    {
        return QStringList{QStringLiteral("import-access"),
                           QStringLiteral("--file"),
                           fixture("nwind.mdb"),
                           QStringLiteral("--table"),
                           QStringLiteral("Employees"),
                           QStringLiteral("--map"),
                           QStringLiteral("EmployeeID=Employee Number"),
                           QStringLiteral("--map"),
                           QStringLiteral("LastName=surname"),
                           QStringLiteral("--map"),
                           QStringLiteral("FirstName=Forenames"),
                           QStringLiteral("--map"),
                           QStringLiteral("BirthDate=Date of Birth"),
                           QStringLiteral("--map"),
                           QStringLiteral("Title=Job Title")}
        + extra;
    }

    TestSite site{GetParam(), true};
};

TEST_P(GroupImportCliTest, GroupsAndTheirMembersOneALine)
{
    const CliRun list = run({QStringLiteral("group"), QStringLiteral("list")});
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    // The three groups, one name per line.
    EXPECT_EQ(list.outLines(), (QStringList{QStringLiteral("Fire Wardens"), QStringLiteral("First Aiders"), QStringLiteral("Night Shift")}));
    const CliRun members = run({QStringLiteral("group"), QStringLiteral("members"), QStringLiteral("Fire Wardens")});
    ASSERT_EQ(members.exitCode, 0) << members.err.toStdString();
    // The members' staff numbers, in the order the command prints them.
    EXPECT_EQ(members.outLines(), (QStringList{QStringLiteral("1014"), QStringLiteral("1011"), QStringLiteral("1002"), QStringLiteral("1019")}));

    // A name containing quotes and an always-true condition is treated as a plain group name. No
    // group matches it, so the command exits 1 with a single error line and nothing on stdout.
    const CliRun unknown = run({QStringLiteral("group"), QStringLiteral("members"), QStringLiteral("Fire' or '1'='1")});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.out.isEmpty());
    EXPECT_EQ(unknown.err.count(QLatin1Char('\n')), 1);
    // A missing group name is a usage error, code 2.
    EXPECT_EQ(run({QStringLiteral("group"), QStringLiteral("members")}).exitCode, 2);
}

TEST_P(GroupImportCliTest, ImportsNorthwindThenUpdatesTheSameRows)
{
    const int before = count(QStringLiteral("select count(*) from master"));
    // The first import inserts all nine Employees rows and takes their pictures from the Photo
    // column.
    const CliRun first = run(importEmployees({QStringLiteral("--photo"), QStringLiteral("Photo")}));
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(first.outLines(), (QStringList{QStringLiteral("inserted 9"), QStringLiteral("updated 0"), QStringLiteral("skipped 0")}));
    EXPECT_TRUE(first.err.isEmpty()) << first.err.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from master")), before + 9);
    // PostName holds the forename and surname joined by a space, for Northwind's Nancy Davolio.
    EXPECT_EQ(count(QStringLiteral("select count(*) from master where PostName = 'Nancy Davolio'")), 1);
    // EmployeeID 5 became staff number '5', with one stored picture.
    EXPECT_EQ(count(QStringLiteral("select count(*) from images where StaffNo = '5'")), 1);

    // The same rows imported again are matched on their employee numbers and updated, so master
    // gains no rows.
    const CliRun second = run(importEmployees());
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(second.outLines(), (QStringList{QStringLiteral("inserted 0"), QStringLiteral("updated 9"), QStringLiteral("skipped 0")}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from master")), before + 9);

    // Only rows whose Title passes the filter are updated: six of them, none inserted.
    const CliRun filtered = run(importEmployees({QStringLiteral("--filter"), QStringLiteral("Title=sales representative")}));
    ASSERT_EQ(filtered.exitCode, 0) << filtered.err.toStdString();
    EXPECT_EQ(filtered.outLines(), (QStringList{QStringLiteral("inserted 0"), QStringLiteral("updated 6"), QStringLiteral("skipped 0")}));
}

TEST_P(GroupImportCliTest, BadInputFailsOnOneLineAndChangesNothing)
{
    const int before = count(QStringLiteral("select count(*) from master"));
    // Every case asks for --empty-table, so a failure that comes after the table was emptied would
    // show in the count at the end.
    const struct {
        QStringList arguments;
        const char *expected;
    } cases[] = {
        {{QStringLiteral("import-access"), QStringLiteral("--file"), site.passwordFile(), QStringLiteral("--table"), QStringLiteral("Employees"),
          QStringLiteral("--map"), QStringLiteral("LastName=Surname"), QStringLiteral("--empty-table")},
         "is not an Access database"},
        {{QStringLiteral("import-access"), QStringLiteral("--file"), fixture("nwind.mdb"), QStringLiteral("--sql"),
          QStringLiteral("select * from Employees order by LastName"), QStringLiteral("--map"), QStringLiteral("LastName=Surname"),
          QStringLiteral("--empty-table")},
         "ORDER BY"},
        {importEmployees({QStringLiteral("--map"), QStringLiteral("Notes=No Such Caption"), QStringLiteral("--empty-table")}), "No Such Caption"},
        {importEmployees({QStringLiteral("--map"), QStringLiteral("Nope=Surname"), QStringLiteral("--empty-table")}), "no column Nope"},
        {importEmployees({QStringLiteral("--photo"), QStringLiteral("Notes"), QStringLiteral("--empty-table")}), "no picture column Notes"},
    };
    for (const auto &c : cases) {
        const CliRun refused = run(c.arguments);
        EXPECT_EQ(refused.exitCode, 1) << c.expected;
        EXPECT_TRUE(refused.out.isEmpty());
        // Each refusal is reported on exactly one line, containing the expected text.
        EXPECT_EQ(refused.err.count(QLatin1Char('\n')), 1) << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains(QString::fromUtf8(c.expected))) << refused.err.toStdString();
    }
    // The count is unchanged after all five refusals, though each one asked to empty the table.
    EXPECT_EQ(count(QStringLiteral("select count(*) from master")), before);
    // Without any --map, the command is a usage error, code 2.
    EXPECT_EQ(
        run({QStringLiteral("import-access"), QStringLiteral("--file"), fixture("nwind.mdb"), QStringLiteral("--table"), QStringLiteral("Employees")})
            .exitCode,
        2);
}

INSTANTIATE_TEST_SUITE_P(Backends, GroupImportCliTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

} // namespace
