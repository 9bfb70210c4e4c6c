#pragma once
// Creating a new site: the settings files, the four databases with every
// table, the database list, the folder layout, the delivered reference data
// and one administrator.

#include "platform/db/backend.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>

namespace qorid {

struct SiteOptions {
    QString configDir; // where QorID.Ini, QorCent.INI and QorWork.ini go
    QString dataDir;   // the site's folders and databases go below this
    QString adminUser;
    QString adminPassword;
    bool demo = false;                           // add sample card-holders, controllers and cards
    BackendKind backend = BackendKind::Standard; // Standard (SQLite) or InterBase (Firebird)
    QString server;                              // Firebird server host; empty for the embedded engine
    QString serverUser;                          // Firebird server log-in, kept in the credentials store
    QString serverPassword;
};

// Creates the site and answers the paths it created. An existing site is
// refused and nothing is changed; a failure part-way removes what was made.
Result<QStringList> createSite(const SiteOptions &options);

} // namespace qorid
