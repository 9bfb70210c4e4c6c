#pragma once
// Unit groups (ClkGroup): named sets of controller sides used as one entry
// of an access template.

#include "access/unitcandidates.h"

#include <QStringList>

#include <optional>

namespace qorid {

class AppContext;

class UnitGroups {
public:
    explicit UnitGroups(AppContext &context) : m_context(context) {}

    Result<QStringList> names() const;
    // The members of the group (name compared without case), named as the
    // candidates name them.
    Result<std::vector<UnitCandidate>> members(const QString &group, const std::vector<UnitCandidate> &candidates) const;
    // Replaces the group's members by `selected` in one save.
    Status save(const QString &group, const std::vector<UnitCandidate> &selected);
    // The refusal when `unit` may not join `group` because a template that
    // uses the group also lists the unit directly; nothing when it may.
    Result<std::optional<QString>> conflictOnJoining(const QString &group, const UnitCandidate &unit) const;

private:
    AppContext &m_context;
};

// The candidates that `selected` leaves unused: those whose unit id no
// selected unit has (a whole controller excludes its sides and the other
// way round).
std::vector<UnitCandidate> unusedByGroup(const std::vector<UnitCandidate> &candidates, const std::vector<UnitCandidate> &selected);

} // namespace qorid
