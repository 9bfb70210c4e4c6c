/*
 * Maps the program's settings onto three INI files in the settings folder, and onto the shared
 * files under the directories those INI files name. Each accessor builds a fresh IniFile and reads
 * it at call time, so nothing is cached and a value written elsewhere shows on the next call.
 * Folder values get a trailing separator, so callers append file names straight onto them. The
 * logged-in user code and the credentials store pass through scramble and unscramble, each with
 * its own seed. In the credentials store the section and key names are scrambled as well.
 */
#include "frame/settings.h"

#include "frame/scramble.h"
#include "platform/pathutil.h"

#include <QDir>

namespace qorid {

namespace {

// The clear texts from which the credentials store's section and key names
// are scrambled; only their scrambled forms appear in the file.
const QString kCredentialsSection = QStringLiteral("QorIDCreds");
// Stored values are found only by the scrambled forms of these texts, so changing either text
// leaves entries already written unreachable.
const QString kCredentialsPasswordKey = QStringLiteral("DbPassword"); // entry A
const QString kCredentialsUserKey = QStringLiteral("DbUserName");     // entry B

} // namespace

// An empty command-line value or an empty QORID_CONFIG_DIR counts as unset, so the lookup falls
// through to the next source.
QString resolveConfigDir(const QString &commandLineValue)
{
    if (!commandLineValue.isEmpty())
        return commandLineValue;
    const QString fromEnvironment = qEnvironmentVariable("QORID_CONFIG_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir::homePath() + QStringLiteral("/.config/QorID");
}

Settings::Settings(QString configDir) : m_configDir(std::move(configDir)) {}

IniFile Settings::qoridIni() const { return IniFile(m_configDir + QStringLiteral("/QorID.Ini")); }
IniFile Settings::qorCentIni() const { return IniFile(m_configDir + QStringLiteral("/QorCent.INI")); }
IniFile Settings::qorWorkIni() const { return IniFile(m_configDir + QStringLiteral("/QorWork.ini")); }
IniFile Settings::globalFile(const QString &name) const
{
    // Every workstation of the site writes these files: edits take their lock.
    return IniFile(globalSystemDirectory() + toNativeSeparators(name), IniSharing::Shared);
}
IniFile Settings::localFile(const QString &name) const { return IniFile(localDataDirectory() + toNativeSeparators(name)); }

// The trailing separator lets callers such as printerConfigFile and credentialsStorePath append a
// bare file name.
QString Settings::folderValue(const IniFile &file, const QString &section, const QString &key) const
{
    return withTrailingSeparator(file.readString(section, key));
}

QString Settings::globalSystemDirectory() const
{
    return folderValue(qoridIni(), QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"));
}
QString Settings::localDataDirectory() const { return folderValue(qoridIni(), QStringLiteral("PROGRAM"), QStringLiteral("LocalDataDirectory")); }
QString Settings::centralSystemDirectory() const
{
    return folderValue(qorCentIni(), QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"));
}
QString Settings::fingerprintDataDirectory() const
{
    return folderValue(qorWorkIni(), QStringLiteral("Program"), QStringLiteral("GlobalSystemDirectory"));
}

QString Settings::databaseType() const
{
    // Upper-casing applies to the stored value as well, so a file holding "mssql" yields "MSSQL".
    // A missing key yields "STANDARD".
    return qoridIni().readString(QStringLiteral("Database"), QStringLiteral("Type"), QStringLiteral("STANDARD")).toUpper();
}

QString Settings::globalSystemFile() const { return qoridIni().readString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile")); }
QString Settings::workGlobalSystemFile() const { return qoridIni().readString(QStringLiteral("PROGRAM"), QStringLiteral("WorkGlobalSystemFile")); }
QString Settings::centralGlobalSystemFile() const { return qorCentIni().readString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile")); }

QString Settings::currentDatabaseName() const { return qoridIni().readString(QStringLiteral("CURRENTEmployeeDATABASE"), QStringLiteral("Name")); }
QString Settings::currentDatabaseLocation() const
{
    return qoridIni().readString(QStringLiteral("CURRENTEmployeeDATABASE"), QStringLiteral("Location"));
}
QString Settings::currentDatabaseType() const
{
    return qoridIni().readString(QStringLiteral("CURRENTEmployeeDATABASE"), QStringLiteral("Type"), QStringLiteral("Employee"));
}

QString Settings::currentClassification() const
{
    return qoridIni().readString(QStringLiteral("Program"), QStringLiteral("CurrentClient"), QStringLiteral("Current"));
}

Status Settings::setCurrentClassification(const QString &classification) const
{
    return qoridIni().writeString(QStringLiteral("Program"), QStringLiteral("CurrentClient"), classification);
}

QString Settings::storedUserCode() const
{
    // The fallback is scrambled first because whatever is read is always unscrambled. A missing
    // key therefore comes back as the clear text "USERNAME".
    const QString fallback = scramble(QStringLiteral("USERNAME"), kUserCodeSeed);
    return unscramble(qorCentIni().readString(QStringLiteral("User"), QStringLiteral("UserName"), fallback), kUserCodeSeed);
}

Status Settings::writeStoredUserCode(const QString &userCode) const
{
    // Uses the same seed as storedUserCode, so a value written here reads back unchanged.
    return qorCentIni().writeString(QStringLiteral("User"), QStringLiteral("UserName"), scramble(userCode, kUserCodeSeed));
}

QString Settings::networkControlDirectory() const { return qorCentIni().readString(QStringLiteral("BDE"), QStringLiteral("NetDir")); }

QString Settings::printerConfigFile() const
{
    const QString configured = qoridIni().readString(QStringLiteral("PROGRAM"), QStringLiteral("PrtCfgFileName"));
    if (!configured.isEmpty())
        return toNativeSeparators(configured);
    // Used only when PrtCfgFileName is empty. "Print.cfg" is joined directly because
    // localDataDirectory already ends in a separator.
    return localDataDirectory() + QStringLiteral("Print.cfg");
}

QString Settings::credentialsStorePath() const { return centralSystemDirectory() + QStringLiteral("tarvex.dat"); }

static QString readCredential(const QString &storePath, const QString &clearKey)
{
    const IniFile store(storePath);
    // The section and key are looked up by their scrambled forms, and the value found is
    // unscrambled with the same seed. The read opens the store without the Shared mode that
    // writeDatabaseCredentials uses.
    const QString value = store.readString(scramble(kCredentialsSection, kCredentialsSeed), scramble(clearKey, kCredentialsSeed));
    return unscramble(value, kCredentialsSeed);
}

QString Settings::databaseUserName() const { return readCredential(credentialsStorePath(), kCredentialsUserKey); }
QString Settings::databasePassword() const { return readCredential(credentialsStorePath(), kCredentialsPasswordKey); }

Status Settings::writeDatabaseCredentials(const QString &userName, const QString &password) const
{
    // The user name and its password change together or not at all.
    const IniFile store(credentialsStorePath(), IniSharing::Shared);
    // The scrambled section name is computed once and used for both entries inside the edit.
    const QString section = scramble(kCredentialsSection, kCredentialsSeed);
    // Both writeString calls act on the one IniDocument handed to edit, and the Status returned is
    // the result of that edit.
    return store.edit([&](IniDocument &document) {
        document.writeString(section, scramble(kCredentialsPasswordKey, kCredentialsSeed), scramble(password, kCredentialsSeed));
        document.writeString(section, scramble(kCredentialsUserKey, kCredentialsSeed), scramble(userName, kCredentialsSeed));
    });
}

} // namespace qorid
