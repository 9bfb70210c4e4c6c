#pragma once
// The standing queries of the controller tables that several editors share:
// their statement, order and the columns that find a row again when it is
// saved.

#include "platform/db/sqlquery.h"

#include <QStringList>

namespace qorid {

struct StandingQuery {
    const char *name; // the data set name editors and saves use
    SqlQuery select;
    QString table;
    QStringList rowKey;
    // The key column a new row takes from the iUnique counter, if any.
    QString keyFromCounter;
};

const StandingQuery &controllersQuery();     // CONTROLLER_INFO by NUMBER
const StandingQuery &cardsQuery();           // CONTROLLER_EMP_INFO by EMP_NUM
const StandingQuery &timeRulesQuery();       // AccRule by IRULENUM
const StandingQuery &unitGroupsQuery();      // ClkGroup
const StandingQuery &accessTemplatesQuery(); // AccGroup
const StandingQuery &installedSidesQuery();  // Installed_Clocks
const StandingQuery &doorModesQuery();       // CLOCK_DOOR_MODES

} // namespace qorid
