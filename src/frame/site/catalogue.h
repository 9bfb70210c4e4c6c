#pragma once
// Every table a new site holds, in the database that holds it.
//
// Site creation creates these on the chosen back end; the start-up schema
// upgrade then finds nothing to add.

#include "platform/db/schema.h"

#include <vector>

namespace qorid {

enum class SiteDatabase {
    System,     // GlobalIDHR: templates, captions, messages, counters, pages
    CardHolder, // EmployeeID: master, images, tempsig, groups, visitors
    Central,    // CentralGlobalID: users and per-user security
    Controller, // Global-Prod: access-control and controller tables
    DbList,     // the database list, always local tables under the global system directory
};

struct SiteTable {
    SiteDatabase database;
    TableDef definition;
};

const std::vector<SiteTable> &siteTables();

// The classification a card-holder gets when a row of master is inserted
// without one: the default of master.absClass, and the classification the
// main window lists first.
inline const QString kNewCardHolderClassification = QStringLiteral("Current");

// The definition of one table of the catalogue, or nullptr.
const TableDef *findSiteTable(SiteDatabase database, const QString &name);

} // namespace qorid
