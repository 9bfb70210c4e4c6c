#pragma once
// The global data module: the four database connections, the card-holder
// database switch, the start-up schema upgrade and the numbered messages.

#include "frame/connections.h"
#include "frame/messages.h"
#include "frame/notifier.h"
#include "frame/settings.h"
#include "platform/db/database.h"

#include <memory>

namespace qorid {

// The statements the schema upgrade executed, in order, and those that
// failed (their errors are ignored, as the upgrade goes on).
struct UpgradeLog {
    QStringList executed;
    QStringList failed; // "statement: error"
};

class SiteDatabases {
public:
    SiteDatabases(const Settings &settings, Notifier &notifier, QString messageLanguage = QStringLiteral("EN"));
    ~SiteDatabases();

    // Builds the connections' parameters, opens them, connects the current
    // card-holder database and upgrades the schema. An error that ends the
    // creation early is returned (the caller shows it as an unhandled
    // error); the program goes on with whatever is open.
    Status create();

    Database &connection(ConnectionId id);
    const Database &connection(ConnectionId id) const;
    const MessageCatalog &messages() const { return m_messages; }
    const UpgradeLog &upgradeLog() const { return m_upgradeLog; }
    const Settings &settings() const { return m_settings; }

    // Connects the card-holder connection to the current database of the
    // settings; false (after telling the operator) when it could not.
    bool connectCurrentCardHolderDatabase();
    // Connects the card-holder connection to `location` without the table
    // checks; false (after telling the operator) when it could not.
    bool connectCardHolderTo(const QString &location);

    Result<bool> tableExists(ConnectionId id, const QString &table) const;
    Result<bool> columnExists(ConnectionId id, const QString &table, const QString &column) const;
    // "alter TABLE  <table> add <column> <type>"; errors are ignored.
    void addColumn(ConnectionId id, const QString &table, const QString &columnType, const QString &column);

private:
    enum class SignaturePass {
        Allowed,
        Running
    };

    bool connectCardHolder(SignaturePass pass);
    Status upgradeSchema();
    Status runSignatureTablePass();
    Status createMissingControllerTables();
    // Creates the table unless it exists, also when another workstation
    // created it between the check and the statement.
    Status createTableIfMissing(ConnectionId id, const QString &table, const QString &statement);
    void addMissingColumnsIgnoringErrors();
    void createIssueHistoryTable();

    // Runs a DDL statement and records it; the error is returned.
    Status runStatement(ConnectionId id, const QString &statement);
    // The same, recording but ignoring a failure.
    bool runStatementIgnoringErrors(ConnectionId id, const QString &statement);
    QString issueHistoryStatement() const;
    QString signatureTableStatement() const;

    const Settings &m_settings;
    Notifier &m_notifier;
    std::unique_ptr<Database> m_connections[4];
    MessageCatalog m_messages;
    UpgradeLog m_upgradeLog;
};

// The database list: local tables in the folder "dblist" of the global
// system directory, whatever the back end.
Result<std::unique_ptr<Database>> openDatabaseList(const Settings &settings, OpenMode mode = OpenMode::Existing);

} // namespace qorid
