#include "printing/ui/printersetup.h"

#include "frame/notifier.h"
#include "frame/settings.h"

#include <QPrintDialog>
#include <QPrinter>

namespace qorid {

void runPrintSetup(QWidget *parent, const Settings &settings, Notifier &notifier)
{
    // The dialogue starts from what the print commands would use; on a
    // computer without printers it starts from Qt's file printer.
    auto acquired = acquireCardPrinter(settings);
    const std::unique_ptr<QPrinter> printer = acquired ? std::move(acquired).value() : std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), parent);
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    dialog.exec(); // the answer is not used: the printer as it stands is saved
    if (const Status written = writePrinterConfig(settings.printerConfigFile(), printerConfigOf(*printer)); !written)
        notifier.inform(written.error());
}

} // namespace qorid
