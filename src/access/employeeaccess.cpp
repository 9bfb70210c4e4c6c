/*
 * Maintains access cards in CONTROLLER_EMP_INFO for card-holders, using three connections: master
 * on EmployeeID, the card table on GlobalProd, and HR names and labels on GlobalIDHR. load() joins
 * them by the nameKey of the staff number, separates current holders from leavers, and clears the
 * leavers' templates. The editing methods check the configure right, save through
 * saveAccessChanges, and then recompile the card numbers they touched with the shared
 * AccessCompiler. Field captions from the label table are mapped to real master columns before any
 * column name is put into statement text.
 */
#include "access/employeeaccess.h"

#include "access/accesssave.h"
#include "access/accesstemplates.h"
#include "access/accessvalues.h"
#include "frame/appcontext.h"
#include "frame/userrights.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

namespace qorid {

namespace {

// createMissingCards uses these two values. When a generated number is taken, up to kNumberTries
// numbers are tried, starting kNumberStep above it.
constexpr int kNumberTries = 1000;
constexpr qint64 kNumberStep = 100000;
const QString kLeaverReason = QStringLiteral("Date of leaving populated.");

const Database &databaseOf(AppContext &context, ConnectionId id) { return context.global().connection(id); }

// templateName stays a QVariant, so a null aAccGroup becomes an empty string only when it is
// converted with toString.
struct StoredCard {
    QString staffNo;
    QString cardNumber;
    QString pin;
    QVariant templateName;
};

struct Names {
    QString forenames;
    QString surname;
};

// A date of leaving counts when set and not the zero date.
bool hasLeft(const QVariant &dateOfLeaving, const QDateTime &now)
{
    const QDateTime left = dateOfLeaving.toDateTime();
    if (dateOfLeaving.isNull() || !left.isValid() || left.date() == zeroDate())
        return false;
    // A date in the future does not count: someone leaving next month stays among the current
    // holders until that moment has passed.
    return left < now;
}

// Rows come ordered by staff number, and load() walks them, and builds its lists, in that order.
Result<std::vector<StoredCard>> readCards(const Database &prod)
{
    auto q = prod.query(SqlQuery(QStringLiteral(" select CONTROLLER_EMP_INFO.STAFFNO, CONTROLLER_EMP_INFO.EMP_NUM, CONTROLLER_EMP_INFO.PIN_NUM, "
                                                "CONTROLLER_EMP_INFO.aAccGroup from CONTROLLER_EMP_INFO  order by 1")));
    if (!q)
        return makeError(q.error());
    std::vector<StoredCard> cards;
    while (q->next())
        cards.push_back({q->value(0).toString(), q->value(1).toString(), q->value(2).toString(), q->value(3)});
    return cards;
}

// The map is keyed by the nameKey of the staff number to match load()'s lookups. A staff number
// listed twice keeps the names of the later row, because insert replaces.
Result<QHash<QString, Names>> readHrLink(const Database &system)
{
    auto q = system.query(SqlQuery(QStringLiteral(" select T_HRLNK.AFORENAMES, T_HRLNK.ASURNAME, T_HRLNK.staffno from T_HRLNK")));
    if (!q)
        return makeError(q.error());
    QHash<QString, Names> names;
    while (q->next())
        names.insert(nameKey(q->value(2).toString()), {q->value(0).toString(), q->value(1).toString()});
    return names;
}

// The card-holders of the set by upper-cased staff number, with their date
// of leaving.
Result<QHash<QString, QVariant>> readCardHolderSet(const Database &cardHolders, const SqlQuery &set)
{
    auto q = cardHolders.query(set);
    if (!q)
        return makeError(q.error());
    const QSqlRecord record = q->record();
    const int staffColumn = record.indexOf(QStringLiteral("StaffNo"));
    // Both columns are found by name in the set's record. Without a leaving column every holder
    // gets a null date, which hasLeft treats as not left.
    const int leavingColumn = record.indexOf(QStringLiteral("DateofLeaving"));
    if (staffColumn < 0)
        return makeError(QStringLiteral("The card-holder list has no staff numbers"));
    QHash<QString, QVariant> holders;
    while (q->next())
        holders.insert(nameKey(q->value(staffColumn).toString()), leavingColumn < 0 ? QVariant() : q->value(leavingColumn));
    return holders;
}

// Blanks aAccGroup on every card of each listed staff number, written directly in one transaction
// rather than through saveAccessChanges. An empty list returns success without opening a
// transaction.
Status emptyTemplatesOf(const Database &prod, const QStringList &staffNumbers)
{
    if (staffNumbers.isEmpty())
        return Status::success();
    return prod.inTransaction([&]() -> Status {
        for (const QString &staffNo : staffNumbers) {
            if (Status done = prod.execute(
                    SqlQuery(QStringLiteral("update CONTROLLER_EMP_INFO set aAccGroup = ? where staffno = ?"), {QStringLiteral(""), staffNo}));
                !done)
                return done;
        }
        return Status::success();
    });
}

bool isDigits(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// The first free number from `start` within the tries; a number of more
// than eight digits is no card number.
std::optional<QString> freeNumberFrom(qint64 start, const QSet<QString> &taken)
{
    for (int attempt = 0; attempt < kNumberTries; ++attempt) {
        const QString candidate = QString::number(start + attempt).rightJustified(kCardNumberLength, QLatin1Char('0'));
        // Numbers are padded but never shortened, so a candidate longer than kCardNumberLength is
        // skipped. After kNumberTries misses, nullopt is returned.
        if (candidate.size() == kCardNumberLength && !taken.contains(candidate))
            return candidate;
    }
    return std::nullopt;
}

Result<QSqlRecord> cardRecord(const Database &prod, const SqlQuery &select)
{
    auto q = prod.query(select);
    if (!q)
        return makeError(q.error());
    // Only the first row is used. No row at all means the card is reported as changed or removed
    // elsewhere.
    if (!q->next())
        return makeError(QStringLiteral("The card was not found: another workstation has changed or removed it"));
    return q->record();
}

// Gives the cards the template in one logged save; cards that have it
// already are left as they are.
Status saveTemplates(AppContext &context, const QStringList &cardNumbers, const QString &templateName)
{
    const Database &prod = databaseOf(context, ConnectionId::GlobalProd);
    std::vector<RowChange> changes;
    // Every card is read again before anything is saved, so one missing card stops the whole save
    // and nothing is written.
    for (const QString &cardNumber : cardNumbers) {
        const auto row = cardRecord(prod, SqlQuery(QStringLiteral("select * from CONTROLLER_EMP_INFO where EMP_NUM = ?"), {cardNumber}));
        if (!row)
            return makeError(row.error());
        // For example, three cards of which one already has the template give two modifications.
        if (row->value(QStringLiteral("AACCGROUP")).toString() != templateName)
            changes.push_back(modifyRow(cardsQuery(), *row, {{QStringLiteral("AACCGROUP"), templateName}}));
    }
    return saveAccessChanges(context, cardsQuery(), std::move(changes));
}

} // namespace

// Keeps only the digits 0 to 9 of the staff number and pads them on the left with zeros; for
// example, "AB-123" becomes "123" padded to kCardNumberLength.
QString generatedCardNumber(const QString &staffNo)
{
    QString digits;
    for (const QChar c : staffNo) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    return digits.rightJustified(kCardNumberLength, QLatin1Char('0'));
}

// Templates are grouped by nameKey, and each group keeps the spelling and position of its first
// row: rows "A", "B", "A" give (A,2), (B,1).
std::vector<std::pair<QString, int>> countTemplates(const std::vector<EmployeeCard> &rows)
{
    std::vector<std::pair<QString, int>> counts;
    QHash<QString, size_t> positions;
    for (const EmployeeCard &row : rows) {
        const QString key = nameKey(row.templateName);
        const auto found = positions.constFind(key);
        if (found != positions.constEnd()) {
            ++counts[*found].second;
            continue;
        }
        positions.insert(key, counts.size());
        counts.push_back({row.templateName, 1});
    }
    return counts;
}

EmployeeAccess::EmployeeAccess(AppContext &context, SqlQuery cardHolderSet)
    : m_context(context), m_cardHolderSet(std::move(cardHolderSet)), m_compiler(context)
{
}

// Does nothing for an empty list. Only read, write and refused outcomes are reported, through the
// notifier; the save that came before has already succeeded and stays.
void EmployeeAccess::recompileNow(const QStringList &cardNumbers)
{
    if (cardNumbers.isEmpty())
        return;
    SilentProgress progress;
    const CompileOutcome outcome = m_compiler.compileCards(cardNumbers, progress);
    if (outcome.status == CompileStatus::ReadFailed || outcome.status == CompileStatus::WriteFailed || outcome.status == CompileStatus::Refused)
        m_context.notifier().inform(cardsNotCompiledMessage(outcome.error));
}

// Clears the template of every card the staff number owns, through saveTemplates, then compiles
// them together. Unlike recompileNow, a compile that is not done fails the call, yet the cleared
// templates remain saved.
Result<QStringList> revokeAccess(AppContext &context, const QString &staffNo)
{
    if (Status allowed = mayConfigureAccess(context); !allowed)
        return makeError(allowed.error());
    AccessCompiler compiler(context);
    const auto numbers = compiler.cardNumbersOf(staffNo);
    if (!numbers)
        return makeError(numbers.error());
    // A staff number with no cards is an error, not an empty success.
    if (numbers->isEmpty())
        return makeError(QStringLiteral("No card belongs to the staff number %1").arg(staffNo));
    if (Status emptied = saveTemplates(context, *numbers, QString()); !emptied)
        return makeError(emptied.error());
    SilentProgress progress;
    const CompileOutcome outcome = compiler.compileCards(*numbers, progress);
    if (!outcome.done())
        return makeError(cardsNotCompiledMessage(outcome.error));
    return *numbers;
}

Result<QStringList> EmployeeAccess::templateChoices() const
{
    const auto names = AccessTemplates(m_context).names();
    if (!names)
        return names;
    // kNoAccess is the first choice, ahead of the template names.
    return QStringList{kNoAccess} + *names;
}

Result<bool> EmployeeAccess::listsEveryone() const { return m_context.records().isAdministrator(); }

Result<EmployeeAccessList> EmployeeAccess::load(ProgressSink &progress)
{
    const auto everyone = listsEveryone();
    if (!everyone)
        return makeError(everyone.error());
    // Administrators get every row of master; anyone else gets only the set passed to the
    // constructor.
    const SqlQuery set = *everyone ? SqlQuery(QStringLiteral("select * from master")) : m_cardHolderSet;
    const auto holders = readCardHolderSet(databaseOf(m_context, ConnectionId::EmployeeID), set);
    if (!holders)
        return makeError(holders.error());
    const Database &prod = databaseOf(m_context, ConnectionId::GlobalProd);
    const auto cards = readCards(prod);
    if (!cards)
        return makeError(cards.error());
    const auto names = readHrLink(databaseOf(m_context, ConnectionId::GlobalIDHR));
    if (!names)
        return makeError(names.error());

    progress.setCaption(QStringLiteral("Getting Employee List"));
    progress.setLabel(QStringLiteral("Working"));
    progress.restart(qint64(cards->size()));
    const QDateTime now = QDateTime::currentDateTime();
    EmployeeAccessList list;
    QStringList leavers;
    QStringList leaversCards;
    for (const StoredCard &card : *cards) {
        progress.step();
        const QString key = nameKey(card.staffNo);
        const auto name = names->constFind(key);
        const auto holder = holders->constFind(key);
        // A card is listed only when its staff number appears both in the HR names and in the
        // card-holder set; any other card is skipped without a message.
        if (name == names->constEnd() || holder == holders->constEnd())
            continue;
        if (!hasLeft(*holder, now)) {
            list.current.push_back({card.staffNo, card.cardNumber, name->forenames, name->surname, card.pin, card.templateName.toString()});
            continue;
        }
        // Only leavers' cards that still carry a template are recompiled; cards already empty are
        // not sent to the compiler.
        if (!card.templateName.toString().isEmpty())
            leaversCards << card.cardNumber;
        // A leaver with several cards is listed once, for the first card read.
        if (!leavers.contains(card.staffNo)) {
            leavers << card.staffNo;
            list.leavers.push_back({card.staffNo, name->forenames, name->surname, kLeaverReason});
        }
    }
    // Runs after the scan, so loading the list also clears the leavers' access. A failure here
    // returns the error instead of the list.
    if (Status emptied = emptyTemplatesOf(prod, leavers); !emptied)
        return makeError(emptied.error());
    recompileNow(leaversCards);
    return list;
}

// One card goes through assignTemplate, so it gets the same right check, the same save that skips
// unchanged cards, and the same recompile.
Status EmployeeAccess::saveTemplate(const QString &cardNumber, const QString &templateName) { return assignTemplate({cardNumber}, templateName); }

Status EmployeeAccess::assignTemplate(const QStringList &cardNumbers, const QString &templateName)
{
    if (Status allowed = mayConfigureAccess(m_context); !allowed)
        return allowed;
    if (Status saved = saveTemplates(m_context, cardNumbers, templateName); !saved)
        return saved;
    recompileNow(cardNumbers);
    return Status::success();
}

Result<int> EmployeeAccess::createMissingCards()
{
    if (Status allowed = mayConfigureAccess(m_context); !allowed)
        return makeError(allowed.error());
    const Database &prod = databaseOf(m_context, ConnectionId::GlobalProd);
    const auto cards = readCards(prod);
    if (!cards)
        return makeError(cards.error());
    QSet<QString> holdersWithCards;
    QSet<QString> taken;
    for (const StoredCard &card : *cards) {
        holdersWithCards.insert(nameKey(card.staffNo));
        taken.insert(card.cardNumber);
    }
    auto q = databaseOf(m_context, ConnectionId::EmployeeID)
                 .query(SqlQuery(QStringLiteral("select forenames,surname,staffno from master  order by staffno")));
    if (!q)
        return makeError(q.error());
    std::vector<RowChange> changes;
    QStringList addedNumbers;
    while (q->next()) {
        const QString staffNo = q->value(2).toString();
        // Staff numbers that already own a card are skipped. The set grows as cards are added, so
        // a staff number listed twice in master gets one card.
        if (holdersWithCards.contains(nameKey(staffNo)))
            continue;
        QString number = generatedCardNumber(staffNo);
        // A taken number moves up by kNumberStep: if 123 is taken, the candidates are 100123,
        // 100124 and so on, for up to kNumberTries numbers, each padded the same way.
        if (taken.contains(number)) {
            const auto free = freeNumberFrom(number.toLongLong() + kNumberStep, taken);
            if (!free) {
                // A holder with no free number is reported and skipped, and the other holders are
                // still created.
                m_context.notifier().inform(QStringLiteral("Unable to determine pincode for ") + staffNo);
                continue;
            }
            number = *free;
        }
        holdersWithCards.insert(nameKey(staffNo));
        // New numbers join `taken` at once, so later holders in this run cannot get the same
        // number.
        taken.insert(number);
        addedNumbers << number;
        changes.push_back(insertRow(cardsQuery(),
                                    {{QStringLiteral("EMP_NUM"), number},
                                     {QStringLiteral("NAME"), q->value(0).toString() + QLatin1Char(' ') + q->value(1).toString()},
                                     {QStringLiteral("PIN_NUM"), randomPin()},
                                     {QStringLiteral("IN_OUT"), 0},
                                     {QStringLiteral("STAFFNO"), staffNo}}));
    }
    q->finish();
    // The count is taken before the changes are moved into the save.
    const int added = int(changes.size());
    if (Status saved = saveAccessChanges(m_context, cardsQuery(), std::move(changes)); !saved)
        return makeError(saved.error());
    recompileNow(addedNumbers);
    return added;
}

// The outer Result fails only on a database error. An empty optional means the entry passes; a
// filled one holds the single message to show.
Result<std::optional<QString>> EmployeeAccess::checkCard(const CardEntry &entry) const
{
    const Database &prod = databaseOf(m_context, ConnectionId::GlobalProd);
    auto q = prod.query(SqlQuery(QStringLiteral("select staffno,EMP_NUM from controller_emp_info where emp_num = ?"), {entry.cardNumber}));
    if (!q)
        return makeError(q.error());
    if (q->next()) {
        const QString holder = q->value(0).toString();
        // An existing row with this number clashes when it belongs to another staff number. It
        // also clashes when the number was edited to one already on file, even for the same
        // holder.
        if (!sameName(holder, entry.staffNo) || entry.cardNumber != entry.shownCardNumber)
            return std::optional<QString>(QStringLiteral("ID number is already in use. Employee no:") + holder
                                          + QStringLiteral(" has this ID Number"));
    }
    // The checks run in a fixed order, and only the first problem found is returned.
    if (entry.pin.size() != kPinLength)
        return std::optional<QString>(QStringLiteral("The Pin code you have entered is too short"));
    if (entry.cardNumber.size() != kCardNumberLength)
        return std::optional<QString>(QStringLiteral("The ID Number you have entered is too short"));
    // The controllers read card numbers and PINs as digits only.
    if (!isDigits(entry.cardNumber))
        return std::optional<QString>(QStringLiteral("The ID Number may contain digits only"));
    if (!isDigits(entry.pin))
        return std::optional<QString>(QStringLiteral("The Pin code may contain digits only"));
    return std::optional<QString>();
}

Status EmployeeAccess::updateCard(const QString &shownCardNumber, const QString &cardNumber, const QString &pin)
{
    if (Status allowed = mayConfigureAccess(m_context); !allowed)
        return allowed;
    // The shown number is matched ignoring case. EMP_NUM as stored becomes the old number used for
    // the recompile below.
    const auto row = cardRecord(databaseOf(m_context, ConnectionId::GlobalProd),
                                SqlQuery(QStringLiteral("select * from CONTROLLER_EMP_INFO where upper(EMP_NUM) = upper(?)"), {shownCardNumber}));
    if (!row)
        return makeError(row.error());
    const QString oldNumber = row->value(QStringLiteral("EMP_NUM")).toString();
    if (Status saved = saveAccessChanges(
            m_context, cardsQuery(), {modifyRow(cardsQuery(), *row, {{QStringLiteral("EMP_NUM"), cardNumber}, {QStringLiteral("PIN_NUM"), pin}})});
        !saved)
        return saved;
    // The rows of the old number go, the card's rows come under the new one.
    if (oldNumber != cardNumber)
        recompileNow({oldNumber, cardNumber});
    return Status::success();
}

Status EmployeeAccess::addCard(const QString &staffNo, const QString &name, const QString &cardNumber, const QString &pin)
{
    if (Status allowed = mayConfigureAccess(m_context); !allowed)
        return allowed;
    // The number and PIN are inserted as given, without the checks done by checkCard.
    if (Status saved = saveAccessChanges(m_context, cardsQuery(),
                                         {insertRow(cardsQuery(),
                                                    {{QStringLiteral("EMP_NUM"), cardNumber},
                                                     {QStringLiteral("NAME"), name},
                                                     {QStringLiteral("PIN_NUM"), pin},
                                                     {QStringLiteral("IN_OUT"), 0},
                                                     {QStringLiteral("STAFFNO"), staffNo}})});
        !saved)
        return saved;
    recompileNow({cardNumber});
    return Status::success();
}

Result<QStringList> EmployeeAccess::groupFields() const
{
    // Captions of master fields whose atype is A; columnOfField takes one of these captions back
    // as input.
    return readTexts(databaseOf(m_context, ConnectionId::GlobalIDHR),
                     SqlQuery(QStringLiteral("select caption from label where upper(tablename) = 'MASTER' and upper(atype) = 'A'")));
}

namespace {

// The column of master named `column` (any case), as the table spells it;
// only a column the table really has ever reaches a statement.
Result<QString> masterColumn(const Database &cardHolders, const QString &column)
{
    // The condition is never true, so no rows come back, but the record still carries the table's
    // column list.
    auto q = cardHolders.query(SqlQuery(QStringLiteral("select * from master where 1 = 0")));
    if (!q)
        return makeError(q.error());
    const QSqlRecord record = q->record();
    for (int i = 0; i < record.count(); ++i) {
        // The table's own spelling is returned, so the text put into SQL by filterValues and
        // staffWithValue is always an existing column name and never the caller's string.
        if (record.fieldName(i).compare(column, Qt::CaseInsensitive) == 0)
            return record.fieldName(i);
    }
    return makeError(QStringLiteral("\"%1\" is not a field of the card-holder table").arg(column));
}

} // namespace

Result<QString> EmployeeAccess::columnOfField(const QString &caption) const
{
    // The caption is compared upper-cased. The stored fieldname is trimmed, then checked against
    // master's real columns.
    const auto field = databaseOf(m_context, ConnectionId::GlobalIDHR)
                           .scalar(SqlQuery(QStringLiteral("select fieldname from label where upper(tablename) = 'MASTER' and upper(caption) = ? "
                                                           "and upper(atype) = 'A'"),
                                            {caption.toUpper()}));
    if (!field)
        return makeError(field.error());
    if (field->isNull())
        return makeError(QStringLiteral("\"%1\" is not a field of the card-holder table").arg(caption));
    return masterColumn(databaseOf(m_context, ConnectionId::EmployeeID), field->toString().trimmed());
}

Result<QStringList> EmployeeAccess::filterValues(const QString &column) const
{
    const Database &cardHolders = databaseOf(m_context, ConnectionId::EmployeeID);
    const auto checked = masterColumn(cardHolders, column);
    if (!checked)
        return makeError(checked.error());
    auto q = cardHolders.query(SqlQuery(QStringLiteral("select distinct %1 from master").arg(*checked)));
    if (!q)
        return makeError(q.error());
    QStringList values;
    while (q->next()) {
        // Nulls are dropped, and the remaining values are sorted ignoring case.
        if (!q->value(0).isNull())
            values << q->value(0).toString();
    }
    values.sort(Qt::CaseInsensitive);
    return values;
}

Result<QSet<QString>> EmployeeAccess::staffWithValue(const QString &column, const QString &value) const
{
    const Database &cardHolders = databaseOf(m_context, ConnectionId::EmployeeID);
    const auto checked = masterColumn(cardHolders, column);
    if (!checked)
        return makeError(checked.error());
    // The value stays a bound parameter and both sides are upper-cased, so "sales" matches
    // "Sales". Results are keyed by nameKey, like load()'s lookups.
    auto q = cardHolders.query(SqlQuery(QStringLiteral("select staffno from master where upper(%1) = upper(?)").arg(*checked), {value}));
    if (!q)
        return makeError(q.error());
    QSet<QString> staff;
    while (q->next())
        staff.insert(nameKey(q->value(0).toString()));
    return staff;
}

} // namespace qorid
