/*
 * Builds each standing query the editors share as a function-local static on the first call and
 * returns it by reference, so every caller gets the same object. Each object holds the data set
 * name, the select statement, the table, the row key columns that find a row again when it is
 * saved, and the column that takes its value from the iUnique counter. That last member is empty
 * where no column is filled from the counter.
 */
#include "access/standingqueries.h"

namespace qorid {

const StandingQuery &controllersQuery()
{
    // Controllers are found again by NUMBER alone and take no key from the counter, which matches
    // the select's order.
    static const StandingQuery query{"qryController",
                                     SqlQuery("select * from CONTROLLER_INFO order by NUMBER"),
                                     QStringLiteral("CONTROLLER_INFO"),
                                     {QStringLiteral("NUMBER")},
                                     {}};
    return query;
}

const StandingQuery &cardsQuery()
{
    // Card rows are found again by EMP_NUM and NAME together, and they are listed in EMP_NUM
    // order.
    static const StandingQuery query{"qryEmpInfo",
                                     SqlQuery("SELECT * FROM CONTROLLER_EMP_INFO\norder by EMP_NUM"),
                                     QStringLiteral("CONTROLLER_EMP_INFO"),
                                     {QStringLiteral("EMP_NUM"), QStringLiteral("NAME")},
                                     {}};
    return query;
}

const StandingQuery &timeRulesQuery()
{
    // A time rule line is found by its rule number plus IKEY, and IKEY is the counter column;
    // TimeRules::insertLines fills it with a fresh iUnique number for every line it writes.
    static const StandingQuery query{"qryAccRule",
                                     SqlQuery("select * from accRule order by iruleNum"),
                                     QStringLiteral("AccRule"),
                                     {QStringLiteral("IRULENUM"), QStringLiteral("IKEY")},
                                     QStringLiteral("IKEY")};
    return query;
}

const StandingQuery &unitGroupsQuery()
{
    // A unit group row is only identified by its group name, clock and port together, since the
    // select gives no order and no single key.
    static const StandingQuery query{"qryClkGroup",
                                     SqlQuery("select * from ClkGroup"),
                                     QStringLiteral("ClkGroup"),
                                     {QStringLiteral("AGROUPNAME"), QStringLiteral("ICLOCKID"), QStringLiteral("IPORTID")},
                                     {}};
    return query;
}

const StandingQuery &accessTemplatesQuery()
{
    // A template entry is identified by template name, entry type and type name, so one template
    // cannot hold two entries of the same type and name.
    static const StandingQuery query{"qryAccGroup",
                                     SqlQuery("select * from AccGroup"),
                                     QStringLiteral("AccGroup"),
                                     {QStringLiteral("AGROUPNAME"), QStringLiteral("ATYPE"), QStringLiteral("ATYPENAME")},
                                     {}};
    return query;
}

const StandingQuery &installedSidesQuery()
{
    // An installed side is found by clock id, clock number and reader side, and ICLOCKID is the
    // column a new side takes from the counter.
    static const StandingQuery query{"qryInstalled",
                                     SqlQuery("select * from Installed_clocks"),
                                     QStringLiteral("Installed_Clocks"),
                                     {QStringLiteral("ICLOCKID"), QStringLiteral("CLOCK_NUMBER"), QStringLiteral("READER_SIDE")},
                                     QStringLiteral("ICLOCKID")};
    return query;
}

const StandingQuery &doorModesQuery()
{
    // Pairing the clock with IKEY lets one clock hold several door mode rows, and IKEY is filled
    // from the counter.
    static const StandingQuery query{"qryDoorModes",
                                     SqlQuery("select * from CLOCK_DOOR_MODES"),
                                     QStringLiteral("CLOCK_DOOR_MODES"),
                                     {QStringLiteral("ICLOCKID"), QStringLiteral("IKEY")},
                                     QStringLiteral("IKEY")};
    return query;
}

} // namespace qorid
