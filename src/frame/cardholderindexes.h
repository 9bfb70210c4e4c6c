#pragma once
// The indexes that let the main window browse a card-holder list of any size:
// the list's orders (Surname, Forenames, StaffNo, each with StaffNo breaking
// ties), the searches by staff number and name (upper-cased, as the search
// compares), and the classifications.
//
// They are extra: no column, table or row changes, so the HR product and the
// other programs sharing master see nothing different. Site creation makes
// them; the start-up schema upgrade adds those an existing card-holder
// database lacks.

#include "platform/db/database.h"

#include <QStringList>

namespace qorid {

// Creates the browsing indexes master lacks, each in a transaction of its
// own, and answers the statements that did it. A statement that fails (a
// column the site's master does not have) is left out and its error
// collected in `failed`. Nothing is done on an "MSSQL" database, whose schema
// its server's administrator keeps.
struct IndexCreation {
    QStringList executed;
    QStringList failed; // "statement: error"
};
IndexCreation createCardHolderIndexes(const Database &cardHolders);

// The statements of the browsing indexes on a back end, in creation order,
// each with the name of its index.
struct IndexStatement {
    QString name;
    QString statement;
};
std::vector<IndexStatement> cardHolderIndexStatements(BackendKind kind);

// The index of the classifications, for a plan that names it.
QString classificationIndexName();

} // namespace qorid
