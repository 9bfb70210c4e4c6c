/*
 * Holds one template row as a list of named fields, each keeping the value as read and the value
 * now held. Reads go through a case-insensitive lookup, and writes either replace a held value or
 * add a new field. fromRecord fills both values from a query record and marks the row as read,
 * while a default-constructed row counts as new. pendingChange turns the difference between the
 * two values into an insert or an update keyed on the name. markSaved copies the held values over
 * the read ones, so the next pendingChange starts from the saved state.
 */
#include "design/templaterow.h"

#include "design/templatetables.h"

#include <QSqlField>

namespace qorid {

namespace {

// In Qt 6 a QVariant holding a null QString or QByteArray does not report itself null, so those
// are checked by type as well. An empty but non-null text ("") is not null here.
bool isNullValue(const QVariant &value)
{
    if (value.isNull())
        return true;
    if (value.typeId() == QMetaType::QString)
        return value.toString().isNull();
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray().isNull();
    return false;
}

// Lets pendingChange tag the two picture columns as FieldKind::Picture and every other column as
// Plain.
FieldKind kindOf(const QString &column) { return tid::isPictureColumn(column) ? FieldKind::Picture : FieldKind::Plain; }

} // namespace

// Null is settled first: two nulls match, and a null never matches a value, even an empty text. If
// either side holds bytes the bytes are compared; otherwise the text forms are, so the integer 5
// and the string "5" count as the same value.
bool sameColumnValue(const QVariant &a, const QVariant &b)
{
    const bool aNull = isNullValue(a);
    const bool bNull = isNullValue(b);
    if (aNull || bNull)
        return aNull == bNull;
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    return a.toString() == b.toString();
}

// Original and current start equal, so a freshly read row reports isModified() false until a value
// is set.
TemplateRow TemplateRow::fromRecord(const QSqlRecord &record)
{
    TemplateRow row;
    row.m_new = false;
    for (int i = 0; i < record.count(); ++i) {
        QVariant value = record.value(i);
        // Null values of any type read as a plain NULL.
        if (isNullValue(value))
            value = QVariant();
        row.m_fields.push_back({record.fieldName(i), value, value});
    }
    return row;
}

// Linear scan returning the first field whose name matches ignoring case, so "idname" finds
// "IDNAME".
TemplateRow::Field *TemplateRow::find(const QString &column)
{
    for (Field &field : m_fields) {
        if (field.name.compare(column, Qt::CaseInsensitive) == 0)
            return &field;
    }
    return nullptr;
}

// Reuses the non-const lookup; nothing is modified through the cast.
const TemplateRow::Field *TemplateRow::find(const QString &column) const { return const_cast<TemplateRow *>(this)->find(column); }

bool TemplateRow::isModified() const
{
    // A new row counts as modified even when no value has been set.
    if (m_new)
        return true;
    for (const Field &field : m_fields) {
        if (!sameColumnValue(field.original, field.current))
            return true;
    }
    return false;
}

bool TemplateRow::hasColumn(const QString &column) const { return find(column) != nullptr; }

QVariant TemplateRow::value(const QString &column) const
{
    const Field *field = find(column);
    return field ? field->current : QVariant();
}

QVariant TemplateRow::originalValue(const QString &column) const
{
    const Field *field = find(column);
    return field ? field->original : QVariant();
}

// Nulls of any type are stored as a plain NULL, so setting QString() on a column read as NULL
// leaves it unchanged. An unknown column is added with a NULL original, so on a read row it shows
// as changed once given a value.
void TemplateRow::setValue(const QString &column, const QVariant &value)
{
    const QVariant held = isNullValue(value) ? QVariant() : value;
    if (Field *field = find(column)) {
        field->current = held;
        return;
    }
    m_fields.push_back({column, QVariant(), held});
}

int TemplateRow::integer(const QString &column, int fallback) const
{
    const QVariant held = value(column);
    if (held.isNull())
        return fallback;
    bool ok = false;
    // Parsed from the trimmed text form, so " 12 " gives 12, while "12.5" or "abc" give the
    // fallback.
    const int number = held.toString().trimmed().toInt(&ok);
    return ok ? number : fallback;
}

Result<TemplateColour> TemplateRow::colour(const QString &column) const { return TemplateColour::fromText(text(column)); }

void TemplateRow::copyColumnsFrom(const TemplateRow &source)
{
    for (const Field &field : source.m_fields) {
        // The name column is skipped so this row keeps its own name; columns this row lacks are
        // added through setValue.
        if (field.name.compare(tid::IDNAME, Qt::CaseInsensitive) != 0)
            setValue(field.name, field.current);
    }
}

RowChange TemplateRow::pendingChange() const
{
    RowChange change;
    change.table = tid::Table;
    change.keyFields = QStringList{tid::IDNAME};
    // An insert lists only the columns holding a value; unset or NULL columns are left out.
    if (m_new) {
        change.kind = ChangeKind::Insert;
        for (const Field &field : m_fields) {
            if (!field.current.isNull())
                change.fields.push_back({field.name, kindOf(field.name), QVariant(), field.current});
        }
        return change;
    }
    change.kind = ChangeKind::Modify;
    bool anyChange = false;
    for (const Field &field : m_fields) {
        const bool changed = !sameColumnValue(field.original, field.current);
        const bool isKey = field.name.compare(tid::IDNAME, Qt::CaseInsensitive) == 0;
        anyChange = anyChange || changed;
        // The name always travels along: its old value finds the row.
        if (changed || isKey)
            change.fields.push_back({field.name, kindOf(field.name), field.original, field.current});
    }
    // With no real change even the key field is dropped, so callers can test fields.empty() to
    // skip the row.
    if (!anyChange)
        change.fields.clear();
    return change;
}

// Afterwards isModified() is false and pendingChange() gives a Modify with no fields.
void TemplateRow::markSaved()
{
    m_new = false;
    for (Field &field : m_fields)
        field.original = field.current;
}

} // namespace qorid
