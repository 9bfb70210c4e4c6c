#include "biometrics/fpunit/fplog.h"

#include "platform/inifile.h"

namespace qorid::fpunit {

Result<QString> fpLogPath(const Settings &settings)
{
    // Without the folder the file would land in the root of the file system.
    if (settings.qorWorkIni().readString(QStringLiteral("Program"), QStringLiteral("GlobalSystemDirectory")).trimmed().isEmpty())
        return makeError(QStringLiteral("The fingerprint data directory is not set (GlobalSystemDirectory in QorWork.ini)"));
    return settings.fingerprintDataDirectory() + kFpLogName;
}

Status writeFpLog(const Settings &settings, const QString &message, int index, const QDateTime &when)
{
    const auto path = fpLogPath(settings);
    if (!path)
        return makeError(path.error());
    // One event is one value line: a line break in a name must not start a
    // new line of the file.
    QString value = message;
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString section = when.toLocalTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    return IniFile(*path).writeString(section, QStringLiteral("Message") + QString::number(index), value);
}

} // namespace qorid::fpunit
