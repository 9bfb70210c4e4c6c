// Reading the audit file: every record on its own line, for other tools.

#include "cli/cli.h"
#include "frame/auditlog.h"

namespace qorid::cli {

namespace {

// A record on one output line: line feeds, carriage returns and backslashes
// inside it are written as \n, \r and \\.
QString escapedRecord(const QString &record)
{
    QString line;
    line.reserve(record.size());
    for (const QChar c : record) {
        if (c == QLatin1Char('\\'))
            line += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            line += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            line += QStringLiteral("\\r");
        else
            line += c;
    }
    return line;
}

int auditDump(Session &session, Arguments &args)
{
    const auto rest = args.finish();
    if (!rest || rest->size() > 1)
        return kExitUsage;
    QString path;
    if (!rest->isEmpty()) {
        path = rest->front();
    } else {
        const Settings settings = session.settings();
        if (settings.qoridIni().readString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory")).isEmpty())
            return session.fail(
                QStringLiteral("No site settings in %1 name the global system directory: give the audit file to read").arg(session.configDir));
        path = auditFilePath(settings);
    }

    const auto file = readAuditFile(path);
    if (!file)
        return session.fail(file.error());
    for (const QString &record : file->records)
        session.out << escapedRecord(record) << '\n';
    session.out.flush();
    if (file->error)
        return session.fail(QStringLiteral("%1 goes wrong at %2").arg(path, file->error->describe()));
    return kExitOk;
}

} // namespace

void registerAuditCommands(CommandRegistry &registry)
{
    registry.add({{QStringLiteral("audit"), QStringLiteral("dump")}, QStringLiteral("[FILE]"), auditDump});
}

} // namespace qorid::cli
