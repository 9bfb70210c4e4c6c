#pragma once
// The indexes that let one card's access be recompiled on its own: its rows
// of CLKEMP and ACCCTL found by card number, the highest IKEY of each table
// read without a scan, and a card-holder's cards found by staff number.
//
// They are extra: no column, table or row changes, so the controller service
// reads the tables as before. Site creation makes them; the start-up schema
// upgrade adds those an existing controller database lacks. A whole
// compilation on SQLite drops those of CLKEMP and ACCCTL inside its
// transaction and builds them again from the finished rows before it
// commits; on Firebird they are kept up to date row by row (the writers say
// why).

#include "frame/cardholderindexes.h"

namespace qorid {

// Creates the indexes the controller database lacks, each in a transaction
// of its own; a table that is missing is skipped. Nothing is done on an
// "MSSQL" database, whose schema its server's administrator keeps.
IndexCreation createControllerIndexes(const Database &controller);

std::vector<IndexStatement> controllerIndexStatements(BackendKind kind);

} // namespace qorid
