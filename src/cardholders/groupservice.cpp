/*
 * Implements the group service on the card-holder database (the EmployeeID connection). Reads are
 * handed to the frame/groupmembership helpers. Each write is built as a list of RowChange values
 * and sent through apply, which checks the right to manage groups and then runs the audited save
 * under owner dmEmpHst with the given data set. deleteGroup alone checks the right itself and
 * saves two data sets in one applyUpdates call. The new-group assistant's name check and filter
 * live here too, and the filter lets only master's text columns into its SQL.
 */
#include "cardholders/groupservice.h"

#include "frame/cachedupdates.h"
#include "frame/site/catalogue.h"
#include "frame/userrights.h"

#include <QSet>
#include <QSqlField>
#include <QSqlRecord>

namespace qorid {

namespace {

const QString kGroupsTable = QStringLiteral("Groups");
const QString kGroupNamesTable = QStringLiteral("GrpNames");

// An insert carries no key and no old values, only the new GroupName and StaffNo.
RowChange memberInsert(const QString &group, const QString &staffNumber)
{
    return {ChangeKind::Insert,
            kGroupsTable,
            {},
            {{QStringLiteral("GroupName"), FieldKind::Plain, {}, group}, {QStringLiteral("StaffNo"), FieldKind::Plain, {}, staffNumber}}};
}

// Both columns form the key, with the values as read from the table, so the delete targets the
// stored spelling whatever case the caller used.
RowChange memberDelete(const QVariant &group, const QVariant &staffNumber)
{
    return {ChangeKind::Delete,
            kGroupsTable,
            {QStringLiteral("GroupName"), QStringLiteral("StaffNo")},
            {{QStringLiteral("GroupName"), FieldKind::Plain, group, {}}, {QStringLiteral("StaffNo"), FieldKind::Plain, staffNumber, {}}}};
}

// A LIKE pattern matching `value` literally, then `suffix` ("%" or "").
QString likePattern(const QString &prefix, QString value, const QString &suffix)
{
    // Backslashes are doubled first so that the backslashes added for % and _ are not doubled
    // again: "50%_a" becomes "50\%\_a", which the SQL matches with escape '\'.
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    return prefix + value + suffix;
}

} // namespace

GroupService::GroupService(AppContext &context) : m_context(context) {}

const Database &GroupService::cardHolderDatabase() const { return m_context.global().connection(ConnectionId::EmployeeID); }

Result<QStringList> GroupService::groupNames() const { return readGroupNames(cardHolderDatabase()); }

Result<std::optional<QString>> GroupService::findGroup(const QString &name) const { return findGroupName(cardHolderDatabase(), name); }

Result<std::vector<CardHolderEntry>> GroupService::members(const QString &group) const { return readGroupMembers(cardHolderDatabase(), group); }

Result<QStringList> GroupService::groupsOf(const QString &staffNumber) const { return readGroupsOf(cardHolderDatabase(), staffNumber); }

Result<QStringList> GroupService::groupsToJoin(const QString &staffNumber) const { return readGroupsToJoin(cardHolderDatabase(), staffNumber); }

Result<QStringList> GroupService::groupsToLeave(const QString &staffNumber) const { return readGroupsToLeave(cardHolderDatabase(), staffNumber); }

Status GroupService::apply(std::vector<RowChange> changes, const QString &dataSet)
{
    // Every save through here checks the right again, so addMembers checks it once per batch.
    if (Status allowed = mayManageGroups(m_context); !allowed)
        return allowed;
    CachedDataSet set{kOwner, dataSet, true, std::move(changes)};
    return applyUpdates(m_context.auditLog(), cardHolderDatabase(), {&set}, m_context.auditIdentity());
}

Status GroupService::addMember(const QString &group, const QString &staffNumber) { return apply({memberInsert(group, staffNumber)}, kMembers); }

Result<std::vector<RowChange>> GroupService::memberDeletions(const SqlQuery &rows) const
{
    // The query must select GroupName and then StaffNo, which are read as columns 0 and 1.
    auto found = cardHolderDatabase().query(rows);
    if (!found)
        return makeError(found.error());
    std::vector<RowChange> changes;
    while (found->next())
        changes.push_back(memberDelete(found->value(0), found->value(1)));
    return changes;
}

Status GroupService::removeMember(const QString &group, const QString &staffNumber) { return removeMembers(group, {staffNumber}); }

Status GroupService::removeMembers(const QString &group, const QStringList &staffNumbers)
{
    std::vector<RowChange> changes;
    for (const QString &staffNumber : staffNumbers) {
        // Each number is looked up ignoring case. One that is not a member fails the whole call
        // before anything is saved, and only the first matching row is removed.
        auto rows = memberDeletions(SqlQuery(QStringLiteral("select GroupName, StaffNo from Groups where upper(GroupName) = upper(?) and "
                                                            "upper(StaffNo) = upper(?)"),
                                             {group, staffNumber}));
        if (!rows)
            return makeError(rows.error());
        if (rows->empty())
            return makeError(QStringLiteral("%1 is not a member of the group %2").arg(staffNumber, group));
        changes.push_back(std::move(rows->front()));
    }
    // An empty list saves nothing and returns success without checking the right.
    if (changes.empty())
        return Status::success();
    return apply(std::move(changes), kMembers);
}

Status GroupService::removeAllMembers(const QString &group)
{
    auto changes = memberDeletions(SqlQuery(QStringLiteral("select GroupName, StaffNo from Groups where upper(GroupName) = upper(?)"), {group}));
    if (!changes)
        return makeError(changes.error());
    // A group without membership rows succeeds with no save and no rights check.
    if (changes->empty())
        return Status::success();
    return apply(std::move(changes).value(), kMembers);
}

Result<GroupNameProblem> GroupService::checkNewName(const QString &name) const
{
    const QString trimmed = name.trimmed();
    // The checks run in this order on the trimmed name, so a name that is both too long and holds
    // an apostrophe reports Apostrophe; the length counts UTF-16 units.
    if (trimmed.isEmpty())
        return GroupNameProblem::Empty;
    if (trimmed.contains(QLatin1Char('\'')))
        return GroupNameProblem::Apostrophe;
    if (trimmed.size() > kMaxNameLength)
        return GroupNameProblem::TooLong;
    const auto existing =
        cardHolderDatabase().scalar(SqlQuery(QStringLiteral("select count(*) from GrpNames where upper(GROUPNAME) = upper(?)"), {trimmed}));
    if (!existing)
        return makeError(existing.error());
    // The count ignores case, so "Night" exists once "NIGHT" does.
    return existing->toLongLong() > 0 ? GroupNameProblem::Exists : GroupNameProblem::None;
}

Status GroupService::createGroup(const QString &name)
{
    return apply(
        {{ChangeKind::Insert,
          kGroupNamesTable,
          {},
          {{QStringLiteral("ATYPE"), FieldKind::Plain, {}, kNewGroupType}, {QStringLiteral("GROUPNAME"), FieldKind::Plain, {}, name.trimmed()}}}},
        kGroupNames);
}

Status GroupService::addMembers(const QString &group, const QStringList &staffNumbers, const std::function<void(qsizetype)> &applied)
{
    std::vector<RowChange> pending;
    qsizetype saved = 0;
    // The pending rows are moved into apply, so their count is taken first and the vector is
    // cleared afterwards for reuse. `saved` grows only after a batch succeeds, so the error
    // reports the rows saved before the failing batch.
    const auto flush = [&]() -> Status {
        const qsizetype count = qsizetype(pending.size());
        if (Status done = apply(std::move(pending), kMembers); !done) {
            return makeError(QStringLiteral("%1\n%2 of %3 card-holders had been added to the group %4.")
                                 .arg(done.error())
                                 .arg(saved)
                                 .arg(staffNumbers.size())
                                 .arg(group));
        }
        pending.clear();
        saved += count;
        if (applied)
            applied(saved);
        return Status::success();
    };
    for (qsizetype row = 0; row < staffNumbers.size(); ++row) {
        pending.push_back(memberInsert(group, staffNumbers.at(row)));
        // Rows 0, 100, 200 and so on trigger a flush: with 250 numbers the batches are 1, 100, 100
        // and 49 rows, and `applied` hears 1, 101, 201 and 250. An empty list saves nothing.
        if (row % kApplyEvery == 0) {
            if (Status done = flush(); !done)
                return done;
        }
    }
    if (!pending.empty())
        return flush();
    return Status::success();
}

Status GroupService::deleteGroup(const QString &group)
{
    // Checked here because this save does not go through apply.
    if (Status allowed = mayManageGroups(m_context); !allowed)
        return allowed;
    const auto found = findGroup(group);
    if (!found)
        return makeError(found.error());
    if (!*found)
        return makeError(QStringLiteral("There is no group %1").arg(group));
    // The stored spelling of the name is used both for the member query and for the name row's
    // key, so both deletes match the stored rows.
    const QString stored = **found;
    auto memberRows = memberDeletions(SqlQuery(QStringLiteral("select GroupName, StaffNo from Groups where upper(GroupName) = upper(?)"), {stored}));
    if (!memberRows)
        return makeError(memberRows.error());
    CachedDataSet members{kOwner, kMembers, true, std::move(memberRows).value()};
    CachedDataSet name{
        kOwner,
        kGroupNames,
        true,
        {{ChangeKind::Delete, kGroupNamesTable, {QStringLiteral("GROUPNAME")}, {{QStringLiteral("GROUPNAME"), FieldKind::Plain, stored, {}}}}}};
    // Both data sets go to one applyUpdates call, with the member rows listed before the name row.
    return applyUpdates(m_context.auditLog(), cardHolderDatabase(), {&members, &name}, m_context.auditIdentity());
}

Result<GroupLists> GroupService::listsFor(const QString &group) const
{
    auto members = readGroupMembers(cardHolderDatabase(), group);
    if (!members)
        return makeError(members.error());
    auto everyone =
        readCardHolderEntries(cardHolderDatabase(), SqlQuery(QStringLiteral("SELECT Forenames, Surname, StaffNo\nFROM Master ORDER BY Surname")));
    if (!everyone)
        return makeError(everyone.error());
    // Others are the master rows whose text() matches no member's; entries are compared by that
    // text, not by staff number.
    QSet<QString> listed;
    for (const CardHolderEntry &member : *members)
        listed.insert(member.text());
    GroupLists lists{std::move(members).value(), {}};
    for (CardHolderEntry &entry : everyone.value()) {
        if (!listed.contains(entry.text()))
            lists.others.push_back(std::move(entry));
    }
    return lists;
}

QStringList GroupService::filterableFields() const
{
    // The program's definition of master knows which columns hold text; the
    // SQLite driver reports dates as text too.
    const TableDef *known = findSiteTable(SiteDatabase::CardHolder, QStringLiteral("master"));
    QStringList fields;
    const QSqlRecord record = cardHolderDatabase().handle().record(QStringLiteral("master"));
    for (int i = 0; i < record.count(); ++i) {
        // When both the program's definition and the column are known, the definition's type
        // decides; otherwise the type the driver reports decides.
        const ColumnDef *column = known ? known->column(record.fieldName(i)) : nullptr;
        const bool text = column ? column->type == ColumnType::Text : record.field(i).metaType().id() == QMetaType::QString;
        if (text)
            fields << record.fieldName(i);
    }
    return fields;
}

Result<std::vector<CardHolderEntry>> GroupService::cardHolders(const std::vector<FieldCondition> &conditions) const
{
    const QStringList fields = filterableFields();
    QStringList where;
    QVariantList bindings;
    for (const FieldCondition &condition : conditions) {
        // The field names a column, so it must be one of master's text columns.
        const auto column =
            std::find_if(fields.begin(), fields.end(), [&](const QString &f) { return f.compare(condition.field, Qt::CaseInsensitive) == 0; });
        // Only a listed column name is accepted, and the list's own spelling goes into the SQL;
        // the value is bound in each case.
        if (column == fields.end())
            return makeError(QStringLiteral("Card-holders cannot be filtered by %1").arg(condition.field));
        switch (condition.match) {
        case FieldCondition::Match::Equals:
            where << QStringLiteral("upper(%1) = upper(?)").arg(*column);
            bindings << condition.value;
            break;
        case FieldCondition::Match::BeginsWith:
            where << QStringLiteral("upper(%1) like upper(?) escape '\\'").arg(*column);
            bindings << likePattern(QString(), condition.value, QStringLiteral("%"));
            break;
        case FieldCondition::Match::Contains:
            where << QStringLiteral("upper(%1) like upper(?) escape '\\'").arg(*column);
            bindings << likePattern(QStringLiteral("%"), condition.value, QStringLiteral("%"));
            break;
        }
    }
    QString text = QStringLiteral("select StaffNo, Forenames, Surname from master");
    // With no conditions every row of master is selected; several conditions are joined with
    // "and", so a card-holder must meet all of them.
    if (!where.isEmpty())
        text += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    return readCardHolderEntries(cardHolderDatabase(), SqlQuery(text + QStringLiteral("\norder by Surname"), bindings));
}

} // namespace qorid
