/*
 * Runs a qoridctl command line. Global options come first, then the command is found by the
 * longest run of leading words matching a registered command. A site check follows, and the
 * command runs on the words after its own. Arguments hands out options and flags by removing them
 * from its word list, so finish can report anything left unrecognised.
 */
#include "cli/cli.h"

#include <QFile>

namespace qorid::cli {

// The option must look like "--name value", and both words are removed. For example, ["--out",
// "x", "a"] gives "x" and leaves ["a"]. When "--name" is the last word, it is removed and the
// arguments are marked malformed. Only the first occurrence is taken.
std::optional<QString> Arguments::option(const QString &name)
{
    const QString flagWord = QStringLiteral("--") + name;
    const qsizetype at = m_words.indexOf(flagWord);
    if (at < 0)
        return std::nullopt;
    if (at + 1 >= m_words.size()) {
        m_malformed = true;
        m_words.removeAt(at);
        return std::nullopt;
    }
    const QString value = m_words.at(at + 1);
    m_words.remove(at, 2);
    return value;
}

bool Arguments::flag(const QString &name)
{
    const qsizetype at = m_words.indexOf(QStringLiteral("--") + name);
    if (at < 0)
        return false;
    m_words.removeAt(at);
    return true;
}

// Returns nullopt when an option lacked its value or when a word starting with "--" is still left,
// meaning an option no one asked for; otherwise returns the remaining positional words.
std::optional<QStringList> Arguments::finish()
{
    if (m_malformed)
        return std::nullopt;
    for (const QString &word : m_words) {
        if (word.startsWith(QLatin1String("--")))
            return std::nullopt;
    }
    return m_words;
}

Result<QString> readFirstLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return makeError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    // Any mix of trailing CR and LF is removed, and an empty file yields an empty string.
    QString line = QString::fromUtf8(file.readLine());
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

Result<QString> Session::password() const
{
    // A password file takes precedence over the environment variable.
    if (!passwordFile.isEmpty())
        return readFirstLine(passwordFile);
    if (qEnvironmentVariableIsSet("QORID_PASSWORD"))
        return qEnvironmentVariable("QORID_PASSWORD");
    return makeError(QStringLiteral("No password: give --password-file FILE or set QORID_PASSWORD"));
}

int Session::fail(const QString &reason) const
{
    QString line = reason;
    // Line breaks become spaces and simplified collapses the remaining runs of whitespace, so each
    // failure prints as a single line.
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    err << line.simplified() << Qt::endl;
    return kExitFailed;
}

const Command *CommandRegistry::find(const QStringList &words, qsizetype &consumed) const
{
    // The longest matching command wins: for the words "site create x", "site create" beats
    // "site", and consumed becomes 2. Among equally long matches, the first one registered is
    // kept.
    const Command *best = nullptr;
    for (const Command &command : m_commands) {
        if (command.words.size() > words.size())
            continue;
        if (words.mid(0, command.words.size()) != command.words)
            continue;
        if (!best || command.words.size() > best->words.size())
            best = &command;
    }
    consumed = best ? best->words.size() : 0;
    return best;
}

QString CommandRegistry::usage() const
{
    QString text = QStringLiteral("usage: qoridctl [--config-dir DIR] [--user CODE] [--password-file FILE] COMMAND [ARGS...]\ncommands:\n");
    for (const Command &command : m_commands)
        text += QStringLiteral("  ") + (command.words.join(QLatin1Char(' ')) + QLatin1Char(' ') + command.usage).trimmed() + QLatin1Char('\n');
    return text;
}

// Registration order sets the order of the usage lines and decides ties in find.
static CommandRegistry allCommands()
{
    CommandRegistry registry;
    registerSiteCommands(registry);
    registerFingerprintCommands(registry);
    registerFingerprintUnitsCommands(registry);
    registerCardWriterCommands(registry);
    registerAuditCommands(registry);
    registerAccessCommands(registry);
    registerConsoleCommands(registry);
    registerExplainCommands(registry);
    registerCardHolderCommands(registry);
    registerTemplateCommands(registry);
    registerCardCommands(registry);
    registerPrintCommands(registry);
    registerBatchPrintCommands(registry);
    registerUserCommands(registry);
    registerDoorCommands(registry);
    registerGroupCommands(registry);
    registerImportCommands(registry);
    registerReportCommands(registry);
    registerHrSyncCommands(registry);
    return registry;
}

// Whether a command line works on a site: all but creating one, the
// scrambling routine, the devices on their own and dumping an audit file.
static bool needsSite(const QStringList &words)
{
    const QString first = words.value(0);
    if (first == QLatin1String("scramble") || first == QLatin1String("unscramble") || first == QLatin1String("fp-unit")
        || first == QLatin1String("card-writer"))
        return false;
    if (words.mid(0, 2) == QStringList{QStringLiteral("site"), QStringLiteral("create")})
        return false;
    // "audit dump" reads a named file, and without one says itself what it
    // lacks.
    if (words.mid(0, 2) == QStringList{QStringLiteral("audit"), QStringLiteral("dump")})
        return false;
    return true;
}

int runCli(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    const CommandRegistry registry = allCommands();
    Session session{QString(), QString(), QString(), out, err};
    QStringList words = arguments;
    // Help is recognised only when it is the sole word; anywhere else, "--help" is treated as an
    // unknown global option.
    if (words.size() == 1 && (words.front() == QLatin1String("--help") || words.front() == QLatin1String("-h"))) {
        out << registry.usage();
        return kExitOk;
    }
    // Global options come before the command.
    while (!words.isEmpty() && words.front().startsWith(QLatin1String("--"))) {
        const QString option = words.takeFirst();
        if (words.isEmpty()) {
            err << registry.usage();
            return kExitUsage;
        }
        const QString value = words.takeFirst();
        if (option == QLatin1String("--config-dir"))
            session.configDir = value;
        else if (option == QLatin1String("--user"))
            session.user = value;
        else if (option == QLatin1String("--password-file"))
            session.passwordFile = value;
        else {
            err << registry.usage();
            return kExitUsage;
        }
    }
    // Everything from here on uses the resolved folder, including the message below.
    session.configDir = resolveConfigDir(session.configDir);

    qsizetype consumed = 0;
    const Command *command = registry.find(words, consumed);
    if (!command) {
        err << registry.usage();
        return kExitUsage;
    }
    // The suggested command repeats --config-dir only when the caller gave it.
    if (needsSite(words) && !session.settings().qoridIni().exists()) {
        return session.fail(
            QStringLiteral("There is no QorID site in %1 (it holds no QorID.Ini). Create one with \"qoridctl%2 site create "
                           "--data-dir DIR --admin-user CODE --admin-password-file FILE [--demo]\", or name the site's "
                           "settings folder with --config-dir.")
                .arg(session.configDir,
                     arguments.contains(QLatin1String("--config-dir")) ? QStringLiteral(" --config-dir ") + session.configDir : QString()));
    }
    // The command receives only the words after its own, so "site create --x" passes just ["--x"].
    Arguments commandArguments(words.mid(consumed));
    const int code = command->run(session, commandArguments);
    // On a usage exit, the command's own usage line is printed after whatever the command itself
    // wrote.
    if (code == kExitUsage)
        err << QStringLiteral("usage: qoridctl %1 %2\n").arg(command->words.join(QLatin1Char(' ')), command->usage);
    return code;
}

} // namespace qorid::cli
