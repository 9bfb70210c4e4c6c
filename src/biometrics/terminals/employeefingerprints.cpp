/*
 * Builds the Employee Fingerprints grid and the fingerprint change report from two databases. The
 * card-holder list comes from one database, and FINGERPRINT, CONTROLLER_EMP_INFO, BIOUNITS, bioSEC
 * and BIOFINGERUPDATES come from the controller. Each controller table is read whole into a map
 * keyed by trimmed staff number, then joined in memory to the card-holders in list order. bioSEC
 * is joined last through the grid's rowOfStaffNo index, so the rows must exist before fillAccess
 * runs. The file also checks and stores biometric identifiers, and holds the site code rules for
 * opening the window and for writing cards.
 */
#include "biometrics/terminals/employeefingerprints.h"

#include "biometrics/cardwriter/writersettings.h"
#include "frame/appcontext.h"
#include "frame/recordservices.h"
#include "frame/userrights.h"
#include "platform/textflag.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <map>
#include <unordered_map>

namespace qorid::terminals {

namespace {

// Five digits hold every identifier up to kHighestBioId, so a checked identifier padded to this
// width is exactly five characters.
constexpr int kBioIdDigits = 5;
constexpr int kHighestBioId = 99999;
constexpr int kSiteCodeLength = 4;
constexpr int kSiteCodeLimit = 256;
// The progress window is stepped every so many card-holders: stepping it for
// each of 100,000 would cost more than the loading.
constexpr int kProgressStep = 256;

// The staff number is trimmed so it matches the trimmed keys of the controller maps; the names are
// kept as read.
struct CardHolder {
    QString staffNo;
    QString forename;
    QString surname;
};

// Rows come in the query's order and duplicates are kept. Only StaffNo is required: a missing
// Forenames or Surname column leaves those names empty on every row.
Result<std::vector<CardHolder>> readCardHolders(const Database &cardHolderDb, const SqlQuery &cardHolders)
{
    auto rows = cardHolderDb.query(cardHolders);
    if (!rows)
        return makeError(rows.error());
    // The columns are found once: looking each up by name on every row of a
    // wide card-holder query costs more than reading it.
    const QSqlRecord columns = rows->record();
    const int staffNo = columns.indexOf(QStringLiteral("StaffNo"));
    const int forename = columns.indexOf(QStringLiteral("Forenames"));
    const int surname = columns.indexOf(QStringLiteral("Surname"));
    // Without StaffNo no row could be joined to the controller tables, so the load fails instead
    // of producing a grid of unmatched rows.
    if (staffNo < 0)
        return makeError(QStringLiteral("The card-holder list has no column StaffNo"));
    std::vector<CardHolder> list;
    while (rows->next()) {
        list.push_back({rows->value(staffNo).toString().trimmed(), forename < 0 ? QString() : rows->value(forename).toString(),
                        surname < 0 ? QString() : rows->value(surname).toString()});
    }
    return list;
}

// fingers holds finger0 to finger9 as read; an empty entry is what
// EmployeeFingerprintRow::fingerCount treats as a finger not enrolled.
struct FingerprintRecord {
    QString bioId;
    QString wiegandId;
    std::array<QString, kFingerCount> fingers;
    bool admin = false;
};

// A row of kFingerprintColumns, by position.
FingerprintRecord recordOf(const QSqlQuery &row)
{
    // Positions follow kFingerprintColumns: 0 is staffno (readFingerprints' key), 1 BioId, 2
    // aCardNum, 3 to 12 the ten fingers, 13 ladmin. Changing that select means changing these
    // indexes.
    FingerprintRecord record;
    record.bioId = row.value(1).toString().trimmed();
    record.wiegandId = row.value(2).toString().trimmed();
    for (int finger = 0; finger < kFingerCount; ++finger)
        record.fingers[static_cast<std::size_t>(finger)] = row.value(3 + finger).toString();
    record.admin = readFlag(row.value(3 + kFingerCount));
    return record;
}

// The column order here is the positional contract recordOf reads by.
const QString kFingerprintColumns = QStringLiteral(
    "select staffno, BioId, aCardNum, finger0, finger1, finger2, finger3, finger4, finger5, finger6, finger7, finger8, finger9, ladmin "
    "from FINGERPRINT");

// Keyed by trimmed staff number. try_emplace keeps the first row the database returns for a staff
// number and drops later duplicates.
Result<std::unordered_map<QString, FingerprintRecord>> readFingerprints(const Database &controller)
{
    auto rows = controller.query(SqlQuery(kFingerprintColumns));
    if (!rows)
        return makeError(rows.error());
    std::unordered_map<QString, FingerprintRecord> records;
    while (rows->next())
        records.try_emplace(rows->value(0).toString().trimmed(), recordOf(*rows));
    return records;
}

struct CardRecord {
    QString empNum;
    QString pin;
};

// Only EMP_NUM and PIN_NUM are kept, trimmed. A repeated staff number keeps its first row.
Result<std::unordered_map<QString, CardRecord>> readCards(const Database &controller)
{
    auto rows = controller.query(SqlQuery(QStringLiteral("select STAFFNO, EMP_NUM, PIN_NUM from CONTROLLER_EMP_INFO")));
    if (!rows)
        return makeError(rows.error());
    std::unordered_map<QString, CardRecord> cards;
    while (rows->next())
        cards.try_emplace(rows->value(0).toString().trimmed(), CardRecord{rows->value(1).toString().trimmed(), rows->value(2).toString().trimmed()});
    return cards;
}

// ONLINE is compared upper-cased, so any capitalisation of "yes" counts. Ordering by CLOCKID fixes
// the grid's column order.
Result<std::vector<TerminalColumn>> readOnlineTerminals(const Database &controller)
{
    auto rows = controller.query(
        SqlQuery(QStringLiteral("select CLOCKID, ANAME from BIOUNITS where upper(ONLINE) = ? order by CLOCKID"), {QStringLiteral("YES")}));
    if (!rows)
        return makeError(rows.error());
    std::vector<TerminalColumn> terminals;
    while (rows->next())
        terminals.push_back({rows->value(0).toInt(), rows->value(1).toString()});
    return terminals;
}

// Every access row of bioSEC, read once, into the grid through the rows'
// index by staff number; rows of other terminals and of card-holders not
// listed are passed over.
Status fillAccess(const Database &controller, EmployeeFingerprintGrid &grid)
{
    // Maps each clock ID to its grid column, so every bioSEC row is placed with two hash lookups.
    // If two terminals shared a clock ID, emplace keeps the first column.
    std::unordered_map<int, std::size_t> columnOf;
    for (std::size_t column = 0; column < grid.terminals.size(); ++column)
        columnOf.emplace(grid.terminals[column].clockId, column);
    auto rows = controller.query(SqlQuery(QStringLiteral("select CLOCKID, STAFFNO, ASECURITY from bioSEC")));
    if (!rows)
        return makeError(rows.error());
    while (rows->next()) {
        const auto column = columnOf.find(rows->value(0).toInt());
        if (column == columnOf.end())
            continue;
        const auto row = grid.rowOfStaffNo.find(rows->value(1).toString().trimmed());
        if (row == grid.rowOfStaffNo.end())
            continue;
        // A later bioSEC row for the same terminal and staff number overwrites an earlier one. A
        // duplicated staff number's later rows keep kNoAccess, because the index points only at
        // its first row.
        grid.rows[row->second].access[column->second] = rows->value(2).toString();
    }
    return Status::success();
}

// True only when the whole text converts to an int; empty text, letters and values beyond int
// range all give false.
bool isWholeNumber(const QString &text)
{
    bool numeric = false;
    (void)text.toInt(&numeric);
    return numeric;
}

} // namespace

// Counts non-empty finger entries, so the result runs from 0 to kFingerCount.
int EmployeeFingerprintRow::fingerCount() const
{
    int count = 0;
    for (const QString &finger : fingers)
        count += finger.isEmpty() ? 0 : 1;
    return count;
}

// Sorting by staffno gives the grid its row order, because rows follow the list.
SqlQuery allCardHoldersQuery() { return SqlQuery(QStringLiteral("select * from master order by staffno")); }

// Any failing read returns that read's error, and no partial grid is produced.
Result<EmployeeFingerprintGrid> loadEmployeeFingerprints(const Database &cardHolderDb, const Database &controller, const SqlQuery &cardHolders,
                                                         const LoadProgress &progress)
{
    // Each table is read once and looked up by staff number: the cost
    // follows the number of rows, not rows times card-holders.
    const auto people = readCardHolders(cardHolderDb, cardHolders);
    if (!people)
        return makeError(people.error());
    const auto fingerprints = readFingerprints(controller);
    if (!fingerprints)
        return makeError(fingerprints.error());
    const auto cards = readCards(controller);
    if (!cards)
        return makeError(cards.error());
    auto terminals = readOnlineTerminals(controller);
    if (!terminals)
        return makeError(terminals.error());

    EmployeeFingerprintGrid grid;
    grid.terminals = std::move(terminals.value());
    const int total = static_cast<int>(people->size());
    grid.rows.reserve(people->size());
    grid.rowOfStaffNo.reserve(people->size());
    for (int index = 0; index < total; ++index) {
        const CardHolder &person = people->at(static_cast<std::size_t>(index));
        // Progress is reported at indexes 0, 256, 512 and so on; 600 card-holders fire it three
        // times. A false answer breaks the loop, but the rows built so far still get their access
        // filled, and the shorter grid is returned as a success.
        if (progress && index % kProgressStep == 0
            && !progress(index, total, person.staffNo + QLatin1Char(' ') + person.forename + QLatin1Char(' ') + person.surname))
            break;
        EmployeeFingerprintRow row;
        row.staffNo = person.staffNo;
        row.forename = person.forename;
        row.surname = person.surname;
        // A card-holder without a FINGERPRINT row keeps empty identifiers and fingers and admin
        // false; one without a card row keeps empty standard ID and PIN.
        if (const auto found = fingerprints->find(person.staffNo); found != fingerprints->end()) {
            row.bioId = found->second.bioId;
            row.wiegandId = found->second.wiegandId;
            row.fingers = found->second.fingers;
            row.admin = found->second.admin;
        }
        if (const auto card = cards->find(person.staffNo); card != cards->end()) {
            row.standardId = card->second.empNum;
            row.pin = card->second.pin;
        }
        // Every row starts with kNoAccess in each column, so access.size() equals
        // terminals.size(), and fillAccess only overwrites cells it finds.
        row.access.assign(grid.terminals.size(), kNoAccess);
        // The index is taken before push_back, while rows.size() is still the new row's position.
        // try_emplace keeps a duplicated staff number pointing at its first row.
        grid.rowOfStaffNo.try_emplace(row.staffNo, grid.rows.size());
        grid.rows.push_back(std::move(row));
    }
    // This runs after the loop because it needs the complete rowOfStaffNo index.
    if (Status filled = fillAccess(controller, grid); !filled)
        return makeError(filled.error());
    return grid;
}

// Trims the text and rejects more than five characters with kInvalidIdMessage. It then requires an
// int from 0 to 99999 and zero-pads it, so " 42 " becomes "00042". Because the length check comes
// first, "123456" gets kInvalidIdMessage, while empty text or "-1" gets kIdRangeMessage.
Result<QString> checkedBioId(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.size() > kBioIdDigits)
        return makeError(kInvalidIdMessage);
    bool numeric = false;
    const int value = text.toInt(&numeric);
    if (!numeric || value < 0 || value > kHighestBioId)
        return makeError(kIdRangeMessage);
    return QString::number(value).rightJustified(kBioIdDigits, QLatin1Char('0'));
}

// A refused right is returned unchanged and nothing is written. The store uses the GlobalProd
// connection.
Status storeBioId(AppContext &context, const EmployeeFingerprintGrid &grid, const QString &staffNo, const QString &bioId)
{
    if (Status allowed = mayManageBiometricUnits(context); !allowed)
        return allowed;
    return storeBioId(context.global().connection(ConnectionId::GlobalProd), grid, staffNo, bioId);
}

Status storeBioId(const Database &controller, const EmployeeFingerprintGrid &grid, const QString &staffNo, const QString &bioId,
                  const std::function<void()> &afterCheck)
{
    // One pass when the operator sets an identifier, not one per row shown.
    for (const EmployeeFingerprintRow &row : grid.rows) {
        // The grid check catches a clash among loaded rows without querying. The card-holder's own
        // row may already hold bioId, so storing the same identifier again passes.
        if (row.staffNo != staffNo && row.bioId == bioId)
            return makeError(kIdInUseMessage);
    }
    // The check and the write are one transaction, and the unique index on
    // BioId refuses the identifier when another workstation stored it for
    // someone else after this one checked.
    return storeCheckedValue(
        controller,
        [&]() -> Status {
            // Card-holders outside the grid's list count too: an identifier
            // names one person on every terminal.
            const auto holders =
                controller.scalar(SqlQuery(QStringLiteral("select count(*) from FINGERPRINT where BioId = ? and staffno <> ?"), {bioId, staffNo}));
            if (!holders)
                return makeError(holders.error());
            // Any other holder refuses, however many there are.
            if (holders->toInt() > 0)
                return makeError(kIdInUseMessage);
            if (afterCheck)
                afterCheck();
            // Update first. When no row matched, the card-holder has no FINGERPRINT row yet, and
            // the insert creates one with only staffno and BioId set.
            auto updated = controller.query(SqlQuery(QStringLiteral("update FINGERPRINT set BioId = ? where staffno = ?"), {bioId, staffNo}));
            if (!updated)
                return makeError(updated.error());
            if (updated->numRowsAffected() > 0)
                return Status::success();
            return controller.execute(SqlQuery(QStringLiteral("insert into FINGERPRINT (staffno, BioId) values (?, ?)"), {staffNo, bioId}));
        },
        kIdInUseMessage);
}

QString siteCodeConversionError(const QString &code) { return QStringLiteral("'%1' is not a valid integer value").arg(code); }

// Empty means ask, and a non-number is an error. A number asks only when it is 256 or more and its
// text is not four characters, so "12" and "0042" need no prompt, "300" does, and "1000" does not.
Result<bool> storedSiteCodeNeedsPrompt(const QString &stored)
{
    if (stored.isEmpty())
        return true;
    bool numeric = false;
    const int value = stored.toInt(&numeric);
    if (!numeric)
        return makeError(siteCodeConversionError(stored));
    return value >= kSiteCodeLimit && stored.size() != kSiteCodeLength;
}

// Accepted means the card writer's check reports no problem.
bool isAcceptedOpeningSiteCode(const QString &typed) { return !cardwriter::typedSiteCodeProblem(typed).has_value(); }

// Checks for a whole number, then the range 0 to 255, then exactly four characters, and returns
// the first failure. So "ab" gets the conversion error, "0300" the range message, "42" the length
// message, and "0042" passes.
std::optional<QString> writeSiteCodeProblem(const QString &typed)
{
    if (!isWholeNumber(typed))
        return siteCodeConversionError(typed);
    const int value = typed.toInt();
    if (value >= kSiteCodeLimit || value < 0)
        return kSiteCodeRangeMessage;
    if (typed.size() != kSiteCodeLength)
        return kSiteCodeLengthMessage;
    return std::nullopt;
}

// Changes of staff numbers missing from the card-holder list are dropped, so the list filters the
// report. A staff number listed twice uses the names of its first entry.
Result<std::vector<FingerprintChange>> loadFingerprintChanges(const Database &cardHolderDb, const Database &controller, const SqlQuery &cardHolders,
                                                              std::optional<ReportPeriod> period)
{
    const auto people = readCardHolders(cardHolderDb, cardHolders);
    if (!people)
        return makeError(people.error());
    std::map<QString, CardHolder> byStaffNo;
    for (const CardHolder &person : *people)
        byStaffNo.try_emplace(person.staffNo, person);
    const auto fingerprints = readFingerprints(controller);
    if (!fingerprints)
        return makeError(fingerprints.error());
    const auto cards = readCards(controller);
    if (!cards)
        return makeError(cards.error());

    SqlQuery changes(QStringLiteral("select staffno, ATYPE, DCHANGED from BIOFINGERUPDATES"));
    if (period) {
        changes.text += QStringLiteral(" where DCHANGED >= ? and DCHANGED < ?");
        // The range is half-open, from midnight of the start day up to, but not including,
        // midnight after the end day. A period whose start equals its end therefore covers that
        // whole day.
        changes.bindings = {QDateTime(period->start, QTime(0, 0)), QDateTime(period->end.addDays(1), QTime(0, 0))};
    }
    // Appended after the optional where clause so the SQL stays valid either way.
    changes.text += QStringLiteral(" order by DCHANGED desc");
    auto rows = controller.query(changes);
    if (!rows)
        return makeError(rows.error());
    std::vector<FingerprintChange> list;
    while (rows->next()) {
        const QString staffNo = rows->value(0).toString().trimmed();
        const auto person = byStaffNo.find(staffNo);
        if (person == byStaffNo.end())
            continue;
        FingerprintChange change;
        change.staffNo = staffNo;
        change.forename = person->second.forename;
        change.surname = person->second.surname;
        change.type = rows->value(1).toString();
        change.changed = rows->value(2).toDateTime();
        // Without a FINGERPRINT or card row, the change keeps an empty identifier or standard ID.
        if (const auto record = fingerprints->find(staffNo); record != fingerprints->end())
            change.bioId = record->second.bioId;
        if (const auto card = cards->find(staffNo); card != cards->end())
            change.standardId = card->second.empNum;
        list.push_back(std::move(change));
    }
    return list;
}

// Uses 24-hour time with the day before the month.
QString changeDateText(const QDateTime &changed) { return changed.toString(QStringLiteral("hh:mm dd/MM/yyyy")); }

} // namespace qorid::terminals
