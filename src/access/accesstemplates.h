#pragma once
// Access templates (AccGroup): the units, unit groups, multi-access readers
// and biometric units a card may use, each under a time rule with an access
// type. Every card is assigned one template.

#include "access/accessvalues.h"
#include "access/unitcandidates.h"

#include <QStringList>

#include <array>
#include <optional>

namespace qorid {

class AppContext;

struct TemplateEntry {
    UnitCandidate unit;
    QString accessTime; // the time rule's name
    QString accessType; // "Access Only", "Time Only" or "Time & Access"

    bool operator==(const TemplateEntry &) const = default;
};

// One row of "Detailed Breakdown of Template": a unit on one day, with the
// hours its rule lines cover painted in the colour of the access type.
struct BreakdownRow {
    QString name;
    QString day;   // "Monday" .. "Sunday"
    int entry = 0; // the template entry's row, from 1
    AccessType accessType = AccessType::TimeAndAccess;
    std::array<bool, 24> hours{};
};

inline const QString kNoAccess = QStringLiteral("No Access");

class AccessTemplates {
public:
    explicit AccessTemplates(AppContext &context) : m_context(context) {}

    Result<QStringList> names() const;
    // The Access Time drop-down: the time rules' names.
    Result<QStringList> ruleNames() const;
    // The template's entries (name compared without case); an entry takes
    // its names from the candidate of the same unit id and side.
    Result<std::vector<TemplateEntry>> load(const QString &templateName, const std::vector<UnitCandidate> &candidates) const;
    // Replaces the template's rows by `entries` in one save.
    Status save(const QString &templateName, const std::vector<TemplateEntry> &entries);
    // Deletes the template; every card assigned to it becomes "No Access".
    Status remove(const QString &templateName);
    Result<std::vector<BreakdownRow>> breakdown(const std::vector<TemplateEntry> &entries) const;

private:
    AppContext &m_context;
};

// The stored IPORTNUM of an entry: Clock and Unit by side (A 1, B 2, else
// 0), a multi-access reader its reader value, anything else 0.
int portNumberOf(const UnitCandidate &unit);

// Why `candidate` may not join the template's `selected` entries; nothing
// when it may. Multi-access readers are never refused.
std::optional<QString> templateConflict(const std::vector<TemplateEntry> &selected, const UnitCandidate &candidate);

// The candidates `selected` leaves unused, sorted by display name: a
// multi-access reader unless that reader is selected, any other candidate
// unless an entry has its unit id.
std::vector<UnitCandidate> unusedByTemplate(const std::vector<UnitCandidate> &candidates, const std::vector<TemplateEntry> &selected);

} // namespace qorid
