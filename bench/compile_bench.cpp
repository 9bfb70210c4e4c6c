// The access compilation on a synthetic site: N cards over T templates, each
// template with U units or unit groups and a rule of R lines.
//
// For every back end it prints the rows written per second, and measures, in
// the same run and on the same database, the practical limit the compilation
// is compared with: how long the database itself needs to insert the same
// rows in one transaction (SQLite from prepared statements, Firebird with
// "insert ... select" from a copy of the rows on the server).
//
//   compile_bench [--cards N] [--templates T] [--entries U] [--rule-lines R]
//                 [--backends sqlite,firebird-embedded,firebird-server]
//                 [--batch-rows B] [--no-portable] [--no-partial]
//                 [--without-card-indexes]
//
// Then, unless --no-partial: one transaction's commit (the floor of any
// durable change), one card's change compiled alone (median and maximum of
// 100 changes), and a template used by 1 % of the cards changed and its
// cards compiled alone, beside the whole compilation.
// --without-card-indexes drops the indexes that find a card's compiled rows
// first, to show what they cost the whole compilation.
//
// The Firebird server is used when QORID_TEST_FB_SERVER names its host (user
// and password from ISC_USER and ISC_PASSWORD).

#include "access/accesscompiler.h"
#include "access/syntheticsite.h"
#include "frame/appcontext.h"
#include "frame/controllerindexes.h"
#include "frame/site/sitecreator.h"
#include "platform/db/firebirdadmin.h"
#include "stderrnotifier.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace qorid;
using qorid::bench::StderrNotifier;

namespace {

// Times the access compilation for each chosen back end on a freshly created synthetic site, then
// compares it with the database inserting the same rows by itself. benchBackend creates the site,
// fills it, and compiles twice: once into empty tables and once replacing their content. The
// second run's row count and time are passed on to the limit measurement and to the partial
// measurements. Those measurements run in order on the same connection and the same compiled
// content. main reads the options into a SyntheticSiteShape and two file-level settings, and these
// settle every later compilation.
QTextStream out(stdout);

// Peak resident memory since the last reset, in MiB (Linux).
void resetPeakMemory()
{
    // Writing "5" to this Linux file resets the peak resident size (VmHWM), so a later read of
    // VmHWM covers only what follows. Where the file cannot be opened, nothing is reset.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Finds the status line that starts with the field name and a colon, and converts its first number
// from kB to MiB: "VmRSS:   204800 kB" gives 200.0. Any failure or missing field gives 0.
double memoryMiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// Pads the columns so the rows line up. Rows per second is rows / seconds, truncated: 1200000 rows
// in 4.00 s prints 300000. A zero time prints 0 instead of dividing.
void printRow(const QString &backend, const QString &what, qint64 rows, double seconds, const QString &note = {})
{
    out << QStringLiteral("%1 %2 %3 rows %4 s %5 rows/s %6")
               .arg(backend, -18)
               .arg(what, -40)
               .arg(rows, 8)
               .arg(seconds, 7, 'f', 2)
               .arg(seconds > 0 ? qint64(double(rows) / seconds) : 0, 9)
               .arg(note)
        << Qt::endl;
}

// A back end to measure. The kind chooses between the SQLite and Firebird paths, and a non-empty
// server makes it the Firebird server rather than embedded.
struct Backend {
    QString name;
    BackendKind kind = BackendKind::Standard;
    QString server;
};

// --- the practical limit on SQLite ------------------------------------------

struct StoredRow {
    // The fixed arrays hold at most ten columns per row. The ACCCTL select in measureSqliteLimit
    // reads exactly ten, so any wider select would overrun them.
    QByteArray texts[10];
    qint64 integers[10] = {};
    bool isInteger[10] = {};
    int columns = 0;
};

// Reads every row of the select into memory before timing starts, so the limit measures only the
// inserts. A column whose type is integer keeps its value as a number, and every other column is
// copied as text bytes.
std::vector<StoredRow> readRows(sqlite3 *db, const char *select)
{
    std::vector<StoredRow> rows;
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, select, -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        StoredRow row;
        row.columns = sqlite3_column_count(statement);
        for (int i = 0; i < row.columns; ++i) {
            row.isInteger[i] = sqlite3_column_type(statement, i) == SQLITE_INTEGER;
            if (row.isInteger[i])
                row.integers[i] = sqlite3_column_int64(statement, i);
            else
                row.texts[i] = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(statement, i)), sqlite3_column_bytes(statement, i));
        }
        // The loop ends on the first step that does not return a row, whether because of the end
        // of the result or an error.
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    return rows;
}

// Binds each row's columns to positions 1..columns and steps once per row. SQLITE_STATIC tells
// SQLite not to copy the text, so the row vector must outlive the statement, which it does here.
bool insertRows(sqlite3 *db, const QString &insert, const std::vector<StoredRow> &rows)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, insert.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        return false;
    bool ok = true;
    for (const StoredRow &row : rows) {
        for (int i = 0; i < row.columns; ++i) {
            if (row.isInteger[i])
                sqlite3_bind_int64(statement, i + 1, row.integers[i]);
            else
                sqlite3_bind_text(statement, i + 1, row.texts[i].constData(), int(row.texts[i].size()), SQLITE_STATIC);
        }
        // The step comes first in the expression, so every row is still attempted after a failure,
        // and the first failure keeps the result false.
        ok = sqlite3_step(statement) == SQLITE_DONE && ok;
        // The statement is reset so that it can be stepped again with the next row's bindings.
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    return ok;
}

// The same rows, inserted by SQLite alone: delete both tables, insert every
// row from two prepared statements, commit; one transaction.
void measureSqliteLimit(const Database &database, qint64 compileRows, double compileSeconds)
{
    // Qt's SQLite driver hands out its sqlite3 pointer inside a QVariant. This reads that pointer
    // so the inserts bypass Qt's SQL layer.
    sqlite3 *db = *static_cast<sqlite3 *const *>(database.handle().driver()->handle().constData());
    const std::vector<StoredRow> clkEmp = readRows(db,
                                                   "select EMP_NUM, STAFFNO, IKEY, CONTROLLER_NUM, READER_SIDE_RIGHTS, "
                                                   "IACCESSLEVEL, AACCESSLEVEL from CLKEMP");
    const std::vector<StoredRow> accCtl = readRows(db,
                                                   "select EMP_NUM, STAFFNO, IKEY, CONTROLLER_NUM, READER_SIDE_RIGHTS, "
                                                   "ADAYOFWEEK, LALLDAY, TSTART, TEND, LPINREQ from ACCCTL");
    // Only what follows is timed: the two deletes, both insert loops and the commit, all in one
    // immediate transaction.
    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "delete from CLKEMP", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "delete from ACCCTL", nullptr, nullptr, nullptr);
    const bool ok = insertRows(db, clkEmpInsertStatement(), clkEmp) && insertRows(db, accCtlInsertStatement(), accCtl);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const qint64 rows = qint64(clkEmp.size() + accCtl.size());
    printRow(QStringLiteral("sqlite"), QStringLiteral("limit: prepared inserts, 1 transaction"), rows, seconds,
             ok ? QString() : QStringLiteral("(inserts failed)"));
    // The ratio is printed only when the limit wrote exactly as many rows as the compilation. For
    // example, 12.0 s compiling against 3.0 s inserting prints "4.00x".
    if (rows == compileRows && seconds > 0)
        out << QStringLiteral("%1 compilation / limit: %2x").arg(QStringLiteral("sqlite"), -18).arg(compileSeconds / seconds, 0, 'f', 2) << Qt::endl;
}

// --- the practical limit on Firebird ----------------------------------------

// The same rows, inserted by the Firebird server alone. Copies of the rows the
// compilation wrote are kept in two tables of the server first; then, timed,
// one transaction deletes both compiled tables and fills them again with
// "insert ... select" from the copies, in IKEY order: nothing crosses the
// connection but the statements.
void measureFirebirdLimit(const Backend &backend, const Database &database, qint64 compileRows, double compileSeconds)
{
    // The same column lists serve both for making the copies and for refilling the compiled
    // tables, so the columns stay in the same order.
    const QString clkEmpColumns = QStringLiteral("EMP_NUM, STAFFNO, IKEY, CONTROLLER_NUM, READER_SIDE_RIGHTS, IACCESSLEVEL, AACCESSLEVEL");
    const QString accCtlColumns =
        QStringLiteral("EMP_NUM, STAFFNO, IKEY, CONTROLLER_NUM, READER_SIDE_RIGHTS, ADAYOFWEEK, LALLDAY, TSTART, TEND, LPINREQ");
    // The copy tables are created and filled before the timer starts. If the tables cannot be
    // created, that failed status is carried on and reported as a failed copy.
    const Status made = database.executeSchemaChanges(
        {QStringLiteral("create table BENCH_CLKEMP (EMP_NUM varchar(20), STAFFNO varchar(20), IKEY integer, CONTROLLER_NUM integer, "
                        "READER_SIDE_RIGHTS varchar(100), IACCESSLEVEL integer, AACCESSLEVEL varchar(50))"),
         QStringLiteral("create table BENCH_ACCCTL (EMP_NUM varchar(20), STAFFNO varchar(20), IKEY integer, CONTROLLER_NUM integer, "
                        "READER_SIDE_RIGHTS varchar(100), ADAYOFWEEK varchar(20), LALLDAY varchar(5), TSTART timestamp, TEND timestamp, "
                        "LPINREQ varchar(5))")});
    // Both copies are made in one transaction, and a failure in the first stops the second.
    const Status copied = made ? database.inTransaction([&]() -> Status {
        if (Status done = database.execute(SqlQuery(QStringLiteral("insert into BENCH_CLKEMP (%1) select %1 from CLKEMP").arg(clkEmpColumns))); !done)
            return done;
        return database.execute(SqlQuery(QStringLiteral("insert into BENCH_ACCCTL (%1) select %1 from ACCCTL").arg(accCtlColumns)));
    })
                               : made;
    if (!copied) {
        out << backend.name << ": the copies for the limit could not be made: " << copied.error() << Qt::endl;
        return;
    }
    // The timed transaction deletes both compiled tables and refills them from the copies. A
    // failure stops the remaining statements.
    QElapsedTimer timer;
    timer.start();
    const Status inserted = database.inTransaction([&]() -> Status {
        const QStringList statements = {
            QStringLiteral("delete from CLKEMP"),
            QStringLiteral("delete from ACCCTL"),
            QStringLiteral("insert into CLKEMP (%1) select %1 from BENCH_CLKEMP order by IKEY").arg(clkEmpColumns),
            QStringLiteral("insert into ACCCTL (%1) select %1 from BENCH_ACCCTL order by IKEY").arg(accCtlColumns),
        };
        for (const QString &statement : statements) {
            if (Status done = database.execute(SqlQuery(statement)); !done)
                return done;
        }
        return Status::success();
    });
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // The row count shown is the compilation's, not one counted here, and the ratio is printed
    // whenever the transaction succeeded.
    printRow(backend.name, QStringLiteral("limit: insert ... select on the server"), compileRows, seconds,
             inserted ? QString() : QStringLiteral("(failed: %1)").arg(inserted.error()));
    if (inserted && seconds > 0)
        out << QStringLiteral("%1 compilation / limit: %2x").arg(backend.name, -18).arg(compileSeconds / seconds, 0, 'f', 2) << Qt::endl;
    // The rows replaced here are collected now, untimed, as the compilation
    // collects those it replaces: else the measurements that follow would
    // meet the server's collector at work on them.
    for (const char *table : {"CLKEMP", "ACCCTL"})
        if (const auto counted = database.scalar(SqlQuery(QStringLiteral("select count(*) from %1").arg(QLatin1String(table)))); !counted)
            out << backend.name << ": " << counted.error() << Qt::endl;
    // The copy tables are dropped after the untimed collection, so later measurements run on the
    // site's own tables only.
    if (Status dropped = database.executeSchemaChanges({QStringLiteral("drop table BENCH_CLKEMP"), QStringLiteral("drop table BENCH_ACCCTL")});
        !dropped)
        out << backend.name << ": " << dropped.error() << Qt::endl;
}

// --- one card, one template ---------------------------------------------------

double median(std::vector<double> values)
{
    // For an even count this returns the upper of the two middle values: of 100 sorted times it
    // returns the 51st.
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Prints the median and the maximum in milliseconds with one decimal. An empty list prints 0 for
// both and a count of 0.
void printTimes(const QString &backend, const QString &what, const std::vector<double> &milliseconds, const QString &note = {})
{
    out << QStringLiteral("%1 %2 median %3 ms, max %4 ms over %5 %6")
               .arg(backend, -18)
               .arg(what, -40)
               .arg(median(milliseconds), 0, 'f', 1)
               .arg(milliseconds.empty() ? 0.0 : *std::max_element(milliseconds.begin(), milliseconds.end()), 0, 'f', 1)
               .arg(milliseconds.size())
               .arg(note)
        << Qt::endl;
}

// Pads to eight digits, so card 42 is "00000042". syntheticTemplate(7) likewise gives "Template
// 007".
QString syntheticCard(qint64 n) { return QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0')); }
QString syntheticTemplate(int n) { return QStringLiteral("Template %1").arg(n, 3, 10, QLatin1Char('0')); }

// The floor of any change that must be durable: one transaction changing
// one row, committed, on a connection of its own.
void measureCommit(const Backend &backend, const Database &globalProd)
{
    // A connection of its own, opened with the same spec, so the commit is timed apart from the
    // compiler's connection.
    Database writing(QStringLiteral("bench-commit"));
    if (Status opened = writing.open(globalProd.spec()); !opened) {
        out << backend.name << ": " << opened.error() << Qt::endl;
        return;
    }
    std::vector<double> times;
    // Updates cards 1 to 100, one committed transaction each. An update that matches no row is
    // still committed and timed.
    for (int i = 0; i < 100; ++i) {
        QElapsedTimer timer;
        timer.start();
        const Status done = writing.inTransaction([&] {
            return writing.execute(SqlQuery(QStringLiteral("update CONTROLLER_EMP_INFO set IN_OUT = 0 where EMP_NUM = ?"), {syntheticCard(1 + i)}));
        });
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        // The failing sample is already recorded, but the function returns before printing
        // anything.
        if (!done) {
            out << backend.name << ": " << done.error() << Qt::endl;
            return;
        }
    }
    printTimes(backend.name, QStringLiteral("one transaction's commit (the floor)"), times);
}

// 100 cards given another template, each compiled alone as the Employee
// Access window does when the row is left (the template's save not timed).
void measureOneCard(const Backend &backend, const Database &globalProd, const SyntheticSiteShape &shape)
{
    // The compiler is made once and reused for all 100 changes, and only compileCards is timed.
    AccessCompiler compiler(globalProd);
    SilentProgress progress;
    std::vector<double> times;
    qint64 rows = 0;
    for (int i = 0; i < 100; ++i) {
        // Multiplying by 7919 spreads the 100 picks over the site. With 10000 cards, i = 3 gives
        // 23757 % 10000 = 3757, so card "00003758".
        const QString card = syntheticCard(1 + (qint64(i) * 7919) % shape.cards);
        // The template is picked the same way: with 50 templates, i = 4 gives 52 % 50 = 2, so
        // "Template 003". The max(1, ...) avoids dividing by zero when there are no templates.
        const QString chosen = syntheticTemplate(1 + (i * 13) % std::max(1, shape.templates));
        // The reassignment is saved before the timer starts, so only the compilation of that card
        // is measured.
        if (Status saved =
                globalProd.execute(SqlQuery(QStringLiteral("update CONTROLLER_EMP_INFO set aAccGroup = ? where EMP_NUM = ?"), {chosen, card}));
            !saved) {
            out << backend.name << ": " << saved.error() << Qt::endl;
            return;
        }
        QElapsedTimer timer;
        timer.start();
        const CompileOutcome outcome = compiler.compileCards({card}, progress);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!outcome.done()) {
            out << backend.name << ": " << outcome.error << Qt::endl;
            return;
        }
        // Counts of both compiled tables are summed over the 100 cards. The note divides the sum
        // by the number of samples to give rows per card.
        rows += outcome.counts.clkEmpRows + outcome.counts.accCtlRows;
    }
    printTimes(backend.name, QStringLiteral("one card's change, compiled alone"), times,
               QStringLiteral("(%1 rows written a card)").arg(rows / std::max<qint64>(1, qint64(times.size()))));
    // Of which: reading the access configuration, as every compilation does.
    std::vector<double> reading;
    // Times 20 reads of the access grids alone. These are the part of every compilation that does
    // not depend on how many cards it covers.
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer timer;
        timer.start();
        const auto grids = readAccessGrids(globalProd, progress);
        reading.push_back(double(timer.nsecsElapsed()) / 1e6);
        // A failed read ends the function silently, and nothing is printed for this part.
        if (!grids)
            return;
    }
    printTimes(backend.name, QStringLiteral("  of which reading the configuration"), reading);
}

// A template used by 1 % of the cards (a copy of the first, given to every
// hundredth card) changed, and its cards compiled as the console does when
// the template editor closes; beside it, the whole compilation.
void measureOnePercentTemplate(const Backend &backend, const Database &globalProd, const SyntheticSiteShape &shape, double wholeSeconds)
{
    // The new template copies the first template's row under this name. Every hundredth card, from
    // card 1 on, is given it, so 10000 cards give 100 cards: 1, 101, 201 and so on.
    const QString name = QStringLiteral("Bench One Percent");
    const Status prepared = globalProd.inTransaction([&]() -> Status {
        if (Status copied = globalProd.execute(
                SqlQuery(QStringLiteral("insert into AccGroup (aGroupName, aType, aTypename, iRuleid, iacctype, aaccName, ldefault, iportnum) "
                                        "select ?, aType, aTypename, iRuleid, iacctype, aaccName, ldefault, iportnum from AccGroup "
                                        "where aGroupName = ?"),
                         {name, syntheticTemplate(1)}));
            !copied)
            return copied;
        for (qint64 card = 1; card <= shape.cards; card += 100) {
            if (Status given = globalProd.execute(
                    SqlQuery(QStringLiteral("update CONTROLLER_EMP_INFO set aAccGroup = ? where EMP_NUM = ?"), {name, syntheticCard(card)}));
                !given)
                return given;
        }
        return Status::success();
    });
    if (!prepared) {
        out << backend.name << ": " << prepared.error() << Qt::endl;
        return;
    }
    // A whole compilation first brings the compiled tables in line with the reassignment.
    // Otherwise the timed run would also have to absorb that change.
    AccessCompiler compiler(globalProd);
    SilentProgress progress;
    if (const CompileOutcome settled = compiler.compile(progress); !settled.done()) {
        out << backend.name << ": " << settled.error << Qt::endl;
        return;
    }
    // The snapshot taken before the change is what compileChangedConfiguration compares against to
    // find which cards the change touches.
    const auto before = readAccessSnapshot(globalProd, progress);
    if (!before) {
        out << backend.name << ": " << before.error() << Qt::endl;
        return;
    }
    // Only the copied template's type and name change, so only the cards holding it differ from
    // the snapshot.
    if (Status changed =
            globalProd.execute(SqlQuery(QStringLiteral("update AccGroup set iacctype = 2, aaccName = 'Time & Access' where aGroupName = ?"), {name}));
        !changed) {
        out << backend.name << ": " << changed.error() << Qt::endl;
        return;
    }
    QElapsedTimer timer;
    timer.start();
    const CompileOutcome outcome = compiler.compileChangedConfiguration(*before, progress);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!outcome.done()) {
        out << backend.name << ": " << outcome.error << Qt::endl;
        return;
    }
    // The note says whether the compiler kept to some cards or fell back to a whole run. The
    // percentage is seconds / wholeSeconds: 0.30 s against 12.0 s prints 2.5 %.
    printRow(backend.name, QStringLiteral("template of 1 % of the cards changed"), outcome.counts.clkEmpRows + outcome.counts.accCtlRows, seconds,
             QStringLiteral("%1 cards %2, %3 % of the whole compilation")
                 .arg(outcome.counts.cards)
                 .arg(outcome.scope == CompileScope::SomeCards ? QStringLiteral("alone") : QStringLiteral("(whole run)"))
                 .arg(wholeSeconds > 0 ? 100.0 * seconds / wholeSeconds : 0.0, 0, 'f', 1));
}

// --- one back end ------------------------------------------------------------

struct Run {
    // The outcome of one compilation and its wall-clock time in seconds.
    CompileOutcome outcome;
    double seconds = 0;
};

// Starts at the writer's own default batch size, and main may replace it from --batch-rows before
// any back end is measured.
int g_batchRows = WriterOptions().batchRows;
bool g_withoutCardIndexes = false;

// Builds the options from the file-level batch size and rowsInDatabase, then times only compile().
// Constructing the compiler is outside the timer.
Run compileOnce(const Database &globalProd, WriterKind writer, bool rowsInDatabase = true)
{
    CompileOptions options;
    options.writer = writer;
    options.writerOptions.batchRows = g_batchRows;
    options.writerOptions.rowsInDatabase = rowsInDatabase;
    AccessCompiler compiler(globalProd, options);
    SilentProgress progress;
    QElapsedTimer timer;
    timer.start();
    Run run;
    run.outcome = compiler.compile(progress);
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    return run;
}

bool benchBackend(const Backend &backend, const SyntheticSiteShape &shape, bool withPortable, bool withPartial)
{
    // The temporary folder and the site inside it are removed when this function returns.
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/qorid-bench-XXXXXX"));
    SiteOptions site;
    site.configDir = root.path() + QStringLiteral("/config");
    site.dataDir = root.path() + QStringLiteral("/data");
    site.adminUser = QStringLiteral("BENCH");
    site.adminPassword = QStringLiteral("bench password");
    site.backend = backend.kind;
    site.server = backend.server;
    // For a server, the user comes from ISC_USER, with SYSDBA if unset, and the password from
    // ISC_PASSWORD.
    if (!backend.server.isEmpty()) {
        site.serverUser = qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA"));
        site.serverPassword = qEnvironmentVariable("ISC_PASSWORD");
        // The server runs as its own user and writes the database folders.
        const auto open = QFileDevice::Permissions(0x7777);
        QFile::setPermissions(root.path(), open);
        // The folders are made and opened to everyone before createSite runs, so that the server's
        // own user can create its database files in them.
        for (const char *folder : {"data", "data/system", "data/system/tables", "data/system/tables/employee", "data/central"}) {
            QDir().mkpath(root.path() + QLatin1Char('/') + QLatin1String(folder));
            QFile::setPermissions(root.path() + QLatin1Char('/') + QLatin1String(folder), open);
        }
    }
    const auto created = createSite(site);
    if (!created) {
        out << backend.name << ": the site could not be created: " << created.error() << Qt::endl;
        return false;
    }
    bool ok = true;
    {
        StderrNotifier notifier;
        auto user = checkLogin(Settings(site.configDir), site.adminUser, site.adminPassword);
        if (!user) {
            out << backend.name << ": " << user.error() << Qt::endl;
            return false;
        }
        AppContext context(Settings(site.configDir), notifier, *user);
        if (Status modules = context.createDataModules(); !modules) {
            out << backend.name << ": " << modules.error() << Qt::endl;
            return false;
        }
        const Database &globalProd = context.global().connection(ConnectionId::GlobalProd);
        // The indexes are dropped before the site is generated and compiled, so every later
        // measurement in this run runs without them.
        if (g_withoutCardIndexes) {
            // For comparison: the whole compilation without the indexes a
            // compilation of some cards needs.
            QStringList drops;
            for (const IndexStatement &index : controllerIndexStatements(globalProd.kind()))
                drops << QStringLiteral("drop index %1").arg(index.name);
            if (Status dropped = globalProd.executeSchemaChanges(drops); !dropped)
                out << backend.name << ": " << dropped.error() << Qt::endl;
        }

        QElapsedTimer timer;
        timer.start();
        const auto generated = generateSyntheticSite(globalProd, shape);
        if (!generated) {
            out << backend.name << ": " << generated.error() << Qt::endl;
            return false;
        }
        out << QStringLiteral("%1 synthetic site: %2 cards, %3 templates x %4 entries, rules of %5 lines (%6 s)")
                   .arg(backend.name, -18)
                   .arg(shape.cards)
                   .arg(shape.templates)
                   .arg(shape.entriesPerTemplate)
                   .arg(shape.ruleLines)
                   .arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1)
            << Qt::endl;

        Run last;
        // The first pass writes into empty tables and the second replaces what the first wrote.
        // `last` keeps the second run, which the limit and the partial measurements are compared
        // with.
        for (const QString &what : {QStringLiteral("compile (tables empty)"), QStringLiteral("compile (replacing content)")}) {
            // The resident size before and the peak after, since the reset, give the extra memory
            // this compilation needed at its highest.
            const double residentBefore = memoryMiB("VmRSS");
            resetPeakMemory();
            last = compileOnce(globalProd, WriterKind::Native);
            if (!last.outcome.done()) {
                out << backend.name << ": " << last.outcome.error << Qt::endl;
                return false;
            }
            const qint64 rows = last.outcome.counts.clkEmpRows + last.outcome.counts.accCtlRows;
            printRow(backend.name, what, rows, last.seconds,
                     QStringLiteral("CLKEMP %1, ACCCTL %2, peak memory +%3 MiB")
                         .arg(last.outcome.counts.clkEmpRows)
                         .arg(last.outcome.counts.accCtlRows)
                         .arg(memoryMiB("VmHWM") - residentBefore, 0, 'f', 1));
            // A count that differs from what the generator predicted marks the back end as failed,
            // but the measurements still go on.
            if (last.outcome.counts.clkEmpRows != generated->expectedClkEmpRows || last.outcome.counts.accCtlRows != generated->expectedAccCtlRows) {
                out << backend.name << ": unexpected row counts" << Qt::endl;
                ok = false;
            }
        }
        // On Firebird, a third run makes the writer send every row over the connection rather than
        // have them built in the database. A failure here is printed but does not fail the back
        // end.
        if (backend.kind == BackendKind::InterBase) {
            const Run sent = compileOnce(globalProd, WriterKind::Native, false);
            printRow(backend.name, QStringLiteral("compile sending every row"), sent.outcome.counts.clkEmpRows + sent.outcome.counts.accCtlRows,
                     sent.seconds, sent.outcome.done() ? QStringLiteral("(for comparison)") : sent.outcome.error);
        }
        // The portable writer's run is for comparison only: its outcome does not change the
        // result.
        if (withPortable) {
            const Run portable = compileOnce(globalProd, WriterKind::Portable);
            printRow(backend.name, QStringLiteral("compile through Qt's SQL layer"),
                     portable.outcome.counts.clkEmpRows + portable.outcome.counts.accCtlRows, portable.seconds,
                     portable.outcome.done() ? QStringLiteral("(for comparison)") : portable.outcome.error);
        }
        const qint64 lastRows = last.outcome.counts.clkEmpRows + last.outcome.counts.accCtlRows;
        // The standard kind is SQLite, and everything else here is Firebird, embedded or server.
        if (backend.kind == BackendKind::Standard)
            measureSqliteLimit(globalProd, lastRows, last.seconds);
        else
            measureFirebirdLimit(backend, globalProd, lastRows, last.seconds);
        // These run after the limit, which refilled the compiled tables with the same rows, so
        // they start from a complete compilation.
        if (withPartial) {
            measureCommit(backend, globalProd);
            measureOneCard(backend, globalProd, shape);
            measureOnePercentTemplate(backend, globalProd, shape, last.seconds);
        }
    }
    // Only server databases are dropped here, by every path ending in ".fdb" that createSite
    // reported. Embedded and SQLite files go with the temporary folder.
    if (!backend.server.isEmpty()) {
        for (const QString &path : *created) {
            if (path.endsWith(QLatin1String(".fdb")))
                if (Status dropped = dropFirebirdDatabase(site.server, path, site.serverUser, site.serverPassword); !dropped)
                    qWarning("Could not drop %s: %s", qUtf8Printable(path), qUtf8Printable(dropped.error()));
        }
    }
    return ok;
}

// Returns the value after the flag, or the fallback if the flag is absent or last. A value that is
// not a number gives 0: "--cards x" sets 0 cards.
int intOption(const QStringList &args, const QString &name, int fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    SyntheticSiteShape shape;
    shape.cards = intOption(args, QStringLiteral("--cards"), shape.cards);
    shape.templates = intOption(args, QStringLiteral("--templates"), shape.templates);
    shape.entriesPerTemplate = intOption(args, QStringLiteral("--entries"), shape.entriesPerTemplate);
    shape.ruleLines = intOption(args, QStringLiteral("--rule-lines"), shape.ruleLines);
    g_batchRows = intOption(args, QStringLiteral("--batch-rows"), g_batchRows);
    const bool withPortable = !args.contains(QStringLiteral("--no-portable"));
    const bool withPartial = !args.contains(QStringLiteral("--no-partial"));
    g_withoutCardIndexes = args.contains(QStringLiteral("--without-card-indexes"));
    const qsizetype backendsAt = args.indexOf(QStringLiteral("--backends"));
    // Without --backends, SQLite and the Firebird server are measured. The server is skipped if
    // QORID_TEST_FB_SERVER is unset.
    const QStringList wanted = backendsAt >= 0 && backendsAt + 1 < args.size()
        ? args.at(backendsAt + 1).split(QLatin1Char(','))
        : QStringList{QStringLiteral("sqlite"), QStringLiteral("firebird-server")};

    bool ok = true;
    // Writing `benchBackend(...) && ok` runs every back end even after one has failed, and the
    // exit code is 1 if any failed.
    for (const QString &name : wanted) {
        if (name == QLatin1String("sqlite")) {
            ok = benchBackend({name, BackendKind::Standard, {}}, shape, withPortable, withPartial) && ok;
        } else if (name == QLatin1String("firebird-embedded")) {
            ok = benchBackend({name, BackendKind::InterBase, {}}, shape, withPortable, withPartial) && ok;
        } else if (name == QLatin1String("firebird-server")) {
            const QString server = qEnvironmentVariable("QORID_TEST_FB_SERVER");
            if (server.isEmpty()) {
                out << QStringLiteral("%1 skipped: QORID_TEST_FB_SERVER names no server").arg(name, -18) << Qt::endl;
                continue;
            }
            ok = benchBackend({name, BackendKind::InterBase, server}, shape, withPortable, withPartial) && ok;
        } else {
            // An unknown name stops the run at once with exit code 2, even after earlier back ends
            // have been measured.
            out << "unknown back end " << name << Qt::endl;
            return 2;
        }
    }
    return ok ? 0 : 1;
}
