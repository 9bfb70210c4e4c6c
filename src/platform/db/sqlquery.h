#pragma once
// A statement and the values bound to its "?" placeholders.
//
// Every value reaches SQL as a bound parameter; a composed query is carried
// around as one of these rather than as text with values pasted in.

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace qorid {

struct SqlQuery {
    QString text;
    QVariantList bindings;

    SqlQuery() = default;
    SqlQuery(QString statement, QVariantList values = {}) : text(std::move(statement)), bindings(std::move(values)) {}
    SqlQuery(const char *statement) : text(QString::fromUtf8(statement)) {}

    bool operator==(const SqlQuery &other) const = default;
};

} // namespace qorid
