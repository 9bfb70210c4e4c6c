#pragma once
// The program's settings files and the values several windows share.
//
// The three main files (QorID.Ini, QorCent.INI, QorWork.ini) live in the
// settings folder; most shared files live in the global system directory.
// Every accessor reads the file at the moment of the call.

#include "platform/inifile.h"
#include "platform/result.h"

#include <QString>

namespace qorid {

// Where the settings folder is: the --config-dir value when given, else the
// environment variable QORID_CONFIG_DIR, else ~/.config/QorID.
QString resolveConfigDir(const QString &commandLineValue = {});

inline const QString kNoCardHolderDatabase = QStringLiteral("<<NONE>>");

class Settings {
public:
    explicit Settings(QString configDir);

    const QString &configDir() const { return m_configDir; }

    IniFile qoridIni() const;
    IniFile qorCentIni() const;
    IniFile qorWorkIni() const;
    // A file named relative to the global system directory, e.g. "global.ini"
    // or "access\floor.ini". Other workstations write these files too: their
    // edits are made under the file's lock.
    IniFile globalFile(const QString &name) const;
    IniFile localFile(const QString &name) const;

    QString globalSystemDirectory() const;
    QString localDataDirectory() const;
    QString centralSystemDirectory() const;
    QString fingerprintDataDirectory() const;

    // Type of section Database, upper-cased: "STANDARD", "MSSQL" or a server driver name.
    QString databaseType() const;
    QString globalSystemFile() const;
    QString workGlobalSystemFile() const;
    QString centralGlobalSystemFile() const;

    QString currentDatabaseName() const;
    QString currentDatabaseLocation() const;
    QString currentDatabaseType() const;

    QString currentClassification() const;
    Status setCurrentClassification(const QString &classification) const;

    // The logged-in user's code as QorCent.INI holds it for the sibling
    // products (a missing key gives "USERNAME").
    QString storedUserCode() const;
    Status writeStoredUserCode(const QString &userCode) const;

    QString networkControlDirectory() const;
    QString printerConfigFile() const;

    // The credentials store tarvex.dat in the central system directory.
    QString credentialsStorePath() const;
    QString databaseUserName() const;
    QString databasePassword() const;
    Status writeDatabaseCredentials(const QString &userName, const QString &password) const;

private:
    QString folderValue(const IniFile &file, const QString &section, const QString &key) const;

    QString m_configDir;
};

} // namespace qorid
