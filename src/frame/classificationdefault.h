#pragma once
// The classification of card-holders that arrive without one.
//
// The program never sets master.absClass, and the card-holder list is always
// filtered by a classification, so a row inserted without one (by the
// Access import when the column is not mapped, or by the HR product) takes
// the column's default. New sites declare the default "Current"; the schema
// upgrade gives it to a master table that has none.

#include "platform/db/database.h"

#include <QStringList>

namespace qorid {

// Gives master.absClass the default "Current" when it has none, and answers
// the statements that did it. Nothing is done, and nothing answered, when
// the column already has a default (a site's own choice is kept), when master
// or the column does not exist, or on an "MSSQL" database, whose schema its
// server's administrator keeps.
Result<QStringList> giveClassificationDefault(const Database &cardHolders);

} // namespace qorid
