/*
 * Keeps each template's issue settings in its own section of the shared settings file and derives
 * from them the next issue number, the issue date and the expiry date that cards show. Numbers are
 * handed out and given back inside single locked edits of that file: takeIssueNumbers advances
 * IssueNo and returns the first new number, and returnIssueNumbers winds it back only when nothing
 * later was taken. IssueNumbers rereads the section on every query, with its clock supplying
 * today. writeIssueRecords first raises IssueNo for the requests that ask for it, then draws
 * consecutive keys and saves one tidExpire row per request in one logged save.
 */
#include "printing/issuenumbers.h"

#include "frame/cachedupdates.h"
#include "frame/dateformat.h"

#include <algorithm>
#include <limits>

namespace qorid {

namespace {

const QString kIssueNo = QStringLiteral("IssueNo");
const QString kIssueFormat = QStringLiteral("Issueformat");
const QString kIssueType = QStringLiteral("IssueType");
const QString kIssueDate = QStringLiteral("issuedate");
const QString kExpireFormat = QStringLiteral("Expireformat");
const QString kExpires = QStringLiteral("expires");
const QString kType = QStringLiteral("Type");
const QString kExpireType = QStringLiteral("ExpireType");
const QString kExpireDate = QStringLiteral("expiredate");

// Used for the two fixed dates: an absent key and a text that is not a short date both give
// `fallback`, which the callers pass as today.
QDate readDate(const IniDocument &ini, const QString &section, const QString &key, const QDate &fallback)
{
    return parseShortDate(ini.readString(section, key)).value_or(fallback);
}

// Surrounding blanks are ignored, so " 42 " gives 42, while "42a" or an empty text gives
// `fallback`.
int numberOr(const QString &text, int fallback)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    return ok ? number : fallback;
}

} // namespace

IssueSettings readIssueSettings(const Settings &settings, const QString &idName, const QDate &today)
{
    // The file is read afresh at every call, once for all its keys.
    const IniDocument ini = IniDocument::load(settings.globalFile(kIssueSettingsFile).resolvedPath()).value_or(IniDocument{});
    IssueSettings values;
    values.issueNo = ini.readInteger(idName, kIssueNo, values.issueNo);
    values.issueFormat = ini.readString(idName, kIssueFormat, values.issueFormat);
    values.issueDatedToday = ini.readBool(idName, kIssueType, values.issueDatedToday);
    values.issueDate = readDate(ini, idName, kIssueDate, today);
    values.expireFormat = ini.readString(idName, kExpireFormat, values.expireFormat);
    values.expires = ini.readInteger(idName, kExpires, values.expires);
    // Only a stored 0 means days; a missing key reads as 1 and, like any other number, means
    // months.
    values.unit = ini.readInteger(idName, kType, 1) == 0 ? ExpiryUnit::Days : ExpiryUnit::Months;
    values.expiryComputed = ini.readBool(idName, kExpireType, values.expiryComputed);
    values.expireDate = readDate(ini, idName, kExpireDate, today);
    return values;
}

Status writeIssueSettings(const Settings &settings, const QString &idName, const IssueSettings &values)
{
    return settings.globalFile(kIssueSettingsFile).edit([&](IniDocument &ini) {
        ini.writeString(idName, kIssueFormat, values.issueFormat);
        ini.writeString(idName, kExpireFormat, values.expireFormat);
        ini.writeInteger(idName, kExpires, values.expires);
        ini.writeInteger(idName, kIssueNo, values.issueNo);
        ini.writeInteger(idName, kType, int(values.unit));
        ini.writeBool(idName, kIssueType, values.issueDatedToday);
        ini.writeBool(idName, kExpireType, values.expiryComputed);
        ini.writeString(idName, kExpireDate, shortDateText(values.expireDate));
        ini.writeString(idName, kIssueDate, shortDateText(values.issueDate));
    });
}

Result<int> takeIssueNumber(const Settings &settings, const QString &idName) { return takeIssueNumbers(settings, idName, 1); }

Result<int> takeIssueNumbers(const Settings &settings, const QString &idName, int count)
{
    if (count < 1)
        return makeError(QStringLiteral("No issue numbers of template \"%1\" were asked for").arg(idName));
    int first = 0;
    const Status edited = settings.globalFile(kIssueSettingsFile).edit([&](IniDocument &ini) {
        const int last = ini.readInteger(idName, kIssueNo, 0);
        // Written this way so the check itself cannot overflow: with last at INT_MAX - 2 and count
        // 3, last + count would pass INT_MAX, so the edit is abandoned instead of storing a
        // wrapped number.
        if (last > std::numeric_limits<int>::max() - count) {
            ini.abandon(QStringLiteral("The issue numbers of template \"%1\" are used up: the last one is %2").arg(idName).arg(last));
            return;
        }
        // With last 41 and count 3, the sheet gets 42, 43 and 44, and IssueNo becomes 44; `first`
        // is set only on this path.
        first = last + 1;
        ini.writeInteger(idName, kIssueNo, last + count);
    });
    if (!edited)
        return makeError(edited.error());
    return first;
}

Status returnIssueNumber(const Settings &settings, const QString &idName, int number) { return returnIssueNumbers(settings, idName, number, number); }

Status returnIssueNumbers(const Settings &settings, const QString &idName, int first, int last)
{
    return settings.globalFile(kIssueSettingsFile).edit([&](IniDocument &ini) {
        // After 42 to 44 were taken, an IssueNo still at 44 goes back to 41, while an IssueNo of
        // 45 (someone took 45 meanwhile) stays, and 42 to 44 are not handed out again. A section
        // without the key is left without it.
        if (ini.valueExists(idName, kIssueNo) && ini.readInteger(idName, kIssueNo, 0) == last)
            ini.writeInteger(idName, kIssueNo, first - 1);
    });
}

QDate addExpiryMonths(const QDate &today, int months)
{
    // Counted in whole months from year 0, so that the month wraps into the
    // next year (and, for a negative period, into the previous one).
    const qint64 monthIndex = qint64(today.year()) * 12 + (today.month() - 1) + months;
    // Integer division truncates toward zero, so a negative index needs one year less: index -1
    // gives year -1 and month 12, not year 0.
    const int year = int(monthIndex / 12 - (monthIndex % 12 < 0 ? 1 : 0));
    const int month = int((monthIndex % 12 + 12) % 12) + 1;
    const QDate first(year, month, 1);
    // Example: 31 January 2024 plus one month gives index 24289, year 2024 and month 2, and the
    // day is capped at 29, giving 29 February 2024.
    return QDate(year, month, std::min(today.day(), first.daysInMonth()));
}

IssueNumbers::IssueNumbers(Settings settings, QString idName, Clock clock)
    : m_settings(std::move(settings)), m_idName(std::move(idName)), m_clock(std::move(clock))
{
}

// Every query rereads the file and takes today from the clock, so a number taken by another
// workstation shows at the next call.
IssueSettings IssueNumbers::current() const { return readIssueSettings(m_settings, m_idName, m_clock().date()); }

QString IssueNumbers::nextIssueNumber() const { return QString::number(qint64(current().issueNo) + 1); }

QString IssueNumbers::issueDateText() const
{
    const IssueSettings values = current();
    const QDateTime moment = values.issueDatedToday ? m_clock() : QDateTime(values.issueDate, QTime(0, 0));
    return formatDateTime(values.issueFormat, moment);
}

QDate IssueNumbers::expiryDate() const
{
    const IssueSettings values = current();
    if (!values.expiryComputed)
        return values.expireDate;
    const QDate today = m_clock().date();
    // With expires 30 in days, 1 March gives 31 March; in months, 12 from 15 March gives 15 March
    // of the next year.
    if (values.unit == ExpiryUnit::Days)
        return today.addDays(values.expires);
    return addExpiryMonths(today, values.expires);
}

QString IssueNumbers::expiryDateText(ExpiryTextForm form) const
{
    // The short form ignores the template's format so that issueRecordRow can read the text back
    // with parseShortDate.
    const QString format = form == ExpiryTextForm::TemplateFormat ? current().expireFormat : kShortDateFormat;
    return formatDate(format, expiryDate());
}

Status writeIssueRecord(AppContext &context, const QString &idName, const IssueRecordRequest &request, const Clock &clock)
{
    return writeIssueRecords(context, idName, {request}, clock);
}

namespace {

RowChange issueRecordRow(AppContext &context, const QString &idName, const IssueRecordRequest &request, qint64 key, const QDateTime &issued)
{
    QVariant expires;
    if (const auto date = parseShortDate(request.expiryDateText))
        expires = QDateTime(*date, QTime(0, 0));
    RowChange change;
    change.kind = ChangeKind::Insert;
    change.table = QStringLiteral("tidExpire");
    change.keyFields = QStringList{QStringLiteral("staffno"), QStringLiteral("ikey")};
    const auto add = [&change](const char *column, const QVariant &value) {
        change.fields.push_back({QString::fromLatin1(column), FieldKind::Plain, QVariant(), value});
    };
    add("staffno", request.staffNumber);
    add("ikey", key);
    add("dIssued", issued);
    add("dexpires", expires);
    add("aIssuedby", context.user().code);
    add("iIssueNo", numberOr(request.issueNumberText, 0));
    add("acardtype", idName);
    return change;
}

} // namespace

Status writeIssueRecords(AppContext &context, const QString &idName, const std::vector<IssueRecordRequest> &requests, const Clock &clock)
{
    if (requests.empty())
        return Status::success();
    int highest = 0;
    bool advance = false;
    // Only Advance requests count towards `highest`; Keep requests already took their numbers
    // through takeIssueNumber.
    for (const IssueRecordRequest &request : requests) {
        if (request.writeBack == IssueNumberWriteBack::Advance) {
            advance = true;
            highest = std::max(highest, numberOr(request.issueNumberText, 0));
        }
    }
    if (advance) {
        // Raised, never lowered: another workstation may have taken later
        // numbers since this one was read.
        const Status written = context.settings().globalFile(kIssueSettingsFile).edit([&](IniDocument &ini) {
            // With request numbers 7 and 9, an IssueNo of 8 becomes 9 while an IssueNo of 12 stays
            // 12.
            if (ini.readInteger(idName, kIssueNo, 0) < highest)
                ini.writeInteger(idName, kIssueNo, highest);
        });
        if (!written)
            return written;
    }

    // One request for as many keys as there are rows; row i gets the returned key plus i, so three
    // rows get three consecutive ikey values.
    const auto firstKey = context.records().nextNumbers(QStringLiteral("iUnique"), static_cast<int>(requests.size()));
    if (!firstKey)
        return makeError(firstKey.error());
    CachedDataSet records{QStringLiteral("dmglobal"), QStringLiteral("qryExpire"), false, {}};
    records.changes.reserve(requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i)
        records.changes.push_back(issueRecordRow(context, idName, requests[i], *firstKey + qint64(i), clock()));
    return applyUpdates(context.auditLog(), context.global().connection(ConnectionId::GlobalIDHR), {&records}, context.auditIdentity());
}

} // namespace qorid
