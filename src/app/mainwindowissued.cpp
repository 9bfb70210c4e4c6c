// The main window's "&Issued report": the issued-cards report window.

#include "app/mainwindow.h"
#include "printing/ui/issuedreportwindow.h"

namespace qorid {

void MainWindow::openIssuedReport() { showIssuedReport(m_context, this); }

} // namespace qorid
