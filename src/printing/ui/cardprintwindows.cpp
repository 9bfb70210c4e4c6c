/*
 * Runs the card-print commands on this workstation's card printer. Each command first acquires the
 * printer from the settings; if there is none, it shows the notifier's message and stops before
 * any other work. A command with a printer wraps it in a PrinterCardDevice for the printing code.
 * runMainWindowPrint also reads the template and may open the card writer, and
 * runPrintWithIssueRecord hands its status back to the caller.
 */
#include "printing/ui/cardprintwindows.h"

#include "biometrics/ui/proxcardwindows.h"
#include "design/templatestore.h"
#include "frame/ui/waitcursor.h"
#include "printing/cardprintcommand.h"
#include "printing/cardprintdevice.h"
#include "printing/issuecaptions.h"

#include <QPrinter>

namespace qorid {

void runMainWindowPrint(AppContext &context, QWidget *parent, const QString &idName, const CardRecord &record)
{
    Notifier &notifier = context.notifier();
    auto printer = acquireCardPrinter(context.settings());
    if (!printer) {
        notifier.inform(printer.error());
        return;
    }
    const auto tmpl = readCardTemplate(TemplateStore(context), idName);
    if (!tmpl) {
        notifier.inform(tmpl.error());
        return;
    }
    const TemplateIssueCaptions issues(context.settings());
    CardComposer composer(context, issues);
    PrinterCardDevice device(**printer);
    const MainPrintOutcome outcome = printCurrentCard(context, composer, device, *tmpl, record);
    // The card writer window opens only when the print outcome names a proximity card.
    if (outcome.proximityCard)
        openCardWriter(context, parent, cardwriter::CardWriterRequest{*outcome.proximityCard, std::nullopt});
}

void runTemplateTestPrint(AppContext &context, const CardModel &editorCanvas)
{
    auto printer = acquireCardPrinter(context.settings());
    if (!printer) {
        context.notifier().inform(printer.error());
        return;
    }
    PrinterCardDevice device(**printer);
    Status printed;
    {
        WaitCursor wait;
        printed = testPrintCard(device, editorCanvas, context.settings());
    }
    if (!printed)
        context.notifier().inform(printed.error());
}

Status runPrintWithIssueRecord(AppContext &context, PrintCanvas &canvas)
{
    auto printer = acquireCardPrinter(context.settings());
    if (!printer) {
        context.notifier().inform(printer.error());
        // The error is shown here and also returned, so the caller only has to decide what to do
        // next.
        return makeError(printer.error());
    }
    PrinterCardDevice device(**printer);
    return printCardWithIssueRecord(context, device, canvas);
}

} // namespace qorid
