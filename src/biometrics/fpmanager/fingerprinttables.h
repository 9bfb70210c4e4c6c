#pragma once
// The fingerprint manager's tables, created when the manager opens on a
// database that lacks them: the visitor register in the card-holder
// database, and AnvisDoorLock, fpAnviz, AnvizUnits, fpAnzSec, fpAnzSecTemp
// with their later columns in the system database. Running it again on a
// complete database changes nothing.

#include "platform/db/database.h"
#include "platform/result.h"

namespace qorid::fpmanager {

// Creates what is missing. A failed CREATE is returned (the tables before it
// stay created); a failed column addition is ignored, as another workstation
// may have added the column a moment earlier.
Status ensureFingerprintTables(const Database &cardHolders, const Database &system);

} // namespace qorid::fpmanager
