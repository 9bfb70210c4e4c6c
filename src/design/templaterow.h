#pragma once
// One template as the template query holds it: a row of `tid` with every
// column the table has (older tables lack the barcode columns until the next
// start-up adds them), the values as read and the values now held.
//
// Editors change the held values; the pending change of the row (its insert,
// or an update of only the columns that changed, found by the old name) is
// saved through the logged save.

#include "design/templateencoding.h"
#include "design/templatetables.h"
#include "frame/cachedupdates.h"

#include <QByteArray>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <vector>

namespace qorid {

class TemplateRow {
public:
    // A new row, not yet in the table; only the columns given values are
    // inserted (the others stay NULL).
    TemplateRow() = default;
    // A row read from the table.
    static TemplateRow fromRecord(const QSqlRecord &record);

    bool isNew() const { return m_new; }
    bool isModified() const;

    // Column names are matched without regard to case. An absent column
    // reads as NULL.
    bool hasColumn(const QString &column) const;
    QVariant value(const QString &column) const;
    QVariant originalValue(const QString &column) const;
    void setValue(const QString &column, const QVariant &value);

    QString idName() const { return text(tid::IDNAME); }
    QString originalIdName() const { return originalValue(tid::IDNAME).toString(); }
    QString text(const QString &column) const { return value(column).toString(); }
    // The column as a whole number; `fallback` when NULL or not a number.
    int integer(const QString &column, int fallback = 0) const;
    bool flag(const QString &column) const { return readTemplateFlag(value(column)); }
    QByteArray bytes(const QString &column) const { return value(column).toByteArray(); }
    // The column read as a colour; an error for an unreadable text.
    Result<TemplateColour> colour(const QString &column) const;
    std::optional<Placement> placement() const { return readPlacement(text(tid::APLACEMENT)); }

    void setText(const QString &column, const QString &text) { setValue(column, text); }
    void setInteger(const QString &column, int number) { setValue(column, number); }
    // "True" or "False".
    void setFlag(const QString &column, bool on) { setValue(column, templateFlagText(on)); }

    // Every column but the name takes the value of `source`'s column.
    void copyColumnsFrom(const TemplateRow &source);

    // The statement-ready change: the insert of a new row, or the update of
    // the changed columns of a read row. Empty `fields` when nothing changed.
    RowChange pendingChange() const;
    // The held values become the row as read (after a successful save).
    void markSaved();

    // The same columns with the same values, as read and as held.
    bool operator==(const TemplateRow &other) const = default;

private:
    struct Field {
        QString name;
        QVariant original;
        QVariant current;

        bool operator==(const Field &other) const = default;
    };
    Field *find(const QString &column);
    const Field *find(const QString &column) const;

    std::vector<Field> m_fields;
    bool m_new = true;
};

// Whether two column values are the same for saving purposes (NULL equals
// only NULL; numbers read back as text compare by their text).
bool sameColumnValue(const QVariant &a, const QVariant &b);

} // namespace qorid
