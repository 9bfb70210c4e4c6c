#pragma once
// "Print Setup": the printer set-up dialogue, then the chosen printer saved
// into the printer configuration file.

#include "printing/printeracquisition.h"

class QWidget;

namespace qorid {

class Notifier;
class Settings;

// Shows the dialogue on the printer cards are printed on now and saves the
// printer; problems go to the operator.
void runPrintSetup(QWidget *parent, const Settings &settings, Notifier &notifier);

} // namespace qorid
