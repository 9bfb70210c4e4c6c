// qoridctl hr-sync on the demo site of every back end: the plan of a
// nightly feed (two departments changed, one person added, one omitted)
// printed by a dry run that changes nothing, the same plan applied with the
// omitted person's card opening nothing at once, a second run that finds
// nothing to do, the guard against a feed cut short, and feeds that are
// refused with the file, row and column named.

#include "frame/auditlog.h"
#include "support/cliharness.h"
#include "support/loggedinsite.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// The staff number that nightlyFeed leaves out, so the sync makes this person a leaver.
const QString kOmitted = QStringLiteral("1019");

// One card-holder as a feed lists it: staff number, names and department.
struct Person {
    QString staffNo;
    QString forenames;
    QString surname;
    QString department;
};

class HrSyncCommandTest : public ::testing::TestWithParam<TestBackend> {
protected:
    // The site has to be set up and "compile" has to succeed first. current is then read: the 20
    // card-holders who have not left, in staff-number order. Every feed is built from them.
    void SetUp() override
    {
        ASSERT_TRUE(site.ok()) << site.error().toStdString();
        ASSERT_EQ(run({QStringLiteral("compile")}).exitCode, 0);
        withContext([&](AppContext &context) { current = currentPeople(context); });
        ASSERT_EQ(current.size(), 20u);
    }

    CliRun run(const QStringList &command)
    {
        return runQoridctl(QStringList{QStringLiteral("--config-dir"), site.configDir(), QStringLiteral("--user"), kTestAdmin,
                                       QStringLiteral("--password-file"), site.passwordFile()}
                           + command);
    }

    // Builds an hr-sync command with "Staff No" as the key and three column mappings. extra adds
    // options such as --dry-run or --max-leavers.
    QStringList sync(const QString &feed, const QStringList &extra = {})
    {
        return QStringList{QStringLiteral("hr-sync"),
                           QStringLiteral("--csv"),
                           feed,
                           QStringLiteral("--key"),
                           QStringLiteral("Staff No"),
                           QStringLiteral("--map"),
                           QStringLiteral("First name=Forenames"),
                           QStringLiteral("--map"),
                           QStringLiteral("Last name=surname"),
                           QStringLiteral("--map"),
                           QStringLiteral("Dept=Department")}
        + extra;
    }

    // A fresh log-in for each look, so that no connection stays open while
    // the command runs.
    void withContext(const std::function<void(AppContext &)> &look)
    {
        // Logs in as administrator for this one look. The context is destroyed when the helper
        // returns. A failed log-in only returns from this helper, and look is not called.
        RecordingNotifier notifier;
        auto context = logInAsAdministrator(site, notifier);
        ASSERT_TRUE(context.ok()) << context.error().toStdString();
        look(**context);
    }

    // Card-holders with no DateofLeaving, ordered by StaffNo. A failed query gives an empty
    // vector, because the loop tests q first.
    static std::vector<Person> currentPeople(AppContext &context)
    {
        auto q = context.global()
                     .connection(ConnectionId::EmployeeID)
                     .query(SqlQuery(
                         QStringLiteral("select StaffNo, Forenames, Surname, Department from master where DateofLeaving is null order by StaffNo")));
        EXPECT_TRUE(q.ok()) << q.error().toStdString();
        std::vector<Person> people;
        while (q && q->next())
            people.push_back({q->value(0).toString(), q->value(1).toString(), q->value(2).toString(), q->value(3).toString()});
        return people;
    }

    // Every row of the tables a run may change, as text, sorted.
    QString snapshot()
    {
        QStringList rows;
        withContext([&](AppContext &context) {
            // Five tables over three connections. Each row is prefixed with its table's name, and
            // its cells are joined with '|'.
            const std::pair<ConnectionId, const char *> tables[] = {
                {ConnectionId::EmployeeID, "master"}, {ConnectionId::GlobalIDHR, "T_HRLNK"}, {ConnectionId::GlobalProd, "CONTROLLER_EMP_INFO"},
                {ConnectionId::GlobalProd, "CLKEMP"}, {ConnectionId::GlobalProd, "ACCCTL"},
            };
            for (const auto &[id, table] : tables) {
                auto q = context.global().connection(id).query(SqlQuery(QStringLiteral("select * from %1").arg(QLatin1String(table))));
                ASSERT_TRUE(q.ok()) << q.error().toStdString();
                while (q->next()) {
                    QStringList cells{QString::fromLatin1(table)};
                    for (int i = 0; i < q->record().count(); ++i)
                        cells << q->value(i).toString();
                    rows << cells.join(QLatin1Char('|'));
                }
            }
        });
        // Sorting removes any dependence on the order the database returns rows in. Two equal
        // snapshots mean no row of these tables changed.
        rows.sort();
        return rows.join(QLatin1Char('\n'));
    }

    QString writeFeed(const QString &name, const QByteArray &content)
    {
        // Writes the feed under the site root. The path is returned even when the open failed, and
        // the EXPECT marks that failure.
        const QString path = site.root() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // The demo's current card-holders as the HR export lists them, with
    // `change` applied to each row (an empty row leaves it out).
    QString demoFeed(const QString &name, const std::function<QStringList(const Person &)> &change, const QByteArray &extra = {})
    {
        // The header starts with a UTF-8 byte order mark. Cells are separated by ';' and lines end
        // in CR LF, and each data row follows the same form.
        QByteArray csv = "\xEF\xBB\xBFStaff No;First name;Last name;Dept\r\n";
        for (const Person &person : current) {
            const QStringList cells = change(person);
            // A change that returns an empty list leaves that person out. extra is appended after
            // all the rows.
            if (!cells.isEmpty())
                csv += cells.join(QLatin1Char(';')).toUtf8() + "\r\n";
        }
        return writeFeed(name, csv + extra);
    }

    static QStringList same(const Person &p) { return {p.staffNo, p.forenames, p.surname, p.department}; }

    QString nightlyFeed()
    {
        // Compared with current: 1019 is dropped, 1003 moves to Treasury, 1010 gets a department
        // containing the ';' separator, and the new person 1023 is appended.
        return demoFeed(
            QStringLiteral("nightly.csv"),
            [](const Person &p) -> QStringList {
                if (p.staffNo == kOmitted)
                    return {};
                if (p.staffNo == QLatin1String("1003"))
                    return {p.staffNo, p.forenames, p.surname, QStringLiteral("Treasury")};
                if (p.staffNo == QLatin1String("1010"))
                    return {p.staffNo, p.forenames, p.surname, QStringLiteral("\"Marketing; Digital\"")};
                return same(p);
            },
            "1023;Nadia;Petrova;IT\r\n");
    }

    TestSite site{GetParam(), true};
    std::vector<Person> current;
};

// The changes come first, as tab-separated lines (updates, then additions, then leavers), each
// naming the staff number and, for an update, the field. The three totals follow.
const QStringList kNightlyPlan{QStringLiteral("update\t1003\tDepartment"),
                               QStringLiteral("update\t1010\tDepartment"),
                               QStringLiteral("add\t1023"),
                               QStringLiteral("leaver\t1019"),
                               QStringLiteral("added 1"),
                               QStringLiteral("updated 2"),
                               QStringLiteral("leavers 1")};

TEST_P(HrSyncCommandTest, DryRunListsTheFourChangesThenTheRunAppliesThemOnce)
{
    const QString feed = nightlyFeed();
    const QString before = snapshot();

    // The dry run prints the whole plan, yet the snapshot shows no row changed.
    const CliRun dry = run(sync(feed, {QStringLiteral("--dry-run")}));
    ASSERT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    EXPECT_EQ(dry.outLines(), kNightlyPlan);
    EXPECT_EQ(snapshot(), before);

    // The real run prints the same plan and writes nothing to stderr.
    const CliRun applied = run(sync(feed));
    ASSERT_EQ(applied.exitCode, 0) << applied.err.toStdString();
    EXPECT_EQ(applied.outLines(), kNightlyPlan);
    EXPECT_TRUE(applied.err.isEmpty()) << applied.err.toStdString();

    withContext([&](AppContext &context) {
        const Database &cardHolders = context.global().connection(ConnectionId::EmployeeID);
        const auto department = [&](const char *staffNo) {
            return cardHolders.scalar(SqlQuery(QStringLiteral("select Department from master where StaffNo = ?"), {QString::fromLatin1(staffNo)}))
                .value()
                .toString();
        };
        EXPECT_EQ(department("1003"), QStringLiteral("Treasury"));
        EXPECT_EQ(department("1010"), QStringLiteral("Marketing; Digital"));
        EXPECT_EQ(department("1023"), QStringLiteral("IT"));
        // The leaver gets today's date as DateofLeaving and absClass "Leaver".
        auto leaver = cardHolders.query(SqlQuery(QStringLiteral("select DateofLeaving, absClass from master where StaffNo = ?"), {kOmitted}));
        ASSERT_TRUE(leaver.ok() && leaver->next());
        EXPECT_EQ(leaver->value(0).toDateTime().date(), QDate::currentDate());
        EXPECT_EQ(leaver->value(1).toString(), QStringLiteral("Leaver"));
        // The new person also gets a T_HRLNK row, with the surname in ASURNAME.
        EXPECT_EQ(context.global()
                      .connection(ConnectionId::GlobalIDHR)
                      .scalar(SqlQuery(QStringLiteral("select ASURNAME from T_HRLNK where STAFFNO = ?"), {QStringLiteral("1023")}))
                      .value()
                      .toString(),
                  QStringLiteral("Petrova"));

        // The omitted person's card opens nothing right after the run.
        const Database &prod = context.global().connection(ConnectionId::GlobalProd);
        // The leaver's card number is read from CONTROLLER_EMP_INFO and has to be present. The
        // card's access group is then empty, and it has no rows in CLKEMP or ACCCTL.
        const QString card =
            prod.scalar(SqlQuery(QStringLiteral("select EMP_NUM from CONTROLLER_EMP_INFO where STAFFNO = ?"), {kOmitted})).value().toString();
        ASSERT_FALSE(card.isEmpty());
        EXPECT_EQ(prod.scalar(SqlQuery(QStringLiteral("select aAccGroup from CONTROLLER_EMP_INFO where EMP_NUM = ?"), {card})).value().toString(),
                  QString());
        EXPECT_EQ(prod.scalar(SqlQuery(QStringLiteral("select count(*) from CLKEMP where EMP_NUM = ?"), {card})).value().toInt(), 0);
        EXPECT_EQ(prod.scalar(SqlQuery(QStringLiteral("select count(*) from ACCCTL where EMP_NUM = ?"), {card})).value().toInt(), 0);
        // The others keep theirs.
        EXPECT_GT(prod.scalar(SqlQuery(QStringLiteral("select count(*) from CLKEMP where STAFFNO = ?"), {QStringLiteral("1003")})).value().toInt(),
                  0);

        // One audit line per changed card-holder.
        const auto audit = readAuditFile(context.settings().globalSystemDirectory() + QStringLiteral("audit.qrl"));
        ASSERT_TRUE(audit.ok()) << audit.error().toStdString();
        // Audit records for the HR feed on tblMaster: four, one per changed card-holder. Record 0
        // is 1003's department change, record 2 the insert of 1023, and record 3 the leaver.
        const QStringList lines = audit->records.filter(QStringLiteral(",frmHRFeed,tblMaster,"));
        ASSERT_EQ(lines.size(), 4) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines[0].startsWith(QLatin1String("RM,"))
                    && lines[0].contains(QLatin1String("Department,Finance,Treasury"), Qt::CaseInsensitive));
        EXPECT_TRUE(lines[2].startsWith(QLatin1String("RI,")) && lines[2].contains(QLatin1String("1023")));
        EXPECT_TRUE(lines[3].contains(QLatin1String("absClass,Current,Leaver"), Qt::CaseInsensitive));
    });

    // Running the same feed again changes nothing: every total is 0 and the snapshot is unchanged.
    const QString afterFirst = snapshot();
    const CliRun second = run(sync(feed));
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(second.outLines(), (QStringList{QStringLiteral("added 0"), QStringLiteral("updated 0"), QStringLiteral("leavers 0")}));
    EXPECT_EQ(snapshot(), afterFirst);

    // --last prints 8 lines about the latest run, which is the second run, so "added 0". It read
    // 20 rows: 20 current, minus 1019, plus 1023.
    const CliRun last = run({QStringLiteral("hr-sync"), QStringLiteral("--last")});
    ASSERT_EQ(last.exitCode, 0) << last.err.toStdString();
    const QStringList items = last.outLines();
    ASSERT_EQ(items.size(), 8);
    EXPECT_EQ(items[1], QStringLiteral("outcome\tapplied"));
    EXPECT_EQ(items[2], QStringLiteral("file\t") + feed);
    EXPECT_EQ(items[3], QStringLiteral("rows\t20"));
    EXPECT_EQ(items[4], QStringLiteral("added\t0"));
    EXPECT_EQ(items[7], QStringLiteral("user\t") + kTestAdmin);
}

// The same nightly feed as a table of an HR database reached through ODBC
// (Debian's SQLite ODBC driver stands in for the HR system's own).
TEST_P(HrSyncCommandTest, AnOdbcFeedGivesTheSamePlanAsItsCsvExport)
{
    // Skipped unless /etc/odbcinst.ini lists a [SQLite3] driver.
    QFile drivers(QStringLiteral("/etc/odbcinst.ini"));
    if (!drivers.open(QIODevice::ReadOnly) || !drivers.readAll().contains("[SQLite3]"))
        GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) is not installed";
    const QString hrDatabase = site.root() + QStringLiteral("/hr.db");
    {
        // The handle and its query go out of scope at the end of this block. The named connection
        // can then be removed with removeDatabase.
        QSqlDatabase hr = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("hr-export"));
        hr.setDatabaseName(hrDatabase);
        ASSERT_TRUE(hr.open());
        QSqlQuery q(hr);
        ASSERT_TRUE(q.exec(QStringLiteral(
            R"(create table export ("Staff No" varchar(20), "First name" varchar(40), "Last name" varchar(40), "Dept" varchar(40)))")));
        ASSERT_TRUE(q.prepare(QStringLiteral("insert into export values (?, ?, ?, ?)")));
        auto insert = [&](const QStringList &cells) {
            for (int i = 0; i < cells.size(); ++i)
                q.bindValue(i, cells[i]);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        };
        // The same changes as nightlyFeed. The department is stored without quotes, since a table
        // cell needs no CSV quoting.
        for (const Person &p : current) {
            if (p.staffNo == kOmitted)
                continue;
            QString department = p.department;
            if (p.staffNo == QLatin1String("1003"))
                department = QStringLiteral("Treasury");
            if (p.staffNo == QLatin1String("1010"))
                department = QStringLiteral("Marketing; Digital");
            insert({p.staffNo, p.forenames, p.surname, department});
        }
        insert({QStringLiteral("1023"), QStringLiteral("Nadia"), QStringLiteral("Petrova"), QStringLiteral("IT")});
        hr.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("hr-export"));

    const QString before = snapshot();
    // Reads the export table through the ODBC connection string and --sql query, with the same key
    // and mappings as the CSV runs. This is a dry run only.
    const CliRun dry =
        run({QStringLiteral("hr-sync"), QStringLiteral("--odbc"), QStringLiteral("DRIVER=SQLite3;Database=") + hrDatabase, QStringLiteral("--sql"),
             QStringLiteral(R"(select "Staff No", "First name", "Last name", "Dept" from export)"), QStringLiteral("--key"),
             QStringLiteral("Staff No"), QStringLiteral("--map"), QStringLiteral("First name=Forenames"), QStringLiteral("--map"),
             QStringLiteral("Last name=surname"), QStringLiteral("--map"), QStringLiteral("Dept=Department"), QStringLiteral("--dry-run")});
    EXPECT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    EXPECT_EQ(dry.outLines(), kNightlyPlan);
    EXPECT_EQ(snapshot(), before);
}

TEST_P(HrSyncCommandTest, AFeedCutShortIsRefusedAndChangesNothingUnlessTheLimitAllowsIt)
{
    // A full feed of all 20 is applied first, so the run being guarded has an earlier run to be
    // compared with.
    ASSERT_EQ(run(sync(demoFeed(QStringLiteral("full.csv"), same))).exitCode, 0);
    const QString before = snapshot();

    int kept = 0;
    // kept++ < 9 keeps only the first nine people, which leaves 11 of 20 as leavers.
    const QString half = demoFeed(QStringLiteral("half.csv"), [&](const Person &p) { return kept++ < 9 ? same(p) : QStringList(); });
    // A dry run shows the plan, then the refusal.
    const CliRun dry = run(sync(half, {QStringLiteral("--dry-run")}));
    EXPECT_EQ(dry.exitCode, 1);
    // 11 leaver lines plus the 3 totals.
    EXPECT_EQ(dry.outLines().size(), 11 + 3);
    EXPECT_EQ(dry.outLines().last(), QStringLiteral("leavers 11"));
    // 11 of 20 is 55 %, far above the 5 % allowed when no --max-leavers is given.
    EXPECT_TRUE(dry.err.startsWith(QStringLiteral("The feed would make 11 of 20"))) << dry.err.toStdString();

    const CliRun refused = run(sync(half));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err.trimmed(),
              QStringLiteral("The feed would make 11 of 20 card-holders leavers (over 5 %): nothing changed. "
                             "Check the export, or run with --max-leavers."));
    EXPECT_EQ(snapshot(), before);

    // A limit under half still refuses a feed of fewer than half the last
    // run's rows; a limit of 60 % lets both through.
    const CliRun stillRefused = run(sync(half, {QStringLiteral("--max-leavers"), QStringLiteral("49")}));
    EXPECT_EQ(stillRefused.exitCode, 1);
    EXPECT_TRUE(stillRefused.err.startsWith(QStringLiteral("The feed would make 11 of 20"))) << stillRefused.err.toStdString();
    EXPECT_EQ(snapshot(), before);
    // A refused run is logged too: --last reports outcome refused.
    const CliRun refusedLast = run({QStringLiteral("hr-sync"), QStringLiteral("--last")});
    EXPECT_TRUE(refusedLast.outLines().contains(QStringLiteral("outcome\trefused")));

    // 60 % covers the 55 %, so the run is applied and logged with outcome applied.
    const CliRun allowed = run(sync(half, {QStringLiteral("--max-leavers"), QStringLiteral("60")}));
    EXPECT_EQ(allowed.exitCode, 0) << allowed.err.toStdString();
    EXPECT_EQ(allowed.outLines().last(), QStringLiteral("leavers 11"));
    const CliRun last = run({QStringLiteral("hr-sync"), QStringLiteral("--last")});
    EXPECT_TRUE(last.outLines().contains(QStringLiteral("outcome\tapplied")));
}

TEST_P(HrSyncCommandTest, BadFeedsAreRefusedNamingFileRowAndColumn)
{
    const QString before = snapshot();
    const struct {
        const char *name;
        QByteArray content;
        QStringList extra;
        const char *message;
    } cases[] = {
        {"binary.csv", QByteArray("Staff No;First name\n\x89PNG\0\0;x\n", 27), {}, "binary.csv, row 2, column 1 (Staff No): binary data"},
        {"columns.csv", "Staff No;First name;Last name;Dept\n1001;Margaret;Hughes\n", {}, "columns.csv, row 2, column 4: the row has 3 columns"},
        {"nokey.csv", "Id;First name;Last name;Dept\n1001;Margaret;Hughes;Management\n", {}, "nokey.csv, row 1: there is no key column Staff No"},
        {"twice.csv",
         "Staff No;First name;Last name;Dept\n1001;Margaret;Hughes;Management\n1001;Maggie;Hughes;Management\n",
         {},
         "twice.csv, row 3, column 1 (Staff No): the staff number 1001 is also on row 2"},
        {"caption.csv",
         "Staff No;First name;Last name;Dept;Shoe\n1001;Margaret;Hughes;Management;9\n",
         {QStringLiteral("--map"), QStringLiteral("Shoe=Shoe Size")},
         "There is no card-holder field captioned Shoe Size"},
        {"date.csv",
         "Staff No;First name;Last name;Dept;Joined\n1001;Margaret;Hughes;Management;31/02/2004\n",
         {QStringLiteral("--map"), QStringLiteral("Joined=Date Joined")},
         "date.csv, row 2, column 5 (Joined): \"31/02/2004\" is not a date for Date Joined"},
        {"long.csv",
         "Staff No;First name;Last name;Dept\n" + QByteArray(200, '7') + ";Long;Number;IT\n",
         {},
         "long.csv, row 2, column 1 (Staff No): the value is longer than the 20 characters of Employee Number"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun refused = run(sync(writeFeed(QString::fromLatin1(c.name), c.content), c.extra));
        EXPECT_EQ(refused.exitCode, 1);
        // Only the start of the message is compared. stdout has to stay empty, so no plan is
        // printed before a refusal.
        EXPECT_TRUE(refused.err.startsWith(QString::fromUtf8(c.message))) << refused.err.toStdString();
        EXPECT_TRUE(refused.out.isEmpty()) << refused.out.toStdString();
    }
    // None of the refused feeds changed any row.
    EXPECT_EQ(snapshot(), before);
}

TEST_P(HrSyncCommandTest, NamesAreStoredAsTheyComeNeverRunAsSql)
{
    // The name contains ';', so demoFeed puts it in quotes to keep it in one cell.
    const QString name = QStringLiteral("Robert'); drop table master; --");
    const QString feed = demoFeed(QStringLiteral("names.csv"), [&](const Person &p) {
        return p.staffNo == QLatin1String("1001") ? QStringList{p.staffNo, QLatin1Char('"') + name + QLatin1Char('"'), p.surname, p.department}
                                                  : same(p);
    });
    const CliRun applied = run(sync(feed));
    ASSERT_EQ(applied.exitCode, 0) << applied.err.toStdString();
    // The plan's first line is the update of 1001's Forenames.
    EXPECT_EQ(applied.outLines().value(0), QStringLiteral("update\t1001\tForenames"));
    withContext([&](AppContext &context) {
        // The stored forenames equal the name exactly, and master can still be queried.
        EXPECT_EQ(context.global()
                      .connection(ConnectionId::EmployeeID)
                      .scalar(SqlQuery(QStringLiteral("select Forenames from master where StaffNo = ?"), {QStringLiteral("1001")}))
                      .value()
                      .toString(),
                  name);
    });
}

TEST_P(HrSyncCommandTest, PhotographsOfTheFolderAreStoredOnceEach)
{
    const QString folder = site.root() + QStringLiteral("/photos");
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage picture(30, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    // The picture file is named after staff number 1007.
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/1007.jpg")));
    // Counts 1007's stored images, each time through a fresh log-in.
    const auto photographs = [&] {
        int n = 0;
        withContext([&](AppContext &context) {
            n = context.global()
                    .connection(ConnectionId::EmployeeID)
                    .scalar(SqlQuery(QStringLiteral("select count(*) from images where StaffNo = ?"), {QStringLiteral("1007")}))
                    .value()
                    .toInt();
        });
        return n;
    };
    const int before = photographs();
    const QString feed = demoFeed(QStringLiteral("photos.csv"), same);
    const QStringList command = sync(feed, {QStringLiteral("--photo-dir"), folder});
    const CliRun first = run(command);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    // The first run stores one image for 1007, and the identical second run stores none.
    EXPECT_EQ(photographs(), before + 1);
    const CliRun second = run(command);
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(photographs(), before + 1);
}

TEST_P(HrSyncCommandTest, UsageErrors)
{
    const QString feed = demoFeed(QStringLiteral("usage.csv"), same);
    // A feed without --key or any mapping is a usage error, code 2.
    EXPECT_EQ(run({QStringLiteral("hr-sync"), QStringLiteral("--csv"), feed}).exitCode, 2);
    // "delete" is rejected as a value of --leavers, code 2.
    EXPECT_EQ(run(sync(feed, {QStringLiteral("--leavers"), QStringLiteral("delete")})).exitCode, 2);
    // A --max-leavers that is not a number is a usage error.
    EXPECT_EQ(run(sync(feed, {QStringLiteral("--max-leavers"), QStringLiteral("many")})).exitCode, 2);
    // --last cannot be combined with --dry-run.
    EXPECT_EQ(run({QStringLiteral("hr-sync"), QStringLiteral("--last"), QStringLiteral("--dry-run")}).exitCode, 2);
    // --last before any logged run is a failure (code 1), not a usage error.
    const CliRun noRun = run({QStringLiteral("hr-sync"), QStringLiteral("--last")});
    EXPECT_EQ(noRun.exitCode, 1);
    EXPECT_EQ(noRun.err.trimmed(), QStringLiteral("No HR feed run has been logged yet"));
}

INSTANTIATE_TEST_SUITE_P(Backends, HrSyncCommandTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

} // namespace
