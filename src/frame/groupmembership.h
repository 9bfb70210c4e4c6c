#pragma once
// The one reader of group memberships: the groups of the card-holder
// database (GrpNames, one row per group, and Groups, one row per member) as
// every list, window and command reads them, the group windows and batch
// printing alike. Reads need only the card-holder database (qoridctl reads
// without a log-in through these); writes go through GroupService.

#include "platform/db/database.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qorid {

// One card-holder as the group lists show them.
struct CardHolderEntry {
    QString staffNumber;
    QString forenames;
    QString surname;

    // "<staff number> - <forenames> <surname>", the text of a list entry.
    QString text() const;
};

// The card-holders a query gives, read from its StaffNo, Forenames and
// Surname columns.
Result<std::vector<CardHolderEntry>> readCardHolderEntries(const Database &cardHolders, const SqlQuery &query);

Result<QStringList> readGroupNames(const Database &cardHolders);
// The group a typed name means: names are compared ignoring case, as
// everywhere groups are looked up. Gives the name as stored (the exact one
// when two differ only in case); nothing when there is no such group.
Result<std::optional<QString>> findGroupName(const Database &cardHolders, const QString &name);
// The members of a group who are in master, by surname then staff number.
// The group's name and the staff numbers are compared ignoring case;
// entries carry master's staff number, each card-holder once.
Result<std::vector<CardHolderEntry>> readGroupMembers(const Database &cardHolders, const QString &group);
// The groups of a card-holder ("Group Membership").
Result<QStringList> readGroupsOf(const Database &cardHolders, const QString &staffNumber);
// The groups the card-holder is not in / is in, by name; membership is
// compared ignoring case.
Result<QStringList> readGroupsToJoin(const Database &cardHolders, const QString &staffNumber);
Result<QStringList> readGroupsToLeave(const Database &cardHolders, const QString &staffNumber);

} // namespace qorid
