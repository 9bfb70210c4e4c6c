/*
 * Runs several workstation-sim processes (or batch printers, for "print") against one site at the
 * same time, then opens the site as its own logged-in user to compare what it holds with what the
 * processes printed. runTogether opens the site, reads a baseline for the operation, builds one
 * argument list per process and hands them to startAndWait, which starts every process before
 * waiting on any. One check per operation then fills in duplicates and lost in RunFigures from the
 * baseline, the site's current state and the printed lines. The baseline must be read before the
 * processes start, and the checks must run after all of them have ended.
 */
#include "workstation-sim/sharedsiterun.h"

#include "frame/appcontext.h"
#include "printing/issuenumbers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <memory>

namespace qorid::workstationsim {

namespace {

// Twenty minutes in milliseconds (1,200,000). The limit applies to each wait in turn, counted from
// when that wait starts.
constexpr int kProcessTimeoutMs = 20 * 60 * 1000;

// Drops every message and answers every question with no, so the inspecting context can run
// without a user.
class QuietNotifier final : public Notifier {
public:
    void inform(const QString &) override {}
    bool ask(const QString &) override { return false; }
    void reportError(const QString &) override {}
};

// The site as an inspector sees it, logged in beside the workstations.
struct SiteView {
    // Declared before context because AppContext is given a reference to it. Members are destroyed
    // in reverse order, so context goes first and never outlives its notifier.
    QuietNotifier notifier;
    std::unique_ptr<AppContext> context;

    const Database &db(ConnectionId id) const { return context->global().connection(id); }

    // Runs a statement that yields one value and returns it as a 64-bit integer. An error from
    // scalar is passed on unchanged.
    Result<qint64> number(ConnectionId id, const QString &statement) const
    {
        const auto value = db(id).scalar(SqlQuery(statement));
        if (!value)
            return makeError(value.error());
        return value->toLongLong();
    }
};

// Uses only the first line of the password file, trimmed. The SiteView is heap-allocated so the
// notifier's address stays fixed while the context holds it, even when the Result is moved.
Result<std::unique_ptr<SiteView>> openSite(const SiteLogin &login)
{
    QFile passwordFile(login.passwordFile);
    if (!passwordFile.open(QIODevice::ReadOnly))
        return makeError(QStringLiteral("%1: %2").arg(login.passwordFile, passwordFile.errorString()));
    const QString password = QString::fromUtf8(passwordFile.readLine()).trimmed();
    const Settings settings(login.configDir);
    auto user = checkLogin(settings, login.user, password);
    if (!user)
        return makeError(user.error());
    auto view = std::make_unique<SiteView>();
    view->context = std::make_unique<AppContext>(settings, view->notifier, *user);
    if (Status created = view->context->createDataModules(); !created)
        return makeError(created.error());
    return view;
}

struct ProcessOutput {
    // -1 marks a process that timed out or crashed. Only a normal exit replaces it with the real
    // code.
    int exitCode = -1;
    QStringList lines;
    QString errors;
};

// All processes are started first so they run concurrently. Outputs come back in the order of
// argumentLists, and standard output is read only after a process ends, with empty lines dropped.
std::vector<ProcessOutput> startAndWait(const QString &program, const std::vector<QStringList> &argumentLists)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QStringList &arguments : argumentLists) {
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->start(program, arguments);
    }
    std::vector<ProcessOutput> outputs;
    for (auto &process : processes) {
        ProcessOutput output;
        if (process->waitForFinished(kProcessTimeoutMs) && process->exitStatus() == QProcess::NormalExit)
            output.exitCode = process->exitCode();
        output.lines = QString::fromUtf8(process->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        output.errors = QString::fromUtf8(process->readAllStandardError()).trimmed();
        // For a timeout or crash, QProcess's own reason is appended in parentheses after whatever
        // the process wrote to stderr.
        if (output.exitCode == -1)
            output.errors += QStringLiteral(" (%1)").arg(process->errorString());
        outputs.push_back(std::move(output));
    }
    return outputs;
}

QStringList allLines(const std::vector<ProcessOutput> &outputs)
{
    QStringList lines;
    for (const ProcessOutput &output : outputs)
        lines += output.lines;
    return lines;
}

// Size minus the number of distinct values, so each extra copy counts once: ["7","8","7","7"]
// gives 4 - 2 = 2.
int duplicatesAmong(const QStringList &values) { return int(values.size() - QSet<QString>(values.begin(), values.end()).size()); }

// What the site holds of one operation before the run, to compare after it.
struct Baseline {
    // Issue counter of template "Main" for today's date.
    qint64 issueNumber = 0;
    // Row count of the operation's table. It stays 0 for operations that have no table.
    qint64 rows = 0;
};

// An empty result tells readBaseline that the operation has no row count.
QString rowCountStatement(const QString &operation)
{
    if (operation == QLatin1String("unit"))
        return QStringLiteral("select count(*) from AnvizUnits");
    if (operation == QLatin1String("terminal"))
        return QStringLiteral("select count(*) from BIOUNITS");
    if (operation == QLatin1String("print"))
        return QStringLiteral("select count(*) from tidExpire");
    return {};
}

// Only "terminal" counts on GlobalProd; every other operation uses GlobalIDHR.
ConnectionId rowCountConnection(const QString &operation)
{
    return operation == QLatin1String("terminal") ? ConnectionId::GlobalProd : ConnectionId::GlobalIDHR;
}

Result<Baseline> readBaseline(const SiteView &site, const QString &operation)
{
    Baseline baseline;
    baseline.issueNumber = readIssueSettings(site.context->settings(), QStringLiteral("Main"), QDate::currentDate()).issueNo;
    if (const QString statement = rowCountStatement(operation); !statement.isEmpty()) {
        const auto rows = site.number(rowCountConnection(operation), statement);
        if (!rows)
            return makeError(rows.error());
        baseline.rows = *rows;
    }
    return baseline;
}

// Registered numbers: each printed once by the workstation that got it, and
// each a row of its own.
Status checkRegistrations(const SiteView &site, const Baseline &before, const QStringList &lines, RunFigures &figures)
{
    // Only "unit" and "terminal" reach here. Duplicates is the larger of repeats among the printed
    // lines and repeated ClockIDs in the whole table. Lost compares printed lines with rows added:
    // 40 lines while rows grew from 100 to 138 gives 2. More new rows than lines makes it
    // negative.
    const QString table = figures.operation == QLatin1String("unit") ? QStringLiteral("AnvizUnits") : QStringLiteral("BIOUNITS");
    const ConnectionId id = rowCountConnection(figures.operation);
    const auto rows = site.number(id, QStringLiteral("select count(*) from %1").arg(table));
    const auto distinct = site.number(id, QStringLiteral("select count(distinct ClockID) from %1").arg(table));
    if (!rows || !distinct)
        return makeError(!rows ? rows.error() : distinct.error());
    figures.duplicates = std::max<int>(duplicatesAmong(lines), int(*rows - *distinct));
    figures.lost = int(lines.size() - (*rows - before.rows));
    return Status::success();
}

// Every printed number should have advanced the counter by one. If it was 500 before, 60 numbers
// were printed and it is 558 after, lost is 500 + 60 - 558 = 2.
Status checkIssueNumbers(const SiteView &site, const Baseline &before, const QStringList &numbers, RunFigures &figures)
{
    const qint64 after = readIssueSettings(site.context->settings(), QStringLiteral("Main"), QDate::currentDate()).issueNo;
    figures.duplicates = duplicatesAmong(numbers);
    figures.lost = int(before.issueNumber + numbers.size() - after);
    return Status::success();
}

// Only lines ending in a tab and "printed" count, and that count replaces the operation total.
// Lost is the larger of two shortfalls. With 30 printed, rows up by 28 and the counter up by 30,
// lost is max(2, 0) = 2. Duplicates covers repeated issue numbers across the whole table, not only
// the new rows.
Status checkPrinted(const SiteView &site, const Baseline &before, const std::vector<ProcessOutput> &outputs, RunFigures &figures)
{
    int printed = 0;
    for (const ProcessOutput &output : outputs) {
        for (const QString &line : output.lines)
            printed += line.endsWith(QLatin1String("\tprinted")) ? 1 : 0;
    }
    figures.operations = printed;
    const auto rows = site.number(ConnectionId::GlobalIDHR, QStringLiteral("select count(*) from tidExpire"));
    const auto distinct = site.number(ConnectionId::GlobalIDHR, QStringLiteral("select count(distinct iIssueNo) from tidExpire"));
    if (!rows || !distinct)
        return makeError(!rows ? rows.error() : distinct.error());
    const qint64 after = readIssueSettings(site.context->settings(), QStringLiteral("Main"), QDate::currentDate()).issueNo;
    figures.duplicates = int(*rows - *distinct);
    figures.lost = int(std::max(printed - (*rows - before.rows), before.issueNumber + printed - after));
    return Status::success();
}

// Every card-holder one fingerprint record, every record its own unit ID;
// a record one workstation saw is still there at the end.
Status checkUnitIds(const SiteView &site, const QStringList &lines, RunFigures &figures)
{
    // fpAnviz was emptied before the run, so every row read here was written by the workstations.
    auto records = site.db(ConnectionId::GlobalIDHR).query(SqlQuery(QStringLiteral("select staffno, aID from fpAnviz")));
    if (!records)
        return makeError(records.error());
    QStringList staff;
    QStringList ids;
    while (records->next()) {
        staff << records->value(0).toString().trimmed();
        ids << records->value(1).toString().trimmed();
    }
    // A staff number on two records and an ID on two records each add one.
    figures.duplicates = duplicatesAmong(staff) + duplicatesAmong(ids);
    const QSet<QString> present(staff.begin(), staff.end());
    QSet<QString> seen;
    for (const QString &line : lines)
        seen.insert(line.section(QLatin1Char(' '), 0, 0));
    figures.lost = int((seen - present).size());
    return Status::success();
}

// No Bio ID held by two card-holders; each card-holder keeps the last one it
// was given successfully.
Status checkBioIds(const SiteView &site, const QStringList &lines, RunFigures &figures)
{
    // One BioId per staff number is kept. A later row for the same staff number replaces an
    // earlier one.
    auto held = site.db(ConnectionId::GlobalProd).query(SqlQuery(QStringLiteral("select staffno, BioId from FINGERPRINT")));
    if (!held)
        return makeError(held.error());
    QHash<QString, QString> bioIdOf;
    QStringList bioIds;
    while (held->next()) {
        const QString bioId = held->value(1).toString().trimmed();
        bioIdOf.insert(held->value(0).toString().trimmed(), bioId);
        // Empty BioIds are left out, so card-holders without an ID are never counted as
        // duplicates.
        if (!bioId.isEmpty())
            bioIds << bioId;
    }
    figures.duplicates = duplicatesAmong(bioIds);
    QHash<QString, QString> lastGiven;
    // Only three-word lines ending in "ok" count. Lines come in process order, so for a staff
    // number given IDs by two processes, the line from the later process wins.
    for (const QString &line : lines) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() == 3 && parts[2] == QLatin1String("ok"))
            lastGiven.insert(parts[0], parts[1]);
    }
    figures.lost = 0;
    for (auto given = lastGiven.cbegin(); given != lastGiven.cend(); ++given)
        figures.lost += bioIdOf.value(given.key()) == given.value() ? 0 : 1;
    return Status::success();
}

Status checkSettings(const SiteView &site, const QStringList &lines, RunFigures &figures)
{
    const IniFile shared = site.context->settings().globalFile(QStringLiteral("sharedsite.ini"));
    int missing = 0;
    for (const QString &saved : lines) {
        // A line such as "W3-17" gives tag "W3" and index "17". Keys 17-a, 17-b and 17-c in group
        // W3 must each hold "W3", and each key that does not counts one.
        const QString tag = saved.section(QLatin1Char('-'), 0, -2);
        const QString index = saved.section(QLatin1Char('-'), -1);
        for (const char *suffix : {"-a", "-b", "-c"})
            missing += shared.readString(tag, index + QLatin1String(suffix)) == tag ? 0 : 1;
    }
    figures.duplicates = duplicatesAmong(lines);
    figures.lost = missing;
    return Status::success();
}

// "print" gets option-style arguments and its own PDF in the temporary directory (cards-0.pdf,
// cards-1.pdf, ...). Every other operation gets positional arguments with a tag of i for "bioid"
// and "W"i for the rest.
std::vector<QStringList> argumentLists(const SiteLogin &login, const QString &operation, int processes, int count, const QString &outputDir)
{
    std::vector<QStringList> lists;
    for (int i = 0; i < processes; ++i) {
        if (operation == QLatin1String("print")) {
            lists.push_back({QStringLiteral("--config-dir"), login.configDir, QStringLiteral("--user"), login.user, QStringLiteral("--password-file"),
                             login.passwordFile, QStringLiteral("print-batch"), QStringLiteral("--template"), QStringLiteral("Main"),
                             QStringLiteral("--all"), QStringLiteral("--pdf"), QDir(outputDir).filePath(QStringLiteral("cards-%1.pdf").arg(i))});
        } else {
            const QString tag = operation == QLatin1String("bioid") ? QString::number(i) : QStringLiteral("W%1").arg(i);
            lists.push_back({login.configDir, login.user, login.passwordFile, operation, QString::number(count), tag});
        }
    }
    return lists;
}

} // namespace

// Clearing fpAnviz and reading the baseline must both happen before any process starts, or rows
// from this run would end up in the baseline.
Result<RunFigures> runTogether(const Programs &programs, const SiteLogin &login, const QString &operation, int processes, int count)
{
    if (!kOperations.contains(operation))
        return makeError(QStringLiteral("unknown operation %1").arg(operation));
    auto site = openSite(login);
    if (!site)
        return makeError(site.error());
    if (operation == QLatin1String("unitid")) {
        // The workstations are to create the fingerprint records themselves.
        if (Status cleared = (*site)->db(ConnectionId::GlobalIDHR).execute(SqlQuery(QStringLiteral("delete from fpAnviz"))); !cleared)
            return makeError(cleared.error());
    }
    const auto before = readBaseline(**site, operation);
    if (!before)
        return makeError(before.error());

    // Removed together with the PDFs inside it when this function returns.
    QTemporaryDir outputDir;
    const bool printing = operation == QLatin1String("print");
    QElapsedTimer timer;
    // The timer covers only starting, waiting and reading output, not opening the site or the
    // checks.
    timer.start();
    const std::vector<ProcessOutput> outputs =
        startAndWait(printing ? programs.qoridctl : programs.workstation, argumentLists(login, operation, processes, count, outputDir.path()));
    RunFigures figures;
    figures.operation = operation;
    figures.processes = processes;
    figures.seconds = double(timer.nsecsElapsed()) / 1e9;
    // Nonzero exits, including -1 for a timeout, are recorded, but the site is still checked.
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i].exitCode != 0)
            figures.failures << QStringLiteral("process %1 ended with %2: %3").arg(i).arg(outputs[i].exitCode).arg(outputs[i].errors);
    }
    const QStringList lines = allLines(outputs);
    // For "unitid" the requested total is used instead of the line count.
    figures.operations = operation == QLatin1String("unitid") ? processes * count : int(lines.size());

    const SiteView &view = **site;
    Status checked = Status::success();
    // "counter" has no site check: only repeats among the printed values are counted.
    if (operation == QLatin1String("counter"))
        figures.duplicates = duplicatesAmong(lines);
    else if (operation == QLatin1String("issue"))
        checked = checkIssueNumbers(view, *before, lines, figures);
    else if (operation == QLatin1String("unit") || operation == QLatin1String("terminal"))
        checked = checkRegistrations(view, *before, lines, figures);
    else if (operation == QLatin1String("unitid"))
        checked = checkUnitIds(view, lines, figures);
    else if (operation == QLatin1String("bioid"))
        checked = checkBioIds(view, lines, figures);
    else if (operation == QLatin1String("settings"))
        checked = checkSettings(view, lines, figures);
    else
        checked = checkPrinted(view, *before, outputs, figures);
    if (!checked)
        return makeError(checked.error());
    // Lines that never appeared count as lost: 4 processes × 50 with 197 lines adds 3.
    if (operation == QLatin1String("counter") || operation == QLatin1String("settings"))
        figures.lost += processes * count - int(lines.size());
    return figures;
}

// Fields are tab-separated, with seconds to two decimals and ops/s to one.
QString figuresLine(const RunFigures &figures)
{
    return QStringLiteral("%1\t%2 processes\t%3 operations\t%4 s\t%5 ops/s\tduplicates %6\tlost %7")
        .arg(figures.operation)
        .arg(figures.processes)
        .arg(figures.operations)
        .arg(figures.seconds, 0, 'f', 2)
        .arg(figures.perSecond(), 0, 'f', 1)
        .arg(figures.duplicates)
        .arg(figures.lost);
}

} // namespace qorid::workstationsim
