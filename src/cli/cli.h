#pragma once
// qoridctl: the administrator's command-line tool. Commands run the same
// logic as the windows of the desktop program.

#include "frame/settings.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <optional>
#include <vector>

namespace qorid::cli {

enum ExitCode {
    kExitOk = 0,
    kExitFailed = 1,
    kExitUsage = 2
};

// Options and positional words of one command line.
class Arguments {
public:
    explicit Arguments(QStringList words) : m_words(std::move(words)) {}

    // Takes "--name VALUE"; nullopt when absent. A name given without a value
    // is a usage error, reported by finish().
    std::optional<QString> option(const QString &name);
    bool flag(const QString &name);
    // The remaining words once options are taken; an unknown "--option" or a
    // missing value makes the usage error.
    std::optional<QStringList> finish();

private:
    QStringList m_words;
    bool m_malformed = false;
};

// What every command gets: the global options and the output streams.
struct Session {
    QString configDir;
    QString user;
    QString passwordFile;
    QTextStream &out;
    QTextStream &err;

    Settings settings() const { return Settings(configDir); }
    // The password from --password-file (its first line) or QORID_PASSWORD.
    Result<QString> password() const;
    // Prints the reason on stderr and answers kExitFailed.
    int fail(const QString &reason) const;
};

struct Command {
    QStringList words; // e.g. {"site", "create"}
    QString usage;     // the arguments after the words
    std::function<int(Session &, Arguments &)> run;
};

class CommandRegistry {
public:
    void add(Command command) { m_commands.push_back(std::move(command)); }
    // The command whose words start `words` (longest match) and how many
    // words it took.
    const Command *find(const QStringList &words, qsizetype &consumed) const;
    QString usage() const;

private:
    std::vector<Command> m_commands;
};

// The first line of a file, without its line ending (passwords are passed
// in files, never on the command line).
Result<QString> readFirstLine(const QString &path);

// Each group of commands registers itself here.
void registerSiteCommands(CommandRegistry &registry);
void registerFingerprintCommands(CommandRegistry &registry);
void registerFingerprintUnitsCommands(CommandRegistry &registry);
void registerCardWriterCommands(CommandRegistry &registry);
void registerAuditCommands(CommandRegistry &registry);
void registerAccessCommands(CommandRegistry &registry);
void registerConsoleCommands(CommandRegistry &registry);
void registerExplainCommands(CommandRegistry &registry);
void registerCardHolderCommands(CommandRegistry &registry);
void registerTemplateCommands(CommandRegistry &registry);
void registerCardCommands(CommandRegistry &registry);
void registerPrintCommands(CommandRegistry &registry);
void registerBatchPrintCommands(CommandRegistry &registry);
void registerUserCommands(CommandRegistry &registry);
void registerDoorCommands(CommandRegistry &registry);
void registerGroupCommands(CommandRegistry &registry);
void registerImportCommands(CommandRegistry &registry);
void registerReportCommands(CommandRegistry &registry);
void registerHrSyncCommands(CommandRegistry &registry);

int runCli(const QStringList &arguments, QTextStream &out, QTextStream &err);

} // namespace qorid::cli
