#include "printing/ui/printersetup.h"

#include "frame/appcontext.h"
#include "frame/notifier.h"
#include "frame/userrights.h"

#include <QPrintDialog>
#include <QPrinter>

namespace qorid {

QString describePrinterChoice(const PrinterConfig &config)
{
    if (config.deviceName == kPdfFileOutput)
        return QStringLiteral("Cards print to the PDF file %1.").arg(config.settings.value(QStringLiteral("OutputFile")));
    return QStringLiteral("Cards print on %1.").arg(config.deviceName);
}

std::optional<QString> runPrintSetup(QWidget *parent, AppContext &context)
{
    // Saving checks the right again; asking first spares the operator a
    // dialogue whose choice could not be kept.
    if (Status allowed = mayPrintCards(context); !allowed) {
        context.notifier().inform(allowed.error());
        return std::nullopt;
    }
    // The dialogue starts from what the print commands would use; on a
    // computer without printers it starts from Qt's file printer.
    auto acquired = acquireCardPrinter(context.settings());
    const bool hadPrinter = acquired.ok();
    const std::unique_ptr<QPrinter> printer = hadPrinter ? std::move(acquired).value() : std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), parent);
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    // The printer as it stands is saved whatever the answer, except when
    // nothing was chosen at all: a cancelled first set-up saves no empty
    // choice that the next print would trip over.
    if (dialog.exec() != QDialog::Accepted && !hadPrinter)
        return std::nullopt;
    const PrinterConfig config = printerConfigOf(*printer);
    if (const Status saved = saveCardPrinter(context, config); !saved) {
        context.notifier().inform(saved.error());
        return std::nullopt;
    }
    return describePrinterChoice(config);
}

} // namespace qorid
