/*
 * Checks the site table catalogue in two ways. Statically, it checks that names are unique, plain,
 * short enough and not reserved words, that every table and column the start-up upgrade and
 * fingerprint schema step expect is present with its type, and that key tables have the expected
 * keys. Live, the SampleSite fixture opens four connections over three folders, with system and
 * controller tables sharing one database. It creates every catalogue table except the DbList ones
 * on SQLite or embedded Firebird, and seeds the SYSNO counter before each test. Tests then run
 * addDemoData and read rows back as upper-cased column maps. They check that card-holders,
 * photographs, HR links, keys, controllers, rules, templates, cards and the ini files written
 * beside them agree with one another.
 */
#include "frame/site/catalogue.h"
#include "frame/site/demodata.h"

#include "platform/db/database.h"
#include "platform/db/firebirdadmin.h"
#include "platform/inifile.h"
#include "support/testsite.h"

#include <QDir>
#include <QImage>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace qorid {
namespace {

// ---------------------------------------------------------------------------
// The catalogue itself

// System and controller tables go into one physical database.
SiteDatabase physicalDatabase(SiteDatabase database) { return database == SiteDatabase::Controller ? SiteDatabase::System : database; }

// Builds "table" or "table.column" for failure messages.
std::string where(const TableDef &table, const QString &column = {})
{
    return (column.isEmpty() ? table.name : table.name + QLatin1Char('.') + column).toStdString();
}

// Names are compared upper-cased, so "Groups" and "GROUPS" count as the same name.
TEST(Catalogue, NamesAreUniqueAndEveryKeyColumnExists)
{
    // Sets are kept per physical database. A name may repeat across databases but not between a
    // system table and a controller table.
    QMap<SiteDatabase, QSet<QString>> tablesPerDatabase;
    for (const SiteTable &table : siteTables()) {
        const TableDef &def = table.definition;
        QSet<QString> &tables = tablesPerDatabase[physicalDatabase(table.database)];
        EXPECT_FALSE(tables.contains(def.name.toUpper())) << "table twice in one database: " << where(def);
        tables.insert(def.name.toUpper());

        // A table without columns would make the checks below meaningless, so it stops the test.
        ASSERT_FALSE(def.columns.empty()) << where(def);
        QSet<QString> columns;
        for (const ColumnDef &column : def.columns) {
            EXPECT_FALSE(columns.contains(column.name.toUpper())) << "column twice: " << where(def, column.name);
            columns.insert(column.name.toUpper());
            // A Text column must carry a positive size, since the other types pass 0.
            if (column.type == ColumnType::Text) {
                EXPECT_GT(column.size, 0) << where(def, column.name);
            }
        }
        // Each key column must name one of the table's columns, matched case-insensitively.
        for (const QString &key : def.primaryKey)
            EXPECT_TRUE(columns.contains(key.toUpper())) << "key column missing: " << where(def, key);
    }
}

// Firebird takes at most 31 characters; every back end takes these names
// unquoted, which is how the dialects write them.
TEST(Catalogue, IdentifiersArePlainAndShortEnoughForFirebird)
{
    // A letter followed by at most 30 letters, digits or underscores gives at most 31 characters.
    // For example, "Installed_Clocks" has 16.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,30}$"));
    for (const SiteTable &table : siteTables()) {
        EXPECT_TRUE(plain.match(table.definition.name).hasMatch()) << where(table.definition);
        for (const ColumnDef &column : table.definition.columns)
            EXPECT_TRUE(plain.match(column.name).hasMatch()) << where(table.definition, column.name);
    }
}

TEST(Catalogue, NoIdentifierIsAReservedWordOfFirebirdOrSqlServer)
{
    // Firebird 3 (dialect 3) reserved words, and those of SQL Server, which
    // we cannot try out here.
    static const QSet<QString> reserved = [] {
        // Each literal piece ends in a space, so adjacent words do not merge when the pieces are
        // joined.
        const char *const firebird = "ADD ADMIN ALL ALTER AND ANY AS AT AVG BEGIN BETWEEN BIGINT BIT_LENGTH BLOB BOOLEAN BOTH BY CASE CAST CHAR "
                                     "CHAR_LENGTH CHARACTER CHARACTER_LENGTH CHECK CLOSE COLLATE COLUMN COMMIT CONNECT CONSTRAINT CORR COUNT "
                                     "COVAR_POP COVAR_SAMP CREATE CROSS CURRENT CURRENT_CONNECTION CURRENT_DATE CURRENT_ROLE CURRENT_TIME "
                                     "CURRENT_TIMESTAMP CURRENT_TRANSACTION CURRENT_USER CURSOR DATE DAY DEC DECIMAL DECLARE DEFAULT DELETE "
                                     "DELETING DETERMINISTIC DISCONNECT DISTINCT DOUBLE DROP ELSE END ESCAPE EXECUTE EXISTS EXTERNAL EXTRACT "
                                     "FALSE FETCH FILTER FLOAT FOR FOREIGN FROM FULL FUNCTION GDSCODE GLOBAL GRANT GROUP HAVING HOUR IN INDEX "
                                     "INNER INSENSITIVE INSERT INSERTING INT INTEGER INTO IS JOIN LEADING LEFT LIKE LONG LOWER MAX MERGE MIN "
                                     "MINUTE MONTH NATIONAL NATURAL NCHAR NO NOT NULL NUMERIC OCTET_LENGTH OF OFFSET ON ONLY OPEN OR ORDER "
                                     "OUTER OVER PARAMETER PLAN POSITION POST_EVENT PRECISION PRIMARY PROCEDURE REAL RECORD_VERSION RECREATE "
                                     "RECURSIVE REFERENCES RELEASE RETURN RETURNING_VALUES RETURNS REVOKE RIGHT ROLLBACK ROW ROW_COUNT ROWS "
                                     "SAVEPOINT SCROLL SECOND SELECT SENSITIVE SET SIMILAR SMALLINT SOME SQLCODE SQLSTATE START STDDEV_POP "
                                     "STDDEV_SAMP SUM TABLE THEN TIME TIMESTAMP TO TRAILING TRIGGER TRIM TRUE UNION UNIQUE UNKNOWN UPDATE "
                                     "UPDATING UPPER USER USING VALUE VALUES VAR_POP VAR_SAMP VARCHAR VARIABLE VARYING VIEW WHEN WHERE WHILE "
                                     "WITH YEAR";
        const char *const sqlServer = "AUTHORIZATION BACKUP BREAK BROWSE BULK CASCADE CHECKPOINT CLUSTERED COALESCE COMPUTE CONTAINS "
                                      "CONTAINSTABLE CONTINUE CONVERT DATABASE DBCC DEALLOCATE DENY DESC DISK DISTRIBUTED DUMP ERRLVL EXCEPT "
                                      "EXEC EXIT FILE FILLFACTOR FREETEXT FREETEXTTABLE GOTO HOLDLOCK IDENTITY IDENTITY_INSERT IDENTITYCOL IF "
                                      "INTERSECT KEY KILL LINENO LOAD NOCHECK NONCLUSTERED NULLIF OFF OFFSETS OPENDATASOURCE OPENQUERY "
                                      "OPENROWSET OPENXML OPTION PERCENT PIVOT PRINT PROC PUBLIC RAISERROR READ READTEXT RECONFIGURE "
                                      "REPLICATION RESTORE RESTRICT REVERT ROWCOUNT ROWGUIDCOL RULE SAVE SCHEMA SECURITYAUDIT "
                                      "SEMANTICKEYPHRASETABLE SEMANTICSIMILARITYDETAILSTABLE SEMANTICSIMILARITYTABLE SESSION_USER SETUSER "
                                      "SHUTDOWN STATISTICS SYSTEM_USER TABLESAMPLE TEXTSIZE TOP TRAN TRANSACTION TRUNCATE TRY_CONVERT TSEQUAL "
                                      "UNPIVOT UPDATETEXT USE WAITFOR WITHIN WRITETEXT";
        // The set is built once by the lambda. Splitting on single spaces relies on the lists
        // holding exactly one space between words.
        QSet<QString> words;
        for (const char *list : {firebird, sqlServer}) {
            for (const QString &word : QString::fromLatin1(list).split(QLatin1Char(' ')))
                words.insert(word);
        }
        return words;
    }();
    for (const SiteTable &table : siteTables()) {
        // Names are upper-cased before lookup, because the lists are in upper case.
        EXPECT_FALSE(reserved.contains(table.definition.name.toUpper())) << where(table.definition);
        for (const ColumnDef &column : table.definition.columns)
            EXPECT_FALSE(reserved.contains(column.name.toUpper())) << where(table.definition, column.name);
    }
}

// Only Text columns carry a size. The other helpers pass 0, and the checks below compare size only
// for Text.
ColumnDef txt(const char *name, int size) { return {QString::fromLatin1(name), ColumnType::Text, size}; }
ColumnDef num(const char *name) { return {QString::fromLatin1(name), ColumnType::Integer, 0}; }
ColumnDef ts(const char *name) { return {QString::fromLatin1(name), ColumnType::Timestamp, 0}; }
ColumnDef blob(const char *name) { return {QString::fromLatin1(name), ColumnType::Blob, 0}; }
ColumnDef memo(const char *name) { return {QString::fromLatin1(name), ColumnType::Memo, 0}; }

// A site table is checked for at least the listed columns, with their types and Text sizes.
struct ExpectedTable {
    SiteDatabase database;
    const char *name;
    std::vector<ColumnDef> columns;
    // True for a table that the start-up upgrade or the fingerprint manager
    // creates by its own statement: the site's table must be just that, so
    // that a site made either way has the same tables.
    bool createdByStatement;
};

// What the start-up schema upgrade and the fingerprint manager's schema step
// test for, with the types their statements give.
std::vector<ExpectedTable> tablesTheUpgradeKnows()
{
    using D = SiteDatabase;
    // Tables with createdByStatement false may have more columns and a key, so only the listed
    // columns are required there.
    return {
        {D::System,
         "tid",
         {txt("lBarVis", 5),          txt("aBarField", 50),    txt("aBarType", 50),       txt("aBarShowLabel", 20), txt("aBarShowLabelLoc", 20),
          txt("lBARCheckSum", 5),     num("iBarWidth"),        num("iBarHeight"),         num("iBarLeft"),          num("iBarTop"),
          num("iBarFontSize"),        txt("aBarFontType", 50), txt("aBarFontColour", 50), txt("aBarFontStyle", 50), txt("ASigTRANCOLOUR", 15),
          txt("ASigTRANSPARENT", 15), num("ASigTop"),          num("ASigLeft"),           num("ASigWidth"),         num("ASigHeight"),
          txt("ASigVisible", 5)},
         false},
        {D::System,
         "tidExpire",
         {txt("staffno", 20), num("ikey"), ts("dIssued"), ts("dexpires"), txt("aIssuedby", 50), num("iIssueNo"), txt("acardtype", 100)},
         true},
        {D::System, "messages", {num("ikey"), txt("MessageEN", 500)}, false},
        {D::DbList, "dblist", {txt("Name", 50), txt("Type", 20), txt("Location", 255)}, false},
        {D::CardHolder, "tempsig", {txt("STAFFNO", 20), num("IKEY"), blob("GIMAGE"), txt("ADESCRIPTION", 50), txt("lCurrent", 5)}, true},
        {D::CardHolder,
         "Visitors",
         {txt("staffno", 20), num("ikey"), txt("aForename", 100), txt("asurname", 100), txt("avisiting", 100), txt("aCompany", 100), txt("lInUse", 5),
          ts("dfrom"), ts("dto"), txt("acarreg", 100), memo("MNotes")},
         true},
        {D::Controller,
         "Installed_Clocks",
         {num("iClockid"), num("Clock_Number"), num("Reader_side"), txt("Installed", 5), txt("Access_Side_Name", 100), txt("alevel", 100), num("ix"),
          num("iy")},
         true},
        {D::Controller,
         "AccRule",
         {txt("aRuleName", 100), num("iRuleNUM"), txt("ADAYOFWEEK", 20), txt("LALLDAY", 5), ts("TSTART"), ts("TEND"), txt("LPINREQ", 5), num("ikey")},
         true},
        {D::Controller, "ClkGroup", {txt("aGroupName", 100), num("iClockID"), num("iPortid")}, true},
        {D::Controller,
         "AccGroup",
         {txt("aGroupName", 100), txt("aType", 10), txt("aTypename", 50), num("iRuleid"), num("iacctype"), txt("aaccName", 50), txt("ldefault", 5),
          num("iportnum")},
         true},
        {D::Controller, "Clock_Door_Modes", {num("iClockID"), num("iKey"), ts("dStart"), ts("dend"), txt("adayOfWeek", 20), num("itype")}, true},
        {D::Controller, "CONTROLLER_EMP_INFO", {txt("aAccGroup", 100)}, false},
        {D::Controller, "ACCCTL", {txt("Reader_side_rights", 100)}, false},
        {D::Controller, "CLKEMP", {txt("Reader_side_rights", 100)}, false},
        {D::Controller, "ACCTEMP", {txt("Reader_side_rights", 100)}, false},
        {D::Controller, "CONTROLLER_EMP_ACCESS_INFO", {txt("Reader_side_rights", 100)}, false},
        {D::Controller, "CONTROLLER_LOGIN_INFO", {txt("Reader_side", 100)}, false},
        {D::Controller, "EMPACC", {txt("Reader_side_rights", 100)}, false},
        {D::System,
         "AnvizUnits",
         {num("Clockid"), txt("AIpAddress", 20), txt("APort", 10), txt("offline", 5), txt("AName", 100), txt("ALEVEL", 100), num("iX"), num("iY")},
         true},
        {D::System,
         "fpAnviz",
         {txt("staffno", 20), memo("Finger0"), memo("Finger1"), memo("Finger2"), memo("Finger3"), memo("Finger4"), memo("Finger5"), memo("Finger6"),
          memo("Finger7"), memo("Finger8"), memo("Finger9"), txt("ladmin", 5), txt("aID", 4)},
         true},
        {D::System, "fpAnzSec", {num("Clockid"), txt("staffno", 20), txt("aSecurity", 20)}, true},
        {D::System, "fpAnzSecTemp", {num("Clockid"), txt("staffno", 20), txt("aSecurity", 20)}, true},
        {D::System, "fpAnzFormerId", {num("Clockid"), txt("staffno", 20), txt("aID", 4)}, true},
        {D::System, "tidBack", {txt("IDNAME", 20), txt("BACKNAME", 20), num("SHORTEDGE")}, true},
        {D::System,
         "AnvisDoorLock",
         {num("Clockid"), ts("Time1Start"), ts("Time1End"), ts("Time2Start"), ts("Time2End"), ts("Time3Start"), ts("Time3End")},
         true},
    };
}

// For a table created by statement, every listed column is found and names are unique. Equal
// counts therefore mean the same set of columns, and no key may be declared.
TEST(Catalogue, HoldsEveryTableAndColumnTheUpgradeWouldAdd)
{
    for (const ExpectedTable &expected : tablesTheUpgradeKnows()) {
        // The lookup uses the table's own SiteDatabase, Controller included, not the physical
        // database.
        const TableDef *table = findSiteTable(expected.database, QString::fromLatin1(expected.name));
        ASSERT_NE(table, nullptr) << expected.name;
        for (const ColumnDef &column : expected.columns) {
            const ColumnDef *found = table->column(column.name);
            ASSERT_NE(found, nullptr) << where(*table, column.name);
            EXPECT_EQ(found->type, column.type) << where(*table, column.name);
            if (column.type == ColumnType::Text) {
                EXPECT_EQ(found->size, column.size) << where(*table, column.name);
            }
        }
        if (expected.createdByStatement) {
            EXPECT_EQ(table->columns.size(), expected.columns.size()) << "columns beyond the statement's: " << expected.name;
            EXPECT_TRUE(table->primaryKey.isEmpty()) << "the statement creates no key: " << expected.name;
        }
    }
}

// Keys are compared as ordered lists, so the order of key columns matters.
TEST(Catalogue, KeysWhereTheTablesHaveThem)
{
    const struct {
        SiteDatabase database;
        const char *table;
        QStringList key;
    } cases[] = {
        {SiteDatabase::CardHolder, "master", {"StaffNo"}},
        {SiteDatabase::CardHolder, "images", {"StaffNo", "IKey"}},
        {SiteDatabase::CardHolder, "Groups", {"GroupName", "StaffNo"}},
        {SiteDatabase::Central, "users", {"Asystem", "cUserCode"}},
        {SiteDatabase::System, "tidLabels", {"IDNAME", "IKEY"}},
        {SiteDatabase::System, "t_HRLnk", {"STAFFNO"}},
    };
    for (const auto &c : cases) {
        const TableDef *table = findSiteTable(c.database, QString::fromLatin1(c.table));
        ASSERT_NE(table, nullptr) << c.table;
        EXPECT_EQ(table->primaryKey, c.key) << c.table;
    }
}

TEST(Catalogue, MasterListsItsColumnsInTheCardHolderOrder)
{
    // Looking up "MASTER" while other tests use "master" shows the lookup ignores case.
    const TableDef *master = findSiteTable(SiteDatabase::CardHolder, QStringLiteral("MASTER"));
    ASSERT_NE(master, nullptr);
    ASSERT_EQ(master->columns.size(), 80u); // 78 listed columns, then absClass and ikey
    EXPECT_EQ(master->columns.front().name, QStringLiteral("StaffNo"));
    // Index 77 is the last of the 78 listed columns.
    EXPECT_EQ(master->columns.at(77).name, QStringLiteral("NServiceDays"));
    EXPECT_EQ(master->columns.at(78).name, QStringLiteral("absClass"));
    EXPECT_EQ(master->columns.at(79).name, QStringLiteral("ikey"));
}

// ---------------------------------------------------------------------------
// The catalogue created on a back end, and the sample data added to it

class SampleSite : public ::testing::TestWithParam<test::TestBackend> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Each database gets its own folder. The controller connection reuses "system".
        for (const char *folder : {"system", "employee", "central"})
            ASSERT_TRUE(QDir().mkpath(path(folder)));
        // Two connections to the one database of system and controller
        // tables, as a workstation has them.
        ASSERT_NO_FATAL_FAILURE(open(m_system, "system", CreateFile::Yes));
        // CreateFile::No keeps a second Firebird file from being made, so both connections reach
        // the file that m_system created.
        ASSERT_NO_FATAL_FAILURE(open(m_controller, "system", CreateFile::No));
        ASSERT_NO_FATAL_FAILURE(open(m_cardHolder, "employee", CreateFile::Yes));
        ASSERT_NO_FATAL_FAILURE(open(m_central, "central", CreateFile::Yes));

        // DbList tables are skipped, and no connection here is opened for them.
        for (const SiteTable &table : siteTables()) {
            if (table.database == SiteDatabase::DbList)
                continue;
            const Database &db = databaseOf(table.database);
            // Each back end's dialect writes its own create statement from the same definition.
            const Status created = db.execute(SqlQuery(db.dialect().createTableStatement(table.definition)));
            ASSERT_TRUE(created.ok()) << where(table.definition) << ": " << created.error().toStdString();
        }
        // The counter row starts at kCounterStart. The counter test expects the first key handed
        // out to be one above it.
        ASSERT_TRUE(m_system.execute(SqlQuery(QStringLiteral("insert into SYSNO (iUnique, StaffNo) values (?, ?)"), {kCounterStart, 0})).ok());
    }

    enum class CreateFile {
        Yes,
        No
    };

    QString path(const char *folder) const { return m_dir.path() + QLatin1Char('/') + QLatin1String(folder); }

    // SQLite is reached through the STANDARD driver with a folder path. Firebird is reached
    // through INTRBASE with a site.fdb file, created first only when asked.
    void open(Database &db, const char *folder, CreateFile create)
    {
        ConnectionSpec spec;
        spec.name = db.name();
        if (GetParam() == test::TestBackend::Sqlite) {
            spec.driverName = QStringLiteral("STANDARD");
            spec.kind = BackendKind::Standard;
            spec.parameters = {QStringLiteral("PATH=") + path(folder)};
        } else {
            const QString file = path(folder) + QStringLiteral("/site.fdb");
            if (create == CreateFile::Yes) {
                const Status made = createFirebirdDatabase(QString(), file, QString(), QString());
                ASSERT_TRUE(made.ok()) << made.error().toStdString();
            }
            spec.driverName = QStringLiteral("INTRBASE");
            spec.kind = BackendKind::InterBase;
            spec.parameters = {QStringLiteral("Server Name="), QStringLiteral("Database Name=") + file};
        }
        // Opening with CreateFiles lets the SQLite connection make its files in the folder.
        const Status opened = db.open(spec, OpenMode::CreateFiles);
        ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
    }

    const Database &databaseOf(SiteDatabase database) const
    {
        // default covers System and DbList, though no DbList table is ever created here.
        switch (database) {
        case SiteDatabase::CardHolder: return m_cardHolder;
        case SiteDatabase::Central: return m_central;
        case SiteDatabase::Controller: return m_controller;
        default: return m_system;
        }
    }

    SiteConnections connections() const { return {m_system, m_cardHolder, m_central, m_controller}; }
    // The trailing slash lets file names such as Acctime.ini be appended directly.
    QString globalSystemDirectory() const { return path("system") + QLatin1Char('/'); }

    // All rows of a statement, as column name (upper case) to value.
    std::vector<QVariantMap> rows(const Database &db, const QString &statement) const
    {
        // Column names are upper-cased, so lookups such as "STAFFNO" work whatever case a back end
        // reports.
        std::vector<QVariantMap> result;
        auto query = db.query(SqlQuery(statement));
        EXPECT_TRUE(query.ok()) << statement.toStdString() << ": " << query.error().toStdString();
        if (!query)
            return result;
        while (query.value().next()) {
            const QSqlRecord record = query.value().record();
            QVariantMap row;
            for (int i = 0; i < record.count(); ++i)
                row.insert(record.fieldName(i).toUpper(), record.value(i));
            result.push_back(row);
        }
        return result;
    }

    qint64 count(const Database &db, const QString &table) const
    {
        // A failed count gives -1, so an expectation of 0 fails instead of passing.
        return db.scalar(SqlQuery(QStringLiteral("select count(*) from ") + table)).valueOr(QVariant(-1)).toLongLong();
    }

    static constexpr int kCounterStart = 5000;

    QTemporaryDir m_dir; // declared first: removed after the connections close
    Database m_system{QStringLiteral("GlobalIDHR")};
    // This connection and m_system both open the system folder.
    Database m_controller{QStringLiteral("Global-Prod")};
    Database m_cardHolder{QStringLiteral("EmployeeID")};
    Database m_central{QStringLiteral("CentralGlobalID")};
};

TEST_P(SampleSite, CardHoldersEachHaveOnePhotographAndAnHrLinkRow)
{
    const Status added = addDemoData(connections(), globalSystemDirectory());
    ASSERT_TRUE(added.ok()) << added.error().toStdString();

    const auto master = rows(m_cardHolder, QStringLiteral("select * from master"));
    // The sample holds at least 20 card-holders.
    ASSERT_GE(master.size(), 20u);
    QMap<QString, QVariantMap> byStaffNo;
    int leavers = 0;
    for (const QVariantMap &row : master) {
        byStaffNo.insert(row.value("STAFFNO").toString(), row);
        const QString classification = row.value("ABSCLASS").toString();
        EXPECT_TRUE(classification == "Current" || classification == "Leaver") << classification.toStdString();
        if (classification == "Leaver") {
            ++leavers;
            // A leaver's leaving date lies in the past. A current card-holder has none.
            EXPECT_LT(row.value("DATEOFLEAVING").toDateTime(), QDateTime::currentDateTime());
        } else {
            EXPECT_TRUE(row.value("DATEOFLEAVING").isNull());
        }
        // POSTNAME is the forenames and surname joined by one space.
        EXPECT_EQ(row.value("POSTNAME").toString(), row.value("FORENAMES").toString() + " " + row.value("SURNAME").toString());
        EXPECT_FALSE(row.value("DEPARTMENT").toString().isEmpty());
        EXPECT_FALSE(row.value("JOBTITLE").toString().isEmpty());
    }
    EXPECT_GE(leavers, 2);
    // There are at least two leavers but fewer than half of all card-holders.
    EXPECT_LT(leavers, int(master.size()) / 2);

    QMap<QString, int> photographs;
    for (const QVariantMap &image : rows(m_cardHolder, QStringLiteral("select * from images"))) {
        const QString staffNo = image.value("STAFFNO").toString();
        ++photographs[staffNo];
        EXPECT_EQ(image.value("STRETCH").toString(), "True");
        // Each picture must decode as JPG at 240 by 300.
        const QImage picture = QImage::fromData(image.value("GIMAGE").toByteArray(), "JPG");
        EXPECT_EQ(picture.size(), QSize(240, 300)) << staffNo.toStdString();
    }
    for (const QString &staffNo : byStaffNo.keys())
        EXPECT_EQ(photographs.value(staffNo), 1) << staffNo.toStdString();
    // Every card-holder has exactly one photograph, and equal sizes rule out photographs for
    // unknown staff numbers.
    EXPECT_EQ(photographs.size(), byStaffNo.size());

    const auto links = rows(m_system, QStringLiteral("select * from t_HRLnk"));
    // There is one HR link row per card-holder, with matching names.
    EXPECT_EQ(links.size(), master.size());
    for (const QVariantMap &link : links) {
        const QVariantMap person = byStaffNo.value(link.value("STAFFNO").toString());
        EXPECT_EQ(link.value("AFORENAMES").toString(), person.value("FORENAMES").toString());
        EXPECT_EQ(link.value("ASURNAME").toString(), person.value("SURNAME").toString());
    }

    for (const QVariantMap &member : rows(m_cardHolder, QStringLiteral("select * from Groups")))
        EXPECT_TRUE(byStaffNo.contains(member.value("STAFFNO").toString()));
    EXPECT_GE(count(m_cardHolder, QStringLiteral("GrpNames")), 2);
}

TEST_P(SampleSite, KeysComeFromTheCounterWhichIsLeftAtTheLastOne)
{
    ASSERT_TRUE(addDemoData(connections(), globalSystemDirectory()).ok());

    QList<qint64> keys;
    // Each row's first column is taken as a key.
    const auto collect = [&](const Database &db, const char *statement) {
        for (const QVariantMap &row : rows(db, QString::fromLatin1(statement)))
            keys << row.first().toLongLong();
    };
    collect(m_cardHolder, "select ikey from master");
    collect(m_cardHolder, "select IKey from images");
    collect(m_controller, "select iClockid from Installed_Clocks");
    collect(m_controller, "select ikey from AccRule");
    collect(m_controller, "select distinct iRuleNUM from AccRule");
    collect(m_system, "select IKEY from tidLabels where IDNAME = 'Main Back'");

    const qint64 last = m_system.scalar(SqlQuery(QStringLiteral("select iUnique from SYSNO"))).valueOr(QVariant()).toLongLong();
    ASSERT_FALSE(keys.isEmpty());
    EXPECT_EQ(QSet<qint64>(keys.begin(), keys.end()).size(), keys.size()) << "a key was handed out twice";
    // All keys are distinct and their count equals the span from the first to the last, so they
    // are consecutive. For example, 40 keys run from 5001 to 5040, and SYSNO ends at 5040.
    EXPECT_EQ(*std::min_element(keys.begin(), keys.end()), kCounterStart + 1);
    EXPECT_EQ(*std::max_element(keys.begin(), keys.end()), last);
    EXPECT_EQ(last - kCounterStart, keys.size()) << "consecutive numbers";
}

TEST_P(SampleSite, ControllersRulesTemplatesAndCardsFitTogether)
{
    ASSERT_TRUE(addDemoData(connections(), globalSystemDirectory()).ok());

    // Every controller has its reader sides; a multi-access one has six.
    for (const QVariantMap &controller : rows(m_controller, QStringLiteral("select * from CONTROLLER_INFO"))) {
        // A multi-access controller has six reader sides, and any other controller has two.
        const auto sides = rows(
            m_controller, QStringLiteral("select Reader_side from Installed_Clocks where Clock_Number = %1").arg(controller.value("NUMBER").toInt()));
        const bool multiAccess = controller.value("ATYPE").toString().compare("Multi-Access", Qt::CaseInsensitive) == 0;
        EXPECT_EQ(sides.size(), multiAccess ? 6u : 2u) << controller.value("NAME").toString().toStdString();
    }

    // Times of day lie on 30 Dec 1899; an all-day line ends at 24:00.
    QSet<int> ruleNumbers;
    for (const QVariantMap &line : rows(m_controller, QStringLiteral("select * from AccRule"))) {
        ruleNumbers.insert(line.value("IRULENUM").toInt());
        EXPECT_EQ(line.value("TSTART").toDateTime().date(), QDate(1899, 12, 30));
        // An all-day line runs from midnight to the next day's midnight. Any other line starts and
        // ends on the same day, start first.
        if (line.value("LALLDAY").toString() == "TRUE") {
            EXPECT_EQ(line.value("TSTART").toDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
            EXPECT_EQ(line.value("TEND").toDateTime(), QDateTime(QDate(1899, 12, 31), QTime(0, 0)));
        } else {
            EXPECT_EQ(line.value("LALLDAY").toString(), "FALSE");
            EXPECT_EQ(line.value("TEND").toDateTime().date(), QDate(1899, 12, 30));
            EXPECT_LT(line.value("TSTART").toDateTime(), line.value("TEND").toDateTime());
        }
    }

    QSet<QString> unitGroups;
    // Group names are upper-cased so template entries match them case-insensitively.
    for (const QVariantMap &member : rows(m_controller, QStringLiteral("select * from ClkGroup")))
        unitGroups.insert(member.value("AGROUPNAME").toString().toUpper());
    QSet<QString> templates;
    for (const QVariantMap &entry : rows(m_controller, QStringLiteral("select * from AccGroup"))) {
        templates.insert(entry.value("AGROUPNAME").toString().toUpper());
        // Every template entry must point to an existing rule number.
        EXPECT_TRUE(ruleNumbers.contains(entry.value("IRULEID").toInt())) << "template entry without its time rule";
        if (entry.value("ATYPE").toString() == "Group") {
            EXPECT_TRUE(unitGroups.contains(entry.value("ATYPENAME").toString().toUpper()));
        }
    }
    // The sample defines exactly two access templates.
    EXPECT_EQ(templates.size(), 2);

    // Most card-holders have a card; leavers' cards carry no template.
    QMap<QString, QVariantMap> people;
    for (const QVariantMap &row : rows(m_cardHolder, QStringLiteral("select * from master")))
        people.insert(row.value("STAFFNO").toString(), row);
    const auto cards = rows(m_controller, QStringLiteral("select * from CONTROLLER_EMP_INFO"));
    // More than half the card-holders must have a card.
    EXPECT_GT(cards.size(), people.size() / 2);
    static const QRegularExpression eightDigits(QStringLiteral("^\\d{8}$"));
    static const QRegularExpression fourDigits(QStringLiteral("^\\d{4}$"));
    QSet<QString> cardNumbers;
    for (const QVariantMap &card : cards) {
        const QString number = card.value("EMP_NUM").toString();
        EXPECT_TRUE(eightDigits.match(number).hasMatch()) << number.toStdString();
        // Card numbers are eight digits and never repeat.
        EXPECT_FALSE(cardNumbers.contains(number));
        cardNumbers.insert(number);
        EXPECT_TRUE(fourDigits.match(card.value("PIN_NUM").toString()).hasMatch());
        EXPECT_EQ(card.value("IN_OUT").toInt(), 0);

        const QVariantMap holder = people.value(card.value("STAFFNO").toString());
        // A card whose staff number is not in master stops the test.
        ASSERT_FALSE(holder.isEmpty()) << "card of an unknown card-holder";
        EXPECT_EQ(card.value("NAME").toString(), holder.value("FORENAMES").toString() + " " + holder.value("SURNAME").toString());
        const QString accessTemplate = card.value("AACCGROUP").toString();
        // A leaver's card has no template, and every other card names one of the two templates.
        if (holder.value("ABSCLASS").toString() == "Leaver") {
            EXPECT_TRUE(accessTemplate.isEmpty());
        } else {
            EXPECT_TRUE(templates.contains(accessTemplate.toUpper())) << accessTemplate.toStdString();
        }
    }

    // The rule editor finds each rule's number in Acctime.ini.
    const IniFile ruleFile(globalSystemDirectory() + QStringLiteral("Acctime.ini"));
    // The -1 default makes a rule missing from the ini file fail the comparison.
    for (const QVariantMap &line : rows(m_controller, QStringLiteral("select distinct aRuleName, iRuleNUM from AccRule")))
        EXPECT_EQ(ruleFile.readInteger(QStringLiteral("Timerule"), line.value("ARULENAME").toString(), -1), line.value("IRULENUM").toInt());

    // The report of clockings without access first has an access unit to
    // compare with.
    EXPECT_TRUE(IniFile(globalSystemDirectory() + QStringLiteral("global.ini")).readBool("ReportUnitSelect", "3", false));
}

TEST_P(SampleSite, WithoutTheCounterRowNothingIsWritten)
{
    // With the counter row gone, no key can be handed out.
    ASSERT_TRUE(m_system.execute(SqlQuery(QStringLiteral("delete from SYSNO"))).ok());

    const Status added = addDemoData(connections(), globalSystemDirectory());
    // The error names SYSNO.
    EXPECT_FALSE(added.ok());
    EXPECT_TRUE(added.error().contains(QStringLiteral("SYSNO"))) << added.error().toStdString();
    // Nothing is written in the card-holder, system or controller database.
    EXPECT_EQ(count(m_cardHolder, QStringLiteral("master")), 0);
    EXPECT_EQ(count(m_system, QStringLiteral("t_HRLnk")), 0);
    EXPECT_EQ(count(m_controller, QStringLiteral("CONTROLLER_EMP_INFO")), 0);
}

// Only SQLite and embedded Firebird are tried here, each creating its own files in the temporary
// folder.
INSTANTIATE_TEST_SUITE_P(Backends, SampleSite, ::testing::Values(test::TestBackend::Sqlite, test::TestBackend::FirebirdEmbedded),
                         [](const auto &info) { return test::backendName(info.param); });

} // namespace
} // namespace qorid
