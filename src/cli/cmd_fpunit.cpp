// Fingerprint units: one exchange, reading a template, sending a template.
// These commands only talk to a unit, so they need no log-in.

#include "biometrics/fpunit/unitlink.h"
#include "biometrics/fpunit/unittemplates.h"
#include "cli/cli.h"
#include "frame/notifier.h"

#include <QFile>
#include <QSaveFile>

namespace qorid::cli {

namespace {

using fpunit::UnitLink;
using fpunit::UnitStatus;

// What the link would show in a box is kept, so that a failed command
// prints one line saying why.
class CollectingNotifier final : public Notifier {
public:
    // Both inform and reportError append to messages, in the order they arrive.
    void inform(const QString &text) override { messages << text; }
    // Every question the link asks is declined, since no one is there to answer it.
    bool ask(const QString &) override { return false; }
    void reportError(const QString &text) override { messages << text; }

    // connectLink reads only the last message.
    QStringList messages;
};

// A unit ID as the units know it: a whole number from 0 to 9999, sent with
// four digits ("42" travels as "0042").
std::optional<QString> unitIdArgument(const QString &text)
{
    // Accepts one to four characters. isDigit() also admits other scripts' digits, so the
    // unicode() check leaves only '0' to '9'. "42" gives "0042"; "12345" and "" give nullopt.
    if (text.isEmpty() || text.size() > 4)
        return std::nullopt;
    for (const QChar c : text) {
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
    }
    return text.rightJustified(4, QLatin1Char('0'));
}

std::optional<int> fingerArgument(const QString &text)
{
    // Only the exact text "0" or "1" is accepted; "00" or " 1" give nullopt.
    if (text == QLatin1String("0"))
        return 0;
    if (text == QLatin1String("1"))
        return 1;
    return std::nullopt;
}

// Connects or answers the reason it could not.
std::optional<QString> connectLink(UnitLink &link, const CollectingNotifier &notifier, const QString &address)
{
    // nullopt means connected. Otherwise the reason is the last message the link reported, or a
    // fixed text when it reported none.
    if (link.openConnection(address))
        return std::nullopt;
    return notifier.messages.isEmpty() ? QStringLiteral("Cannot connect to unit ") + address : notifier.messages.last();
}

// The status text and the address, as in "status from unit A", giving one line on stderr.
QString statusFailure(UnitStatus status, const QString &address) { return fpunit::statusText(status) + QStringLiteral(" from unit ") + address; }

int fpUnitSend(Session &session, Arguments &args)
{
    const auto address = args.option(QStringLiteral("address"));
    const auto request = args.option(QStringLiteral("request"));
    const auto successMarker = args.option(QStringLiteral("ok"));
    const auto errorMarker = args.option(QStringLiteral("err"));
    const auto rest = args.finish();
    // The request must not be empty, but either marker may be; all three are sent as Latin-1
    // bytes.
    if (!rest || !rest->isEmpty() || !address || !request || !successMarker || !errorMarker || request->isEmpty())
        return kExitUsage;

    CollectingNotifier notifier;
    UnitLink link(session.settings(), notifier);
    if (const auto failure = connectLink(link, notifier, *address))
        return session.fail(*failure);
    const UnitStatus status = link.sendCommand(request->toLatin1(), successMarker->toLatin1(), errorMarker->toLatin1());
    // The reply is taken before the connection is closed.
    const QString reply = link.replyText();
    link.closeConnection();

    // The status line and reply lines are printed whatever the status; on failure the reason goes
    // to stderr as well.
    session.out << fpunit::statusText(status) << Qt::endl;
    QStringList lines = fpunit::replyLines(reply);
    // Only one trailing empty line is dropped.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (const QString &line : lines)
        session.out << line << Qt::endl;
    if (status != UnitStatus::Successful)
        return session.fail(statusFailure(status, *address));
    return kExitOk;
}

int fpUnitGetTemplate(Session &session, Arguments &args)
{
    const auto address = args.option(QStringLiteral("address"));
    const auto id = args.option(QStringLiteral("id"));
    const auto finger = args.option(QStringLiteral("finger"));
    const auto outFile = args.option(QStringLiteral("out"));
    const auto rest = args.finish();
    if (!rest || !rest->isEmpty() || !address || !id || !finger || !outFile)
        return kExitUsage;
    const auto unitId = unitIdArgument(*id);
    const auto fingerNumber = fingerArgument(*finger);
    // Both the ID and the finger are checked before connecting, and a bad one is a usage error
    // (exit 2).
    if (!unitId || !fingerNumber)
        return kExitUsage;

    CollectingNotifier notifier;
    UnitLink link(session.settings(), notifier);
    if (const auto failure = connectLink(link, notifier, *address))
        return session.fail(*failure);
    const fpunit::TemplateReadResult read = fpunit::readTemplate(link, *unitId, *fingerNumber);
    link.closeConnection();

    session.out << fpunit::statusText(read.status) << Qt::endl;
    if (read.status != UnitStatus::Successful)
        return session.fail(statusFailure(read.status, *address));
    // A successful status that brings no template bytes still fails.
    if (!read.templateBytes)
        return session.fail(QStringLiteral("Unit %1 sent no template for ID %2 finger %3").arg(*address, *unitId).arg(*fingerNumber));
    QSaveFile file(*outFile);
    // A short write counts as a failure, and QSaveFile replaces the target only when commit()
    // succeeds.
    if (!file.open(QIODevice::WriteOnly) || file.write(*read.templateBytes) != read.templateBytes->size() || !file.commit())
        return session.fail(QStringLiteral("Cannot write %1: %2").arg(*outFile, file.errorString()));
    return kExitOk;
}

int fpUnitSendTemplate(Session &session, Arguments &args)
{
    const auto address = args.option(QStringLiteral("address"));
    const auto id = args.option(QStringLiteral("id"));
    const auto finger = args.option(QStringLiteral("finger"));
    const auto inFile = args.option(QStringLiteral("file"));
    const auto rest = args.finish();
    if (!rest || !rest->isEmpty() || !address || !id || !finger || !inFile)
        return kExitUsage;
    const auto unitId = unitIdArgument(*id);
    const auto fingerNumber = fingerArgument(*finger);
    if (!unitId || !fingerNumber)
        return kExitUsage;

    // The file is read and checked for content before connecting, so an empty or unreadable file
    // never reaches the unit.
    QFile file(*inFile);
    if (!file.open(QIODevice::ReadOnly))
        return session.fail(QStringLiteral("Cannot read %1: %2").arg(*inFile, file.errorString()));
    const QByteArray templateBytes = file.readAll();
    if (templateBytes.isEmpty())
        return session.fail(QStringLiteral("The template file %1 is empty").arg(*inFile));

    CollectingNotifier notifier;
    UnitLink link(session.settings(), notifier);
    if (const auto failure = connectLink(link, notifier, *address))
        return session.fail(*failure);
    const fpunit::TemplateSendResult sent = fpunit::sendTemplate(link, *unitId, *fingerNumber, templateBytes);
    link.closeConnection();

    session.out << fpunit::statusText(sent.status) << Qt::endl;
    if (sent.status == UnitStatus::Successful)
        return kExitOk;
    // templateSent tells a unit that refused before the bytes went out from one that failed after
    // receiving them.
    if (!sent.templateSent)
        return session.fail(QStringLiteral("Unit %1 was not ready for the template: %2").arg(*address, fpunit::statusText(sent.status)));
    return session.fail(statusFailure(sent.status, *address));
}

} // namespace

void registerFingerprintCommands(CommandRegistry &registry)
{
    // The three commands share the word "fp-unit" and none of them logs in.
    registry.add(
        {{QStringLiteral("fp-unit"), QStringLiteral("send")}, QStringLiteral("--address A --request TEXT --ok MARKER --err MARKER"), fpUnitSend});
    registry.add({{QStringLiteral("fp-unit"), QStringLiteral("get-template")},
                  QStringLiteral("--address A --id ID --finger F --out FILE"),
                  fpUnitGetTemplate});
    registry.add({{QStringLiteral("fp-unit"), QStringLiteral("send-template")},
                  QStringLiteral("--address A --id ID --finger F --file FILE"),
                  fpUnitSendTemplate});
}

} // namespace qorid::cli
