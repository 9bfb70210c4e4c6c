#pragma once
// Unique indexes on the numbers that workstations work out from the stored
// rows and must never hand out twice: fingerprint unit numbers
// (AnvizUnits.Clockid) and card-holders' unit IDs (fpAnviz.aID) in the system
// database, terminal numbers (BIOUNITS.CLOCKID) and biometric identifiers
// (FINGERPRINT.BioId) in the controller database. Two workstations that pick
// the same number at the same moment cannot both store it: the second gets a
// duplicate-key failure and chooses again (or is told the number is in use).
//
// Empty unit IDs and identifiers are left out of the uniqueness (several rows
// may lack one). The indexes are extra: no column or row changes. Site
// creation makes them; the start-up schema upgrade and the fingerprint
// manager add those a database lacks. A site whose rows already hold a
// number twice cannot get that index: the failure is recorded, not fatal.

#include "frame/cardholderindexes.h"
#include "platform/db/database.h"

namespace qorid {

// For the system database (fingerprint units and unit IDs).
IndexCreation createSystemNumberIndexes(const Database &system);
// For the controller database (terminals and biometric identifiers).
IndexCreation createControllerNumberIndexes(const Database &controller);

} // namespace qorid
