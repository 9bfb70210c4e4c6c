// qorid-terminal-sim: a simulated biometric terminal on a TCP port, for
// demonstrations and manual tests of the "Biometric Units" window.

#include "terminal-sim/terminalsimserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

using qorid::sim::SimulatedTerminal;
using qorid::sim::TerminalOperation;

namespace {

// Pairs the spelling accepted by --fail with the operation whose failure code it sets.
struct NamedOperation {
    const char *name;
    TerminalOperation operation;
};

// The names --fail accepts; applyFailure compares them exactly, after trimming and lowercasing the
// text before the first '='.
constexpr NamedOperation kOperations[] = {
    {"connect", TerminalOperation::Connect},
    {"readoption", TerminalOperation::ReadOption},
    {"writeoption", TerminalOperation::WriteOption},
    {"setclock", TerminalOperation::SetClock},
    {"readclock", TerminalOperation::ReadClock},
    {"readusers", TerminalOperation::ReadUsers},
    {"readtemplates", TerminalOperation::ReadTemplates},
};

// "--fail readusers=5": the operation and its error code.
bool applyFailure(SimulatedTerminal &terminal, const QString &text)
{
    // Takes the text before the first '=', so "ReadUsers=5" gives "readusers"; text without any
    // '=' becomes the whole name and leaves an empty code, which fails the number check below.
    const QString name = text.section(QLatin1Char('='), 0, 0).trimmed().toLower();
    bool numeric = false;
    // Takes everything after the first '=', so "readusers=5" gives the code 5.
    const int code = text.section(QLatin1Char('='), 1).toInt(&numeric);
    // A code of 0 is refused because SimulatedTerminalLink::attempt treats a last error of 0 as
    // success, so such a failure would never fail anything.
    if (!numeric || code == 0)
        return false;
    for (const NamedOperation &entry : kOperations) {
        if (name == QLatin1String(entry.name)) {
            terminal.failWith(entry.operation, code);
            return true;
        }
    }
    // An unknown operation name also returns false, and main then reports the text and exits with
    // 2.
    return false;
}

} // namespace

// Exits with 2 on a wrong argument, with 1 when the port cannot be opened, and otherwise runs the
// event loop that serves connections.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A simulated biometric terminal."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("address"), QStringLiteral("Address to listen on (default 127.0.0.1)."), QStringLiteral("ADDRESS"),
         QStringLiteral("127.0.0.1")},
        {QStringLiteral("port"), QStringLiteral("Port to listen on (default 4370)."), QStringLiteral("PORT"), QStringLiteral("4370")},
        {QStringLiteral("no-users"), QStringLiteral("Start without the four demonstration users.")},
        {QStringLiteral("delay"), QStringLiteral("Wait this long before each reply."), QStringLiteral("MS")},
        {QStringLiteral("fail"),
         QStringLiteral("Fail an operation with an error code, e.g. readusers=5 (connect, readoption, writeoption, setclock, readclock, "
                        "readusers, readtemplates); repeatable."),
         QStringLiteral("OPERATION=CODE")},
        {QStringLiteral("drop-after"), QStringLiteral("Close the connection after this many users of a listing."), QStringLiteral("USERS")},
        {QStringLiteral("stop-after"), QStringLiteral("Stop answering (as if switched off) after this many requests."), QStringLiteral("REQUESTS")},
    });
    // QCommandLineParser::process prints help and exits on --help, and exits with an error message
    // on an unknown option.
    parser.process(app);

    // Text that is not an IP address gives a null QHostAddress, which is refused below.
    const QHostAddress address(parser.value(QStringLiteral("address")));
    bool portOk = false;
    // A negative or non-numeric port fails the conversion and leaves portOk false.
    const uint port = parser.value(QStringLiteral("port")).toUInt(&portOk);
    // Port 0 lets the system choose a free port (tests read it from the first line).
    if (address.isNull() || !portOk || port > 65535) {
        err << "qorid-terminal-sim: give an IP address and a port from 0 to 65535" << Qt::endl;
        return 2;
    }

    // A terminal with no users or the demo terminal with its four users; the settings below are
    // applied to this copy before the server takes it.
    SimulatedTerminal terminal = parser.isSet(QStringLiteral("no-users")) ? SimulatedTerminal() : SimulatedTerminal::demo();
    // Each --fail given is applied in turn, and a later one for the same operation replaces the
    // earlier code because failWith assigns into a map.
    for (const QString &failure : parser.values(QStringLiteral("fail"))) {
        if (!applyFailure(terminal, failure)) {
            err << "qorid-terminal-sim: --fail takes OPERATION=CODE with a non-zero code, not " << failure << Qt::endl;
            return 2;
        }
    }
    // With --drop-after 0 the first NEXTUSER of any listing already breaks the connection.
    if (parser.isSet(QStringLiteral("drop-after"))) {
        bool ok = false;
        const int users = parser.value(QStringLiteral("drop-after")).toInt(&ok);
        if (!ok || users < 0) {
            err << "qorid-terminal-sim: --drop-after takes a number of users" << Qt::endl;
            return 2;
        }
        terminal.dropAfterUsers(users);
    }

    // With --stop-after 0 the terminal is stopped from the start, so every connection is aborted
    // without a greeting.
    if (parser.isSet(QStringLiteral("stop-after"))) {
        bool ok = false;
        const int requests = parser.value(QStringLiteral("stop-after")).toInt(&ok);
        if (!ok || requests < 0) {
            err << "qorid-terminal-sim: --stop-after takes a number of requests" << Qt::endl;
            return 2;
        }
        terminal.stopAfterRequests(requests);
    }

    // The server keeps a reference to terminal, which lives on main's stack for the whole of
    // app.exec().
    qorid::sim::TerminalSimServer server(terminal);
    // Without --delay the value is empty and toInt gives 0, which means replies go out at once.
    server.setReplyDelayMs(parser.value(QStringLiteral("delay")).toInt());
    if (!server.listen(address, static_cast<quint16>(port))) {
        err << "qorid-terminal-sim: cannot listen on " << address.toString() << ':' << port << ": " << server.errorString() << Qt::endl;
        return 1;
    }
    // server.port() prints the port actually opened, which differs from the one asked for when
    // port 0 was given.
    out << "terminal listening on " << address.toString() << ':' << server.port() << Qt::endl;
    return app.exec();
}
