#pragma once
// The printer a card is printed on, set up as "Print Setup" saved it: the
// one place where the windows' print commands and qoridctl get their
// printer.
//
// Without a printer name it is the printer of the printer configuration
// file while that printer is installed, else the system's default printer.
// With a name it is that installed printer. Either way the saved settings
// (page size, orientation, resolution, colour, duplex, copies) are put on
// the printer when the configuration file was saved for it: the settings of
// one printer's driver do not fit another's.

#include "frame/settings.h"
#include "platform/result.h"
#include "printing/printerconfig.h"

#include <memory>

class QPrinter;

namespace qorid {

class AppContext;

inline const QString kNoDefaultPrinter = QStringLiteral("There is no default printer. Choose a printer with Print Setup and print again.");
// The name under which Print Setup saves the choice of a PDF file instead of
// a printer (the file's name goes into the saved settings). qoridctl's
// --printer takes it too, for the file Print Setup chose.
inline const QString kPdfFileOutput = QStringLiteral("Print to File (PDF)");

// The printers of this computer.
class PrinterCatalogue {
public:
    virtual ~PrinterCatalogue() = default;

    // The installed printer `name`; nullptr when there is none by that name.
    virtual std::unique_ptr<QPrinter> installed(const QString &name) const = 0;
    // The system's default printer; nullptr when there is none.
    virtual std::unique_ptr<QPrinter> systemDefault() const = 0;
};

// The printers the system's print service offers, at their full resolution.
const PrinterCatalogue &installedPrinters();

// The configuration "Print Setup" saves for `printer`: a printer of the
// print service, or a PDF file (kPdfFileOutput with the file's name).
PrinterConfig printerConfigOf(const QPrinter &printer);
// Saves `config` as the printer cards print on from now on, for the user's
// workstation: a choice of printer belongs to whoever may print cards, and
// the logged-in user's role is checked first (nothing written on refusal).
Status saveCardPrinter(AppContext &context, const PrinterConfig &config);

// Puts the saved settings of `config` on `printer` (not the printer name).
void applyPrinterSettings(QPrinter &printer, const PrinterConfig &config);

// The printer to print cards on: `printerName` when given, otherwise the
// saved or the default printer (see above). An error when there is none:
// kNoDefaultPrinter, or that no printer bears the name.
Result<std::unique_ptr<QPrinter>> acquireCardPrinter(const Settings &settings, const QString &printerName = {},
                                                     const PrinterCatalogue &printers = installedPrinters());

} // namespace qorid
