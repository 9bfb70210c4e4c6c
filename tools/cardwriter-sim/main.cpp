// qorid-cardwriter-sim: a simulated proximity card writer on a
// pseudo-terminal, for demonstrations and manual tests of the card writer
// window and qoridctl card-writer. It prints the device to open as the port.

#include "cardwriter-sim/cardwritersimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

using qorid::sim::CardWriterSimulator;

namespace {

// The fallback is used when the option is not set or is not an integer, so --delay=abc gives 0.
// Negative numbers pass through; the simulator treats a delay or chunk of 0 or less as none.
int intOption(const QCommandLineParser &parser, const QString &name, int fallback)
{
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    return parser.isSet(name) && ok ? value : fallback;
}

} // namespace

int main(int argc, char *argv[])
{
    // The event loop of QCoreApplication drives the simulator's read notifier and answer timers.
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A simulated proximity card writer on a pseudo-terminal."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("card"), QStringLiteral("The card lying on the writer, as ten hexadecimal digits."), QStringLiteral("HEX")},
        {QStringLiteral("read-answer"), QStringLiteral("Answer every read with this text instead of the card."), QStringLiteral("TEXT")},
        {QStringLiteral("delay"), QStringLiteral("Wait this long before each answer."), QStringLiteral("MS")},
        {QStringLiteral("chunk"), QStringLiteral("Send answers in pieces of this many bytes."), QStringLiteral("BYTES")},
        {QStringLiteral("chunk-delay"), QStringLiteral("Wait this long between pieces."), QStringLiteral("MS")},
        {QStringLiteral("silent"), QStringLiteral("Never answer.")},
        {QStringLiteral("garbage"), QStringLiteral("Answer every command with a line of meaningless bytes.")},
        {QStringLiteral("no-line-end"), QStringLiteral("Never end an answer with CR LF.")},
        {QStringLiteral("log"), QStringLiteral("Print every command received.")},
    });
    // process() handles --help itself and stops the program on options it does not know.
    parser.process(app);

    CardWriterSimulator writer;
    qorid::sim::CardWriterBehaviour &behaviour = writer.behaviour();
    behaviour.answerDelayMs = intOption(parser, QStringLiteral("delay"), 0);
    behaviour.chunkSize = intOption(parser, QStringLiteral("chunk"), 0);
    behaviour.chunkDelayMs = intOption(parser, QStringLiteral("chunk-delay"), 0);
    behaviour.silent = parser.isSet(QStringLiteral("silent"));
    behaviour.garbage = parser.isSet(QStringLiteral("garbage"));
    behaviour.withoutLineEnd = parser.isSet(QStringLiteral("no-line-end"));
    if (parser.isSet(QStringLiteral("read-answer")))
        behaviour.readAnswer = parser.value(QStringLiteral("read-answer")).toLatin1();
    if (parser.isSet(QStringLiteral("card")))
        writer.setCard(parser.value(QStringLiteral("card")).toUpper().toLatin1());
    if (parser.isSet(QStringLiteral("log"))) {
        // The writer is the context object, and out lives until main returns, so capturing it by
        // reference stays valid while events run.
        QObject::connect(&writer, &CardWriterSimulator::commandReceived, &writer, [&out](const QByteArray &command) {
            // Control and non-ASCII bytes are shown as %XX.
            out << "command " << QString::fromLatin1(command.toPercentEncoding(" ")) << Qt::endl;
        });
    }
    // When the terminal cannot be opened, the system error is printed and the exit code is 1.
    if (!writer.open()) {
        err << "qorid-cardwriter-sim: " << writer.errorString() << Qt::endl;
        return 1;
    }
    // The port goes out on its own line, so a script can read the device name.
    out << "port " << writer.portName() << Qt::endl;
    return app.exec();
}
