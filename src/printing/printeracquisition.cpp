/*
 * Picks the QPrinter that cards are printed on, and converts a QPrinter's page and output choices
 * to and from a saved PrinterConfig. acquireCardPrinter reads the configuration file once and
 * tries, in order, a printer the caller names, the PDF file chosen in Print Setup, the saved
 * printer if it is still installed, and last the system default. Saved settings are applied only
 * to the printer they were saved for; the default gets none. Printers come from a
 * PrinterCatalogue, normally the single SystemPrinters instance that installedPrinters returns.
 */
#include "printing/printeracquisition.h"

#include "frame/appcontext.h"
#include "frame/userrights.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

namespace qorid {

namespace {

class SystemPrinters final : public PrinterCatalogue {
public:
    std::unique_ptr<QPrinter> installed(const QString &name) const override { return printerFor(QPrinterInfo::printerInfo(name)); }
    std::unique_ptr<QPrinter> systemDefault() const override { return printerFor(QPrinterInfo::defaultPrinter()); }

private:
    // A null QPrinterInfo, as for an unknown name or no default printer, becomes nullptr, which
    // the callers turn into an error; otherwise the printer opens at HighResolution.
    static std::unique_ptr<QPrinter> printerFor(const QPrinterInfo &info)
    {
        if (info.isNull())
            return nullptr;
        return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
};

// Whether the configuration file was saved for the printer `name`. The file
// keeps the first 32 bytes of a name, and print services compare printer
// names without regard to case.
bool savedFor(const PrinterConfig &config, const QString &name)
{
    // An empty saved name never matches, not even an empty `name`.
    return !config.deviceName.isEmpty() && config.deviceName.compare(storedPrinterName(name), Qt::CaseInsensitive) == 0;
}

// The saved configuration; none before the first Print Setup, and none when
// the file holds no printer (Print Setup creates it empty before writing).
std::optional<PrinterConfig> savedConfig(const Settings &settings)
{
    auto saved = readPrinterConfig(settings.printerConfigFile());
    if (!saved || saved->deviceName.isEmpty())
        return std::nullopt;
    return std::move(saved).value();
}

const QString kFileDriver = QStringLiteral("PDF");
const QString kOutputFileKey = QStringLiteral("OutputFile");

// Both device and driver must match, as printerConfigOf writes them for Qt's PDF output.
bool isFileOutput(const PrinterConfig &config) { return config.deviceName == kPdfFileOutput && config.driverName == kFileDriver; }

// The PDF file Print Setup chose, with the page set up there.
Result<std::unique_ptr<QPrinter>> fileOutput(const PrinterConfig &config)
{
    // The file name is kept in the settings under OutputFile; without it there is nothing to write
    // to.
    const QString fileName = config.settings.value(kOutputFileKey);
    if (fileName.isEmpty())
        return makeError(QStringLiteral("Print Setup chose a PDF file but no file name. Choose the file with Print Setup and print again."));
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(fileName);
    applyPrinterSettings(*printer, config);
    return printer;
}

Result<std::unique_ptr<QPrinter>> namedPrinter(const QString &name, const std::optional<PrinterConfig> &saved, const PrinterCatalogue &printers)
{
    // The PDF entry is matched ignoring case and comes only from a saved PDF configuration, never
    // from the catalogue.
    if (name.compare(kPdfFileOutput, Qt::CaseInsensitive) == 0) {
        if (!saved || !isFileOutput(*saved))
            return makeError(QStringLiteral("Print Setup has not chosen a PDF file. Choose \"%1\" with Print Setup first.").arg(kPdfFileOutput));
        return fileOutput(*saved);
    }
    auto printer = printers.installed(name);
    if (!printer)
        return makeError(QStringLiteral("There is no printer named \"%1\".").arg(name));
    // Settings saved for another printer are left off, so the named printer keeps its own
    // defaults.
    if (saved && savedFor(*saved, name))
        applyPrinterSettings(*printer, *saved);
    return printer;
}

} // namespace

const PrinterCatalogue &installedPrinters()
{
    // One instance for the whole program, built on first use.
    static const SystemPrinters printers;
    return printers;
}

Status saveCardPrinter(AppContext &context, const PrinterConfig &config)
{
    if (Status allowed = mayPrintCards(context); !allowed)
        return allowed;
    return writePrinterConfig(context.settings().printerConfigFile(), config);
}

PrinterConfig printerConfigOf(const QPrinter &printer)
{
    PrinterConfig config;
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.printerName().isEmpty()) {
        // Qt's own PDF output: no printer of the print service, a file.
        config.deviceName = kPdfFileOutput;
        config.driverName = kFileDriver;
        config.port = QStringLiteral("FILE:");
        config.settings.insert(kOutputFileKey, printer.outputFileName());
    } else {
        config.deviceName = printer.printerName();
        config.driverName = QStringLiteral("CUPS");
    }
    // Settings are kept as text and read back by applyPrinterSettings under the same keys.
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

void applyPrinterSettings(QPrinter &printer, const PrinterConfig &config)
{
    // A missing or zero size, resolution or copy count leaves the printer's own value. A missing
    // Orientation gives Portrait, a missing Colour gives colour (only "0" means greyscale), and a
    // missing Duplex reads as 0, QPrinter::DuplexNone.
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

Result<std::unique_ptr<QPrinter>> acquireCardPrinter(const Settings &settings, const QString &printerName, const PrinterCatalogue &printers)
{
    const std::optional<PrinterConfig> saved = savedConfig(settings);
    // A printer name from the caller overrides everything saved.
    if (!printerName.isEmpty())
        return namedPrinter(printerName, saved, printers);
    if (saved && isFileOutput(*saved))
        return fileOutput(*saved);
    if (saved) {
        // A saved printer no longer installed falls through to the system default, which gets none
        // of the saved settings.
        if (auto printer = printers.installed(saved->deviceName)) {
            applyPrinterSettings(*printer, *saved);
            return printer;
        }
    }
    auto printer = printers.systemDefault();
    if (!printer)
        return makeError(kNoDefaultPrinter);
    return printer;
}

} // namespace qorid
