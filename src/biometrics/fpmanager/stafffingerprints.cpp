/*
 * Builds the staff fingerprint grid from three databases: people from the card-holder database,
 * templates, unit IDs and access rows from the system database, and PINs from the controller
 * database. load reads the card-holders first, then writeGrid reads the IDs in use and writes any
 * new unit IDs and missing access rows in one transaction. The whole transaction is retried, up to
 * 20 times, when a duplicate key or a write conflict shows that another workstation took an ID
 * meanwhile. The other methods edit one person at a time and change the grid row only after the
 * database write succeeded. setUnitId records the replaced ID for every unit in fpAnzFormerId.
 */
#include "biometrics/fpmanager/stafffingerprints.h"

#include "biometrics/fpmanager/templatebackup.h"
#include "biometrics/fpmanager/templatetext.h"
#include "frame/appcontext.h"
#include "frame/recordservices.h"
#include "frame/userrights.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <utility>

namespace qorid::fpmanager {

namespace {

struct CardHolder {
    QString staffNumber;
    QString forename;
    QString surname;
};

// An fpAnviz row as the grid needs it.
struct FingerprintRecord {
    QString unitId;
    // Finger0 and Finger1 as stored text; they are decoded only when a grid row is built.
    QString fingers[2];
};

struct FingerprintRecords {
    QHash<QString, FingerprintRecord> byStaffNumber; // the first row of each staff number
    // Every non-blank aID in the table, including those of people the grid will not list, so a new
    // ID never clashes with anyone's.
    QSet<QString> takenIds;
};

SqlQuery cardHolderListQuery(const StaffFilter &filter)
{
    // A classification filter takes precedence over everyone. With neither set, visitors are left
    // out, and a null absClass still counts as not a visitor; classifications are compared
    // ignoring case.
    SqlQuery query(QStringLiteral("select StaffNo, Forenames, Surname, DateofLeaving from master where StaffNo <> ''"));
    if (!filter.classification.isEmpty()) {
        query.text += QStringLiteral(" and upper(absClass) = upper(?)");
        query.bindings << filter.classification;
    } else if (!filter.everyone) {
        query.text += QStringLiteral(" and (absClass is null or upper(absClass) <> ?)");
        query.bindings << QStringLiteral("VISITOR");
    }
    query.text += QStringLiteral(" order by StaffNo");
    return query;
}

Result<std::vector<CardHolder>> readCardHolders(const Database &cardHolders, const StaffFilter &filter, const QDateTime &now)
{
    auto rows = cardHolders.query(cardHolderListQuery(filter));
    if (!rows)
        return makeError(rows.error());
    std::vector<CardHolder> list;
    while (rows->next()) {
        // Leavers are not enrolled on any unit.
        const QVariant leaving = rows->value(3);
        // Only a valid leaving date strictly before now drops the person; a null or unreadable
        // date keeps them.
        if (!leaving.isNull() && leaving.toDateTime().isValid() && leaving.toDateTime() < now)
            continue;
        list.push_back({rows->value(0).toString(), rows->value(1).toString(), rows->value(2).toString()});
    }
    return list;
}

// The staff numbers the card-holder query lists.
Result<QSet<QString>> staffNumbersOf(const Database &cardHolders, const SqlQuery &query)
{
    auto rows = cardHolders.query(query);
    if (!rows)
        return makeError(rows.error());
    const QSqlRecord record = rows->record();
    int column = -1;
    // The StaffNo column is found by name, ignoring case; if several columns match, the last one
    // is used.
    for (int i = 0; i < record.count(); ++i) {
        if (record.fieldName(i).compare(QLatin1String("StaffNo"), Qt::CaseInsensitive) == 0)
            column = i;
    }
    // A query without that column fails instead of silently listing nobody.
    if (column < 0)
        return makeError(QStringLiteral("The card-holder query lists no staff numbers"));
    QSet<QString> numbers;
    while (rows->next())
        numbers.insert(rows->value(column).toString());
    return numbers;
}

Result<FingerprintRecords> readFingerprintRecords(const Database &system)
{
    auto rows = system.query(SqlQuery(QStringLiteral("select staffno, aID, Finger0, Finger1 from fpAnviz")));
    if (!rows)
        return makeError(rows.error());
    FingerprintRecords records;
    while (rows->next()) {
        const QString staffNumber = rows->value(0).toString();
        const QString unitId = rows->value(1).toString().trimmed();
        if (!unitId.isEmpty())
            records.takenIds.insert(unitId);
        // Only the first row of each staff number feeds the grid, but the IDs of all rows still
        // count as taken.
        if (!records.byStaffNumber.contains(staffNumber))
            records.byStaffNumber.insert(staffNumber, {unitId, {rows->value(2).toString(), rows->value(3).toString()}});
    }
    return records;
}

QString noFreeIdMessage(const QString &staffNumber) { return QStringLiteral("All 10000 unit IDs are in use: no unit ID on employee ") + staffNumber; }

// Adds grid rows and unit columns inside writeGrid's transaction and writes back any unit ID or
// access row it has to create; m_rowOf maps a staff number to its row index for filling the
// columns.
class GridLoader {
public:
    GridLoader(const Database &system, StaffGrid &grid, FingerprintRecords &records, QStringList &problems)
        : m_system(system), m_grid(grid), m_records(records), m_problems(problems)
    {
    }

    // Fails only when another workstation gave the unit ID chosen here to
    // someone else meanwhile: the whole load is then run again.
    Status addRow(const CardHolder &person)
    {
        StaffRow row;
        row.staffNumber = person.staffNumber;
        row.forename = person.forename;
        row.surname = person.surname;
        const auto found = m_records.byStaffNumber.constFind(person.staffNumber);
        const bool hasRecord = found != m_records.byStaffNumber.cend();
        if (hasRecord) {
            for (int finger = 0; finger < 2; ++finger) {
                const auto bytes = decodeTemplateText(found->fingers[finger]);
                // A damaged template leaves the person out of the grid entirely: the problem is
                // reported and the load goes on with success.
                if (!bytes) {
                    problem(QStringLiteral("The stored fingerprint %1 is damaged").arg(finger), person.staffNumber);
                    return Status::success();
                }
                row.fingers[finger] = *bytes;
            }
            row.unitId = found->unitId;
        }
        // Reached when there is no fpAnviz row or the row's aID is blank; hasRecord picks update
        // rather than insert.
        if (row.unitId.isEmpty()) {
            auto given = giveUnitId(person.staffNumber, hasRecord);
            // Only duplicate-key or write-conflict failures come back here; they abort the
            // transaction so that load can retry.
            if (!given)
                return makeError(given.error());
            // The ID may be empty (no free ID, or another write failure that was reported); the
            // row is still added, without a unit ID.
            row.unitId = *given;
        }
        // The index is taken before the push, so it is the position the row lands at.
        m_rowOf.insert(row.staffNumber, m_grid.rows.size());
        m_grid.rows.push_back(std::move(row));
        return Status::success();
    }

    Status addUnitColumn(const FingerprintUnit &unit)
    {
        const std::size_t column = m_grid.units.size();
        m_grid.units.push_back({unit.clockId, unit.name, unit.address, unit.state == UnitState::Master});
        // Every existing row gets an empty cell for the new column before it is filled, so
        // access[column] is valid for each row; rows must therefore all be added before any
        // column.
        for (StaffRow &row : m_grid.rows)
            row.access.emplace_back();
        return fillUnitColumn(column);
    }

private:
    // The ID given, empty when none could be (the operator is told); a
    // failure when the unique index on aID refused it or another workstation
    // was writing the row.
    Result<QString> giveUnitId(const QString &staffNumber, bool hasRecord)
    {
        // The ID is chosen against takenIds only; the unique index on aID catches IDs that others
        // took after these were read.
        const auto id = nextUnitAid(staffNumber, m_records.takenIds);
        if (!id) {
            m_problems << noFreeIdMessage(staffNumber);
            return QString();
        }
        const SqlQuery statement = hasRecord ? SqlQuery(QStringLiteral("update fpAnviz set aID = ? where staffno = ?"), {*id, staffNumber})
                                             : SqlQuery(QStringLiteral("insert into fpAnviz (staffno, aID) values (?, ?)"), {staffNumber, *id});
        if (Status stored = m_system.execute(statement); !stored) {
            if (m_system.lastFailureWasDuplicateKey() || m_system.lastFailureWasWriteConflict())
                return makeError(stored.error());
            problem(stored.error(), staffNumber);
            return QString();
        }
        // Marked as taken at once so the next person in this load gets a different ID.
        m_records.takenIds.insert(*id);
        return *id;
    }

    Status fillUnitColumn(std::size_t column)
    {
        const UnitColumn &unit = m_grid.units[column];
        auto granted = m_system.query(SqlQuery(QStringLiteral("select staffno, aSecurity from fpAnzSec where Clockid = ?"), {unit.clockId}));
        if (!granted)
            return makeError(granted.error());
        QSet<QString> withRow;
        while (granted->next()) {
            const QString staffNumber = granted->value(0).toString();
            // withRow holds every staff number with a row on this unit, even those not in the
            // grid, so no second row is ever inserted for them.
            withRow.insert(staffNumber);
            const auto at = m_rowOf.constFind(staffNumber);
            if (at == m_rowOf.cend())
                continue;
            QString value = granted->value(1).toString();
            // Everyone on the master unit has access.
            if (unit.master && value.compare(kAccessOnly, Qt::CaseInsensitive) != 0) {
                if (Status raised = setAccess(unit.clockId, staffNumber, kAccessOnly); !raised)
                    return raised;
                value = kAccessOnly;
            }
            m_grid.rows[*at].access[column] = value;
        }
        // People listed in fpAnzSecTemp for this unit are shown as kUpdating rather than
        // kNoAccess.
        auto pendingRows = m_system.query(SqlQuery(QStringLiteral("select staffno from fpAnzSecTemp where Clockid = ?"), {unit.clockId}));
        if (!pendingRows)
            return makeError(pendingRows.error());
        QSet<QString> pending;
        while (pendingRows->next())
            pending.insert(pendingRows->value(0).toString());
        for (StaffRow &row : m_grid.rows) {
            QString &cell = row.access[column];
            // Only blank cells get a default; rows with an empty staff number are skipped.
            if (row.staffNumber.isEmpty() || !cell.trimmed().isEmpty())
                continue;
            // A master unit's new row says "Access Only" at once, so the
            // grid and the table agree from the first showing.
            const QString initial = unit.master ? kAccessOnly : kNoAccess;
            // A row is inserted only when none exists; a person whose existing row has a blank
            // aSecurity just gets a shown value.
            if (!withRow.contains(row.staffNumber)) {
                if (Status added = m_system.execute(SqlQuery(QStringLiteral("insert into fpAnzSec (Clockid, staffno, aSecurity) values (?, ?, ?)"),
                                                             {unit.clockId, row.staffNumber, initial}));
                    !added)
                    return added;
                withRow.insert(row.staffNumber);
            }
            // The shown value can differ from the stored one: a non-master person pending in
            // fpAnzSecTemp shows kUpdating while the table holds kNoAccess.
            cell = unit.master ? kAccessOnly : pending.contains(row.staffNumber) ? kUpdating : kNoAccess;
        }
        return Status::success();
    }

    Status setAccess(int clockId, const QString &staffNumber, const QString &value)
    {
        return m_system.execute(
            SqlQuery(QStringLiteral("update fpAnzSec set aSecurity = ? where staffno = ? and Clockid = ?"), {value, staffNumber, clockId}));
    }

    void problem(const QString &text, const QString &staffNumber) { m_problems << text + QStringLiteral(" on employee ") + staffNumber; }

    const Database &m_system;
    StaffGrid &m_grid;
    FingerprintRecords &m_records;
    QStringList &m_problems;
    QHash<QString, std::size_t> m_rowOf;
};

// One attempt of a load: the IDs in use read and the grid's rows written in
// one transaction.
Status writeGrid(const Database &system, StaffGrid &loaded, const std::vector<CardHolder> &people, const std::optional<QSet<QString>> &listed,
                 const std::vector<FingerprintUnit> &units, QStringList &problems, const std::function<void()> &afterRead)
{
    // The operator reads the problems after the rows are written, so no
    // message box holds the transaction open.
    return system.inTransaction([&]() -> Status {
        // Reading the IDs in the same transaction as the writes means the new IDs are chosen from
        // the state they are written into.
        auto records = readFingerprintRecords(system);
        if (!records)
            return makeError(records.error());
        // afterRead runs between the read and the writes; load passes it on the first attempt
        // only.
        if (afterRead)
            afterRead();
        GridLoader loader(system, loaded, records.value(), problems);
        for (const CardHolder &person : people) {
            // With a card-holder query, only the people it lists are added.
            if (listed && !listed->contains(person.staffNumber))
                continue;
            if (Status added = loader.addRow(person); !added)
                return added;
        }
        for (const FingerprintUnit &unit : units) {
            // Inactive units get no column and no access rows.
            if (!unit.isActive())
                continue;
            if (Status filled = loader.addUnitColumn(unit); !filled)
                return filled;
        }
        return Status::success();
    });
}

} // namespace

QString removeFingerprintsQuestion(const StaffRow &row)
{
    // The name is left out when forename and surname are both blank, e.g. staff number 42 without
    // a name gives "Remove the fingerprints and unit access of 42?".
    const QString name = (row.forename + QLatin1Char(' ') + row.surname).trimmed();
    return QStringLiteral("Remove the fingerprints and unit access of ") + row.staffNumber + (name.isEmpty() ? QString() : QLatin1Char(' ') + name)
        + QLatin1Char('?');
}

QString masterUnitQuestion(const QString &unitName, int cardHolders)
{
    return QStringLiteral("Every card-holder (%1) will have access at %2. Make it the master unit?").arg(cardHolders).arg(unitName);
}

StaffFingerprints::StaffFingerprints(const Database &system, const Database &cardHolders, const Database &controller, Notifier &notifier)
    : m_system(system), m_cardHolders(cardHolders), m_controller(controller), m_notifier(notifier)
{
}

// The AppContext is kept only by this constructor, so only here does mayEdit check the user's
// rights.
StaffFingerprints::StaffFingerprints(AppContext &context)
    : m_context(&context), m_system(context.global().connection(ConnectionId::GlobalIDHR)),
      m_cardHolders(context.global().connection(ConnectionId::EmployeeID)), m_controller(context.global().connection(ConnectionId::GlobalProd)),
      m_notifier(context.notifier())
{
}

// Built from databases alone, every edit is allowed.
Status StaffFingerprints::mayEdit() const { return m_context ? mayManageBiometricUnits(*m_context) : Status::success(); }

Status StaffFingerprints::load(StaffGrid &grid, const StaffFilter &filter, const std::vector<FingerprintUnit> &units, const QDateTime &now,
                               const std::function<void()> &afterRead)
{
    // Cleared first, so a failed load leaves the caller with an empty grid rather than a stale
    // one.
    grid = StaffGrid();
    auto people = readCardHolders(m_cardHolders, filter, now);
    if (!people)
        return makeError(people.error());
    std::optional<QSet<QString>> listed;
    if (filter.cardHolderQuery) {
        auto numbers = staffNumbersOf(m_cardHolders, *filter.cardHolderQuery);
        if (!numbers)
            return makeError(numbers.error());
        listed = std::move(*numbers);
    }
    // The unit IDs in use are read in the writing transaction; when another
    // workstation gives one of the IDs chosen from them to someone else
    // meanwhile, the unique index on aID refuses it (or the write conflicts)
    // and the load runs again on what is stored then.
    constexpr int kAttempts = 20;
    Status written;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        QStringList problems;
        StaffGrid loaded;
        // Each attempt starts from a fresh grid and problem list, so a rolled-back attempt leaves
        // neither rows nor messages behind.
        written = writeGrid(m_system, loaded, *people, listed, units, problems, attempt == 0 ? afterRead : std::function<void()>());
        if (written) {
            grid = std::move(loaded);
            // Problems are shown only once the transaction has committed.
            for (const QString &text : std::as_const(problems))
                m_notifier.inform(text);
            return Status::success();
        }
        // Any other failure ends the load at once; after 20 conflicting attempts the last failure
        // is returned.
        if (!m_system.lastFailureWasDuplicateKey() && !m_system.lastFailureWasWriteConflict())
            return written;
    }
    return written;
}

Result<int> StaffFingerprints::countListedCardHolders(const QDateTime &now) const
{
    const auto people = readCardHolders(m_cardHolders, StaffFilter{}, now);
    if (!people)
        return makeError(people.error());
    return int(people->size());
}

Result<QHash<QString, QString>> StaffFingerprints::pins() const
{
    auto rows = m_controller.query(SqlQuery(QStringLiteral("select STAFFNO, PIN_NUM from CONTROLLER_EMP_INFO")));
    if (!rows)
        return makeError(rows.error());
    QHash<QString, QString> pins;
    while (rows->next()) {
        // Blank PINs are skipped, and the first non-blank PIN of each staff number wins.
        const QString pin = rows->value(1).toString().trimmed();
        const QString staffNumber = rows->value(0).toString();
        if (!pin.isEmpty() && !pins.contains(staffNumber))
            pins.insert(staffNumber, pin);
    }
    return pins;
}

Status StaffFingerprints::setUnitId(StaffGrid &grid, std::size_t row, const QString &typed, const std::function<void()> &afterCheck) const
{
    if (Status allowed = mayEdit(); !allowed)
        return allowed;
    if (row >= grid.rows.size())
        return makeError(QStringLiteral("No employee is selected"));
    const UnitIdInput input = checkUnitIdInput(typed);
    if (!input.unitId)
        return makeError(input.problem);
    StaffRow &person = grid.rows[row];
    // The grid check refuses quickly; the database check below also covers people the grid does
    // not list.
    const auto shown = grid.rowWithUnitId(*input.unitId);
    if (shown && *shown != row)
        return makeError(kIdInUseMessage);
    // The check and the write are one transaction, and the unique index on
    // aID refuses the ID when another workstation gave it to someone else
    // after this one checked.
    const Status stored = storeCheckedValue(
        m_system,
        [&]() -> Status {
            // People the grid does not list (leavers, visitors, other
            // classifications) keep their IDs too: two people with one ID
            // would overwrite each other on the units.
            const auto holders = m_system.scalar(
                SqlQuery(QStringLiteral("select count(*) from fpAnviz where aID = ? and staffno <> ?"), {*input.unitId, person.staffNumber}));
            if (!holders)
                return makeError(holders.error());
            if (holders->toLongLong() > 0)
                return makeError(kIdInUseMessage);
            // afterCheck runs between the check and the writes, inside the same transaction.
            if (afterCheck)
                afterCheck();
            // Must run before the update below, since it reads the current aID to remember it.
            if (Status remembered = rememberFormerUnitId(person.staffNumber, *input.unitId); !remembered)
                return remembered;
            return m_system.execute(SqlQuery(QStringLiteral("update fpAnviz set aID = ? where staffno = ?"), {*input.unitId, person.staffNumber}));
        },
        kIdInUseMessage);
    if (!stored)
        return stored;
    // The grid row changes only after the transaction succeeded.
    person.unitId = *input.unitId;
    return Status::success();
}

Status StaffFingerprints::rememberFormerUnitId(const QString &staffNumber, const QString &newUnitId) const
{
    // With no row for the person, or a blank aID, formerId is empty and nothing is remembered,
    // though the delete below still runs.
    const auto stored = m_system.scalar(SqlQuery(QStringLiteral("select aID from fpAnviz where staffno = ?"), {staffNumber}));
    if (!stored)
        return makeError(stored.error());
    const QString formerId = stored->toString().trimmed();
    // An ID given back is current again: nothing is to be deleted under it.
    if (Status current =
            m_system.execute(SqlQuery(QStringLiteral("delete from fpAnzFormerId where staffno = ? and aID = ?"), {staffNumber, newUnitId}));
        !current)
        return current;
    if (formerId.isEmpty() || formerId == newUnitId)
        return Status::success();
    // Every unit, offline ones included: any of them may have been sent it.
    auto units = m_system.query(SqlQuery(QStringLiteral("select Clockid from AnvizUnits where Clockid is not null")));
    if (!units)
        return makeError(units.error());
    QList<int> clockIds;
    while (units->next())
        clockIds << units->value(0).toInt();
    // One row per unit, skipped where it already exists; e.g. an ID changed from 17 to 25 with
    // three units registered adds three rows holding 17.
    for (const int clockId : std::as_const(clockIds)) {
        const auto known = m_system.scalar(SqlQuery(
            QStringLiteral("select count(*) from fpAnzFormerId where Clockid = ? and staffno = ? and aID = ?"), {clockId, staffNumber, formerId}));
        if (!known)
            return makeError(known.error());
        if (known->toLongLong() > 0)
            continue;
        if (Status added = m_system.execute(
                SqlQuery(QStringLiteral("insert into fpAnzFormerId (Clockid, staffno, aID) values (?, ?, ?)"), {clockId, staffNumber, formerId}));
            !added)
            return added;
    }
    return Status::success();
}

Result<QHash<int, QStringList>> StaffFingerprints::formerUnitIds() const
{
    auto rows = m_system.query(SqlQuery(QStringLiteral("select Clockid, aID from fpAnzFormerId order by aID")));
    if (!rows)
        return makeError(rows.error());
    QHash<int, QStringList> ids;
    while (rows->next()) {
        const QString unitId = rows->value(1).toString().trimmed();
        QStringList &ofUnit = ids[rows->value(0).toInt()];
        // Each unit's list is in aID order with no blanks or repeats; one ID held under two staff
        // numbers appears once.
        if (!unitId.isEmpty() && !ofUnit.contains(unitId))
            ofUnit << unitId;
    }
    return ids;
}

Status StaffFingerprints::forgetFormerUnitIds(int clockId, const QStringList &unitIds) const
{
    // All deletes commit together or not at all, and each removes the ID on that unit for every
    // staff number that had it.
    return m_system.inTransaction([&]() -> Status {
        for (const QString &unitId : unitIds) {
            if (Status forgotten =
                    m_system.execute(SqlQuery(QStringLiteral("delete from fpAnzFormerId where Clockid = ? and aID = ?"), {clockId, unitId}));
                !forgotten)
                return forgotten;
        }
        return Status::success();
    });
}

Status StaffFingerprints::removeFingerprints(StaffGrid &grid, std::size_t row) const
{
    if (Status allowed = mayEdit(); !allowed)
        return allowed;
    if (row >= grid.rows.size())
        return makeError(QStringLiteral("No employee is selected"));
    StaffRow &person = grid.rows[row];
    const Status removed = m_system.inTransaction([&]() -> Status {
        // Both templates are blanked, then every access row of the person on any unit is deleted,
        // in one transaction.
        if (Status emptied = m_system.execute(SqlQuery(QStringLiteral("update fpAnviz set Finger1 = ?, Finger0 = ? where staffno = ?"),
                                                       {QString(), QString(), person.staffNumber}));
            !emptied)
            return emptied;
        return m_system.execute(SqlQuery(QStringLiteral("delete from fpAnzSec where staffno = ?"), {person.staffNumber}));
    });
    if (!removed)
        return removed;
    // The grid is cleared only after the commit.
    person.fingers = {};
    // Without access rows the person reads as a fresh one on every unit.
    for (std::size_t column = 0; column < grid.units.size() && column < person.access.size(); ++column)
        person.access[column] = grid.units[column].master ? kAccessOnly : kNoAccess;
    return Status::success();
}

Status StaffFingerprints::storeCollectedTemplates(const StaffRow &row) const
{
    return m_system.inTransaction([&]() -> Status {
        if (Status stored = storeTemplates(row); !stored)
            return stored;
        // Storing collected templates also deletes every access row of the person, on all units,
        // in the same transaction.
        return m_system.execute(SqlQuery(QStringLiteral("delete from fpAnzSec where staffno = ?"), {row.staffNumber}));
    });
}

Status StaffFingerprints::storeRestoredTemplates(const StaffRow &row) const
{
    // Unlike collected templates, restored ones leave the access rows as they are.
    return m_system.inTransaction([&] { return storeTemplates(row); });
}

Status StaffFingerprints::restoreFromFile(StaffGrid &grid, const QString &path) const
{
    if (Status allowed = mayEdit(); !allowed)
        return allowed;
    const BackupFileName name = parseBackupFileName(path);
    if (!name.problem.isEmpty())
        return makeError(name.problem);
    // The unit ID in the file name must match a grid row; files for people the grid does not list
    // are refused.
    const auto row = grid.rowWithUnitId(name.unitId);
    if (!row)
        return makeError(kNoMatchingIdMessage);
    const auto bytes = readTemplateFile(path);
    if (!bytes)
        return makeError(bytes.error());
    if (bytes->isEmpty())
        return makeError(kEmptyTemplateFileMessage);
    // Works on a copy so the grid row changes only when the store succeeds; the other finger is
    // stored as the grid holds it.
    StaffRow restored = grid.rows[*row];
    restored.fingers[name.finger] = *bytes;
    if (Status stored = storeRestoredTemplates(restored); !stored)
        return stored;
    grid.rows[*row] = std::move(restored);
    return Status::success();
}

Status StaffFingerprints::storeTemplates(const StaffRow &row) const
{
    // Rows are found by aID here, not by staff number: when no row holds the ID, one is created
    // for this person before both templates are written.
    const auto present = m_system.scalar(SqlQuery(QStringLiteral("select count(*) from fpAnviz where aID = ?"), {row.unitId}));
    if (!present)
        return makeError(present.error());
    if (present->toLongLong() == 0) {
        if (Status created =
                m_system.execute(SqlQuery(QStringLiteral("insert into fpAnviz (staffno, aID) values (?, ?)"), {row.staffNumber, row.unitId}));
            !created)
            return created;
    }
    return m_system.execute(SqlQuery(QStringLiteral("update fpAnviz set Finger0 = ?, Finger1 = ? where aID = ?"),
                                     {encodeTemplateText(row.fingers[0]), encodeTemplateText(row.fingers[1]), row.unitId}));
}

} // namespace qorid::fpmanager
