/*
 * Keeps the marshal's muster list and the helpers around it: update() merges each fresh roll-call
 * into the entries while keeping the marks made so far, markSafe() and markMissing() change one
 * person's state, and find() and missing() read the list back. staffNoForScan() turns a scanned
 * card number into the staff number markSafe() expects, and writeCsvFile() together with
 * rollCallHeaders() and rollCallCells() exports rows as CSV.
 */
#include "access/muster.h"

#include "platform/db/database.h"

#include <QSaveFile>
#include <QSqlQuery>

#include <map>

namespace qorid {

namespace {

// Quotes a field only when it holds a comma, a double quote or a line break, and doubles any inner
// quotes: `say "hi"` becomes `"say ""hi"""`, while `Smith` passes through unchanged.
QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray csvLine(const QStringList &cells)
{
    QStringList fields;
    for (const QString &cell : cells)
        fields << csvField(cell);
    // Every line, the last one included, ends with CR LF.
    return fields.join(QLatin1Char(',')).toUtf8() + "\r\n";
}

} // namespace

QString musterStateText(MusterState state)
{
    switch (state) {
    case MusterState::Missing: return QStringLiteral("Missing");
    case MusterState::Safe: return QStringLiteral("Safe");
    case MusterState::ClockedOut: return QStringLiteral("Clocked out");
    }
    // Reached only for a value outside the three enumerators, and gives an empty text.
    return {};
}

void Muster::update(const std::vector<RollCallRow> &rollCall)
{
    // Indexes the roll-call by staff number; when a staff number appears twice, emplace keeps the
    // first row. Entries that are found are erased from the map, so whatever is left afterwards
    // are the newcomers.
    std::map<QString, const RollCallRow *> inside;
    for (const RollCallRow &row : rollCall)
        inside.emplace(row.staffNo, &row);
    for (MusterEntry &entry : m_entries) {
        const auto found = inside.find(entry.person.staffNo);
        if (found != inside.end()) {
            entry.person = *found->second;
            // Someone back on the roll-call after clocking out becomes missing again. A Safe entry
            // stays Safe, so marks survive every update.
            if (entry.state == MusterState::ClockedOut)
                entry.state = MusterState::Missing;
            inside.erase(found);
        } else if (entry.state == MusterState::Missing) {
            // Only Missing turns into ClockedOut; a Safe person who drops off the roll-call keeps
            // the mark.
            entry.state = MusterState::ClockedOut;
        }
    }
    // Newcomers keep the roll-call's order.
    for (const RollCallRow &row : rollCall) {
        // The count check appends each newcomer once, even when the roll-call lists the same staff
        // number twice.
        if (inside.count(row.staffNo) != 0) {
            m_entries.push_back({row, MusterState::Missing, {}});
            inside.erase(row.staffNo);
        }
    }
}

MarkOutcome Muster::markSafe(const QString &staffNo, const QDateTime &at)
{
    // Acts on the first entry with that staff number; an entry in the ClockedOut state can be
    // marked safe too.
    for (MusterEntry &entry : m_entries) {
        if (entry.person.staffNo != staffNo)
            continue;
        if (entry.state == MusterState::Safe)
            return MarkOutcome::AlreadySafe;
        entry.state = MusterState::Safe;
        entry.safeAt = at;
        return MarkOutcome::Marked;
    }
    return MarkOutcome::NotOnRollCall;
}

void Muster::markMissing(const QString &staffNo)
{
    for (MusterEntry &entry : m_entries) {
        if (entry.person.staffNo == staffNo && entry.state == MusterState::Safe) {
            entry.state = MusterState::Missing;
            // Clears the time so that a later markSafe() records a fresh one.
            entry.safeAt = {};
        }
    }
}

const MusterEntry *Muster::find(const QString &staffNo) const
{
    for (const MusterEntry &entry : m_entries) {
        if (entry.person.staffNo == staffNo)
            return &entry;
    }
    return nullptr;
}

std::vector<RollCallRow> Muster::missing() const
{
    std::vector<RollCallRow> rows;
    for (const MusterEntry &entry : m_entries) {
        if (entry.state == MusterState::Missing)
            rows.push_back(entry.person);
    }
    return rows;
}

Result<QString> staffNoForScan(const Database &controllerDb, const QString &scanned)
{
    // Trimmed first so that trailing spaces or a newline from the scanner do not defeat the
    // lookup.
    const QString text = scanned.trimmed();
    if (text.isEmpty())
        return QString();
    auto q = controllerDb.query(SqlQuery(QStringLiteral("select STAFFNO from CONTROLLER_EMP_INFO where EMP_NUM = ?"), {text}));
    if (!q)
        return makeError(q.error());
    if (q->next())
        return q->value(0).toString();
    // When no card matched, the text is returned unchanged as a staff number, even if no entry has
    // it; markSafe() then reports NotOnRollCall.
    return text;
}

Status writeCsvFile(const QString &path, const QStringList &headers, const std::vector<QStringList> &rows)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failure
    // leaves any existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return makeError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    file.write(csvLine(headers));
    for (const QStringList &row : rows)
        file.write(csvLine(row));
    // commit() also fails when any earlier write failed, so the results of the single write()
    // calls need no checks.
    if (!file.commit())
        return makeError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    return Status::success();
}

QStringList rollCallHeaders()
{
    return {QStringLiteral("Emp. Num."),  QStringLiteral("Forenames"), QStringLiteral("Surname"), QStringLiteral("Division"),
            QStringLiteral("Department"), QStringLiteral("In"),        QStringLiteral("At"),      QStringLiteral("Last seen")};
}

// The cells follow rollCallHeaders() column for column.
QStringList rollCallCells(const RollCallRow &row)
{
    return {row.staffNo, row.forenames, row.surname, row.display1, row.display2, row.in, row.at, row.lastSeen};
}

} // namespace qorid
