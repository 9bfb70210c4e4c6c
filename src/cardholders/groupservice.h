#pragma once
// The group data module: named groups of card-holders in the card-holder
// database, GrpNames (one row per group) and Groups (one row per member).
// Every row it writes goes through the audited save, whose lines name the
// owner "dmEmpHst" and the data set ("qryGrpNames" or "qryGroups"). Its
// reads are those of frame/groupmembership, which printing uses too.

#include "frame/appcontext.h"
#include "frame/groupmembership.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace qorid {

// What is wrong with the name typed for a new group, in the order the
// assistant checks it.
enum class GroupNameProblem {
    None,
    Empty,      // message 202
    Apostrophe, // message 851
    TooLong,    // longer than GROUPNAME holds
    Exists      // message 203, a group of that name in any case
};

// A condition of the new-group assistant's filter: a text column of master
// compared, ignoring case, with a value.
struct FieldCondition {
    enum class Match {
        Equals,
        BeginsWith,
        Contains
    };
    QString field;
    Match match = Match::Equals;
    QString value;
};

// The two lists of "Maintain Group" for one group.
struct GroupLists {
    std::vector<CardHolderEntry> members; // surname order
    std::vector<CardHolderEntry> others;  // every other card-holder, surname order
};

class GroupService {
public:
    static inline const QString kOwner = QStringLiteral("dmEmpHst");
    static inline const QString kGroupNames = QStringLiteral("qryGrpNames");
    static inline const QString kMembers = QStringLiteral("qryGroups");
    static inline const QString kNewGroupType = QStringLiteral("AType");
    // Members are applied after the first row and after every further
    // hundredth, so that a long list reaches the database in steps.
    static constexpr qsizetype kApplyEvery = 100;
    static constexpr int kMaxNameLength = 50;

    explicit GroupService(AppContext &context);

    Result<QStringList> groupNames() const;
    Result<std::optional<QString>> findGroup(const QString &name) const;
    Result<std::vector<CardHolderEntry>> members(const QString &group) const;
    // The groups of a card-holder ("Group Membership").
    Result<QStringList> groupsOf(const QString &staffNumber) const;
    // The groups the card-holder is not in / is in, by name; membership is
    // compared ignoring case.
    Result<QStringList> groupsToJoin(const QString &staffNumber) const;
    Result<QStringList> groupsToLeave(const QString &staffNumber) const;

    Status addMember(const QString &group, const QString &staffNumber);
    // Removes the membership row, found ignoring case.
    Status removeMember(const QString &group, const QString &staffNumber);

    Result<GroupNameProblem> checkNewName(const QString &name) const;
    // Inserts the group's row; the name must have passed checkNewName.
    Status createGroup(const QString &name);
    // Inserts one member row each, applying after the first row, after
    // every further hundredth and at the end; `applied` hears how many rows
    // are saved after each apply. On an error the rows applied before it
    // stay and the error says how many that were.
    Status addMembers(const QString &group, const QStringList &staffNumbers, const std::function<void(qsizetype)> &applied = {});
    // Removes the given members (found ignoring case) in one apply.
    Status removeMembers(const QString &group, const QStringList &staffNumbers);
    // Removes every membership row of the group (its name in any case), also
    // those of card-holders no longer in master.
    Status removeAllMembers(const QString &group);
    // Removes the group's members and its name row in one transaction.
    Status deleteGroup(const QString &group);

    Result<GroupLists> listsFor(const QString &group) const;
    // The assistant's card-holders: every row of master meeting all the
    // conditions, by surname.
    Result<std::vector<CardHolderEntry>> cardHolders(const std::vector<FieldCondition> &conditions = {}) const;
    // The text columns of master the filter can compare.
    QStringList filterableFields() const;

private:
    const Database &cardHolderDatabase() const;
    Status apply(std::vector<RowChange> changes, const QString &dataSet);
    Result<std::vector<RowChange>> memberDeletions(const SqlQuery &rows) const;

    AppContext &m_context;
};

} // namespace qorid
