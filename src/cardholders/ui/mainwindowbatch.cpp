// The main window's batch print commands.

#include "cardholders/ui/mainwindow.h"

#include "frame/ui/waitcursor.h"
#include "printing/ui/batchprintwindow.h"

namespace qorid {

void MainWindow::printGroup()
{
    runBatchPrintWindow(m_context, this, BatchWindowMode::Database, m_currentTemplate);
    restoreAfterBatchWindow();
}

void MainWindow::loadImport()
{
    runBatchPrintWindow(m_context, this, BatchWindowMode::Folder, m_currentTemplate);
    restoreAfterBatchWindow();
}

// The batch window switches the card-holder connection to the database it
// lists; a database or template chosen there does not outlive it.
void MainWindow::restoreAfterBatchWindow()
{
    WaitCursor wait;
    m_browser->close();
    if (m_databases.connectCurrent())
        report(m_browser->reopen());
    updateCountPanel();
    rebuildCardView();
}

} // namespace qorid
