// qorid-fpunit-sim: a simulated fingerprint unit on a TCP port, for
// demonstrations and manual tests of the fingerprint manager and qoridctl.

#include "fpunit-sim/fpunitsimulator.h"
#include "fpunit-sim/unreachableunit.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

using qorid::sim::FpUnitSimulator;

namespace {

// Returns fallback when the option is absent or not an integer, so --delay=abc gives 0; negative
// numbers parse and are passed on unchanged.
int intOption(const QCommandLineParser &parser, const QString &name, int fallback)
{
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    return parser.isSet(name) && ok ? value : fallback;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A simulated fingerprint unit."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("address"), QStringLiteral("Address to listen on (default 127.0.0.1)."), QStringLiteral("ADDRESS"),
         QStringLiteral("127.0.0.1")},
        {QStringLiteral("port"), QStringLiteral("Port to listen on (default 5010)."), QStringLiteral("PORT"), QStringLiteral("5010")},
        {QStringLiteral("demo-staff"), QStringLiteral("Start with five people and their templates.")},
        {QStringLiteral("staff-file"), QStringLiteral("Staff list, lines ID,Name,PIN,Access."), QStringLiteral("FILE")},
        {QStringLiteral("delay"), QStringLiteral("Wait this long before each reply."), QStringLiteral("MS")},
        {QStringLiteral("chunk"), QStringLiteral("Send replies in pieces of this many bytes."), QStringLiteral("BYTES")},
        {QStringLiteral("chunk-delay"), QStringLiteral("Wait this long between pieces."), QStringLiteral("MS")},
        {QStringLiteral("fail"), QStringLiteral("Answer this command word (or * for all) with its error marker; repeatable."),
         QStringLiteral("WORD")},
        {QStringLiteral("silent"), QStringLiteral("Never answer.")},
        {QStringLiteral("drop-after"), QStringLiteral("Close the connection after this many bytes of a reply."), QStringLiteral("BYTES")},
        {QStringLiteral("flood"), QStringLiteral("Answer with endless bytes and no marker.")},
        {QStringLiteral("unreachable"), QStringLiteral("Never accept a connection (like a unit that is switched off).")},
        {QStringLiteral("log"), QStringLiteral("Print every request received.")},
    });
    // process() handles --help and exits on unknown options before any socket is opened.
    parser.process(app);

    const QHostAddress address(parser.value(QStringLiteral("address")));
    bool portOk = false;
    const uint port = parser.value(QStringLiteral("port")).toUInt(&portOk);
    // The port parses as unsigned, so a negative value fails. Zero is refused because listening on
    // it would bind a port chosen by the system.
    if (address.isNull() || !portOk || port == 0 || port > 65535) {
        err << "qorid-fpunit-sim: give an IPv4 address and a port from 1 to 65535" << Qt::endl;
        return 2;
    }

    // --unreachable ignores every other option: no staff, behaviour or logging is set up, only a
    // listener that never accepts.
    if (parser.isSet(QStringLiteral("unreachable"))) {
        qorid::sim::UnreachableUnit unit;
        if (!unit.listen(address, quint16(port))) {
            err << "qorid-fpunit-sim: cannot listen on " << address.toString() << ':' << port << Qt::endl;
            return 1;
        }
        out << "unreachable on " << address.toString() << ':' << port << Qt::endl;
        return app.exec();
    }

    FpUnitSimulator unit;
    // Demo staff is loaded before the file, so a file line with a demo ID replaces that person's
    // details but keeps their templates.
    if (parser.isSet(QStringLiteral("demo-staff")))
        unit.loadDemoStaff();
    if (parser.isSet(QStringLiteral("staff-file")) && !unit.loadStaffFile(parser.value(QStringLiteral("staff-file")))) {
        err << "qorid-fpunit-sim: " << unit.errorString() << Qt::endl;
        return 1;
    }
    // Options are written into the unit's behaviour through a reference. An unset option stores
    // the same value the field starts with, and the template quiet time and canned replies keep
    // their defaults.
    qorid::sim::SimBehaviour &behaviour = unit.behaviour();
    behaviour.replyDelayMs = intOption(parser, QStringLiteral("delay"), 0);
    behaviour.chunkSize = intOption(parser, QStringLiteral("chunk"), 0);
    behaviour.chunkDelayMs = intOption(parser, QStringLiteral("chunk-delay"), 0);
    behaviour.dropAfterBytes = intOption(parser, QStringLiteral("drop-after"), -1);
    behaviour.silent = parser.isSet(QStringLiteral("silent"));
    behaviour.flood = parser.isSet(QStringLiteral("flood"));
    // Each --fail adds one word; with none given, nothing fails.
    behaviour.failingCommands = parser.values(QStringLiteral("fail"));
    if (parser.isSet(QStringLiteral("log"))) {
        // The lambda holds out by reference, which stays valid because out lives in main until
        // exec returns.
        QObject::connect(&unit, &FpUnitSimulator::requestReceived, &unit, [&out](const QByteArray &request) {
            // Control and non-ASCII bytes (template data) are shown as %XX.
            out << "request " << QString::fromLatin1(request.toPercentEncoding(" (),")) << Qt::endl;
        });
    }
    // Listening comes last, so no client can connect before staff and behaviour are in place.
    if (!unit.listen(address, quint16(port))) {
        err << "qorid-fpunit-sim: cannot listen on " << address.toString() << ':' << port << ": " << unit.errorString() << Qt::endl;
        return 1;
    }
    // Prints the address and port as the server reports them after binding.
    out << "listening on " << unit.address().toString() << ':' << unit.port() << Qt::endl;
    return app.exec();
}
