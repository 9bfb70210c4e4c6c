// Proximity card writers: write a card, read one back.
//
// Neither command changes the site's data, so neither logs in. A standard
// write looks the value up as a staff number and a read looks the card up,
// both in the controller database, which is opened on its own for reading.

#include "biometrics/cardwriter/cardlookup.h"
#include "biometrics/cardwriter/cardwriterlink.h"
#include "biometrics/cardwriter/writercommands.h"
#include "biometrics/cardwriter/writersettings.h"
#include "cli/cli.h"
#include "frame/connections.h"
#include "platform/db/database.h"

#include <memory>

namespace qorid::cli {

namespace {

using namespace cardwriter;

// Each call makes its own Database on the GlobalProd connection, opened with the spec built from
// this session's settings; the caller owns it through the returned pointer.
Result<std::unique_ptr<Database>> openControllerDatabase(const Session &session)
{
    auto controller = std::make_unique<Database>(connectionName(ConnectionId::GlobalProd));
    if (Status opened = controller->open(buildConnectionSpec(ConnectionId::GlobalProd, session.settings())); !opened)
        return makeError(opened.error());
    return controller;
}

// Only a port failure carries its own error, giving "port error - unable text"; for every other
// kind that is not Answered, the fixed text is the whole line.
QString failureLine(const ExchangeResult &result, const QString &unable)
{
    if (result.kind == ExchangeResult::Kind::PortFailed)
        return result.error + QStringLiteral(" - ") + unable;
    return unable;
}

// A Wiegand command is built from the value as given, without the database; a standard command
// first maps the value, taken as a staff number, to an employee number in the controller database.
// That database is opened only on the standard path.
Result<QByteArray> writeCommandFor(const Session &session, const QString &value, const QString &site, bool wiegand)
{
    if (wiegand)
        return wiegandWriteCommand(site, value);
    const auto controller = openControllerDatabase(session);
    if (!controller)
        return makeError(controller.error());
    const auto employeeNumber = employeeNumberOf(**controller, value);
    if (!employeeNumber)
        return makeError(employeeNumber.error());
    return standardWriteCommand(site, *employeeNumber);
}

int cardWriterWrite(Session &session, Arguments &args)
{
    const auto port = args.option(QStringLiteral("port"));
    const auto value = args.option(QStringLiteral("value"));
    const auto site = args.option(QStringLiteral("site"));
    const bool wiegand = args.flag(QStringLiteral("wiegand"));
    const auto rest = args.finish();
    if (!rest || !rest->isEmpty() || !port || !value || port->isEmpty() || value->isEmpty())
        return kExitUsage;

    // Nothing reaches the writer until the command is known to be sound.
    const auto command = writeCommandFor(session, *value, site ? *site : siteCode(session.settings()), wiegand);
    // The site code is the one given with "--site" or, failing that, siteCode() from the settings;
    // if the command cannot be built, the port is never opened.
    if (!command)
        return session.fail(command.error());
    CardWriterLink link(session.settings());
    // A failure to open the port is reported as its error followed by " - " and the fixed
    // unable-to-write text.
    if (Status opened = link.openPort(*port); !opened)
        return session.fail(opened.error() + QStringLiteral(" - ") + kUnableToWriteCard);
    const ExchangeResult result = link.write(*command);
    // The port is closed straight after the exchange, before its result is examined, so every path
    // that opened it also closes it.
    link.closePort();
    if (result.kind != ExchangeResult::Kind::Answered)
        return session.fail(failureLine(result, kUnableToWriteCard));
    // The writer's answer line is printed without its line ending, and Qt::endl flushes it at
    // once.
    session.out << withoutLineEnd(result.line) << Qt::endl;
    return kExitOk;
}

int cardWriterRead(Session &session, Arguments &args)
{
    const auto port = args.option(QStringLiteral("port"));
    const auto rest = args.finish();
    if (!rest || !rest->isEmpty() || !port || port->isEmpty())
        return kExitUsage;

    // The controller database is opened before the port, so a database failure stops the command
    // before the card writer is touched.
    const auto controller = openControllerDatabase(session);
    if (!controller)
        return session.fail(controller.error());
    CardWriterLink link(session.settings());
    if (Status opened = link.openPort(*port); !opened)
        return session.fail(opened.error() + QStringLiteral(" - ") + kUnableToReadCard);
    const ExchangeResult result = link.read();
    link.closePort();
    if (result.kind != ExchangeResult::Kind::Answered)
        return session.fail(failureLine(result, kUnableToReadCard));

    // The answer, then what the window logs and shows about the card.
    session.out << withoutLineEnd(result.line) << Qt::endl;
    // The raw answer has already been printed, so it stays on standard output even when decoding
    // fails.
    const auto reading = decodeCardAnswer(result.line);
    if (!reading)
        return session.fail(reading.error());
    // The staff number is looked up by the employee number decoded from the card.
    const auto staffNumber = staffNumberOfCard(**controller, reading->employeeNumber);
    if (!staffNumber)
        return session.fail(staffNumber.error());
    const QStringList lines = cardReadingLogLines(*reading);
    // The staff-number line is slipped in after the first log line; front() needs
    // cardReadingLogLines to answer at least one line.
    session.out << lines.front() << '\n' << kEmployeeNumberPrefix << *staffNumber << '\n';
    for (const QString &line : lines.mid(1))
        session.out << line << '\n';
    session.out.flush();
    return kExitOk;
}

} // namespace

void registerCardWriterCommands(CommandRegistry &registry)
{
    // Both commands share the "card-writer" word; find() tells them apart by the second word.
    registry.add({{QStringLiteral("card-writer"), QStringLiteral("write")},
                  QStringLiteral("--port DEVICE --value V [--site CODE] [--wiegand]"),
                  cardWriterWrite});
    registry.add({{QStringLiteral("card-writer"), QStringLiteral("read")}, QStringLiteral("--port DEVICE"), cardWriterRead});
}

} // namespace qorid::cli
