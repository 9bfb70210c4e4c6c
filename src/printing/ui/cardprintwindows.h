#pragma once
// The card-printing commands as the windows run them: on the printer of
// this workstation, with message boxes for their questions and the card
// writer window after printing when the operator asks for it.

#include "design/composer.h"
#include "printing/cardprint.h"
#include "printing/printeracquisition.h"

class QWidget;

namespace qorid {

// The main window's print command for the card-holder of `record` with the
// template `idName`. Without a printer it says so before asking anything.
void runMainWindowPrint(AppContext &context, QWidget *parent, const QString &idName, const CardRecord &record);

// The template editor's "Print": a test print of the editor's canvas, with
// the hourglass meanwhile. Errors are shown to the operator.
void runTemplateTestPrint(AppContext &context, const CardModel &editorCanvas);

// The print preview's "&Print" (and each card of a batch): print with an
// issue record on the default printer. Errors are shown to the operator
// and returned.
Status runPrintWithIssueRecord(AppContext &context, PrintCanvas &canvas);

} // namespace qorid
