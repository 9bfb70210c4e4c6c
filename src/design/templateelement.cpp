/*
 * Converts between a row of the template element table and TemplateElement, and turns an element
 * into the row change that inserts or deletes it. fromRecord reads each text column through
 * textOf, and insertChange writes it back through nullable, so a NULL read comes back as NULL and
 * not as an empty string. deleteChange builds on insertChange, so both changes always name the
 * same columns.
 */
#include "design/templateelement.h"

#include "design/templatetables.h"

#include <utility>

namespace qorid {

namespace {

// A NULL column gives a null QString, unlike an empty text, so callers can still tell the two
// apart.
QString textOf(const QSqlRecord &record, const QString &column)
{
    const QVariant value = record.value(column);
    return value.isNull() ? QString() : value.toString();
}

// Goes through the text form, so NULL or non-numeric content gives 0.
int integerOf(const QSqlRecord &record, const QString &column) { return record.value(column).toString().toInt(); }

// Inverse of textOf: a null QString becomes a NULL value, while an empty but non-null string stays
// empty text.
QVariant nullable(const QString &text) { return text.isNull() ? QVariant() : QVariant(text); }

} // namespace

TemplateElement TemplateElement::fromRecord(const QSqlRecord &record)
{
    using namespace tidLabels;
    TemplateElement element;
    element.idName = textOf(record, IDNAME);
    element.key = record.value(IKEY).toLongLong();
    element.componentName = textOf(record, ACOMNAME);
    element.caption = textOf(record, ACAPTION);
    element.top = integerOf(record, ITOP);
    element.left = integerOf(record, ILEFT);
    element.transparent = textOf(record, ATRANSPARENT);
    element.fontColour = textOf(record, AFONTCOLOUR);
    element.fontStyle = textOf(record, AFONTSTYLE);
    element.tranColour = textOf(record, ATRANCOLOUR);
    element.type = textOf(record, ATYPE);
    element.fontType = textOf(record, AFONTTYPE);
    element.fontSize = integerOf(record, IFONTSIZE);
    element.fieldNo = textOf(record, AFIELDNO);
    return element;
}

RowChange TemplateElement::insertChange() const
{
    using namespace tidLabels;
    RowChange change;
    change.kind = ChangeKind::Insert;
    change.table = Table;
    // The row is identified by name and key together, which is how the deletion built from this
    // change finds its row.
    change.keyFields = QStringList{IDNAME, IKEY};
    const auto add = [&change](const QString &column, const QVariant &value) {
        // Each field is built with a null third member and the element's value as its fourth;
        // deleteChange swaps old and new value in each.
        change.fields.push_back({column, FieldKind::Plain, QVariant(), value});
    };
    add(IDNAME, idName);
    add(IKEY, key);
    add(ACOMNAME, nullable(componentName));
    add(ACAPTION, nullable(caption));
    add(ITOP, top);
    add(ILEFT, left);
    add(ATRANSPARENT, nullable(transparent));
    add(AFONTCOLOUR, nullable(fontColour));
    add(AFONTSTYLE, nullable(fontStyle));
    add(ATRANCOLOUR, nullable(tranColour));
    add(ATYPE, nullable(type));
    add(AFONTTYPE, nullable(fontType));
    add(IFONTSIZE, fontSize);
    add(AFIELDNO, nullable(fieldNo));
    return change;
}

RowChange TemplateElement::deleteChange() const
{
    // Reuses the insert so the deletion carries the same columns and key fields; swapping old and
    // new value in every field inverts the insert.
    RowChange change = insertChange();
    change.kind = ChangeKind::Delete;
    for (FieldChange &field : change.fields)
        std::swap(field.oldValue, field.newValue);
    return change;
}

} // namespace qorid
