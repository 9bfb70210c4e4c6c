#pragma once
// The card-holder databases of the database list (dblist) and the switch
// between them. A session works with one type of database, "Employee" or
// "Visitor", read from QorID.Ini when the object is made: only databases of
// that type are offered.

#include "frame/appcontext.h"

#include <QStringList>

namespace qorid {

class CardHolderDatabases {
public:
    explicit CardHolderDatabases(AppContext &context);

    const QString &currentType() const { return m_type; }
    // Name of [CURRENTEmployeeDATABASE] in QorID.Ini.
    QString currentName() const;

    // The names of the listed databases of the current type (types compared
    // in upper case), upper-cased, in the list's order.
    Result<QStringList> switchableNames() const;

    // Makes the listed database `name` (any case) the current one: Name (as
    // given), Type and LOCATION of [CURRENTEmployeeDATABASE]. A name the list
    // no longer holds changes nothing. When a key cannot be written the keys
    // already written get their old values back, so the three never name
    // different databases.
    Status makeCurrent(const QString &name) const;

    // Connects the card-holder connection to the current database; false
    // (after the operator was told) when it could not.
    bool connectCurrent();

private:
    AppContext &m_context;
    QString m_type;
};

} // namespace qorid
