// The nightly HR feed on a large SQLite site: N card-holders, each linked in
// the HR link table and holding a card, against a CSV feed of the same
// people in which 1 % change (0.4 % a department, 0.3 % new people, 0.3 %
// left out: leavers). It prints the time to read the feed, to compute the
// plan, to apply it (one audited transaction, the HR link, the leavers'
// cards emptied and every changed card recompiled), the whole run, and the
// plan of a second, identical run (which must find nothing to do).
//
//   hrsync_bench [CARD_HOLDERS]   (default 100000)

#include "cardholders/hrfeedrun.h"
#include "frame/appcontext.h"
#include "frame/connections.h"
#include "frame/login.h"
#include "frame/site/sitecreator.h"
#include "stderrnotifier.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

using namespace qorid;
using qorid::bench::StderrNotifier;

namespace {

// One stream serves both the figures and the error messages, all on stdout.
QTextStream out(stdout);

// Card-holder i has staff number 100000 + i, so i = 0 gives "100000". The new starters in the feed
// use count + i, which lies past every existing card-holder.
QString staffNo(int i) { return QString::number(100000 + i); }

// Prepared inserts of every row in one transaction.
Status insertRows(const Database &db, const QString &statement, int count, const std::function<QVariantList(int)> &row)
{
    // The whole batch runs inside one inTransaction call. The statement is prepared once and
    // executed per row, and the first failing prepare or exec returns its error text. row(i) must
    // give its values in the order of the statement's placeholders.
    return db.inTransaction([&]() -> Status {
        QSqlQuery insert(db.handle());
        if (!insert.prepare(statement))
            return makeError(insert.lastError().text());
        for (int i = 0; i < count; ++i) {
            for (const QVariant &value : row(i))
                insert.addBindValue(value);
            if (!insert.exec())
                return makeError(insert.lastError().text());
        }
        return Status::success();
    });
}

Status populate(AppContext &context, int count)
{
    // i % 20 is the same department the feed gives unchanged rows. Only the rows writeFeed marks
    // as moved therefore differ.
    const auto department = [](int i) { return QStringLiteral("Dept %1").arg(i % 20); };
    // The three tables are filled in order: master, then the HR link table, then the card table.
    // Each is filled in its own transaction, and filling stops at the first table that fails.
    if (Status done =
            insertRows(context.global().connection(ConnectionId::EmployeeID),
                       QStringLiteral("insert into master (StaffNo, Surname, Forenames, Department, absClass) values (?, ?, ?, ?, ?)"), count,
                       [&](int i) -> QVariantList {
                           // The forename uses i % 97, as the feed does, so names never count as
                           // changes.
                           return {staffNo(i), QStringLiteral("Surname%1").arg(i), QStringLiteral("Forename%1").arg(i % 97), department(i),
                                   QStringLiteral("Current")};
                       });
        !done)
        return done;
    if (Status done = insertRows(context.global().connection(ConnectionId::GlobalIDHR),
                                 QStringLiteral("insert into T_HRLNK (STAFFNO, AFORENAMES, ASURNAME) values (?, ?, ?)"), count,
                                 [&](int i) -> QVariantList {
                                     return {staffNo(i), QStringLiteral("Forename%1").arg(i % 97), QStringLiteral("Surname%1").arg(i)};
                                 });
        !done)
        return done;
    return insertRows(context.global().connection(ConnectionId::GlobalProd),
                      QStringLiteral("insert into CONTROLLER_EMP_INFO (EMP_NUM, STAFFNO, NAME, aAccGroup) values (?, ?, ?, ?)"), count,
                      [&](int i) -> QVariantList {
                          // EMP_NUM is the staff number padded to eight characters: "100000"
                          // becomes "00100000".
                          return {staffNo(i).rightJustified(8, QLatin1Char('0')), staffNo(i), QStringLiteral("Surname%1").arg(i), QString()};
                      });
}

// The feed: every card-holder, with 1 % of them changed, added or left out.
Status writeFeed(const QString &path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return makeError(file.errorString());
    QByteArray csv = "Staff No;First name;Last name;Dept\r\n";
    // Rows are grouped by i % 1000. Places 0 to 2 are left out of the feed (leavers), places 3 to
    // 6 get a new department, and the rest are unchanged. With 100000 card-holders this gives 300
    // leavers, 400 updates and then 300 new starters, so the feed again has 100000 rows.
    const int step = 1000; // per thousand: 4 changed, 3 left out, 3 added
    for (int i = 0; i < count; ++i) {
        const int place = i % step;
        if (place < 3)
            continue;
        QString department = QStringLiteral("Dept %1").arg(i % 20);
        // "Moved n" never equals any "Dept n", so each of these rows is a certain update.
        if (place < 7)
            department = QStringLiteral("Moved %1").arg(i % 7);
        // The file is semicolon-separated with CRLF line ends. Its header names are the ones
        // keyColumn and the mappings refer to in main.
        csv += QStringLiteral("%1;Forename%2;Surname%3;%4\r\n").arg(staffNo(i)).arg(i % 97).arg(i).arg(department).toUtf8();
    }
    // Integer division: fewer than 334 card-holders gives no new starters (333 * 3 / 1000 = 0).
    for (int i = 0; i < count * 3 / step; ++i)
        csv += QStringLiteral("%1;New%2;Starter%2;Dept 1\r\n").arg(staffNo(count + i)).arg(i).toUtf8();
    // A short write or a failed flush is reported with the file's error text.
    if (file.write(csv) != csv.size() || !file.flush())
        return makeError(file.errorString());
    return Status::success();
}

// Converts nanoseconds to fractional milliseconds, so phases under 1 ms still show.
double msSince(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e6; }

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // A non-numeric argument gives 0 card-holders.
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    // QTemporaryDir replaces the XXXXXX with a unique name and removes the tree when main returns.
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/qorid-hrsync-bench-XXXXXX"));
    SiteOptions options;
    options.configDir = root.filePath(QStringLiteral("config"));
    options.dataDir = root.filePath(QStringLiteral("data"));
    options.adminUser = QStringLiteral("ADMIN");
    options.adminPassword = QStringLiteral("bench");
    if (const auto created = createSite(options); !created) {
        out << "site: " << created.error() << Qt::endl;
        return 1;
    }
    const Settings settings(options.configDir);
    StderrNotifier notifier;
    // The context runs as the administrator the site was created with.
    AppContext context(settings, notifier, checkLogin(settings, options.adminUser, options.adminPassword).value());
    if (const Status modules = context.createDataModules(); !modules) {
        out << "data modules: " << modules.error() << Qt::endl;
        return 1;
    }
    if (Status filled = populate(context, count); !filled) {
        out << "card-holders: " << filled.error() << Qt::endl;
        return 1;
    }
    const QString feedPath = root.filePath(QStringLiteral("feed.csv"));
    if (Status written = writeFeed(feedPath, count); !written) {
        out << "feed: " << written.error() << Qt::endl;
        return 1;
    }

    // keyColumn matches the feed header "Staff No". Each mapping pairs a feed column with the
    // master column it fills.
    HrSyncOptions syncOptions;
    syncOptions.keyColumn = QStringLiteral("Staff No");
    syncOptions.mappings = {{QStringLiteral("First name"), QStringLiteral("Forenames")},
                            {QStringLiteral("Last name"), QStringLiteral("Surname")},
                            {QStringLiteral("Dept"), QStringLiteral("Department")}};
    const HrFeedRun run(context, syncOptions);
    const HrFeedSource source{feedPath, {}, {}};

    // The whole-run timer spans reading, planning and applying, but not the second run. The step
    // timer is restarted for each phase.
    QElapsedTimer whole;
    whole.start();
    QElapsedTimer step;
    step.start();
    const auto feed = readHrFeed(source);
    // The time is taken before the result is checked, so a failed read is still timed.
    const double readMs = msSince(step);
    if (!feed) {
        out << "read: " << feed.error() << Qt::endl;
        return 1;
    }
    step.restart();
    const auto plan = run.plan(*feed);
    const double planMs = msSince(step);
    if (!plan) {
        out << "plan: " << plan.error() << Qt::endl;
        return 1;
    }
    step.restart();
    // The plan applied is the one just computed from this feed.
    const auto applied = run.apply(*plan, source.name());
    const double applyMs = msSince(step);
    const double wholeMs = msSince(whole);
    if (!applied) {
        out << "apply: " << applied.error() << Qt::endl;
        return 1;
    }
    // Problems reported by apply are listed but do not change the exit status.
    for (const QString &problem : applied->problems)
        out << "problem: " << problem << Qt::endl;

    step.restart();
    // The second run reads the file again and plans it against the database as apply left it. Its
    // time covers both the read and the plan.
    const auto again = run.plan(*readHrFeed(source));
    const double againMs = msSince(step);

    // The added, updated and leaver counts come from the first plan; with the default size they
    // are 300, 400 and 300.
    out << QStringLiteral("%1 card-holders, feed of %2 rows: %3 added, %4 updated, %5 leavers")
               .arg(count)
               .arg(plan->feedRows)
               .arg(plan->count(ChangeAction::Add))
               .arg(plan->count(ChangeAction::Update))
               .arg(plan->count(ChangeAction::Leaver))
        << Qt::endl;
    out << QStringLiteral("read %1 ms, plan %2 ms, apply %3 ms (audited save, HR link, cards); whole run %4 ms (target 10000)")
               .arg(readMs, 0, 'f', 0)
               .arg(planMs, 0, 'f', 0)
               .arg(applyMs, 0, 'f', 0)
               .arg(wholeMs, 0, 'f', 0)
        << Qt::endl;
    // -1 stands for a second plan that failed.
    out << QStringLiteral("second identical run: read and plan %1 ms, %2 changes (must be 0)")
               .arg(againMs, 0, 'f', 0)
               .arg(again ? int(again->changes.size()) : -1)
        << Qt::endl;
    // The exit status is 0 only if the second plan succeeded and found nothing to do. That shows
    // apply brought the database fully in line with the feed.
    return again && again->isEmpty() ? 0 : 1;
}
