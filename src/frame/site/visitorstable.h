#pragma once
// The visitor register Visitors of a card-holder database, made when a
// database lacks it (an older site, or a card-holder database another tool
// created), with its captions in the system database beside the catalogue's
// own tables.

#include "platform/db/database.h"

namespace qorid {

// Creates Visitors in a card-holder database that lacks it, and registers
// its captions in the system database's tables and label rows (each only
// when not there yet).
Status ensureVisitorsTable(const Database &cardHolders, const Database &system);

} // namespace qorid
