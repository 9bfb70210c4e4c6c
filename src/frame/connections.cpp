/*
 * Builds the name, driver and parameter lines of each of the four named connections from the
 * settings. The driver name is the configured database type. The back end derived from that type
 * chooses the parameter style: PATH lines for local tables, an SQL Server log-in read from
 * QorID.Ini for MSSQL, or server, path and user lines for InterBase.
 */
#include "frame/connections.h"

namespace qorid {

QString connectionName(ConnectionId id)
{
    // Each enumerator has a fixed name, and the controller's is spelled with a hyphen. A value
    // outside these cases gives an empty name.
    switch (id) {
    case ConnectionId::GlobalIDHR: return QStringLiteral("GlobalIDHR");
    case ConnectionId::EmployeeID: return QStringLiteral("EmployeeID");
    case ConnectionId::CentralGlobalID: return QStringLiteral("CentralGlobalID");
    case ConnectionId::GlobalProd: return QStringLiteral("Global-Prod");
    }
    return {};
}

namespace {

QStringList localTableParameters(const QString &folder, bool withDriverLines)
{
    // The driver and BCD lines are left out only for the controller connection in local-table
    // mode.
    QStringList lines{QStringLiteral("PATH=") + folder};
    if (withDriverLines)
        lines << QStringLiteral("DEFAULT DRIVER=PARADOX") << QStringLiteral("ENABLE BCD=FALSE");
    return lines;
}

// The SQL Server log-in used by every MSSQL connection: [MSSQL] of QorID.Ini,
// whose defaults are the log-in the sites' SQL Servers are set up with.
QStringList msSqlParameters(const Settings &settings, const QString &server)
{
    const IniFile ini = settings.qoridIni();
    // The log-in comes from the UserName and Password keys of [MSSQL], with built-in fallbacks
    // when the file lacks them. Only the server differs from one connection to the next.
    return {QStringLiteral("Server Name=") + server,
            QStringLiteral("User Name=") + ini.readString(QStringLiteral("MSSQL"), QStringLiteral("UserName"), QStringLiteral("qoruzer")),
            QStringLiteral("PASSWORD=") + ini.readString(QStringLiteral("MSSQL"), QStringLiteral("Password"), QStringLiteral("pantlow"))};
}

QStringList serverParameters(const Settings &settings, const QString &location)
{
    // splitServerLocation divides the location into server and path. The user and password come
    // from the general settings rather than QorID.Ini, and BCD is always enabled.
    const ServerLocation split = splitServerLocation(location);
    return {QStringLiteral("Server Name=") + split.server, QStringLiteral("Database Name=") + split.path,
            QStringLiteral("User Name=") + settings.databaseUserName(), QStringLiteral("PASSWORD=") + settings.databasePassword(),
            QStringLiteral("ENABLE BCD=TRUE")};
}

} // namespace

ConnectionSpec buildConnectionSpec(ConnectionId id, const Settings &settings, const QString &employeeLocation, BcdLine bcd)
{
    ConnectionSpec spec;
    spec.name = connectionName(id);
    spec.driverName = settings.databaseType();
    spec.kind = backendKindFromType(spec.driverName);

    // A back end kind other than these three leaves the parameter list empty.
    switch (spec.kind) {
    case BackendKind::Standard:
        switch (id) {
        case ConnectionId::GlobalIDHR: spec.parameters = localTableParameters(settings.globalSystemDirectory(), true); break;
        // The controller tables live beside the system tables in local-table mode.
        case ConnectionId::GlobalProd: spec.parameters = localTableParameters(settings.globalSystemDirectory(), false); break;
        case ConnectionId::CentralGlobalID: spec.parameters = localTableParameters(settings.centralSystemDirectory(), true); break;
        case ConnectionId::EmployeeID: spec.parameters = localTableParameters(employeeLocation, true); break;
        }
        break;
    case BackendKind::MsSql:
        switch (id) {
        case ConnectionId::GlobalIDHR:
            // The BCD line is appended to the log-in lines for the system and controller
            // connections. The central connection gets none.
            spec.parameters = msSqlParameters(settings, settings.globalSystemFile()) << QStringLiteral("ENABLE BCD=TRUE");
            break;
        case ConnectionId::GlobalProd:
            spec.parameters = msSqlParameters(settings, settings.workGlobalSystemFile()) << QStringLiteral("ENABLE BCD=TRUE");
            break;
        case ConnectionId::CentralGlobalID: spec.parameters = msSqlParameters(settings, settings.centralGlobalSystemFile()); break;
        case ConnectionId::EmployeeID:
            spec.parameters = msSqlParameters(settings, employeeLocation);
            // Only the card-holder connection lets the caller leave out the BCD line.
            if (bcd == BcdLine::Include)
                spec.parameters << QStringLiteral("ENABLE BCD=True");
            break;
        }
        break;
    case BackendKind::InterBase:
        switch (id) {
        // All four InterBase connections share serverParameters and differ only in the location
        // passed to it.
        case ConnectionId::GlobalIDHR: spec.parameters = serverParameters(settings, settings.globalSystemFile()); break;
        case ConnectionId::GlobalProd: spec.parameters = serverParameters(settings, settings.workGlobalSystemFile()); break;
        case ConnectionId::CentralGlobalID: spec.parameters = serverParameters(settings, settings.centralGlobalSystemFile()); break;
        case ConnectionId::EmployeeID: spec.parameters = serverParameters(settings, employeeLocation); break;
        }
        break;
    }
    return spec;
}

} // namespace qorid
