#pragma once
// "Print Setup": the printer set-up dialogue, then the chosen printer saved
// into the printer configuration file.

#include "printing/printeracquisition.h"

#include <optional>

class QWidget;

namespace qorid {

class AppContext;

// Shows the dialogue on the printer cards are printed on now and saves the
// choice: a printer of the print service or a PDF file, which the next print
// then uses. Returns what cards print on from now on (for the caller's status
// line); problems go to the operator and give nothing. A role that may not
// print cards is refused before the dialogue shows.
std::optional<QString> runPrintSetup(QWidget *parent, AppContext &context);

// The operator's words for a saved choice: "Cards print on Office." or
// "Cards print to the PDF file /tmp/cards.pdf."
QString describePrinterChoice(const PrinterConfig &config);

} // namespace qorid
