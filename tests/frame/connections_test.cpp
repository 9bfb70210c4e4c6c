/*
 * Checks buildConnectionSpec, which turns the database type and locations held in the two ini
 * files into a driver name and a parameter list for each ConnectionId. Each test writes keys into
 * files in a temporary directory, builds specs and compares them. Local tables get a PATH line
 * with a trailing slash added to the configured directory. Server back ends split a location into
 * server and database names. The BCD line depends on the back end and on the BcdLine argument.
 */
#include "frame/connections.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qorid;

namespace {

class ConnectionsTest : public ::testing::Test {
protected:
    // The file "cent" selects qorCentIni and any other text selects qoridIni. A failed ASSERT here
    // leaves only this helper, so the test reports the failure and goes on.
    void set(const char *file, const char *section, const char *key, const QString &value)
    {
        const IniFile ini = QString::fromUtf8(file) == QLatin1String("cent") ? settings.qorCentIni() : settings.qoridIni();
        ASSERT_TRUE(ini.writeString(QLatin1String(section), QLatin1String(key), value).ok());
    }
    // dir must stay declared before settings: members are built in declaration order, and settings
    // takes dir's path.
    QTemporaryDir dir;
    Settings settings{dir.path()};
};

TEST_F(ConnectionsTest, LocalTables)
{
    set("id", "PROGRAM", "GlobalSystemDirectory", QStringLiteral("/srv/sys"));
    set("cent", "PROGRAM", "GlobalSystemDirectory", QStringLiteral("/srv/cent"));
    // With no Database Type written, the spec takes the local-table form, and the directory gains
    // a slash: /srv/sys gives PATH=/srv/sys/.
    EXPECT_EQ(buildConnectionSpec(ConnectionId::GlobalIDHR, settings).parameters,
              (QStringList{QStringLiteral("PATH=/srv/sys/"), QStringLiteral("DEFAULT DRIVER=PARADOX"), QStringLiteral("ENABLE BCD=FALSE")}));
    // CentralGlobalID reads GlobalSystemDirectory from the cent file, not the id file.
    EXPECT_EQ(buildConnectionSpec(ConnectionId::CentralGlobalID, settings).parameter(QStringLiteral("PATH")), QStringLiteral("/srv/cent/"));
    // The location of the card-holder database is used as written.
    EXPECT_EQ(buildConnectionSpec(ConnectionId::EmployeeID, settings, QStringLiteral("/srv/emp")).parameter(QStringLiteral("PATH")),
              QStringLiteral("/srv/emp"));
    // GlobalProd gets the PATH line alone, with no driver or BCD lines.
    EXPECT_EQ(buildConnectionSpec(ConnectionId::GlobalProd, settings).parameters, QStringList{QStringLiteral("PATH=/srv/sys/")});
}

TEST_F(ConnectionsTest, ServerLocationsSplitAtTheFirstSeparator)
{
    set("id", "Database", "Type", QStringLiteral("intrbase"));
    set("id", "PROGRAM", "GlobalSystemFile", QStringLiteral("dbhost - /data/sys - copy.fdb"));
    // The location is split at the first " - " only, so a later one stays in the database name:
    // "dbhost - /data/sys - copy.fdb" gives server dbhost and database "/data/sys - copy.fdb".
    const ConnectionSpec spec = buildConnectionSpec(ConnectionId::GlobalIDHR, settings);
    EXPECT_EQ(spec.kind, BackendKind::InterBase);
    EXPECT_EQ(spec.driverName, QStringLiteral("INTRBASE"));
    // The user name and password lines are present even when empty, and BCD is TRUE here.
    EXPECT_EQ(spec.parameters,
              (QStringList{QStringLiteral("Server Name=dbhost"), QStringLiteral("Database Name=/data/sys - copy.fdb"), QStringLiteral("User Name="),
                           QStringLiteral("PASSWORD="), QStringLiteral("ENABLE BCD=TRUE")}));
    // Without a server part the path is taken whole, for the embedded engine.
    const ConnectionSpec local = buildConnectionSpec(ConnectionId::EmployeeID, settings, QStringLiteral("/data/emp.fdb"));
    // An absent parameter reads as an empty string.
    EXPECT_EQ(local.parameter(QStringLiteral("Server Name")), QString());
    EXPECT_EQ(local.parameter(QStringLiteral("Database Name")), QStringLiteral("/data/emp.fdb"));
}

TEST_F(ConnectionsTest, MsSqlUsesTheConfiguredLogin)
{
    set("id", "Database", "Type", QStringLiteral("MSSQL"));
    set("id", "PROGRAM", "WorkGlobalSystemFile", QStringLiteral("sqlhost"));
    // The MSSQL form takes WorkGlobalSystemFile as the server name and has no Database Name line.
    // With no MSSQL Password key written, the login comes out as listed.
    EXPECT_EQ(buildConnectionSpec(ConnectionId::GlobalProd, settings).parameters,
              (QStringList{QStringLiteral("Server Name=sqlhost"), QStringLiteral("User Name=qoruzer"), QStringLiteral("PASSWORD=pantlow"),
                           QStringLiteral("ENABLE BCD=TRUE")}));
    // Three lines against GlobalProd's four: CentralGlobalID gets no BCD line.
    EXPECT_EQ(buildConnectionSpec(ConnectionId::CentralGlobalID, settings).parameters.size(), 3);
    // BcdLine::Include adds the line, written "True" in mixed case, unlike the "TRUE" above. Omit
    // drops it and leaves three lines.
    EXPECT_EQ(buildConnectionSpec(ConnectionId::EmployeeID, settings, QStringLiteral("h"), BcdLine::Include).parameters.last(),
              QStringLiteral("ENABLE BCD=True"));
    EXPECT_EQ(buildConnectionSpec(ConnectionId::EmployeeID, settings, QStringLiteral("h"), BcdLine::Omit).parameters.size(), 3);
    set("id", "MSSQL", "Password", QStringLiteral("changed"));
    // Once qorid.ini has an MSSQL Password key, the next spec built carries it as PASSWORD.
    EXPECT_EQ(buildConnectionSpec(ConnectionId::GlobalIDHR, settings).parameter(QStringLiteral("PASSWORD")), QStringLiteral("changed"));
}

} // namespace
