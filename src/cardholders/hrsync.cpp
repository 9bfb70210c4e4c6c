/*
 * Turns an HR feed table into a plan of card-holder changes and applies it. plan maps each feed
 * column to a master column through the caption table and converts every cell to that column's
 * type. It then reads master and the HR link table. It lists an Add for each new staff number, an
 * Update for each one with differing values, and a Leaver for each current card-holder HR knew of
 * who is missing from the feed. guardRefusal decides whether a plan looks too destructive, and
 * HrFeedState keeps the feed's staff numbers between runs. apply turns the plan into audited
 * master row changes, then updates the link table.
 */
#include "cardholders/hrsync.h"

#include "cardholders/hrlink.h"
#include "design/captiontable.h"
#include "frame/dateformat.h"
#include "frame/site/catalogue.h"
#include "frame/userrights.h"
#include "platform/textflag.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace qorid {

namespace {

// Master's key field; the feed's key column must feed it.
const QString kStaffNoField = QStringLiteral("StaffNo");
// The classification that marks a leaver, compared without regard to case.
const QString kLeaverClass = QStringLiteral("Leaver");
// Holds the last run's staff numbers, one per line, in the global system directory.
const QString kStateFile = QStringLiteral("hrsync.keys");

// Field and caption names are matched without case everywhere here, so StaffNo and STAFFNO are the
// same field.
bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
// NULL and whitespace-only values both count as blank, so an empty feed cell matches a stored NULL
// or an empty string.
bool isBlank(const QVariant &value) { return value.isNull() || value.toString().trimmed().isEmpty(); }

// A feed column resolved to the master column it feeds.
struct FeedColumn {
    // Stays -1 until resolveColumns places the column.
    int index = -1; // in the feed's header
    QString caption;
    QString fieldName; // as master's record spells it
    ColumnType type = ColumnType::Text;
    int size = 0; // characters of a text field; 0 when not known
};

// Dates as exports write them: ISO (with or without the time) or the
// site's short date format.
std::optional<QDateTime> parseFeedDate(const QString &text, const QString &siteFormat)
{
    const QString trimmed = text.trimmed();
    // The ISO forms are tried before the site's format, so a site format that would read the same
    // digits differently never gets them.
    for (const char *format : {"yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm"}) {
        const QDateTime when = QDateTime::fromString(trimmed, QString::fromLatin1(format));
        if (when.isValid())
            return when;
    }
    // The site format is converted to Qt's pattern, and a date-only value becomes midnight.
    if (const QDate date = QDate::fromString(trimmed, toQtDateTimeFormat(siteFormat)); date.isValid())
        return QDateTime(date, QTime(0, 0));
    if (const auto date = parseShortDate(trimmed))
        return QDateTime(*date, QTime(0, 0));
    return std::nullopt;
}

// A stored date, whichever way the back end hands it back.
QDateTime storedDate(const QVariant &value)
{
    // Native date types pass through as they are; text is parsed in the forms a back end may
    // return, with or without milliseconds.
    if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate)
        return value.toDateTime();
    const QString text = value.toString().trimmed();
    for (const char *format : {"yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime when = QDateTime::fromString(text, QString::fromLatin1(format));
        if (when.isValid())
            return when;
    }
    // An invalid QDateTime when nothing matches, so it never equals a valid fed date.
    return {};
}

bool sameValue(ColumnType type, const QVariant &stored, const QVariant &fed)
{
    // Blank on either side is equal only when both are blank, so a stored NULL and an empty cell
    // never produce an update.
    if (isBlank(stored) || isBlank(fed))
        return isBlank(stored) && isBlank(fed);
    switch (type) {
    // The stored value is parsed, so a back end that returns dates as text still compares equal to
    // the fed QDateTime.
    case ColumnType::Timestamp: return storedDate(stored) == fed.toDateTime();
    case ColumnType::Integer:
    // Compared as doubles, so a stored 5 and a fed 5.0 are equal.
    case ColumnType::Float: return stored.toDouble() == fed.toDouble();
    default: return stored.toString() == fed.toString();
    }
}

// A cell as the field keeps it; an empty cell is NULL.
Result<QVariant> cellValue(const FeedColumn &column, const QString &cell, const QString &siteDateFormat)
{
    // Whitespace-only cells are NULL too, so on an update a blank cell differs from a stored value
    // and clears it.
    if (cell.trimmed().isEmpty())
        return QVariant();
    switch (column.type) {
    case ColumnType::Text:
    case ColumnType::Memo:
        // describeField gives Memo columns size 0, so only Text is length-checked, and on the
        // untrimmed cell; for a 10-character field, an 11-character cell fails the whole feed.
        if (column.size > 0 && cell.size() > column.size)
            return makeError(QStringLiteral("the value is longer than the %1 characters of %2").arg(column.size).arg(column.caption));
        return QVariant(cell);
    case ColumnType::Integer: {
        bool ok = false;
        // Surrounding spaces are allowed; anything else, such as a decimal point, fails.
        const qlonglong number = cell.trimmed().toLongLong(&ok);
        if (!ok)
            return makeError(QStringLiteral("\"%1\" is not a whole number for %2").arg(cell, column.caption));
        return QVariant(number);
    }
    case ColumnType::Float: {
        bool ok = false;
        // The C locale makes the decimal separator a point whatever the machine's locale: 1.5
        // parses and 1,5 fails.
        const double number = QLocale::c().toDouble(cell.trimmed(), &ok);
        if (!ok)
            return makeError(QStringLiteral("\"%1\" is not a number for %2").arg(cell, column.caption));
        return QVariant(number);
    }
    case ColumnType::Timestamp: {
        const auto when = parseFeedDate(cell, siteDateFormat);
        if (!when)
            return makeError(QStringLiteral("\"%1\" is not a date for %2 (yyyy-mm-dd or %3)").arg(cell, column.caption, siteDateFormat));
        return QVariant(*when);
    }
    // Binary columns cannot come from text, so mapping one fails at its first non-empty cell.
    case ColumnType::Blob: return makeError(QStringLiteral("%1 cannot be fed from a text file").arg(column.caption));
    }
    return QVariant();
}

// The master columns the program's definition knows, with their types;
// other columns of the database are taken as text.
FeedColumn describeField(const QString &fieldName, const QString &caption)
{
    FeedColumn column;
    column.fieldName = fieldName;
    column.caption = caption;
    // Types come from the program's table definition; a field it does not list stays Text of
    // unknown size, so its values are never length-checked.
    const TableDef *known = findSiteTable(SiteDatabase::CardHolder, QStringLiteral("master"));
    if (const ColumnDef *def = known ? known->column(fieldName) : nullptr) {
        column.type = def->type;
        column.size = def->type == ColumnType::Text ? def->size : 0;
    }
    return column;
}

QString recordField(const QSqlRecord &record, const QString &name)
{
    // Returns master's own spelling of a name, or empty when master lacks it; callers treat empty
    // as meaning no such column.
    for (int i = 0; i < record.count(); ++i) {
        if (sameName(record.fieldName(i), name))
            return record.fieldName(i);
    }
    return {};
}

// The mapped columns of the feed, the key column first (it feeds the staff
// number); each checked against the header, the caption table and master.
Result<std::vector<FeedColumn>> resolveColumns(const CsvTable &feed, const HrSyncOptions &options, const CaptionTable &captions,
                                               const QSqlRecord &master)
{
    // The key column is required even with no mappings, and it always becomes column 0.
    const int keyIndex = feed.columnIndex(options.keyColumn);
    if (keyIndex < 0)
        return makeError(QStringLiteral("%1, row 1: there is no key column %2 in the header row").arg(feed.fileName, options.keyColumn));
    // The key's caption is StaffNo unless the caption table gives one; if several rows match, the
    // last one wins.
    QString keyCaption = kStaffNoField;
    for (const FieldCaption &row : captions.rows()) {
        if (sameName(row.fieldName, kStaffNoField))
            keyCaption = row.caption;
    }
    // Column 0 is always the staff number; readFeedRecords, readMaster, plan and the leaver fields
    // all rely on that position.
    std::vector<FeedColumn> columns{describeField(recordField(master, kStaffNoField), keyCaption)};
    columns.front().index = keyIndex;
    for (const FeedMapping &mapping : options.mappings) {
        const int index = feed.columnIndex(mapping.column);
        if (index < 0)
            return makeError(QStringLiteral("%1, row 1: there is no column %2 in the header row").arg(feed.fileName, mapping.column));
        const auto field = captions.findByCaption(mapping.caption);
        if (!field)
            return makeError(QStringLiteral("There is no card-holder field captioned %1").arg(mapping.caption));
        const QString fieldName = recordField(master, field->fieldName);
        if (fieldName.isEmpty())
            return makeError(QStringLiteral("The field captioned %1 is not a column of master").arg(mapping.caption));
        // The key column may be mapped only to the staff number, and that mapping is then dropped,
        // so the key is never read twice.
        if (index == keyIndex) {
            if (!sameName(fieldName, kStaffNoField))
                return makeError(QStringLiteral("The key column %1 feeds the staff number; it cannot feed %2").arg(mapping.column, mapping.caption));
            continue;
        }
        // Each master field may be fed by one column only, and the key's field already counts as
        // taken.
        for (const FeedColumn &taken : columns) {
            if (sameName(taken.fieldName, fieldName))
                return makeError(QStringLiteral("Two columns of %1 feed %2").arg(feed.fileName, field->caption));
        }
        FeedColumn column = describeField(fieldName, field->caption);
        column.index = index;
        columns.push_back(column);
    }
    return columns;
}

// A feed row's values, one per resolved column.
struct FeedRecord {
    int row = 0;
    QString staffNumber;
    std::vector<QVariant> values;
};

Result<std::vector<FeedRecord>> readFeedRecords(const CsvTable &feed, const std::vector<FeedColumn> &columns, const QString &siteDateFormat)
{
    std::vector<FeedRecord> records;
    QHash<QString, int> rowOfKey;
    for (const CsvRow &row : feed.rows) {
        FeedRecord record;
        record.row = row.row;
        for (const FeedColumn &column : columns) {
            // The key cell goes through the same conversion as the others; any bad cell fails the
            // whole feed and names its place.
            auto value = cellValue(column, row.cells.at(column.index), siteDateFormat);
            if (!value)
                return makeError(QStringLiteral("%1, %2: %3").arg(feed.fileName, feed.place(row.row, column.index), value.error()));
            record.values.push_back(std::move(value).value());
        }
        // The key is stored trimmed in both places, so " 123 " and "123" are one staff number when
        // matched against master.
        record.staffNumber = record.values.front().toString().trimmed();
        record.values.front() = record.staffNumber;
        const QString keyPlace = feed.place(row.row, columns.front().index);
        if (record.staffNumber.isEmpty())
            return makeError(QStringLiteral("%1, %2: the staff number is empty").arg(feed.fileName, keyPlace));
        // A repeated staff number fails the feed and names the row that had it first.
        if (const auto earlier = rowOfKey.constFind(record.staffNumber); earlier != rowOfKey.constEnd())
            return makeError(
                QStringLiteral("%1, %2: the staff number %3 is also on row %4").arg(feed.fileName, keyPlace, record.staffNumber).arg(*earlier));
        rowOfKey.insert(record.staffNumber, row.row);
        records.push_back(std::move(record));
    }
    return records;
}

// What the plan needs of one card-holder of master.
struct StoredHolder {
    // Same order as the resolved columns, so index 0 is the staff number.
    std::vector<QVariant> values; // per resolved column
    QString forenames;
    QString surname;
    QVariant dateOfLeaving;
    QVariant classification;
    QVariant postName;
};

// A card-holder has left when classed Leaver, or when a real leaving date is on or before the run
// date; such holders are neither current nor planned as leavers again.
bool hasLeft(const StoredHolder &holder, const QDate &runDate)
{
    if (sameName(holder.classification.toString().trimmed(), kLeaverClass))
        return true;
    if (isBlank(holder.dateOfLeaving))
        return false;
    // A stored date that does not parse is invalid and counts as no leaving date.
    const QDateTime left = storedDate(holder.dateOfLeaving);
    // Dates before 1900 are the zero date of older data: no date.
    return left.isValid() && left.date().year() >= 1900 && left.date() <= runDate;
}

Result<QHash<QString, StoredHolder>> readMaster(const Database &db, const std::vector<FeedColumn> &columns, const QSqlRecord &master)
{
    // These five come first, at result positions 0 to 4; the resolved columns follow from position
    // 5 in the same order.
    QStringList selected{recordField(master, QStringLiteral("Forenames")), recordField(master, QStringLiteral("Surname")),
                         recordField(master, QStringLiteral("DateofLeaving")), recordField(master, QStringLiteral("absClass")),
                         recordField(master, QStringLiteral("PostName"))};
    // recordField returns an empty string for an absent field, so if any of the five is missing
    // the plan stops.
    if (selected.contains(QString()))
        return makeError(QStringLiteral("The card-holder table master lacks the names, the post name, the date of leaving or the classification"));
    for (const FeedColumn &column : columns)
        selected << column.fieldName;
    // Column names come from master's own record, never from the feed.
    auto q = db.query(SqlQuery(QStringLiteral("select %1 from master").arg(selected.join(QStringLiteral(", ")))));
    if (!q)
        return makeError(q.error());
    QHash<QString, StoredHolder> holders;
    while (q->next()) {
        StoredHolder holder;
        holder.forenames = q->value(0).toString();
        holder.surname = q->value(1).toString();
        holder.dateOfLeaving = q->value(2);
        holder.classification = q->value(3);
        holder.postName = q->value(4);
        for (int i = 0; i < int(columns.size()); ++i)
            holder.values.push_back(q->value(5 + i));
        // Keyed by the trimmed staff number, as feed keys are; if two master rows trim to the same
        // key, the one read later replaces the earlier.
        holders.insert(holder.values.front().toString().trimmed(), std::move(holder));
    }
    return holders;
}

Result<QSet<QString>> readLinkedStaffNumbers(const Database &system)
{
    auto q = system.query(SqlQuery(QStringLiteral("select STAFFNO from T_HRLNK")));
    if (!q)
        return makeError(q.error());
    QSet<QString> linked;
    while (q->next())
        linked.insert(q->value(0).toString().trimmed());
    return linked;
}

// The mapped value of a named field, else the stored one.
QString nameOf(const std::vector<FeedColumn> &columns, const FeedRecord &record, const StoredHolder *stored, const QString &field,
               const QString &storedValue)
{
    // A mapped Forenames or Surname wins even when blank: a NULL cell gives an empty name.
    for (size_t i = 0; i < columns.size(); ++i) {
        if (sameName(columns[i].fieldName, field))
            return record.values[i].toString();
    }
    // Without a mapping, a new card-holder has no name and an existing one keeps the stored name.
    return stored ? storedValue : QString();
}

} // namespace

int HrSyncPlan::count(ChangeAction action) const
{
    return int(std::count_if(changes.begin(), changes.end(), [&](const PlannedChange &change) { return change.action == action; }));
}

// At or above this leaver percentage, the half-feed check is skipped.
constexpr double kHalfFeedLeaversPercent = 50.0;

std::optional<QString> guardRefusal(const HrSyncPlan &plan, double maxLeaversPercent)
{
    const int leavers = plan.count(ChangeAction::Leaver);
    // Compared without dividing: with 200 current card-holders and a 10 % limit, 21 leavers give
    // 2100 > 2000 and are refused, while 20 give 2000 and pass. With no current card-holders this
    // check never refuses.
    if (plan.currentCardHolders > 0 && leavers * 100.0 > maxLeaversPercent * plan.currentCardHolders)
        return QStringLiteral("The feed would make %1 of %2 card-holders leavers (over %3 %): nothing changed. Check the export, or run with "
                              "--max-leavers.")
            .arg(leavers)
            .arg(plan.currentCardHolders)
            .arg(QLocale::c().toString(maxLeaversPercent));
    // A feed of fewer than half the last run's rows is taken for an export cut
    // short, unless the operator allows as many leavers as that could make.
    if (maxLeaversPercent < kHalfFeedLeaversPercent && plan.lastRunRows > 0 && plan.feedRows * 2 < plan.lastRunRows)
        return QStringLiteral("The feed has %1 rows, fewer than half the %2 rows of the last run: nothing changed. Check the export, or run "
                              "with --max-leavers 50 or more.")
            .arg(plan.feedRows)
            .arg(plan.lastRunRows);
    return std::nullopt;
}

// One tab-separated line per change; an update lists the captions of its changed fields, not their
// values.
QString planLine(const PlannedChange &change)
{
    switch (change.action) {
    case ChangeAction::Add: return QStringLiteral("add\t") + change.staffNumber;
    case ChangeAction::Leaver: return QStringLiteral("leaver\t") + change.staffNumber;
    case ChangeAction::Update: break;
    }
    QStringList line{QStringLiteral("update"), change.staffNumber};
    for (const FieldDifference &field : change.fields)
        line << field.caption;
    return line.join(QLatin1Char('\t'));
}

// ---------------------------------------------------------------------------
// The last run's feed

HrFeedState::HrFeedState(const Settings &settings) : m_path(settings.globalSystemDirectory() + kStateFile) {}

Result<LastFeed> HrFeedState::load() const
{
    LastFeed last;
    QFile file(m_path);
    // No file means a first run: known stays false and no staff numbers are loaded, so only the
    // link table can mark leavers.
    if (!file.exists())
        return last;
    if (!file.open(QIODevice::ReadOnly))
        return makeError(QStringLiteral("Cannot read %1: %2").arg(m_path, file.errorString()));
    last.known = true;
    while (!file.atEnd()) {
        const QString staffNumber = QString::fromUtf8(file.readLine()).trimmed();
        if (!staffNumber.isEmpty())
            last.staffNumbers.insert(staffNumber);
    }
    // The count of distinct non-blank staff numbers, so a file with repeats or blank lines gives
    // fewer rows than lines.
    last.rows = int(last.staffNumbers.size());
    return last;
}

Status HrFeedState::save(const QStringList &staffNumbers) const
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return makeError(QStringLiteral("Cannot write %1: %2").arg(m_path, file.errorString()));
    // One per line, in feed order; load reads them back as a set.
    for (const QString &staffNumber : staffNumbers)
        file.write(staffNumber.toUtf8() + '\n');
    if (!file.commit())
        return makeError(QStringLiteral("Cannot write %1: %2").arg(m_path, file.errorString()));
    return Status::success();
}

// ---------------------------------------------------------------------------
// The plan

HrSync::HrSync(AppContext &context, HrSyncOptions options) : m_context(context), m_options(std::move(options)) {}

// Everything is read and checked before the plan is built, so any failure returns an error with no
// partial plan.
Result<HrSyncPlan> HrSync::plan(const CsvTable &feed, const LastFeed &last) const
{
    // Even a dry run shows what the feed would change: it is an import.
    if (Status allowed = mayImportCardHolders(m_context); !allowed)
        return makeError(allowed.error());
    // Card-holder rows come from one connection, while captions and the link table come from the
    // other.
    const Database &cardHolders = m_context.global().connection(ConnectionId::EmployeeID);
    const Database &system = m_context.global().connection(ConnectionId::GlobalIDHR);
    const QSqlRecord master = cardHolders.handle().record(QStringLiteral("master"));
    if (master.isEmpty())
        return makeError(QStringLiteral("The card-holder database has no table master"));
    const auto captions = CaptionTable::load(system);
    if (!captions)
        return makeError(captions.error());
    const auto columns = resolveColumns(feed, m_options, *captions, master);
    if (!columns)
        return makeError(columns.error());
    const auto records = readFeedRecords(feed, *columns, m_context.shortDateFormat());
    if (!records)
        return makeError(records.error());
    const auto stored = readMaster(cardHolders, *columns, master);
    if (!stored)
        return makeError(stored.error());
    const auto linked = readLinkedStaffNumbers(system);
    if (!linked)
        return makeError(linked.error());

    HrSyncPlan plan;
    plan.feedRows = int(records->size());
    // An unknown last run counts as 0 rows, which switches off the half-feed guard.
    plan.lastRunRows = last.known ? last.rows : 0;
    QSet<QString> inFeed;
    for (const FeedRecord &record : *records) {
        inFeed.insert(record.staffNumber);
        plan.feedStaffNumbers << record.staffNumber;
        const auto found = stored->constFind(record.staffNumber);
        // Points into the stored hash, which stays alive for the whole loop.
        const StoredHolder *holder = found == stored->constEnd() ? nullptr : &*found;
        PlannedChange change;
        change.action = holder ? ChangeAction::Update : ChangeAction::Add;
        change.staffNumber = record.staffNumber;
        change.row = record.row;
        change.forenames = nameOf(*columns, record, holder, QStringLiteral("Forenames"), holder ? holder->forenames : QString());
        change.surname = nameOf(*columns, record, holder, QStringLiteral("Surname"), holder ? holder->surname : QString());
        if (holder)
            change.storedPostName = holder->postName;
        // Starts at 1: column 0 is the key, which is equal on both sides by construction.
        for (size_t i = 1; i < columns->size(); ++i) {
            const FeedColumn &column = (*columns)[i];
            // For an Add, no column is skipped, so every mapped column becomes a field with an
            // empty before value, even a blank one.
            const QVariant before = holder ? holder->values[i] : QVariant();
            if (holder && sameValue(column.type, before, record.values[i]))
                continue;
            change.fields.push_back({column.caption, column.fieldName, before, record.values[i]});
        }
        // An existing card-holder with nothing different is left out of the plan, but the staff
        // number still counts as in the feed.
        if (holder && change.fields.empty())
            continue;
        plan.changes.push_back(std::move(change));
    }

    for (auto it = stored->constBegin(); it != stored->constEnd(); ++it) {
        // Card-holders who have already left are neither counted as current nor made leavers
        // again.
        if (hasLeft(it.value(), m_options.runDate))
            continue;
        ++plan.currentCardHolders;
        // Only staff numbers in the last feed or in the link table can become leavers, so
        // card-holders HR never sent are left alone.
        const bool knownToHr = last.staffNumbers.contains(it.key()) || linked->contains(it.key());
        if (knownToHr && !inFeed.contains(it.key())) {
            PlannedChange leaver;
            leaver.action = ChangeAction::Leaver;
            leaver.staffNumber = it.key();
            leaver.forenames = it->forenames;
            leaver.surname = it->surname;
            // Field 0 is always the leaving date and field 1 the classification, the order
            // leaverFields relies on; the after values stay empty until apply sets them from the
            // options.
            leaver.fields.push_back({QStringLiteral("Date Left"), recordField(master, QStringLiteral("DateofLeaving")), it->dateOfLeaving, {}});
            leaver.fields.push_back({QStringLiteral("Classification"), recordField(master, QStringLiteral("absClass")), it->classification, {}});
            plan.changes.push_back(std::move(leaver));
        }
    }
    // Leavers in staff-number order, so that two runs print the same plan.
    const auto firstLeaver =
        std::find_if(plan.changes.begin(), plan.changes.end(), [](const PlannedChange &c) { return c.action == ChangeAction::Leaver; });
    // Leavers were appended after the feed loop, so adds and updates stay in feed order and only
    // the leaver tail, taken from arbitrary QHash order, is sorted.
    std::sort(firstLeaver, plan.changes.end(), [](const PlannedChange &a, const PlannedChange &b) { return a.staffNumber < b.staffNumber; });
    return plan;
}

// ---------------------------------------------------------------------------
// Applying the plan

namespace {

FieldChange fieldChange(const QString &name, const QVariant &before, const QVariant &after) { return {name, FieldKind::Plain, before, after}; }

// The post name follows the names, as the Access import keeps it.
QString postNameOf(const PlannedChange &change)
{
    // The names are joined by one space, trimmed and cut to 100 characters: "Ann" with an empty
    // surname gives "Ann".
    constexpr int kPostNameSize = 100;
    return (change.forenames + QLatin1Char(' ') + change.surname).trimmed().left(kPostNameSize);
}

bool changesNames(const PlannedChange &change)
{
    return std::any_of(change.fields.begin(), change.fields.end(), [](const FieldDifference &field) {
        return sameName(field.fieldName, QStringLiteral("Forenames")) || sameName(field.fieldName, QStringLiteral("Surname"));
    });
}

RowChange addition(const PlannedChange &change)
{
    // An insert sets the staff number first, then every planned field, then the post name when the
    // names give one.
    RowChange row{ChangeKind::Insert, QStringLiteral("master"), {}, {fieldChange(kStaffNoField, {}, change.staffNumber)}};
    for (const FieldDifference &field : change.fields)
        row.fields.push_back(fieldChange(field.fieldName, {}, field.after));
    if (const QString postName = postNameOf(change); !postName.isEmpty())
        row.fields.push_back(fieldChange(QStringLiteral("PostName"), {}, postName));
    return row;
}

RowChange modification(const PlannedChange &change, const std::vector<FieldDifference> &fields)
{
    // Keyed on the staff number, which is written unchanged as both the before and the after
    // value.
    RowChange row{
        ChangeKind::Modify, QStringLiteral("master"), {kStaffNoField}, {fieldChange(kStaffNoField, change.staffNumber, change.staffNumber)}};
    for (const FieldDifference &field : fields)
        row.fields.push_back(fieldChange(field.fieldName, field.before, field.after));
    // Only Updates rewrite the post name, and only when a name field changed; leavers keep theirs.
    if (change.action == ChangeAction::Update && changesNames(change))
        row.fields.push_back(fieldChange(QStringLiteral("PostName"), change.storedPostName, postNameOf(change)));
    return row;
}

// A leaver's fields as the leaver action sets them: the date of leaving
// (first field of the plan) and the classification (second).
std::vector<FieldDifference> leaverFields(const PlannedChange &change, LeaverAction action, const QDate &runDate, bool leaverClassExists)
{
    std::vector<FieldDifference> fields;
    // A change with fewer than two fields sets nothing.
    if (change.fields.size() < 2)
        return fields;
    if (action == LeaverAction::Date) {
        FieldDifference date = change.fields[0];
        // The leaving date becomes the run date at midnight.
        date.after = QDateTime(runDate, QTime(0, 0));
        fields.push_back(date);
    }
    // Class sets only the classification; Date sets the date, and also the classification when
    // master already has a card-holder classed Leaver.
    if (action == LeaverAction::Class || (action == LeaverAction::Date && leaverClassExists)) {
        FieldDifference classification = change.fields[1];
        classification.after = kLeaverClass;
        fields.push_back(classification);
    }
    return fields;
}

} // namespace

Result<AppliedSync> HrSync::apply(const HrSyncPlan &plan) const
{
    if (Status allowed = mayImportCardHolders(m_context); !allowed)
        return makeError(allowed.error());
    const Database &cardHolders = m_context.global().connection(ConnectionId::EmployeeID);
    // Counts card-holders classed Leaver in any case; any at all means the class is in use, so
    // Date may set it too.
    const auto leaverClass =
        cardHolders.scalar(SqlQuery(QStringLiteral("select count(*) from master where upper(absClass) = ?"), {kLeaverClass.toUpper()}));
    if (!leaverClass)
        return makeError(leaverClass.error());

    AppliedSync applied;
    std::vector<RowChange> rows;
    std::vector<HrLink> links;
    for (const PlannedChange &change : plan.changes) {
        switch (change.action) {
        case ChangeAction::Add:
            rows.push_back(addition(change));
            links.push_back({change.staffNumber, change.forenames, change.surname});
            break;
        case ChangeAction::Update:
            rows.push_back(modification(change, change.fields));
            links.push_back({change.staffNumber, change.forenames, change.surname});
            applied.changedStaffNumbers << change.staffNumber;
            break;
        case ChangeAction::Leaver:
            // With None, leavers stay in the plan and its counts but nothing is written for them.
            if (m_options.leavers == LeaverAction::None)
                break;
            rows.push_back(modification(change, leaverFields(change, m_options.leavers, m_options.runDate, leaverClass->toLongLong() > 0)));
            // Leavers go into both lists; Adds go into neither, though they are still linked.
            applied.changedStaffNumbers << change.staffNumber;
            applied.leaverStaffNumbers << change.staffNumber;
            break;
        }
    }
    // A plan with nothing to write returns here, and the link table is not touched.
    if (rows.empty())
        return applied;

    AuditLog &log = m_context.auditLog();
    // The number of pending audit lines before the save tells the two kinds of failure apart.
    const qsizetype pendingBefore = log.pendingLines().size();
    CachedDataSet set{kOwner, kDataSet, true, std::move(rows)};
    // If the save fails but has added pending audit lines, the rows are taken as committed and the
    // failure becomes a note; with no new pending lines it is returned as an error.
    if (Status saved = applyUpdates(log, cardHolders, {&set}, m_context.auditIdentity()); !saved) {
        // Committed, only the audit file could not be written.
        if (log.pendingLines().size() <= pendingBefore)
            return makeError(saved.error());
        applied.notes << saved.error();
    }
    // The link rows are written after master, in their own transaction on the other connection; a
    // failure leaves master saved and only adds a note.
    if (Status linked = linkCardHolders(m_context.global().connection(ConnectionId::GlobalIDHR), links); !linked)
        applied.notes << QStringLiteral("The card-holders were saved, but the HR link table could not be updated: %1").arg(linked.error());
    return applied;
}

} // namespace qorid
