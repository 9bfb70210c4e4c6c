#pragma once
// The four named database connections and how their parameters are built
// from the settings files.

#include "frame/settings.h"
#include "platform/db/backend.h"

#include <QString>

#include <array>

namespace qorid {

enum class ConnectionId {
    GlobalIDHR,      // system database
    EmployeeID,      // card-holder database
    CentralGlobalID, // users and per-user security
    GlobalProd,      // controller database ("Global-Prod")
};

inline constexpr std::array kAllConnections = {ConnectionId::GlobalIDHR, ConnectionId::EmployeeID, ConnectionId::CentralGlobalID,
                                               ConnectionId::GlobalProd};

QString connectionName(ConnectionId id);

// Whether the card-holder connection's MSSQL parameters carry the BCD line:
// at start-up and on a database switch they do, when reached for a given
// location (the signature-table pass) they do not.
enum class BcdLine {
    Include,
    Omit
};

// The parameter lines of a connection. `employeeLocation` is the location of
// the card-holder database (ignored for the other connections).
ConnectionSpec buildConnectionSpec(ConnectionId id, const Settings &settings, const QString &employeeLocation = {}, BcdLine bcd = BcdLine::Include);

} // namespace qorid
