/*
 * Lists the databases in dblist that share the session's type, and makes one of them the current
 * card-holder database by writing its name, type and location to QorID.Ini. m_type is read from
 * settings once, in the constructor, so a later change to the setting does not reach this object.
 * Both queries open the database list afresh on each call.
 */
#include "cardholders/cardholderdatabases.h"

#include <utility>
#include <vector>

namespace qorid {

namespace {

const QString kSection = QStringLiteral("CURRENTEmployeeDATABASE");

// Writes the keys in order, in one edit: all of them or none.
Status writeTogether(const IniFile &ini, const std::vector<std::pair<QString, QString>> &values)
{
    // All three keys are written inside one edit callback, in the order given.
    return ini.edit([&](IniDocument &document) {
        for (const auto &[key, value] : values)
            document.writeString(kSection, key, value);
    });
}

} // namespace

CardHolderDatabases::CardHolderDatabases(AppContext &context) : m_context(context), m_type(context.settings().currentDatabaseType()) {}

QString CardHolderDatabases::currentName() const { return m_context.settings().currentDatabaseName(); }

Result<QStringList> CardHolderDatabases::switchableNames() const
{
    auto list = openDatabaseList(m_context.settings());
    if (!list)
        return makeError(list.error());
    auto rows = list.value()->query(SqlQuery(QStringLiteral("select * from dblist")));
    if (!rows)
        return makeError(rows.error());
    QStringList names;
    while (rows->next()) {
        // Types are compared upper-cased; names are returned upper-cased.
        if (rows->value(QStringLiteral("Type")).toString().toUpper() == m_type.toUpper())
            names << rows->value(QStringLiteral("Name")).toString().toUpper();
    }
    return names;
}

Status CardHolderDatabases::makeCurrent(const QString &name) const
{
    auto list = openDatabaseList(m_context.settings());
    if (!list)
        return makeError(list.error());
    auto rows = list.value()->query(SqlQuery(QStringLiteral("select * from dblist where upper(name) = upper(?)"), {name}));
    if (!rows)
        return makeError(rows.error());
    // A name the list no longer holds returns success with nothing written.
    if (!rows->next())
        return Status::success();
    // Name is written as the caller gave it, not as the list spells it; LOCATION comes from the
    // matched row.
    return writeTogether(m_context.settings().qoridIni(),
                         {{QStringLiteral("Name"), name},
                          {QStringLiteral("Type"), m_type},
                          {QStringLiteral("LOCATION"), rows->value(QStringLiteral("Location")).toString()}});
}

bool CardHolderDatabases::connectCurrent() { return m_context.global().connectCurrentCardHolderDatabase(); }

} // namespace qorid
