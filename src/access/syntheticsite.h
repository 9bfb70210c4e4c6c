#pragma once
// A synthetic access configuration of any size, for measuring the
// compilation: cards spread over templates, each template with its own time
// rule and a list of units and unit groups.

#include "platform/db/database.h"
#include "platform/result.h"

namespace qorid {

struct SyntheticSiteShape {
    int cards = 20000;
    int templates = 50;
    int entriesPerTemplate = 10; // units or unit groups
    int ruleLines = 5;
};

struct SyntheticSiteSummary {
    qint64 cards = 0;
    // The rows the compilation writes for this configuration.
    qint64 expectedClkEmpRows = 0;
    qint64 expectedAccCtlRows = 0;
};

// Replaces the access configuration of the controller database (time rules,
// unit groups, access templates and cards) by a synthetic one. The entries
// of a template go round the kinds a template holds (both sides of a unit,
// one side, a biometric unit, a unit group of one member, a multi-access
// reader), each naming a unit of its own, so that every entry gives every
// card one CLKEMP row and one ACCCTL row per rule line. Every seventh card
// names its template in upper case.
Result<SyntheticSiteSummary> generateSyntheticSite(const Database &globalProd, const SyntheticSiteShape &shape);

} // namespace qorid
