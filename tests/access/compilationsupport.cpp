/*
 * Builds the access configuration for the compilation tests through the production connection and
 * reads the compiled CLKEMP and ACCCTL tables back as text. Every write goes through execute,
 * which stops the test process on a failed statement, so the builders never return errors. Readers
 * turn each row into its cells joined by "|", with date-times in one fixed format, so that results
 * from every back end compare as plain strings. referenceCompilation computes the expected tables
 * from the access grids, while runContent and ikeysOfOneRun reduce tables to what two runs must
 * share. readCompiledTablesAtOnce takes both tables from one snapshot.
 */
#include "compilationsupport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <atomic>

namespace qorid::test::compilation {

// The logged-in site is built for the given back end; callers check ok() before they use it.
AccessSite::AccessSite(TestBackend backend) : m_site(backend) {}

void AccessSite::execute(const QString &statement, const QVariantList &values) const
{
    // Runs the statement with its positional values on the production connection. Any failure ends
    // the whole test binary through qFatal, naming the statement and the error, so a setup mistake
    // shows at once rather than as a later row mismatch.
    const Status done = prod().execute(SqlQuery(statement, values));
    if (!done)
        qFatal("%s: %s", qPrintable(statement), qPrintable(done.error()));
}

void AccessSite::reset() const
{
    // Each table is emptied by its own statement, and the first failing delete aborts.
    for (const char *table : {"AccRule", "AccGroup", "ClkGroup", "CONTROLLER_EMP_INFO", "CLKEMP", "ACCCTL"})
        execute(QStringLiteral("delete from %1").arg(QLatin1String(table)));
}

void AccessSite::addRuleLine(int rule, const QString &day, const QVariant &start, const QVariant &end, bool allDay, bool pinRequired) const
{
    // One counter for the whole process, shared by every site and call, so each rule line gets a
    // distinct ikey: 101 for the first, then 102 and so on. reset() does not rewind it.
    static std::atomic<int> key{100};
    // The rule name comes from the number, e.g. rule 3 is stored as "Rule 3". The booleans are
    // stored as the text TRUE or FALSE, and a null start or end QVariant binds as NULL.
    execute(QStringLiteral("insert into AccRule (aRuleName, iRuleNUM, ADAYOFWEEK, LALLDAY, TSTART, TEND, LPINREQ, ikey) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("Rule %1").arg(rule), rule, day, allDay ? QStringLiteral("TRUE") : QStringLiteral("FALSE"), start, end,
             pinRequired ? QStringLiteral("TRUE") : QStringLiteral("FALSE"), ++key});
}

void AccessSite::addTimedRuleLine(int rule, const QString &day, QTime start, QTime end) const
{
    // Start and end sit on the same fixed day, so only their time of day differs.
    const QDate zeroDate(1899, 12, 30);
    addRuleLine(rule, day, QDateTime(zeroDate, start), QDateTime(zeroDate, end));
}

void AccessSite::addAllDayRuleLine(int rule, const QString &day) const
{
    // An all-day line runs from midnight to the next midnight, 1899-12-30 00:00 to 1899-12-31
    // 00:00, with the all-day flag set and no PIN required.
    addRuleLine(rule, day, QDateTime(QDate(1899, 12, 30), QTime(0, 0)), QDateTime(QDate(1899, 12, 31), QTime(0, 0)), true);
}

void AccessSite::addMember(const QString &group, int unit, int side) const
{
    // Adds one row to the named group, with unit bound to iClockID and side bound to iPortid.
    execute(QStringLiteral("insert into ClkGroup (aGroupName, iClockID, iPortid) values (?, ?, ?)"), {group, unit, side});
}

void AccessSite::addEntry(const QString &templateName, const QString &type, const QString &typeName, int rule, int accessType,
                          const QVariant &portNumber) const
{
    // accessType indexes this table directly, so it must be 0, 1 or 2; the matching text goes to
    // aaccName.
    static const char *const names[] = {"Access Only", "Time Only", "Time & Access"};
    // ldefault is always "False". A null portNumber binds as NULL.
    execute(QStringLiteral("insert into AccGroup (aGroupName, aType, aTypename, iRuleid, iacctype, aaccName, ldefault, "
                           "iportnum) values (?, ?, ?, ?, ?, ?, ?, ?)"),
            {templateName, type, typeName, rule, accessType, QLatin1String(names[accessType]), QStringLiteral("False"), portNumber});
}

void AccessSite::addCard(const QString &cardNumber, const QString &staffNo, const QVariant &templateName) const
{
    // The holder's name is "Holder " plus the staff number, the PIN is fixed and IN_OUT is 0. A
    // null templateName leaves aAccGroup NULL.
    execute(QStringLiteral("insert into CONTROLLER_EMP_INFO (EMP_NUM, NAME, PIN_NUM, IN_OUT, STAFFNO, aAccGroup) "
                           "values (?, ?, ?, ?, ?, ?)"),
            {cardNumber, QStringLiteral("Holder ") + staffNo, QStringLiteral("1234"), 0, staffNo, templateName});
}

namespace {

// Renders one cell. A null prints as <null>. A real QDateTime, or a string that parses as an ISO
// date-time with a "T", prints as MM/dd/yyyy HH:mm:ss, so every back end prints date-times alike.
QString cellText(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("<null>");
    if (value.userType() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("MM/dd/yyyy HH:mm:ss"));
    const QString text = value.toString();
    // SQLite keeps date-times as text.
    const QDateTime dateTime = QDateTime::fromString(text, Qt::ISODateWithMs);
    // Requiring the "T" keeps text without a time part as it is, even when it parses as a date.
    if (dateTime.isValid() && text.contains(QLatin1Char('T')))
        return dateTime.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss"));
    return text;
}

QStringList readRows(const Database &database, const QString &statement)
{
    // Stops the test with the statement and the error if the query fails.
    auto query = database.query(SqlQuery(statement));
    if (!query)
        qFatal("%s: %s", qPrintable(statement), qPrintable(query.error()));
    QStringList rows;
    // Each row becomes its cells joined by "|", e.g. the cells 00001001, 1001 and 2 become
    // "00001001|1001|2".
    while (query->next()) {
        QStringList cells;
        for (int i = 0; i < query->record().count(); ++i)
            cells << cellText(query->value(i));
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The column lists are fixed and the rows ordered by IKEY, and IKEY is the third column in both,
// which runContent relies on when it removes cell 2.
const QString kReadClkEmp = QStringLiteral("select EMP_NUM, STAFFNO, IKEY, CONTROLLER_NUM, READER_SIDE_RIGHTS, IACCESSLEVEL, "
                                           "AACCESSLEVEL from CLKEMP order by IKEY");
const QString kReadAccCtl = QStringLiteral("select EMP_NUM, STAFFNO, IKEY, CONTROLLER_NUM, READER_SIDE_RIGHTS, ADAYOFWEEK, "
                                           "LALLDAY, TSTART, TEND, LPINREQ from ACCCTL order by IKEY");

// Uses the same join as readRows, so reference rows compare equal to rows read from the database.
QString rowText(const QStringList &cells) { return cells.join(QLatin1Char('|')); }

} // namespace

// gtest calls this to print a CompiledTables in a failed assertion, one indented row per line
// under each table's name.
void PrintTo(const CompiledTables &tables, std::ostream *out)
{
    *out << "\nCLKEMP:\n  " << tables.clkEmp.join(QStringLiteral("\n  ")).toStdString() << "\nACCCTL:\n  "
         << tables.accCtl.join(QStringLiteral("\n  ")).toStdString() << "\n";
}

// Two separate queries, CLKEMP first and then ACCCTL. Without a surrounding transaction, a write
// between them could mix two moments.
CompiledTables readCompiledTables(const Database &database) { return {readRows(database, kReadClkEmp), readRows(database, kReadAccCtl)}; }

CompiledTables readCompiledTablesAtOnce(const Database &database)
{
    CompiledTables tables;
    // On the Standard back end the read runs under a plain BEGIN on the raw handle; every other
    // back end goes through inTransaction.
    if (database.kind() == BackendKind::Standard) {
        // Transactions of the program take SQLite's write lock at their
        // start; a reader, as the controller service reads, takes a plain
        // snapshot and must not wait for the compilation.
        QSqlQuery begin(database.handle());
        // A failed BEGIN stops the test. The result of the COMMIT below is not checked.
        if (!begin.exec(QStringLiteral("BEGIN")))
            qFatal("%s", qPrintable(begin.lastError().text()));
        tables = readCompiledTables(database);
        QSqlQuery(database.handle()).exec(QStringLiteral("COMMIT"));
        return tables;
    }
    // The lambda always reports success, because readRows itself stops the test on a failed query.
    const Status read = database.inTransaction([&]() -> Status {
        tables = readCompiledTables(database);
        return Status::success();
    });
    if (!read)
        qFatal("%s", qPrintable(read.error()));
    return tables;
}

CompiledTables referenceCompilation(const Database &database)
{
    // Reads the access grids with no progress output, and stops the test if they cannot be read.
    SilentProgress silent;
    const auto grids = readAccessGrids(database, silent);
    if (!grids)
        qFatal("%s", qPrintable(grids.error()));
    // Reformats a grid date-time the way cellText prints one. The text is expected to parse.
    const auto dateTime = [](const QString &text) { return compilationDateTime(text).value().toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")); };
    // Normalises numeric text, e.g. " 007 " becomes "7", so numbers compare equal with those read
    // back from the tables.
    const auto number = [](const QString &text) { return QString::number(text.trimmed().toLongLong()); };

    CompiledTables expected;
    // The cards come in whatever order the query returns, since it has no ORDER BY. That order
    // fixes the IKEY values, which is why runContent sets IKEY aside.
    auto cards = database.query(SqlQuery(QStringLiteral("Select staffno,aAccGroup,emp_num from CONTROLLER_EMP_INFO")));
    // Pre-incremented from 1, so the first expected row gets IKEY 2, as in ikeysOfOneRun. CLKEMP
    // and ACCCTL rows of all cards draw from this one counter, card by card.
    qint64 ikey = 1;
    while (cards->next()) {
        const QString staffNo = compilationText(cards->value(0));
        const QString templateName = compilationText(cards->value(1));
        const QString cardNumber = compilationText(cards->value(2));
        // Template names match without regard to case, and an empty grid name never matches, not
        // even a card with an empty template.
        const auto sameTemplate = [&](const QString &name) { return !name.isEmpty() && name.toUpper() == templateName.toUpper(); };
        // Only grid rows with unit, rights, access name and access type all filled become CLKEMP
        // rows.
        for (const UnitRightRow &row : grids->grdGrpAcc) {
            if (!sameTemplate(row.templateName) || row.unit.isEmpty() || row.rights.isEmpty() || row.accessName.isEmpty() || row.accessType.isEmpty())
                continue;
            expected.clkEmp << rowText(
                {cardNumber, staffNo, QString::number(++ikey), number(row.unit), row.rights, number(row.accessType), row.accessName});
        }
        // A timed row needs unit, rights and day. The all-day and PIN flags are copied as the grid
        // gives them; only start and end are reformatted.
        for (const TimedEntryRow &row : grids->grdGrpRule) {
            if (!sameTemplate(row.templateName) || row.unit.isEmpty() || row.rights.isEmpty() || row.dayOfWeek.isEmpty())
                continue;
            expected.accCtl << rowText({cardNumber, staffNo, QString::number(++ikey), number(row.unit), row.rights, row.dayOfWeek, row.allDay,
                                        dateTime(row.start), dateTime(row.end), row.pinRequired});
        }
    }
    return expected;
}

// Removes the IKEY, cell 2, from each row and prefixes the table name, so "A|B|7|1|x" in CLKEMP
// becomes "CLKEMP|A|B|1|x". Rows and IKEYs are then sorted separately, so the order in which rows
// were produced no longer matters.
RunContent runContent(const CompiledTables &tables)
{
    RunContent content;
    for (const QStringList *rows : {&tables.clkEmp, &tables.accCtl}) {
        // Pointer comparison tells which table the current list is.
        const QString table = rows == &tables.clkEmp ? QStringLiteral("CLKEMP|") : QStringLiteral("ACCCTL|");
        for (const QString &line : *rows) {
            QStringList cells = line.split(QLatin1Char('|'));
            content.ikeys << cells.takeAt(2).toLongLong();
            content.rows << table + cells.join(QLatin1Char('|'));
        }
    }
    content.rows.sort();
    std::sort(content.ikeys.begin(), content.ikeys.end());
    return content;
}

// Consecutive keys from 2, one per row of both tables: 3 CLKEMP rows and 2 ACCCTL rows give 2, 3,
// 4, 5, 6.
QList<qint64> ikeysOfOneRun(const CompiledTables &tables)
{
    QList<qint64> ikeys;
    for (qint64 ikey = 2; ikey < 2 + tables.clkEmp.size() + tables.accCtl.size(); ++ikey)
        ikeys << ikey;
    return ikeys;
}

std::unique_ptr<Database> openSecondConnection(const Database &database, const QString &name)
{
    // Opens a new Database under the given name with the same spec, and stops the test if opening
    // fails. The caller owns the returned connection.
    auto second = std::make_unique<Database>(name);
    if (Status opened = second->open(database.spec()); !opened)
        qFatal("%s", qPrintable(opened.error()));
    return second;
}

} // namespace qorid::test::compilation
