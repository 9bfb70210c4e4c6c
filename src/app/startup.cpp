/*
 * Reads the command-line options, makes sure a site exists (the first-run dialogue creates one),
 * logs the user in from the command line or through the log-in dialogue, stores the user code,
 * builds the application context with its data modules, and then runs the main window in the event
 * loop. Each step needs the one before it: the settings folder must be known before the site
 * check, and the logged-in user before the context. Command-line runs report to stderr, while
 * dialogue runs report through message boxes.
 */
#include "app/startup.h"

#include "app/firstrundialog.h"
#include "app/mainwindow.h"
#include "frame/appcontext.h"
#include "frame/login.h"
#include "frame/settings.h"
#include "frame/ui/logindialog.h"
#include "frame/ui/messageboxnotifier.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QTextStream>

#include <optional>

namespace qorid {

namespace {

// Each field is empty when its option was not given, so callers test isEmpty rather than presence.
struct StartOptions {
    QString configDir;
    QString user;
    QString passwordFile;
};

// QCommandLineParser::process ends the program itself on --help or on an unknown option, so an
// unusable command line never returns from here.
StartOptions parseOptions(const QApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("QorID identity cards and access control"));
    parser.addHelpOption();
    const QCommandLineOption configDir(QStringLiteral("config-dir"), QStringLiteral("The settings folder."), QStringLiteral("DIR"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Log in as this user, without the dialogue."), QStringLiteral("CODE"));
    const QCommandLineOption passwordFile(QStringLiteral("password-file"),
                                          QStringLiteral("The password for --user (first line; else QORID_PASSWORD)."), QStringLiteral("FILE"));
    parser.addOptions({configDir, user, passwordFile});
    parser.process(app);
    return {parser.value(configDir), parser.value(user), parser.value(passwordFile)};
}

// With no --password-file, the QORID_PASSWORD variable counts as soon as it is set, even if it is
// empty. From a file, only the first line is used, with every CR and LF removed: a file holding
// "abc\r\nxyz" gives "abc". A file that cannot be opened gives no password.
std::optional<QString> readPassword(const StartOptions &options)
{
    if (options.passwordFile.isEmpty()) {
        if (qEnvironmentVariableIsSet("QORID_PASSWORD"))
            return qEnvironmentVariable("QORID_PASSWORD");
        return std::nullopt;
    }
    QFile file(options.passwordFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readLine()).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
}

// runQorid maps these to exits: Cancelled returns 0, Refused prints to stderr and returns 1, and
// Failed shows a message box and returns 1.
enum class LoginOutcome {
    LoggedIn,
    Refused,
    Cancelled,
    Failed
};

struct LoginResult {
    LoginOutcome outcome;
    LoggedInUser user;
    QString problem;
};

// A user named on the command line logs in without the dialogue; a refusal
// then ends the program like a failed dialogue log-in.
LoginResult login(const Settings &settings, const StartOptions &options)
{
    if (!options.user.isEmpty()) {
        const auto password = readPassword(options);
        // A missing password counts as a refusal, so it goes to stderr like a wrong password, not
        // to a message box.
        if (!password)
            return {LoginOutcome::Refused, {}, QStringLiteral("No password for --user: give --password-file FILE or set QORID_PASSWORD")};
        const auto user = logInWithoutDialogue(settings, options.user, *password);
        if (user)
            return {LoginOutcome::LoggedIn, *user, {}};
        // isLoginRefusal decides whether an error from the log-in goes to stderr as a refusal or
        // to a message box as a failure.
        if (isLoginRefusal(user.error()))
            return {LoginOutcome::Refused, {}, user.error()};
        return {LoginOutcome::Failed, {}, user.error()};
    }
    LoginDialog dialog(settings);
    // A dialogue that is accepted but holds no user falls through to the failure and cancel
    // checks.
    if (dialog.exec() == QDialog::Accepted && dialog.user())
        return {LoginOutcome::LoggedIn, *dialog.user(), {}};
    // Without a recorded failure, leaving the dialogue counts as a cancel, and the program ends
    // with 0.
    if (!dialog.failure().isEmpty())
        return {LoginOutcome::Failed, {}, dialog.failure()};
    return {LoginOutcome::Cancelled, {}, {}};
}

} // namespace

int runQorid(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QorID"));
    const StartOptions options = parseOptions(app);
    const Settings settings(resolveConfigDir(options.configDir));
    MessageBoxNotifier notifier;
    // The first start (from the desktop's menu, say) finds no site to log
    // in to: one is created first, or the program ends.
    if (!settings.qoridIni().exists()) {
        // With --user no dialogue may appear, so a missing site ends the run with a hint on
        // stderr.
        if (!options.user.isEmpty()) {
            QTextStream(stderr) << "There is no QorID site in " << settings.configDir() << ": create one with \"qoridctl site create\"" << Qt::endl;
            return 1;
        }
        FirstRunDialog firstRun(settings.configDir(), defaultDataDir());
        // Rejecting the first-run dialogue ends the program quietly with exit code 0.
        if (firstRun.exec() != QDialog::Accepted)
            return 0;
    }

    const LoginResult result = login(settings, options);
    switch (result.outcome) {
    case LoginOutcome::LoggedIn: break;
    case LoginOutcome::Cancelled: return 0;
    case LoginOutcome::Refused: QTextStream(stderr) << result.problem << Qt::endl; return 1;
    case LoginOutcome::Failed:
        // The system database is not open yet, so the message is its number.
        notifier.inform(QStringLiteral("749\n\r") + result.problem);
        return 1;
    }
    // The sibling products read the logged-in user from the central settings.
    if (const Status written = settings.writeStoredUserCode(result.user.code); !written)
        notifier.inform(written.error());

    AppContext context(settings, notifier, result.user);
    // Errors from creating the data modules are only reported: the main window still opens.
    if (const Status created = context.createDataModules(); !created)
        notifier.reportError(created.error());
    int exitCode = 0;
    {
        // The window lives in its own block, so it is destroyed before the context, the notifier
        // and the application it uses.
        MainWindow mainWindow(context);
        mainWindow.show();
        exitCode = QApplication::exec();
    }
    // Log out: the session the log-in began ends with the program.
    return exitCode;
}

} // namespace qorid
