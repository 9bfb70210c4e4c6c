// Printing commands: a card-holder's card on a printer or into a PDF file.
//
// print-card writes no data (the main window's print keeps no issue
// record), but it reads a card-holder's photograph and particulars, so it
// logs in like render-card and finds the card-holder in the list the user
// may see.

#include "cardholders/cardholderbrowser.h"
#include "cardholders/cardholderdata.h"
#include "cli/cardsupport.h"
#include "cli/cli.h"
#include "cli/opensite.h"
#include "design/composer.h"
#include "design/templatetables.h"
#include "printing/cardprintcommand.h"
#include "printing/cardprintdevice.h"
#include "printing/issuecaptions.h"
#include "printing/printeracquisition.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace qorid::cli {

namespace {

// Prints into a temporary file beside `path` and puts it in place only once
// the job has ended, so that a failed print leaves no half-written file.
Status printToPdf(const QString &path, QSize cardPixels, const std::function<Status(CardPrintDevice &)> &print)
{
    const QFileInfo target(path);
    QTemporaryFile partial(target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX.part")));
    if (!partial.open())
        return makeError(QStringLiteral("Cannot write %1: %2").arg(path, partial.errorString()));
    partial.close();
    const auto printer = pdfCardPrinter(partial.fileName(), cardPixels);
    PrinterCardDevice device(*printer);
    if (Status printed = print(device); !printed)
        return printed;
    std::error_code error;
    std::filesystem::rename(partial.fileName().toStdString(), target.absoluteFilePath().toStdString(), error);
    if (error)
        return makeError(QStringLiteral("Cannot write %1: %2").arg(path, QString::fromStdString(error.message())));
    partial.setAutoRemove(false);
    return Status::success();
}

int printCardCommand(Session &session, Arguments &args)
{
    const auto staff = args.option(QStringLiteral("staff"));
    const auto templateName = args.option(QStringLiteral("template"));
    const bool encode = args.flag(QStringLiteral("encode"));
    const auto pdf = args.option(QStringLiteral("pdf"));
    const auto printerName = args.option(QStringLiteral("printer"));
    const auto rest = args.finish();
    if (!rest || !rest->isEmpty() || !staff || staff->isEmpty() || pdf.has_value() == printerName.has_value())
        return kExitUsage;
    if ((pdf && pdf->isEmpty()) || (printerName && printerName->isEmpty()))
        return kExitUsage;

    auto site = openSite(session);
    if (!site)
        return session.fail(site.error());
    AppContext &context = *site->context;

    const auto subject = cardSubject(context, *staff, templateName);
    if (!subject)
        return session.fail(subject.error());
    const CardTemplate &tmpl = subject->cardTemplate;

    const TemplateIssueCaptions issues(context.settings());
    CardComposer composer(context, issues);
    const auto print = [&](CardPrintDevice &device) {
        return printCardUnattended(context, composer, device, tmpl, subject->record, encode ? StripeEncoding::On : StripeEncoding::Off);
    };
    Status printed;
    if (pdf) {
        const QSize cardPixels(tmpl.row.integer(tid::ILENGTH), tmpl.row.integer(tid::IHEIGHT));
        printed = printToPdf(*pdf, cardPixels, print);
    } else {
        auto printer = acquireCardPrinter(context.settings(), *printerName);
        if (!printer)
            return session.fail(printer.error());
        PrinterCardDevice device(**printer);
        printed = print(device);
    }
    if (!printed)
        return session.fail(printed.error());
    return kExitOk;
}

} // namespace

void registerPrintCommands(CommandRegistry &registry)
{
    registry.add(
        {{QStringLiteral("print-card")}, QStringLiteral("--staff S [--template NAME] [--encode] (--pdf FILE | --printer NAME)"), printCardCommand});
}

} // namespace qorid::cli
