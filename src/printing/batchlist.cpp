/*
 * Builds and orders the rows of the batch list. The rows come from the Master table of a
 * card-holder database, unticked, or from a card folder's card list, ticked. tickGroupMembers then
 * resets each row's tick from a group's membership, and BatchSort reorders the rows in place,
 * keeping the direction to use on the next call.
 */
#include "printing/batchlist.h"

#include "design/cardfolder.h"
#include "frame/groupmembership.h"
#include "frame/sitedatabases.h"

#include <QSet>

#include <algorithm>

namespace qorid {

QString BatchRow::columnText(int column) const
{
    // Column 0 and any number outside 1 to 4 give an empty text, so sorting by them leaves the
    // order as it was.
    switch (column) {
    case 1: return staffNumber;
    case 2: return name;
    case 3: return forename;
    case 4: return surname;
    default: return {};
    }
}

Result<std::vector<BatchDatabase>> readBatchDatabases(const Settings &settings)
{
    auto list = openDatabaseList(settings);
    if (!list)
        return makeError(list.error());
    // The type is matched ignoring case, so "employee" rows are listed too.
    auto rows = list.value()->query(SqlQuery(
        QStringLiteral("select name, description, location from dblist\nwhere upper(type) = upper(?)\norder by name"), {kBatchDatabaseType}));
    if (!rows)
        return makeError(rows.error());
    std::vector<BatchDatabase> databases;
    // Each entry keeps only the first and third columns, name and location.
    while (rows->next())
        databases.push_back({rows->value(0).toString(), rows->value(2).toString()});
    return databases;
}

const BatchDatabase *findBatchDatabase(const std::vector<BatchDatabase> &databases, const QString &name)
{
    // The comparison is exact and case-sensitive, and the first match wins; the pointer is valid
    // only while `databases` is not changed.
    const auto found = std::find_if(databases.begin(), databases.end(), [&](const BatchDatabase &d) { return d.name == name; });
    return found == databases.end() ? nullptr : &*found;
}

Result<std::vector<BatchRow>> readDatabaseRows(const Database &cardHolders)
{
    auto rows = cardHolders.query(SqlQuery(QStringLiteral("Select * from Master order by staffno")));
    if (!rows)
        return makeError(rows.error());
    std::vector<BatchRow> list;
    while (rows->next()) {
        // Each row starts unticked.
        BatchRow row;
        row.staffNumber = rows->value(QStringLiteral("staffno")).toString();
        row.name = rows->value(QStringLiteral("postname")).toString();
        row.forename = rows->value(QStringLiteral("forenames")).toString();
        row.surname = rows->value(QStringLiteral("surname")).toString();
        list.push_back(std::move(row));
    }
    return list;
}

Result<std::vector<BatchRow>> readFolderRows(const QString &folder)
{
    auto cards = listFolderCards(folder);
    if (!cards)
        return makeError(cards.error());
    std::vector<BatchRow> rows;
    rows.reserve(cards->size());
    for (const CardFolderHolder &holder : *cards)
        rows.push_back({holder.staffNumber, holder.forename + QLatin1Char(' ') + holder.surname, holder.forename, holder.surname, true});
    return rows;
}

Status tickGroupMembers(std::vector<BatchRow> &rows, const Database &cardHolders, const QString &group)
{
    // On an error the rows are left as they were.
    const auto members = readGroupMembers(cardHolders, group);
    if (!members)
        return makeError(members.error());
    QSet<QString> staffNumbers;
    for (const CardHolderEntry &member : *members)
        staffNumbers.insert(member.staffNumber.toUpper());
    for (BatchRow &row : rows)
        row.ticked = staffNumbers.contains(row.staffNumber.toUpper());
    return Status::success();
}

Qt::SortOrder BatchSort::sort(std::vector<BatchRow> &rows, int column)
{
    const Qt::SortOrder order = m_next;
    // The direction flips before sorting, so it alternates whatever column is clicked next.
    m_next = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    // Byte by byte: the UTF-8 bytes compare as the characters' code points.
    std::vector<std::pair<QByteArray, qsizetype>> keys;
    keys.reserve(rows.size());
    for (qsizetype i = 0; i < qsizetype(rows.size()); ++i)
        keys.emplace_back(rows[size_t(i)].columnText(column).toUtf8(), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [order](const auto &a, const auto &b) { return order == Qt::AscendingOrder ? a.first < b.first : b.first < a.first; });
    std::vector<BatchRow> sorted;
    sorted.reserve(rows.size());
    // Each row is moved out once, by its index, into the new order.
    for (const auto &key : keys)
        sorted.push_back(std::move(rows[size_t(key.second)]));
    rows = std::move(sorted);
    return order;
}

} // namespace qorid
