/*
 * Reads and writes card-holder rows on the card-holder connection: the list filter, field
 * captions, existence checks, and the photographs, signatures and attachments of a staff number.
 * The readers run one query each and copy every result row, by column name, into PictureRow or
 * AttachmentRow; pictureRows serves all four picture readers and is told which column marks the
 * current picture. storePhotograph and storeSignature check mayTakePhotos and that the card-holder
 * exists, then read the earlier pictures. They hand these to storeCurrentPicture, which saves
 * unaudited flag resets and one audited insert in a single applyUpdates call. applyFilter keeps
 * state across calls: it replaces m_query and uses m_toldAboutViewField so the view-field notice
 * shows once for each object.
 */
#include "cardholders/cardholderdata.h"

#include "frame/cachedupdates.h"
#include "frame/userrights.h"
#include "platform/textflag.h"

#include <QFile>
#include <QSqlField>
#include <QSqlRecord>

namespace qorid {

namespace {

// The fields of one new row of `table`, in the table's column order, with
// the values given by name (others null); byte columns are pictures.
std::vector<FieldChange> rowInTableOrder(const Database &db, const QString &table, const QMap<QString, QVariant> &values)
{
    std::vector<FieldChange> fields;
    // The driver's record of the table supplies both the column order and each column's type.
    const QSqlRecord record = db.handle().record(table);
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField column = record.field(i);
        QVariant value;
        // Scans the map rather than using a keyed lookup, so names match whatever their case; if
        // two keys differ only in case, the later one in map order wins.
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (it.key().compare(column.name(), Qt::CaseInsensitive) == 0)
                value = it.value();
        }
        // Only columns the driver reports as QByteArray become Picture fields; every other column
        // is Plain.
        const FieldKind kind = column.metaType().id() == QMetaType::QByteArray ? FieldKind::Picture : FieldKind::Plain;
        // The old value is always null because the row is new; a column that `values` does not
        // name gets a null new value.
        fields.push_back({column.name(), kind, QVariant(), value});
    }
    return fields;
}

} // namespace

CardHolderData::CardHolderData(AppContext &context) : m_context(context) {}

// Every card-holder read and write in this class goes through the EmployeeID connection, which is
// looked up again on each call.
const Database &CardHolderData::cardHolders() const { return m_context.global().connection(ConnectionId::EmployeeID); }

// storePhotograph branches on this: only an MsSql card-holder back end keeps a file name in GImage
// instead of the bytes.
bool CardHolderData::picturesAreFiles() const { return cardHolders().kind() == BackendKind::MsSql; }

QStringList CardHolderData::masterColumns() const
{
    QStringList columns;
    // The names keep the driver's spelling; displayCaptions and readUserFilter compare fields
    // against this list.
    const QSqlRecord record = cardHolders().handle().record(QStringLiteral("master"));
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
    return columns;
}

Status CardHolderData::applyFilter(const QString &securityCode, const QString &group, const QString &classification)
{
    // Returns before any database read: the message is both shown and returned as the error, and
    // m_query is left unchanged.
    if (m_query.text().isEmpty()) {
        const MessageCatalog &messages = m_context.messages();
        m_context.notifier().inform(messages.header(591) + messages.text(591));
        return makeError(messages.text(591));
    }
    // The user's filter is read on the CentralGlobalID connection; master's columns are passed in
    // so it can report a view field that master lacks.
    const auto user = readUserFilter(m_context.global().connection(ConnectionId::CentralGlobalID), securityCode, masterColumns());
    if (!user)
        return makeError(user.error());
    // The flag is set before the notice, so any later applyFilter call on this object stays quiet
    // about the field.
    if (!user->ignoredViewField.isEmpty() && !m_toldAboutViewField) {
        m_toldAboutViewField = true;
        m_context.notifier().inform(QStringLiteral("The view restriction of your user names the field %1, which card-holders do not have; "
                                                   "it is ignored.")
                                        .arg(user->ignoredViewField));
    }
    // m_query is assigned only after composing succeeds, so on an error the previous query stays
    // in place.
    const auto composed = m_query.composed({user->hiddenStaffNumbers, group, user->view, classification});
    if (!composed)
        return makeError(composed.error());
    m_query = *composed;
    return Status::success();
}

Result<QMap<QString, QString>> CardHolderData::displayCaptions() const
{
    const QString language = m_context.messageLanguage();
    const bool english = language == QLatin1String("EN");
    // The language names a column; only a plain code is accepted.
    const bool plainCode = std::all_of(language.begin(), language.end(), [](QChar c) { return c.isLetter() && c.unicode() < 128; });
    const QString languageColumn = QStringLiteral("Caption") + language;
    const QString select = english || !plainCode ? QStringLiteral("Select FieldName,caption from tables a , label b ")
                                                 : QStringLiteral("Select FieldName,Caption,%1 from tables a , label b ").arg(languageColumn);
    auto rows = m_context.global()
                    .connection(ConnectionId::GlobalIDHR)
                    .query(SqlQuery(select + QStringLiteral(" where (Upper(a.TableName) = Upper(b.TableName )) and (Upper(a.Dataset) = ?)"),
                                    {QStringLiteral("QRYEMPDTS")}));
    // This second attempt runs only for non-English languages; for English a failed query goes
    // straight to the error below.
    if (!rows && !english) // no column for that language: the English captions
        rows = m_context.global()
                   .connection(ConnectionId::GlobalIDHR)
                   .query(SqlQuery(QStringLiteral("Select FieldName,caption from tables a , label b  where (Upper(a.TableName) = "
                                                  "Upper(b.TableName )) and (Upper(a.Dataset) = ?)"),
                                   {QStringLiteral("QRYEMPDTS")}));
    if (!rows)
        return makeError(rows.error());
    const QStringList columns = masterColumns();
    QMap<QString, QString> captions;
    while (rows->next()) {
        const QString field = rows->value(0).toString();
        // The caption is stored under master's own spelling of the column, not the spelling in the
        // label table.
        const auto column =
            std::find_if(columns.begin(), columns.end(), [&](const QString &c) { return c.compare(field, Qt::CaseInsensitive) == 0; });
        if (column == columns.end() || column->compare(QLatin1String("ikey"), Qt::CaseInsensitive) == 0)
            continue; // a caption of a missing field is skipped; ikey is never shown
        QString caption = rows->value(1).toString();
        // Only the language select has a third column; a non-empty translation replaces the
        // English caption, and an empty one keeps it.
        if (rows->record().count() > 2 && !rows->value(2).toString().isEmpty())
            caption = rows->value(2).toString();
        // insert replaces an existing entry, so when a field has several label rows the last one
        // read wins.
        captions.insert(*column, caption);
    }
    return captions;
}

Result<bool> CardHolderData::cardHolderExists(const QString &staffNumber) const
{
    const auto count = cardHolders().scalar(SqlQuery(QStringLiteral("select count(*) from master where StaffNo = ?"), {staffNumber}));
    if (!count)
        return makeError(count.error());
    // Any count above zero counts as existing, so duplicate staff numbers still give true.
    return count->toLongLong() > 0;
}

Result<std::vector<PictureRow>> CardHolderData::pictureRows(const SqlQuery &query, const QString &currentColumn) const
{
    auto rows = cardHolders().query(query);
    if (!rows)
        return makeError(rows.error());
    std::vector<PictureRow> pictures;
    while (rows->next()) {
        PictureRow row;
        // Values are read by name from a select *, so the tables must have these columns; GImage
        // holds either bytes or a file name, as picturesAreFiles tells.
        row.staffNumber = rows->value(QStringLiteral("StaffNo")).toString();
        row.key = rows->value(QStringLiteral("IKey")).toLongLong();
        row.picture = rows->value(QStringLiteral("GImage")).toByteArray();
        row.description = rows->value(QStringLiteral("ADescription")).toString();
        // The flag column differs per table: Stretch for images, LCURRENT for tempSig.
        row.current = readFlag(rows->value(currentColumn));
        pictures.push_back(std::move(row));
    }
    return pictures;
}

Result<std::vector<PictureRow>> CardHolderData::photographsOf(const QString &staffNumber) const
{
    return pictureRows(SqlQuery(QStringLiteral("SELECT * FROM Images \nWHERE StaffNo = ?"), {staffNumber}), QStringLiteral("Stretch"));
}

Result<std::vector<PictureRow>> CardHolderData::signaturesOf(const QString &staffNumber) const
{
    return pictureRows(SqlQuery(QStringLiteral("SELECT * FROM tempSig \nWHERE StaffNo = ?"), {staffNumber}), QStringLiteral("LCURRENT"));
}

Result<std::vector<PictureRow>> CardHolderData::allPhotographs() const
{
    // Ordered by descending ikey, which the header calls newest first.
    return pictureRows(SqlQuery(QStringLiteral("select * from images\norder by ikey desc")), QStringLiteral("Stretch"));
}

Result<std::vector<PictureRow>> CardHolderData::allSignatures() const
{
    return pictureRows(SqlQuery(QStringLiteral("select * from tempSig\norder by ikey desc")), QStringLiteral("LCURRENT"));
}

Result<std::vector<AttachmentRow>> CardHolderData::attachmentsOf(const QString &staffNumber, const QString &dataSetName) const
{
    // Both sides are upper-cased, so the data set name matches whatever its case.
    auto rows = cardHolders().query(
        SqlQuery(QStringLiteral("SELECT * \nFROM Files \nWHERE StaffNo = ? and upper(AQryName) = upper(?)"), {staffNumber, dataSetName}));
    if (!rows)
        return makeError(rows.error());
    std::vector<AttachmentRow> files;
    while (rows->next()) {
        files.push_back({rows->value(QStringLiteral("StaffNo")).toString(), rows->value(QStringLiteral("IKey")).toLongLong(),
                         rows->value(QStringLiteral("FileName")).toString(), rows->value(QStringLiteral("FileType")).toString(),
                         rows->value(QStringLiteral("AComment")).toString(), rows->value(QStringLiteral("AFile")).toByteArray(),
                         rows->value(QStringLiteral("APath")).toString(), rows->value(QStringLiteral("AQryName")).toString()});
    }
    return files;
}

Result<qint64> CardHolderData::storePhotograph(const QString &staffNumber, const PictureBytes &picture, const QDateTime &when)
{
    // All checks come before any write, so a refused user or an unknown staff number changes
    // nothing.
    if (Status allowed = mayTakePhotos(m_context); !allowed)
        return makeError(allowed.error());
    const auto exists = cardHolderExists(staffNumber);
    if (!exists)
        return makeError(exists.error());
    if (!*exists)
        return makeError(QStringLiteral("There is no card-holder with the staff number %1").arg(staffNumber));
    // The earlier photographs are read first so that storeCurrentPicture can clear their Stretch
    // flag.
    const auto previous = photographsOf(staffNumber);
    if (!previous)
        return makeError(previous.error());

    QByteArray stored = picture.data;
    QString writtenFile;
    if (picturesAreFiles()) {
        // With file-stored pictures the bytes are decoded as an image and written under the global
        // system directory; the path returned, as UTF-8, goes into GImage in place of the bytes.
        const auto file = storePictureFile(m_context.settings().globalSystemDirectory(), staffNumber, QImage::fromData(picture.data));
        if (!file)
            return makeError(file.error());
        writtenFile = *file;
        stored = file->toUtf8();
    }
    // The photograph row goes to table images, data set kPhotographs, with Stretch as the current
    // flag.
    const auto key = storeCurrentPicture({QStringLiteral("images"), kPhotographs, QStringLiteral("Stretch")}, staffNumber, *previous, stored, when);
    // A file no row names would only take up room in the card-holder's folder.
    if (!key && !writtenFile.isEmpty())
        QFile::remove(writtenFile);
    return key;
}

Result<qint64> CardHolderData::storeSignature(const QString &staffNumber, const PictureBytes &picture, const QDateTime &when)
{
    if (Status allowed = mayTakePhotos(m_context); !allowed)
        return makeError(allowed.error());
    const auto exists = cardHolderExists(staffNumber);
    if (!exists)
        return makeError(exists.error());
    if (!*exists)
        return makeError(QStringLiteral("There is no card-holder with the staff number %1").arg(staffNumber));
    const auto previous = signaturesOf(staffNumber);
    if (!previous)
        return makeError(previous.error());
    // Signatures always store picture.data itself, whatever the back end.
    return storeCurrentPicture({QStringLiteral("tempsig"), kSignatures, QStringLiteral("LCURRENT")}, staffNumber, *previous, picture.data, when);
}

Result<qint64> CardHolderData::storeCurrentPicture(const PictureTable &kind, const QString &staffNumber, const std::vector<PictureRow> &previous,
                                                   const QVariant &stored, const QDateTime &when)
{
    // The key is taken before anything is written; an error here returns before any change is
    // built.
    const auto key = m_context.records().nextNumber(QStringLiteral("iUnique"));
    if (!key)
        return makeError(key.error());

    // Earlier pictures stop being current in the same transaction as the
    // new one is stored; that reset is a bulk change and is not audited.
    CachedDataSet resets{kOwner, kind.dataSet, false, {}};
    // One Modify per earlier row, keyed by StaffNo and IKey, even for rows that are already not
    // current; for example, three earlier photographs give three Modify changes plus the one
    // Insert.
    for (const PictureRow &row : previous) {
        resets.changes.push_back({ChangeKind::Modify,
                                  kind.table,
                                  {QStringLiteral("StaffNo"), QStringLiteral("IKey")},
                                  {{QStringLiteral("StaffNo"), FieldKind::Plain, row.staffNumber, row.staffNumber},
                                   {QStringLiteral("IKey"), FieldKind::Plain, row.key, row.key},
                                   {kind.currentColumn, FieldKind::Plain, flagText(row.current), flagText(false)}}});
    }
    const QMap<QString, QVariant> values{
        {QStringLiteral("StaffNo"), staffNumber},
        {QStringLiteral("IKey"), *key},
        {QStringLiteral("GImage"), stored},
        {QStringLiteral("ADescription"), QStringLiteral("Imported from QorID at ") + when.toString(QStringLiteral("hh:mm dd/MM/yyyy"))},
        {kind.currentColumn, flagText(true)}};
    // The third member is true here and false for the resets, which matches the comment above:
    // only the insert is audited.
    CachedDataSet insert{kOwner, kind.dataSet, true, {}};
    insert.changes.push_back({ChangeKind::Insert, kind.table, {}, rowInTableOrder(cardHolders(), kind.table, values)});

    // The resets are listed before the insert, and both sets are saved in a single applyUpdates
    // call.
    const Status saved = applyUpdates(m_context.auditLog(), cardHolders(), {&resets, &insert}, m_context.auditIdentity());
    if (!saved)
        return makeError(saved.error());
    return *key;
}

Status CardHolderData::choosePhotograph(const QString &staffNumber, qint64 key)
{
    if (Status allowed = mayTakePhotos(m_context); !allowed)
        return allowed;
    // The first update clears Stretch on all of the staff number's photographs and the second sets
    // it on `key`; if `key` matches none of their rows, the card-holder is left with no current
    // photograph.
    return cardHolders().inTransaction([&]() -> Status {
        if (const Status reset =
                cardHolders().execute(SqlQuery(QStringLiteral("Update Images Set Stretch = ? where StaffNo = ?"), {flagText(false), staffNumber}));
            !reset)
            return reset;
        return cardHolders().execute(
            SqlQuery(QStringLiteral("Update Images Set Stretch = ? where StaffNo = ?\nand ikey = ?"), {flagText(true), staffNumber, key}));
    });
}

} // namespace qorid
