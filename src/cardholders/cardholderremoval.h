#pragma once
// Removing every card-holder of master at once ("Empty Table" of the Access
// import), as one audited save: the rows are read and deleted in one
// transaction on the card-holder connection, each removed row gives an RD
// line, and the lines reach the audit file only once the removal has
// committed. A removal that fails leaves master as it was and writes no line.

#include "frame/appcontext.h"

#include <QStringList>

namespace qorid {

struct CardHolderRemoval {
    QStringList staffNumbers; // the card-holders removed, in the order read
    // Set when master was emptied but the audit file could not be written;
    // the lines stay pending for the next write.
    QString auditProblem;
};

// Removes every row of master. `dataSet` names the owner and data set the RD
// lines carry.
Result<CardHolderRemoval> removeAllCardHolders(AppContext &context, const DataSetName &dataSet);

} // namespace qorid
