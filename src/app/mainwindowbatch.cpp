// The main window's batch print commands.

#include "app/mainwindow.h"

#include "frame/ui/waitcursor.h"
#include "printing/ui/batchprintwindow.h"

namespace qorid {

void MainWindow::printGroup()
{
    const QString shown = m_browser->currentStaffNumber();
    runBatchPrintWindow(m_context, this, BatchWindowMode::Database, m_currentTemplate);
    restoreAfterBatchWindow(shown);
}

void MainWindow::loadImport()
{
    const QString shown = m_browser->currentStaffNumber();
    runBatchPrintWindow(m_context, this, BatchWindowMode::Folder, m_currentTemplate);
    restoreAfterBatchWindow(shown);
}

// The batch window switches the card-holder connection to the database it
// lists; a database, template or card-holder chosen there does not outlive
// it: the window returns to the card-holder it showed before.
void MainWindow::restoreAfterBatchWindow(const QString &shownStaffNumber)
{
    WaitCursor wait;
    m_browser->close();
    if (m_databases.connectCurrent()) {
        report(m_browser->reopen());
        if (!shownStaffNumber.isEmpty())
            report(m_browser->moveToStaffNumber(shownStaffNumber));
    }
    updateCountPanel();
    rebuildCardView();
}

} // namespace qorid
