#include "printing/ui/printersetup.h"

#include "frame/notifier.h"
#include "frame/settings.h"

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace qorid {

PrinterConfig printerConfigOf(const QPrinter &printer)
{
    PrinterConfig config;
    config.deviceName = printer.printerName();
    config.driverName = QStringLiteral("CUPS");
    const QSizeF size = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
    config.settings.insert(QStringLiteral("PageWidthMM"), QString::number(size.width()));
    config.settings.insert(QStringLiteral("PageHeightMM"), QString::number(size.height()));
    config.settings.insert(QStringLiteral("Orientation"),
                           printer.pageLayout().orientation() == QPageLayout::Landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait"));
    config.settings.insert(QStringLiteral("Resolution"), QString::number(printer.resolution()));
    config.settings.insert(QStringLiteral("Colour"), printer.colorMode() == QPrinter::Color ? QStringLiteral("1") : QStringLiteral("0"));
    config.settings.insert(QStringLiteral("Duplex"), QString::number(int(printer.duplex())));
    config.settings.insert(QStringLiteral("Copies"), QString::number(printer.copyCount()));
    return config;
}

void applyPrinterConfig(QPrinter &printer, const PrinterConfig &config)
{
    if (!config.deviceName.isEmpty() && !QPrinterInfo::printerInfo(config.deviceName).isNull())
        printer.setPrinterName(config.deviceName);
    const double width = config.settings.value(QStringLiteral("PageWidthMM")).toDouble();
    const double height = config.settings.value(QStringLiteral("PageHeightMM")).toDouble();
    if (width > 0 && height > 0)
        printer.setPageSize(QPageSize(QSizeF(width, height), QPageSize::Millimeter));
    printer.setPageOrientation(config.settings.value(QStringLiteral("Orientation")) == QLatin1String("Landscape") ? QPageLayout::Landscape
                                                                                                                  : QPageLayout::Portrait);
    if (const int dpi = config.settings.value(QStringLiteral("Resolution")).toInt(); dpi > 0)
        printer.setResolution(dpi);
    printer.setColorMode(config.settings.value(QStringLiteral("Colour")) == QLatin1String("0") ? QPrinter::GrayScale : QPrinter::Color);
    printer.setDuplex(QPrinter::DuplexMode(config.settings.value(QStringLiteral("Duplex")).toInt()));
    if (const int copies = config.settings.value(QStringLiteral("Copies")).toInt(); copies > 0)
        printer.setCopyCount(copies);
}

void runPrintSetup(QWidget *parent, const Settings &settings, Notifier &notifier)
{
    QPrinter printer;
    if (const auto saved = readPrinterConfig(settings.printerConfigFile()))
        applyPrinterConfig(printer, *saved);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    dialog.exec(); // the answer is not used: the printer as it stands is saved
    if (const Status written = writePrinterConfig(settings.printerConfigFile(), printerConfigOf(printer)); !written)
        notifier.inform(written.error());
}

} // namespace qorid
