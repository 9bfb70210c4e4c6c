#pragma once
// "Print Setup": the printer set-up dialogue, then the chosen printer saved
// into the printer configuration file.

#include "printing/printerconfig.h"

class QPrinter;
class QWidget;

namespace qorid {

class Notifier;
class Settings;

PrinterConfig printerConfigOf(const QPrinter &printer);
// Puts a saved configuration on a printer (the printer by name when it is
// installed, then its settings).
void applyPrinterConfig(QPrinter &printer, const PrinterConfig &config);

// Shows the dialogue and saves the printer; problems go to the operator.
void runPrintSetup(QWidget *parent, const Settings &settings, Notifier &notifier);

} // namespace qorid
