/*
 * Keeps an Access import's settings in accimp.ini and imports the rows an operator ticks into the
 * card-holder table master. AccessImportSettings stores the file name, the SQL lines, a caption
 * and target field for each column, and the picture column. translationsFor, importColumns and
 * readImportRows turn an Access result into the rows to tick, and distinctValues and tickMatching
 * help tick them. CardHolderImport::run checks rights and the column mapping and can empty master
 * first. It then sends each ticked row through Run::prepare into a Batch, which saves the rows
 * together and falls back to one row at a time. AccessPictureReader runs the statement again to
 * read pictures and must be asked for rows in ascending order.
 */
#include "cardholders/accessimport.h"
#include "frame/userrights.h"

#include "cardholders/cardholderdata.h"
#include "cardholders/cardholderremoval.h"
#include "cardholders/hrlink.h"
#include "cardholders/olepicture.h"
#include "frame/cachedupdates.h"
#include "frame/site/catalogue.h"
#include "platform/textflag.h"

#include <QLocale>
#include <QMap>
#include <QSet>
#include <QSqlField>
#include <QSqlRecord>

#include <cmath>

namespace qorid {

namespace {

const QString kIniName = QStringLiteral("accimp.ini");
const QString kSettingsSection = QStringLiteral("settings");
const QString kSqlSection = QStringLiteral("SQL");
// Field names are upper-cased before they are compared with this, so StaffNo matches in any case.
const QString kStaffNoField = QStringLiteral("STAFFNO");

bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Dates as the import may meet them in text: mdbtools' own format, the
// program's screen format, and ISO.
QDateTime parseDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The formats are tried in order and the first valid parse wins; for example, text with a day,
    // month, year, hours and minutes but no seconds fails the first four formats and matches only
    // the last.
    for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd", "dd/MM/yyyy", "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm"}) {
        const QDateTime when = QDateTime::fromString(trimmed, QString::fromLatin1(format));
        if (when.isValid())
            return when;
    }
    // Text that no format above accepts, such as ISO text with a T separator, is tried as ISO
    // last; an invalid result tells callers the text is not a date.
    return QDateTime::fromString(trimmed, Qt::ISODate);
}

// A value the ini reader gives back unchanged: it trims spaces and drops
// one pair of quotes around a value, so an indented SQL line, or one that
// begins and ends with a quote, is written inside one more pair of quotes.
QString keptAsWritten(const QString &line)
{
    const bool indented = !line.isEmpty() && (line.front().isSpace() || line.back().isSpace());
    const bool quoted = line.size() >= 2 && (line.front() == QLatin1Char('"') || line.front() == QLatin1Char('\'')) && line.back() == line.front();
    // For example, the line 'abc' is written as "'abc'", and the reader's dropping of one pair
    // gives 'abc' back; a line with a leading space is wrapped the same way so its space survives.
    return indented || quoted ? QLatin1Char('"') + line + QLatin1Char('"') : line;
}

} // namespace

// ---------------------------------------------------------------------------
// accimp.ini

AccessImportSettings::AccessImportSettings(const Settings &settings) : m_file(settings.globalFile(kIniName)) {}

QString AccessImportSettings::fileName() const { return m_file.readString(kSettingsSection, QStringLiteral("Filename")); }

Status AccessImportSettings::setFileName(const QString &path) const { return m_file.writeString(kSettingsSection, QStringLiteral("filename"), path); }

QStringList AccessImportSettings::sqlLines() const
{
    // A missing Count reads as 0 and gives an empty list; the lines are the numbered keys 0 up to
    // Count minus 1.
    const int count = m_file.readInteger(kSqlSection, QStringLiteral("Count"), 0);
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << m_file.readString(kSqlSection, QString::number(i));
    return lines;
}

namespace {

void putSqlLines(IniDocument &ini, const QStringList &lines)
{
    ini.writeInteger(kSqlSection, QStringLiteral("Count"), int(lines.size()));
    for (int i = 0; i < lines.size(); ++i)
        ini.writeString(kSqlSection, QString::number(i), keptAsWritten(lines.at(i)));
    // Lines of a longer earlier text would only confuse a reader of the file.
    for (int i = int(lines.size()); ini.valueExists(kSqlSection, QString::number(i)); ++i)
        ini.deleteKey(kSqlSection, QString::number(i));
}

} // namespace

Status AccessImportSettings::setSqlLines(const QStringList &lines) const
{
    return m_file.edit([&](IniDocument &ini) { putSqlLines(ini, lines); });
}

Status AccessImportSettings::setFileNameAndSqlLines(const QString &path, const QStringList &lines) const
{
    // The file name and the SQL lines are written inside a single edit call, not as the two
    // separate calls that setFileName and setSqlLines would make.
    return m_file.edit([&](IniDocument &ini) {
        ini.writeString(kSettingsSection, QStringLiteral("filename"), path);
        putSqlLines(ini, lines);
    });
}

Translation AccessImportSettings::translationFor(const QString &column) const
{
    Translation translation;
    translation.column = column;
    translation.caption = m_file.readString(column, QStringLiteral("HRname"));
    translation.fieldName = m_file.readString(column, QStringLiteral("Fieldname"));
    // A column counts as imported exactly when it has a caption; saveTranslations writes an empty
    // caption for columns not imported, so they read back as not imported.
    translation.import = !translation.caption.isEmpty();
    return translation;
}

Status AccessImportSettings::saveTranslations(const std::vector<Translation> &translations) const
{
    return m_file.edit([&](IniDocument &ini) {
        for (const Translation &translation : translations) {
            ini.writeString(translation.column, QStringLiteral("HRname"), translation.import ? translation.caption : QString());
            ini.writeString(translation.column, QStringLiteral("Fieldname"), translation.import ? translation.fieldName : QString());
        }
    });
}

QString AccessImportSettings::photoColumn() const { return m_file.readString(kSettingsSection, QStringLiteral("PhotoColumn")); }

Status AccessImportSettings::setPhotoColumn(const QString &column) const
{
    return m_file.writeString(kSettingsSection, QStringLiteral("PhotoColumn"), column);
}

// ---------------------------------------------------------------------------
// The translation list and the import list

QString importValueText(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime when = value.toDateTime();
        // A time of exactly midnight is shown as a date alone; any other time adds seconds. Both
        // forms are formats that parseDate accepts back.
        return when.time() == QTime(0, 0) ? when.toString(QStringLiteral("dd/MM/yyyy")) : when.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    if (value.typeId() == QMetaType::Bool)
        return flagText(value.toBool());
    return value.toString();
}

std::vector<Translation> translationsFor(const std::vector<AccessColumn> &columns, const AccessImportSettings &settings)
{
    std::vector<Translation> translations;
    for (const AccessColumn &column : columns)
        translations.push_back(settings.translationFor(column.name));
    return translations;
}

std::vector<ImportColumn> importColumns(const std::vector<Translation> &translations, const std::vector<AccessColumn> &columns)
{
    std::vector<ImportColumn> result;
    for (const Translation &translation : translations) {
        if (!translation.import)
            continue;
        // The Access column is found by exact, case-sensitive name; a translation whose column is
        // gone from the result is dropped without an error.
        const auto source = std::find_if(columns.begin(), columns.end(), [&](const AccessColumn &c) { return c.name == translation.column; });
        // Pictures are imported as photographs, never into a field.
        if (source == columns.end() || source->kind == AccessColumnKind::Picture)
            continue;
        // sourceColumn is the position in the Access result, which readImportRows uses to read the
        // value and AccessPictureReader uses to compare it.
        result.push_back({translation.column, translation.caption, translation.fieldName, int(source - columns.begin())});
    }
    return result;
}

QStringList pictureColumns(const std::vector<AccessColumn> &columns)
{
    QStringList names;
    for (const AccessColumn &column : columns) {
        if (column.kind == AccessColumnKind::Picture)
            names << column.name;
    }
    return names;
}

std::vector<ImportRow> readImportRows(AccessDatabase &source, const std::vector<ImportColumn> &columns, const std::function<bool(int)> &keepGoing)
{
    std::vector<ImportRow> rows;
    while (source.fetch()) {
        ImportRow row;
        // sourceRow counts fetched rows from 0, so a second run of the same statement can reach
        // the same row by counting fetches.
        row.sourceRow = int(rows.size());
        for (const ImportColumn &column : columns)
            row.values.push_back(source.value(column.sourceColumn));
        rows.push_back(std::move(row));
        // keepGoing gets the number of rows read so far; a false result stops the reading, and the
        // row just read is kept.
        if (keepGoing && !keepGoing(int(rows.size())))
            break;
    }
    return rows;
}

QStringList distinctValues(const std::vector<ImportRow> &rows, int column)
{
    QStringList values;
    QSet<QString> seen;
    for (const ImportRow &row : rows) {
        if (column < 0 || column >= int(row.values.size()))
            continue;
        const QString text = importValueText(row.values[column]);
        // Blank texts are skipped and duplicates are found by exact text, so values that differ
        // only in case are both listed, while tickMatching below ignores case.
        if (text.trimmed().isEmpty() || seen.contains(text))
            continue;
        seen.insert(text);
        values << text;
    }
    return values;
}

void tickMatching(std::vector<ImportRow> &rows, int column, const QString &value)
{
    for (ImportRow &row : rows) {
        // Matching ignores case, and rows that are already ticked stay ticked; this function never
        // unticks a row.
        if (column >= 0 && column < int(row.values.size()) && sameName(importValueText(row.values[column]), value))
            row.ticked = true;
    }
}

// ---------------------------------------------------------------------------
// Pictures from a second run of the statement

AccessPictureReader::AccessPictureReader(QString path, QString sql, std::vector<ImportColumn> columns, QString pictureColumn)
    : m_path(std::move(path)), m_sql(std::move(sql)), m_columns(std::move(columns)), m_pictureColumn(std::move(pictureColumn))
{
}

Status AccessPictureReader::start()
{
    // The flag is set before anything can fail, so a failed start is not retried; later calls find
    // the source closed and fail.
    m_started = true;
    if (Status opened = m_source.open(m_path); !opened)
        return opened;
    if (Status ran = m_source.execute(m_sql); !ran)
        return ran;
    const auto &columns = m_source.columns();
    for (int i = 0; i < int(columns.size()); ++i) {
        // If several columns match, the last one wins; a column with the right name but no picture
        // kind is ignored.
        if (sameName(columns[i].name, m_pictureColumn) && columns[i].kind == AccessColumnKind::Picture)
            m_pictureIndex = i;
    }
    if (m_pictureIndex < 0)
        return makeError(QStringLiteral("The Access result has no picture column %1").arg(m_pictureColumn));
    return Status::success();
}

Result<QByteArray> AccessPictureReader::pictureOf(const ImportRow &row)
{
    if (!m_started) {
        if (Status started = start(); !started) {
            // Closing after a failed start makes the isOpen check fail on every later call.
            m_source.close();
            return makeError(started.error());
        }
    }
    if (!m_source.isOpen())
        return makeError(QStringLiteral("The pictures of %1 cannot be read").arg(m_path));
    // The source can only move forward: asking for row 2 after row 5 fails.
    if (row.sourceRow < m_position)
        return makeError(QStringLiteral("The pictures are read in the order of the rows"));
    // Each fetch advances m_position by one until it reaches the row's sourceRow; for example,
    // going from position 2 to row 5 takes three fetches.
    while (m_position < row.sourceRow) {
        if (!m_source.fetch())
            return makeError(QStringLiteral("%1 has fewer rows than when its rows were read").arg(m_path));
        ++m_position;
    }
    // Each imported value of the row is compared as text with the new run's value, so a table that
    // changed between the two runs cannot give a row another row's picture.
    for (size_t i = 0; i < m_columns.size() && i < row.values.size(); ++i) {
        if (importValueText(m_source.value(m_columns[i].sourceColumn)) != importValueText(row.values[i]))
            return makeError(QStringLiteral("%1 has changed since its rows were read").arg(m_path));
    }
    return m_source.pictureBytes(m_pictureIndex);
}

// ---------------------------------------------------------------------------
// The import

struct CardHolderImport::Field {
    QString name;
    ColumnType type = ColumnType::Text;
    int size = 0;      // characters; 0 when not known
    QString shownName; // as the program's definition spells it, for messages
};

// One ticked row ready to be saved.
struct CardHolderImport::Prepared {
    int row = 0; // from 1
    RowChange change;
    HrLink link;
    // Whether the row had no card-holder with its staff number, so it is inserted rather than
    // updated; Batch counts it by this.
    bool inserted = false;
    std::optional<PictureBytes> picture;
};

namespace {

// A value as a refusal quotes it; a long memo is cut short.
QString quoted(const QVariant &value)
{
    constexpr qsizetype kShown = 60;
    QString text = importValueText(value);
    if (text.size() > kShown)
        text = text.left(kShown - 3) + QStringLiteral("...");
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The value `value` of Access column `column` as field `field` keeps it.
template <typename FieldT>
Result<QVariant> fieldValue(const FieldT &field, const QString &column, const QVariant &value)
{
    // Empty Access text counts as null, so an empty cell clears the field instead of storing an
    // empty string.
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
        return QVariant();
    const QString text = value.typeId() == QMetaType::Bool ? flagText(value.toBool()) : importValueText(value);
    const auto refused = [&](const QString &why) { return makeError(QStringLiteral("%1 %2 %3").arg(column, quoted(value), why)); };
    switch (field.type) {
    case ColumnType::Text:
    case ColumnType::Memo:
        // A size of 0 means the limit is not known, so no length is checked.
        if (field.size > 0 && text.size() > field.size)
            return refused(QStringLiteral("is longer than the %1 characters of %2").arg(field.size).arg(field.shownName));
        return QVariant(text);
    case ColumnType::Integer: {
        if (value.typeId() == QMetaType::Bool)
            return QVariant(value.toBool() ? 1 : 0);
        bool ok = false;
        // The C locale makes the decimal separator a point, whatever the user's locale.
        const double number = QLocale::c().toDouble(text.trimmed(), &ok);
        // Fractions and values beyond the 32-bit range are refused; for example, "12.0" is kept as
        // 12, while "12.5" and "3000000000" are refused.
        if (!ok || number != std::floor(number) || std::abs(number) > 2147483647.0)
            return refused(QStringLiteral("is not a whole number for %1").arg(field.shownName));
        return QVariant(qint64(number));
    }
    case ColumnType::Float: {
        if (value.typeId() == QMetaType::Bool)
            return QVariant(value.toBool() ? 1.0 : 0.0);
        bool ok = false;
        const double number = QLocale::c().toDouble(text.trimmed(), &ok);
        if (!ok)
            return refused(QStringLiteral("is not a number for %1").arg(field.shownName));
        return QVariant(number);
    }
    case ColumnType::Timestamp: {
        // A date from Access is kept as it is; only text goes through parseDate's formats.
        const QDateTime when = value.typeId() == QMetaType::QDateTime ? value.toDateTime() : parseDate(text);
        if (!when.isValid())
            return refused(QStringLiteral("is not a date for %1").arg(field.shownName));
        return QVariant(when);
    }
    // Blob fields cannot take a column value, so any non-empty value mapped to one refuses the
    // row.
    case ColumnType::Blob: return refused(QStringLiteral("cannot be stored in %1").arg(field.shownName));
    }
    return QVariant();
}

} // namespace

CardHolderImport::CardHolderImport(AppContext &context) : m_context(context) {}

Result<std::vector<CardHolderImport::Field>> CardHolderImport::masterFields() const
{
    const Database &db = m_context.global().connection(ConnectionId::EmployeeID);
    const QSqlRecord record = db.handle().record(QStringLiteral("master"));
    // An empty record means the driver found no table named master, or no columns in it.
    if (record.isEmpty())
        return makeError(QStringLiteral("The card-holder database has no table master"));
    // The program's own definition knows types and sizes in characters;
    // drivers report them differently (SQLite not at all).
    const TableDef *known = findSiteTable(SiteDatabase::CardHolder, QStringLiteral("master"));
    std::vector<Field> fields;
    for (int i = 0; i < record.count(); ++i) {
        Field field;
        field.name = record.fieldName(i);
        field.shownName = field.name;
        // Where the program's definition knows the field, its type and spelling win over the
        // driver's; only Text fields get a size limit.
        if (const ColumnDef *column = known ? known->column(field.name) : nullptr) {
            field.shownName = column->name;
            field.type = column->type;
            field.size = column->type == ColumnType::Text ? column->size : 0;
        } else {
            // Driver types without the definition: integers, doubles, dates and byte arrays map to
            // their kinds, and anything else is treated as text with no known size.
            switch (record.field(i).metaType().id()) {
            case QMetaType::Int:
            case QMetaType::LongLong: field.type = ColumnType::Integer; break;
            case QMetaType::Double: field.type = ColumnType::Float; break;
            case QMetaType::QDate:
            case QMetaType::QDateTime: field.type = ColumnType::Timestamp; break;
            case QMetaType::QByteArray: field.type = ColumnType::Blob; break;
            default: field.type = ColumnType::Text; break;
            }
        }
        fields.push_back(field);
    }
    return fields;
}

Result<int> CardHolderImport::cardHolderCount() const
{
    const auto count = m_context.global().connection(ConnectionId::EmployeeID).scalar(SqlQuery(QStringLiteral("select count(*) from master")));
    if (!count)
        return makeError(count.error());
    return count->toInt();
}

Result<int> CardHolderImport::emptyMaster(ImportOutcome &outcome)
{
    const auto removal = removeAllCardHolders(m_context, {kOwner, kDataSet});
    if (!removal)
        return makeError(removal.error());
    // A problem with the audit does not undo the removal; it is only reported in the notes.
    if (!removal->auditProblem.isEmpty())
        outcome.notes << removal->auditProblem;
    // The HR link table lists the card-holders of master.
    if (Status unlinked = unlinkCardHolders(m_context.global().connection(ConnectionId::GlobalIDHR), removal->staffNumbers); !unlinked)
        outcome.notes << QStringLiteral("The card-holders were removed, but the HR link table could not be updated: %1").arg(unlinked.error());
    // The number removed is the number of staff numbers that the removal reports.
    return int(removal->staffNumbers.size());
}

// Collects prepared rows and saves them in one transaction; a failing step
// is saved row by row so that only the rows at fault are left out.
class CardHolderImport::Batch {
public:
    Batch(AppContext &context, ImportOutcome &outcome) : m_context(context), m_outcome(outcome) {}

    // Lets Run see whether a staff number is waiting, unsaved, in this batch.
    bool holds(const QString &staffNumber) const { return m_staffNumbers.contains(staffNumber); }
    int size() const { return int(m_rows.size()); }
    void add(Prepared row)
    {
        m_staffNumbers.insert(row.link.staffNumber);
        m_rows.push_back(std::move(row));
    }

    void save()
    {
        if (m_rows.empty())
            return;
        std::vector<RowChange> changes;
        for (const Prepared &row : m_rows)
            changes.push_back(row.change);
        // The whole batch is tried first in one apply, so a batch without faults costs one
        // transaction.
        const auto [ok, error] = apply(std::move(changes));
        std::vector<Prepared> saved;
        if (ok) {
            saved = std::move(m_rows);
        } else {
            // After a failure, each row is retried alone; a faulty row is skipped with its own
            // error, and the other rows are still saved one transaction each.
            for (Prepared &row : m_rows) {
                const auto [rowOk, rowError] = apply({row.change});
                if (rowOk)
                    saved.push_back(std::move(row));
                else
                    m_outcome.skipped.push_back({row.row, rowError});
            }
        }
        m_rows.clear();
        // Clearing the staff numbers with the rows keeps holds() true only for rows that are still
        // unsaved.
        m_staffNumbers.clear();
        finish(saved);
    }

private:
    // Whether the rows were saved; an audit file that could not be written
    // after the commit leaves them saved and is noted.
    std::pair<bool, QString> apply(std::vector<RowChange> changes)
    {
        AuditLog &log = m_context.auditLog();
        // If the number of pending audit lines grows, applyUpdates got as far as the commit, so
        // only the audit write failed and the rows are saved.
        const qsizetype pendingBefore = log.pendingLines().size();
        CachedDataSet set{kOwner, kDataSet, true, std::move(changes)};
        const Status applied = applyUpdates(log, m_context.global().connection(ConnectionId::EmployeeID), {&set}, m_context.auditIdentity());
        if (applied)
            return {true, {}};
        if (log.pendingLines().size() > pendingBefore) {
            m_outcome.notes << applied.error();
            return {true, {}};
        }
        return {false, applied.error()};
    }

    void finish(std::vector<Prepared> &saved)
    {
        std::vector<HrLink> links;
        for (const Prepared &row : saved) {
            (row.inserted ? m_outcome.inserted : m_outcome.updated) += 1;
            links.push_back(row.link);
        }
        // All saved rows of the batch are linked in one call, and a failure is only noted, because
        // the rows are already in master.
        if (Status linked = linkCardHolders(m_context.global().connection(ConnectionId::GlobalIDHR), links); !linked)
            m_outcome.notes << QStringLiteral("The HR link table could not be updated: %1").arg(linked.error());
        CardHolderData data(m_context);
        for (const Prepared &row : saved) {
            if (row.picture)
                storePicture(data, row);
        }
    }

    void storePicture(CardHolderData &data, const Prepared &row)
    {
        // A second import of the same picture keeps the photograph there is.
        if (const auto photographs = data.photographsOf(row.link.staffNumber)) {
            for (const PictureRow &photograph : *photographs) {
                // An identical current photograph means the picture is not stored again and is not
                // counted.
                if (photograph.current && photograph.picture == row.picture->data)
                    return;
            }
        }
        if (const auto stored = data.storePhotograph(row.link.staffNumber, *row.picture); !stored)
            m_outcome.notes << QStringLiteral("Row %1: the photograph was not stored: %2").arg(row.row).arg(stored.error());
        else
            ++m_outcome.photographs;
    }

    AppContext &m_context;
    ImportOutcome &m_outcome;
    std::vector<Prepared> m_rows;
    QSet<QString> m_staffNumbers;
};

// One import: the fields the columns feed, and the rows prepared one by one.
class CardHolderImport::Run {
public:
    Run(AppContext &context, const std::vector<Field> &fields, const std::vector<ImportColumn> &columns, std::vector<const Field *> targets,
        const ImportOptions &options, Batch &batch, ImportOutcome &outcome)
        : m_context(context), m_db(context.global().connection(ConnectionId::EmployeeID)), m_fields(fields), m_columns(columns),
          m_targets(std::move(targets)), m_options(options), m_batch(batch), m_outcome(outcome)
    {
    }

    Result<Prepared> prepare(int rowNumber, const ImportRow &row)
    {
        // QMap keys are case-sensitive field names exactly as masterFields gives them.
        QMap<QString, QVariant> values; // by field name
        QString staffNumber;
        bool staffColumn = false;
        for (size_t i = 0; i < m_columns.size(); ++i) {
            // A row with fewer values than there are columns takes null for the missing ones,
            // which clears the field.
            const auto value = fieldValue(*m_targets[i], m_columns[i].column, i < row.values.size() ? row.values[i] : QVariant());
            if (!value)
                return makeError(value.error());
            values.insert(m_targets[i]->name, *value);
            // Only the first column mapped to StaffNo supplies the staff number.
            if (!staffColumn && m_targets[i]->name.toUpper() == kStaffNoField) {
                staffColumn = true;
                staffNumber = value->toString().trimmed();
            }
        }
        // A staff number met earlier in this step is looked up once saved.
        if (!staffNumber.isEmpty() && m_batch.holds(staffNumber))
            m_batch.save();
        QSqlRecord existing;
        if (!staffNumber.isEmpty()) {
            auto found = m_db.query(SqlQuery(QStringLiteral("select * from master where StaffNo = ?"), {staffNumber}));
            if (!found)
                return makeError(found.error());
            // Only the first matching card-holder is used; with none found, existing stays empty
            // and the row is an insert.
            if (found->next())
                existing = found->record();
        }
        Prepared prepared;
        prepared.row = rowNumber;
        prepared.inserted = existing.isEmpty();
        if (prepared.inserted) {
            // A row without a staff number gets a generated one; an existing
            // card-holder keeps the number it was found by.
            const auto given = staffNumber.isEmpty() ? newStaffNumber() : Result<QString>(staffNumber);
            if (!given)
                return makeError(given.error());
            staffNumber = *given;
        }
        const auto current = [&](const QString &field) {
            for (auto it = values.cbegin(); it != values.cend(); ++it) {
                if (sameName(it.key(), field))
                    return it.value().toString();
            }
            // Without an imported value the stored one is used, and for an insert that is empty.
            return existing.value(field).toString();
        };
        // Imported values win over stored ones, matched by name in any case; for example, an
        // imported Forenames replaces the stored one in both the link and the post name.
        prepared.link = {staffNumber, current(QStringLiteral("Forenames")), current(QStringLiteral("Surname"))};
        // The post name is always made from these two names, so a row with neither name gets a
        // single space as its post name.
        const QString postName = prepared.link.forenames + QLatin1Char(' ') + prepared.link.surname;
        auto change = rowChange(values, existing, staffNumber, postName);
        if (!change)
            return makeError(change.error());
        prepared.change = std::move(change).value();
        if (m_options.pictures)
            prepared.picture = picture(rowNumber, row);
        return prepared;
    }

private:
    Result<QString> newStaffNumber()
    {
        // Each candidate must be neither waiting in the batch nor already in master; a generator
        // that returns used numbers 100000 times ends in an error.
        for (int attempt = 0; attempt < 100000; ++attempt) {
            const auto generated = m_context.records().generateStaffNumber(QStringLiteral("StaffNo"));
            if (!generated)
                return makeError(generated.error());
            if (generated->isEmpty())
                return makeError(QStringLiteral("The row has no staff number, and this site does not generate staff numbers (GenerateStaffNo "
                                                "of [StaffNo] in global.ini)"));
            if (m_batch.holds(*generated))
                continue;
            const auto taken = m_db.scalar(SqlQuery(QStringLiteral("select count(StaffNo) from master where StaffNo = ?"), {*generated}));
            if (!taken)
                return makeError(taken.error());
            if (taken->toLongLong() == 0)
                return *generated;
        }
        return makeError(QStringLiteral("No free staff number could be generated"));
    }

    // The insert or the update of the row, fields in the table's order.
    Result<RowChange> rowChange(const QMap<QString, QVariant> &values, const QSqlRecord &existing, const QString &staffNumber,
                                const QString &postName) const
    {
        const bool insert = existing.isEmpty();
        // Fields are added in the order of master, following m_fields, not the order of the import
        // columns.
        RowChange change{insert ? ChangeKind::Insert : ChangeKind::Modify, QStringLiteral("master"), {}, {}};
        for (const Field &field : m_fields) {
            const FieldKind kind = field.type == ColumnType::Memo ? FieldKind::Memo : FieldKind::Plain;
            const QVariant old = insert ? QVariant() : existing.value(field.name);
            // The staff number always goes into the change; an insert has no old value for it.
            if (field.name.toUpper() == kStaffNoField) {
                change.keyFields << field.name;
                change.fields.push_back({field.name, kind, insert ? QVariant() : old, staffNumber});
            } else if (sameName(field.name, QStringLiteral("PostName"))) {
                const auto value = fieldValue(field, QStringLiteral("The post name"), postName);
                if (!value)
                    return makeError(value.error());
                change.fields.push_back({field.name, kind, old, *value});
            } else if (values.contains(field.name)) {
                change.fields.push_back({field.name, kind, old, values.value(field.name)});
            }
        }
        if (insert)
            change.keyFields.clear();
        return change;
    }

    std::optional<PictureBytes> picture(int rowNumber, const ImportRow &row)
    {
        const auto bytes = m_options.pictures(row);
        // A picture that could not be read costs only the photograph; the row is still imported.
        if (!bytes) {
            m_outcome.notes << QStringLiteral("Row %1: no photograph: %2").arg(rowNumber).arg(bytes.error());
            return std::nullopt;
        }
        // Empty bytes mean the row has no picture, which is not noted.
        if (bytes->isEmpty())
            return std::nullopt;
        auto picture = pictureFromAccessValue(*bytes, QStringLiteral("The picture of row %1").arg(rowNumber));
        if (!picture) {
            m_outcome.notes << QStringLiteral("Row %1: no photograph: %2").arg(rowNumber).arg(picture.error());
            return std::nullopt;
        }
        return std::move(picture).value();
    }

    AppContext &m_context;
    const Database &m_db;
    const std::vector<Field> &m_fields;
    const std::vector<ImportColumn> &m_columns;
    std::vector<const Field *> m_targets;
    const ImportOptions &m_options;
    Batch &m_batch;
    ImportOutcome &m_outcome;
};

Result<ImportOutcome> CardHolderImport::run(const std::vector<ImportColumn> &columns, const std::vector<ImportRow> &rows,
                                            const ImportOptions &options, const std::function<bool(int, int)> &progress)
{
    // The right to import is checked before anything else, and the right to empty the table only
    // when emptying is asked for.
    if (Status allowed = mayImportCardHolders(m_context); !allowed)
        return makeError(allowed.error());
    if (options.emptyTable) {
        if (Status allowed = mayEmptyCardHolderTable(m_context); !allowed)
            return makeError(allowed.error());
    }
    const auto fields = masterFields();
    if (!fields)
        return makeError(fields.error());
    // Every column must feed a field of master before anything is changed.
    std::vector<const Field *> targets;
    for (const ImportColumn &column : columns) {
        const auto field = std::find_if(fields->begin(), fields->end(), [&](const Field &f) { return sameName(f.name, column.fieldName); });
        // A column with an empty field name is refused even if master somehow had a field with an
        // empty name.
        if (column.fieldName.isEmpty() || field == fields->end())
            return makeError(QStringLiteral("The column %1 is mapped to %2, which is not a card-holder field")
                                 .arg(column.column, column.caption.isEmpty() ? QStringLiteral("nothing") : column.caption));
        targets.push_back(&*field);
    }
    const bool anyTicked = std::any_of(rows.begin(), rows.end(), [](const ImportRow &row) { return row.ticked; });
    // An empty mapping is refused only when some row is ticked; with nothing ticked, a run can
    // still just empty the table.
    if (anyTicked && columns.empty())
        return makeError(QStringLiteral("No column is mapped to a card-holder field"));

    ImportOutcome outcome;
    if (options.emptyTable) {
        // The table is emptied before any row is prepared, so every ticked row that follows is
        // looked up in an empty master.
        const auto emptied = emptyMaster(outcome);
        if (!emptied)
            return makeError(emptied.error());
        outcome.emptied = *emptied;
    }

    Batch batch(m_context, outcome);
    Run importRun(m_context, *fields, columns, std::move(targets), options, batch, outcome);
    const int total = int(rows.size());
    for (int index = 0; index < total; ++index) {
        const ImportRow &row = rows[size_t(index)];
        if (row.ticked) {
            // Row numbers count from 1 over all rows, ticked or not, so they match the list the
            // operator saw.
            auto prepared = importRun.prepare(index + 1, row);
            if (!prepared)
                outcome.skipped.push_back({index + 1, prepared.error()});
            else
                batch.add(std::move(prepared).value());
            // A full batch is saved here; prepare may also save it earlier when a staff number
            // repeats.
            if (batch.size() >= kBatchSize)
                batch.save();
        }
        // progress is called for every row, ticked or not; a false result stops the run, and it
        // counts as cancelled only if rows were left.
        if (progress && !progress(index + 1, total)) {
            outcome.cancelled = index + 1 < total;
            break;
        }
    }
    // The rows still in the batch are saved even after a cancel.
    batch.save();
    // Row-by-row saves add skipped rows after later preparation failures, so the list is sorted
    // back into row order.
    std::sort(outcome.skipped.begin(), outcome.skipped.end(), [](const SkippedRow &a, const SkippedRow &b) { return a.row < b.row; });
    return outcome;
}

} // namespace qorid
