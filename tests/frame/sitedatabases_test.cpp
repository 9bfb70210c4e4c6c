// Connections, the card-holder database switch and the start-up schema
// upgrade, on every back end available here.

#include "frame/sitedatabases.h"

#include "frame/cardholderindexes.h"

#include "support/recordingnotifier.h"
#include "support/testsite.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file compares
// equal to an empty one.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each instance builds a new test site for its back end and copies that site's settings; site is
// declared first so it is built before settings is copied from it.
class SiteDatabasesTest : public ::testing::TestWithParam<TestBackend> {
protected:
    void SetUp() override { ASSERT_TRUE(site.ok()) << site.error().toStdString(); }

    // Runs a statement on one of the site's databases outside the program.
    void runOn(ConnectionId id, const QString &statement, const QString &location = {})
    {
        // A connection separate from SiteDatabases, opened on the current card-holder location
        // unless another is given. A failing ASSERT here returns only from this helper, so the
        // test goes on.
        Database db(QStringLiteral("test"));
        ASSERT_TRUE(db.open(buildConnectionSpec(id, settings, location.isEmpty() ? settings.currentDatabaseLocation() : location)).ok());
        const Status status = db.execute(SqlQuery(statement));
        ASSERT_TRUE(status.ok()) << status.error().toStdString();
    }

    QString dropColumn(const QString &table, const QString &column) const
    {
        // SQLite needs "drop column"; the other engines take "drop" alone.
        return site.backend() == TestBackend::Sqlite ? QStringLiteral("alter table %1 drop column %2").arg(table, column)
                                                     : QStringLiteral("alter table %1 drop %2").arg(table, column);
    }

    TestSite site{GetParam()};
    Settings settings = site.settings();
    RecordingNotifier notifier;
};

TEST_P(SiteDatabasesTest, CurrentSchemaExecutesNothingAndWritesNoSettings)
{
    // The settings file is compared byte for byte before and after, so even a rewrite with the
    // same values would fail.
    const QByteArray before = fileBytes(settings.qoridIni().resolvedPath());
    SiteDatabases global(settings, notifier);
    const Status created = global.create();
    ASSERT_TRUE(created.ok()) << created.error().toStdString();
    EXPECT_EQ(global.upgradeLog().executed, QStringList());
    EXPECT_EQ(global.upgradeLog().failed, QStringList());
    EXPECT_EQ(notifier.total(), 0) << notifier.informed.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(fileBytes(settings.qoridIni().resolvedPath()), before);
    // Every connection, the card-holder one included, is open after a normal start.
    for (const ConnectionId id : kAllConnections)
        EXPECT_TRUE(global.connection(id).isOpen()) << connectionName(id).toStdString();
}

TEST_P(SiteDatabasesTest, MissingTemplateColumnIsTheOnlyAddition)
{
    runOn(ConnectionId::GlobalIDHR, dropColumn(QStringLiteral("tid"), QStringLiteral("iBarHeight")));
    SiteDatabases global(settings, notifier);
    ASSERT_TRUE(global.create().ok());
    // Only the dropped column is added, by this exact statement, spacing included.
    EXPECT_EQ(global.upgradeLog().executed, QStringList{QStringLiteral("alter TABLE  tid add iBarHeight integer")});
    // Table and column names are matched regardless of case.
    EXPECT_TRUE(global.columnExists(ConnectionId::GlobalIDHR, QStringLiteral("TID"), QStringLiteral("ibarheight")).value());

    // A second start over the mended schema runs nothing.
    SiteDatabases again(settings, notifier);
    ASSERT_TRUE(again.create().ok());
    EXPECT_EQ(again.upgradeLog().executed, QStringList());
}

TEST_P(SiteDatabasesTest, TheFormerUnitIdTableComesWithTheSiteAndTheUpgradeMakesItWhenMissing)
{
    {
        SiteDatabases global(settings, notifier);
        ASSERT_TRUE(global.create().ok());
        EXPECT_TRUE(global.tableExists(ConnectionId::GlobalIDHR, QStringLiteral("fpAnzFormerId")).value());
    }

    // A site from before the table.
    runOn(ConnectionId::GlobalIDHR, QStringLiteral("drop table fpAnzFormerId"));
    SiteDatabases upgraded(settings, notifier);
    ASSERT_TRUE(upgraded.create().ok());
    // When the table is missing, exactly this statement recreates it.
    EXPECT_EQ(upgraded.upgradeLog().executed,
              QStringList{QStringLiteral("create table fpAnzFormerId (  Clockid integer, staffno varchar(20), aID varchar(4))")});
    EXPECT_TRUE(upgraded.columnExists(ConnectionId::GlobalIDHR, QStringLiteral("FPANZFORMERID"), QStringLiteral("aid")).value());
}

TEST_P(SiteDatabasesTest, TheTemplateBackTableComesWithTheSiteAndTheUpgradeMakesItWhenMissing)
{
    {
        SiteDatabases global(settings, notifier);
        ASSERT_TRUE(global.create().ok());
        EXPECT_TRUE(global.tableExists(ConnectionId::GlobalIDHR, QStringLiteral("tidBack")).value());
    }

    // A site from before two-sided cards.
    runOn(ConnectionId::GlobalIDHR, QStringLiteral("drop table tidBack"));
    SiteDatabases upgraded(settings, notifier);
    ASSERT_TRUE(upgraded.create().ok());
    // As with the former unit ID table, the missing table is recreated by this single statement.
    EXPECT_EQ(upgraded.upgradeLog().executed,
              QStringList{QStringLiteral("create table tidBack (IDNAME varchar(20), BACKNAME varchar(20), SHORTEDGE integer)")});
    EXPECT_TRUE(upgraded.columnExists(ConnectionId::GlobalIDHR, QStringLiteral("TIDBACK"), QStringLiteral("shortedge")).value());
}

TEST_P(SiteDatabasesTest, BrowsingIndexesComeWithTheSiteAndTheUpgradeAddsThoseMissing)
{
    SiteDatabases global(settings, notifier);
    ASSERT_TRUE(global.create().ok());
    const Database &cardHolders = global.connection(ConnectionId::EmployeeID);
    // The index list depends on the engine kind of the card-holder connection.
    const std::vector<IndexStatement> indexes = cardHolderIndexStatements(cardHolders.kind());
    ASSERT_GE(indexes.size(), 6U);
    for (const IndexStatement &index : indexes)
        EXPECT_TRUE(cardHolders.indexExists(index.name).value()) << index.name.toStdString();

    // An installation from before the indexes lacks some of them.
    const std::vector<IndexStatement> dropped = {indexes.front(), indexes.back()};
    for (const IndexStatement &index : dropped)
        runOn(ConnectionId::EmployeeID, QStringLiteral("drop index ") + index.name);
    SiteDatabases upgraded(settings, notifier);
    ASSERT_TRUE(upgraded.create().ok());
    // The missing indexes are recreated in list order and nothing else runs.
    EXPECT_EQ(upgraded.upgradeLog().executed, (QStringList{dropped.front().statement, dropped.back().statement}));
    EXPECT_EQ(upgraded.upgradeLog().failed, QStringList());
    for (const IndexStatement &index : indexes)
        EXPECT_TRUE(upgraded.connection(ConnectionId::EmployeeID).indexExists(index.name).value()) << index.name.toStdString();

    // With every index in place, another start runs nothing.
    SiteDatabases again(settings, notifier);
    ASSERT_TRUE(again.create().ok());
    EXPECT_EQ(again.upgradeLog().executed, QStringList());
}

TEST_P(SiteDatabasesTest, UniqueNumberIndexesComeWithTheSiteAndTheUpgradeAddsThoseItCan)
{
    const QStringList systemIndexes{QStringLiteral("QORID_ANVIZUNITS_CLOCKID"), QStringLiteral("QORID_FPANVIZ_AID")};
    const QStringList controllerIndexes{QStringLiteral("QORID_BIOUNITS_CLOCKID"), QStringLiteral("QORID_FINGERPRINT_BIOID")};
    {
        SiteDatabases global(settings, notifier);
        ASSERT_TRUE(global.create().ok());
        for (const QString &index : systemIndexes)
            EXPECT_TRUE(global.connection(ConnectionId::GlobalIDHR).indexExists(index).value()) << index.toStdString();
        for (const QString &index : controllerIndexes)
            EXPECT_TRUE(global.connection(ConnectionId::GlobalProd).indexExists(index).value()) << index.toStdString();
    }

    // An installation from before the indexes; one of its tables already
    // holds a number twice, so that index cannot be made.
    runOn(ConnectionId::GlobalIDHR, QStringLiteral("drop index QORID_ANVIZUNITS_CLOCKID"));
    runOn(ConnectionId::GlobalIDHR, QStringLiteral("drop index QORID_FPANVIZ_AID"));
    // Two rows share Clockid 20001, so the unique index on that column cannot be made.
    runOn(ConnectionId::GlobalIDHR, QStringLiteral("insert into AnvizUnits (Clockid, AName) values (20001, 'one')"));
    runOn(ConnectionId::GlobalIDHR, QStringLiteral("insert into AnvizUnits (Clockid, AName) values (20001, 'two')"));
    SiteDatabases upgraded(settings, notifier);
    const Status created = upgraded.create();
    ASSERT_TRUE(created.ok()) << created.error().toStdString();
    // Of the two dropped indexes only the fpAnviz one is made; the failure is logged, not
    // returned, so creation still succeeds.
    ASSERT_EQ(upgraded.upgradeLog().executed.size(), 1) << upgraded.upgradeLog().executed.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(upgraded.upgradeLog().executed.front().startsWith(QStringLiteral("create unique index QORID_FPANVIZ_AID on fpAnviz")));
    ASSERT_EQ(upgraded.upgradeLog().failed.size(), 1);
    // A failed entry is the statement followed by ": " and the engine's error text.
    EXPECT_TRUE(
        upgraded.upgradeLog().failed.front().startsWith(QStringLiteral("create unique index QORID_ANVIZUNITS_CLOCKID on AnvizUnits (Clockid): ")))
        << upgraded.upgradeLog().failed.front().toStdString();
    EXPECT_TRUE(upgraded.connection(ConnectionId::GlobalIDHR).indexExists(QStringLiteral("QORID_FPANVIZ_AID")).value());
}

TEST_P(SiteDatabasesTest, MissingControllerTablesAndColumnsAreCreatedInOrder)
{
    runOn(ConnectionId::GlobalProd, QStringLiteral("drop table ClkGroup"));
    runOn(ConnectionId::GlobalProd, dropColumn(QStringLiteral("EMPACC"), QStringLiteral("Reader_side_rights")));
    runOn(ConnectionId::GlobalIDHR, QStringLiteral("drop table tidExpire"));
    runOn(ConnectionId::GlobalProd, QStringLiteral("drop table Clock_Door_Modes"));
    SiteDatabases global(settings, notifier);
    ASSERT_TRUE(global.create().ok());
    const QStringList executed = global.upgradeLog().executed;
    ASSERT_EQ(executed.size(), 4) << executed.join(QLatin1Char('\n')).toStdString();
    // The issue table is created when the card-holder database connects,
    // before the upgrade's own steps.
    EXPECT_TRUE(executed[0].startsWith(QStringLiteral("create table tidExpire ( staffno varchar(20),")));
    EXPECT_TRUE(executed[1].startsWith(QStringLiteral("CREATE TABLE ClkGroup (")));
    EXPECT_TRUE(executed[2].startsWith(QStringLiteral("Create TABLE Clock_Door_Modes")));
    EXPECT_EQ(executed[3], QStringLiteral("alter TABLE EMPACC add Reader_side_rights varchar(100)"));
    // Creating these tables leaves the CreateIssued setting unwritten.
    EXPECT_FALSE(settings.qoridIni().valueExists(QStringLiteral("Program"), QStringLiteral("CreateIssued")));
}

TEST_P(SiteDatabasesTest, NoCardHolderDatabaseLeavesItsConnectionClosed)
{
    // The special location means the site has no card-holder database.
    ASSERT_TRUE(settings.qoridIni().writeString(QStringLiteral("CURRENTEmployeeDATABASE"), QStringLiteral("Location"), kNoCardHolderDatabase).ok());
    SiteDatabases global(settings, notifier);
    ASSERT_TRUE(global.create().ok());
    EXPECT_FALSE(global.connection(ConnectionId::EmployeeID).isOpen());
    // Without a card-holder database the connection stays closed, nothing is shown and no upgrade
    // step runs.
    EXPECT_FALSE(global.connectCurrentCardHolderDatabase());
    EXPECT_EQ(notifier.total(), 0);
    EXPECT_EQ(global.upgradeLog().executed, QStringList());
}

TEST_P(SiteDatabasesTest, UnreachableCardHolderDatabaseIsReportedAndTheRestWorks)
{
    // A location that cannot be opened, in the form each back end expects: a folder path for
    // SQLite, the server name followed by " - " and a path for a Firebird server, and a file path
    // for embedded Firebird.
    const QString missing = site.backend() == TestBackend::Sqlite ? site.root() + QStringLiteral("/gone")
        : site.backend() == TestBackend::FirebirdServer
        ? qEnvironmentVariable("QORID_TEST_FB_SERVER") + QStringLiteral(" - ") + site.root() + QStringLiteral("/gone.fdb")
        : site.root() + QStringLiteral("/gone.fdb");
    ASSERT_TRUE(settings.qoridIni().writeString(QStringLiteral("CURRENTEmployeeDATABASE"), QStringLiteral("Location"), missing).ok());
    SiteDatabases global(settings, notifier);
    ASSERT_TRUE(global.create().ok());
    // The failure is shown as one message, built from message 644's header and text and ending
    // with messages 645 and 646 joined by a space.
    ASSERT_EQ(notifier.informed.size(), 1);
    const MessageCatalog &messages = global.messages();
    EXPECT_TRUE(notifier.informed[0].startsWith(messages.header(644) + messages.text(644) + QStringLiteral("\r")));
    EXPECT_TRUE(notifier.informed[0].endsWith(QStringLiteral("\n\r\r") + messages.text(645) + QLatin1Char(' ') + messages.text(646)));
    // The global connections still open when the card-holder database cannot.
    EXPECT_TRUE(global.connection(ConnectionId::GlobalIDHR).isOpen());
    EXPECT_FALSE(global.connection(ConnectionId::EmployeeID).isOpen());
}

TEST_P(SiteDatabasesTest, MissingSignatureTableIsCreatedInEmployeeDatabasesOnly)
{
    runOn(ConnectionId::EmployeeID, QStringLiteral("drop table tempsig"));
    // A visitor database in the list is left alone: were it visited, its
    // missing location would be reported.
    auto list = openDatabaseList(settings);
    ASSERT_TRUE(list.ok());
    ASSERT_TRUE(list.value()
                    ->execute(SqlQuery(QStringLiteral("insert into dblist (Name, Type, Location) values (?, ?, ?)"),
                                       {QStringLiteral("Visitors"), QStringLiteral("Visitor"), site.root() + QStringLiteral("/nowhere")}))
                    .ok());
    list.value()->close();

    SiteDatabases global(settings, notifier);
    ASSERT_TRUE(global.create().ok());
    // The visitor database's missing location would have been reported had it been opened, so
    // silence shows it was not.
    EXPECT_EQ(notifier.total(), 0) << notifier.informed.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(global.tableExists(ConnectionId::EmployeeID, QStringLiteral("tempsig")).value());
    const QStringList executed = global.upgradeLog().executed;
    ASSERT_FALSE(executed.isEmpty());
    EXPECT_TRUE(executed[0].startsWith(QStringLiteral("CREATE TABLE tEmpSig\n(\nSTAFFNO\tVARCHAR(20),")));
    // The signature table's create statement runs once, for the employee database only.
    EXPECT_EQ(executed.count(executed[0]), 1);
    EXPECT_TRUE(global.connection(ConnectionId::EmployeeID).isOpen());
}

TEST_P(SiteDatabasesTest, NumberedMessages)
{
    SiteDatabases global(settings, notifier);
    ASSERT_TRUE(global.create().ok());
    const MessageCatalog &messages = global.messages();
    // A known number gives its text, while an unknown one gives the number itself as text.
    EXPECT_NE(messages.text(644), QStringLiteral("644"));
    EXPECT_EQ(messages.text(987654), QStringLiteral("987654"));
    // A known number's header is message 778's text, a space, the number and "\n\r"; an unknown
    // one gets message 779's text and "\n\r".
    EXPECT_EQ(messages.header(644), messages.text(778) + QStringLiteral(" 644\n\r"));
    EXPECT_EQ(messages.header(987654), messages.text(779) + QStringLiteral("\n\r"));
    // translate finds a catalogue text regardless of case and returns it as stored; a text that is
    // not in the catalogue comes back unchanged.
    EXPECT_EQ(messages.translate(messages.text(644).toUpper()), messages.text(644));
    EXPECT_EQ(messages.translate(QStringLiteral("no such text")), QStringLiteral("no such text"));
}

INSTANTIATE_TEST_SUITE_P(Backends, SiteDatabasesTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

TEST(MessagesWithoutDatabase, AnswerTheNumber)
{
    // Over a closed database no text can be read, so a message is its number and the header is
    // just "\n\r".
    Database closed(QStringLiteral("GlobalIDHR"));
    const MessageCatalog messages(closed, QStringLiteral("EN"));
    EXPECT_EQ(messages.text(749), QStringLiteral("749"));
    EXPECT_EQ(messages.header(749), QStringLiteral("\n\r"));
}

TEST(SystemDatabase, CorruptFileEndsTheCreationWithAnError)
{
    TestSite site;
    ASSERT_TRUE(site.ok());
    QFile file(site.settings().globalSystemDirectory() + QStringLiteral("qorid.db"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // 8192 bytes of 'x' overwrite the system database, so it no longer has a database file's
    // format.
    file.write(QByteArray(8192, 'x'));
    file.close();
    // Removing the -wal and -shm files leaves only the overwritten bytes for the engine to open.
    QFile::remove(file.fileName() + QStringLiteral("-wal"));
    QFile::remove(file.fileName() + QStringLiteral("-shm"));
    RecordingNotifier notifier;
    const Settings settings = site.settings();
    SiteDatabases global(settings, notifier);
    const Status created = global.create();
    EXPECT_FALSE(created.ok());
    // Creation stops with an error that names the GlobalIDHR connection.
    EXPECT_TRUE(created.error().contains(QStringLiteral("GlobalIDHR")));
}

} // namespace
