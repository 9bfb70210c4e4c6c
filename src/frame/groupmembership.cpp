/*
 * Reads group names and group memberships from the GrpNames and Groups tables of the card-holder
 * database. Each reader runs one query and returns either its rows or the database error. Most
 * comparisons of group names and staff numbers ignore case; readGroupsOf compares them as stored.
 */
#include "frame/groupmembership.h"

#include <QSqlQuery>

namespace qorid {

namespace {

Result<QStringList> readStrings(const Database &db, const SqlQuery &query)
{
    // Reads only the first column of each row, as text.
    auto rows = db.query(query);
    if (!rows)
        return makeError(rows.error());
    QStringList values;
    while (rows->next())
        values << rows->value(0).toString();
    return values;
}

enum class Membership {
    Member,
    NotMember
};

Result<QStringList> groupsByMembership(const Database &cardHolders, const QString &staffNumber, Membership membership)
{
    // The only difference between the two lists is "exists" against "not exists". Each group name
    // appears once, in name order, and staff number and group name are compared ignoring case.
    const QString test = membership == Membership::Member ? QStringLiteral("exists") : QStringLiteral("not exists");
    return readStrings(cardHolders,
                       SqlQuery(QStringLiteral("select g.GROUPNAME from GrpNames g where %1 (select 1 from Groups m "
                                               "where upper(m.GroupName) = upper(g.GROUPNAME) and upper(m.StaffNo) = "
                                               "upper(?)) order by g.GROUPNAME")
                                    .arg(test),
                                {staffNumber}));
}

} // namespace

// For example, "1234 - Ann Lee".
QString CardHolderEntry::text() const { return staffNumber + QStringLiteral(" - ") + forenames + QLatin1Char(' ') + surname; }

Result<std::vector<CardHolderEntry>> readCardHolderEntries(const Database &db, const SqlQuery &query)
{
    auto rows = db.query(query);
    if (!rows)
        return makeError(rows.error());
    std::vector<CardHolderEntry> entries;
    while (rows->next()) {
        // Columns are read by name, so the query must return StaffNo, Forenames and Surname.
        entries.push_back({rows->value(QStringLiteral("StaffNo")).toString(), rows->value(QStringLiteral("Forenames")).toString(),
                           rows->value(QStringLiteral("Surname")).toString()});
    }
    return entries;
}

Result<QStringList> readGroupNames(const Database &cardHolders)
{
    return readStrings(cardHolders, SqlQuery(QStringLiteral("SELECT GROUPNAME FROM GrpNames \norder by GroupName")));
}

Result<std::optional<QString>> findGroupName(const Database &cardHolders, const QString &name)
{
    const auto names = readStrings(
        cardHolders, SqlQuery(QStringLiteral("select GROUPNAME from GrpNames where upper(GROUPNAME) = upper(?) order by GROUPNAME"), {name}));
    if (!names)
        return makeError(names.error());
    if (names->isEmpty())
        return std::optional<QString>();
    // Several names may differ only in case. The exact spelling is preferred, otherwise the first
    // in name order is used; for example, a search for "Night" with rows "NIGHT" and "night" gives
    // "NIGHT".
    return std::optional<QString>(names->contains(name) ? name : names->front());
}

Result<std::vector<CardHolderEntry>> readGroupMembers(const Database &cardHolders, const QString &group)
{
    // Rows of Groups written by other tools may spell the group's name or a
    // staff number in another case; each card-holder is listed once.
    return readCardHolderEntries(cardHolders,
                                 SqlQuery(QStringLiteral("SELECT DISTINCT Master.StaffNo, Master.Forenames, Master.Surname\n"
                                                         "FROM Groups, Master\nWHERE upper(Master.StaffNo) = upper(Groups.StaffNo)\n"
                                                         "AND upper(Groups.GroupName) = upper(?)\nORDER BY Master.Surname, Master.StaffNo"),
                                          {group}));
}

Result<QStringList> readGroupsOf(const Database &cardHolders, const QString &staffNumber)
{
    // Unlike the other readers, this one compares StaffNo exactly, with no upper-casing; DISTINCT
    // keeps duplicate rows of a group from repeating it.
    return readStrings(cardHolders, SqlQuery(QStringLiteral("SELECT DISTINCT GroupName FROM Groups\nWHERE StaffNo = ?"), {staffNumber}));
}

Result<QStringList> readGroupsToJoin(const Database &cardHolders, const QString &staffNumber)
{
    return groupsByMembership(cardHolders, staffNumber, Membership::NotMember);
}

Result<QStringList> readGroupsToLeave(const Database &cardHolders, const QString &staffNumber)
{
    return groupsByMembership(cardHolders, staffNumber, Membership::Member);
}

} // namespace qorid
