#include "printing/ui/printersetup.h"

#include "frame/notifier.h"
#include "frame/settings.h"

#include <QPrintDialog>
#include <QPrinter>

namespace qorid {

QString describePrinterChoice(const PrinterConfig &config)
{
    if (config.deviceName == kPdfFileOutput)
        return QStringLiteral("Cards print to the PDF file %1.").arg(config.settings.value(QStringLiteral("OutputFile")));
    return QStringLiteral("Cards print on %1.").arg(config.deviceName);
}

std::optional<QString> runPrintSetup(QWidget *parent, const Settings &settings, Notifier &notifier)
{
    // The dialogue starts from what the print commands would use; on a
    // computer without printers it starts from Qt's file printer.
    auto acquired = acquireCardPrinter(settings);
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
    if (const Status written = writePrinterConfig(settings.printerConfigFile(), config); !written) {
        notifier.inform(written.error());
        return std::nullopt;
    }
    return describePrinterChoice(config);
}

} // namespace qorid
