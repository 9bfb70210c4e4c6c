// The main window's group commands, the Access import and the HR feed: the
// "&Group" entries of "&View", and "Import from Access" and "HR Feed…" of
// "&File".

#include "app/mainwindow.h"
#include "cardholders/ui/accessimportwindow.h"
#include "cardholders/ui/groupdialogs.h"
#include "cardholders/ui/groupmaintenancedialog.h"
#include "cardholders/ui/hrfeedwindow.h"
#include "frame/appcontext.h"
#include "frame/ui/waitcursor.h"

#include <QLabel>

namespace qorid {

void MainWindow::addToGroup()
{
    const QString staffNumber = m_browser->currentStaffNumber();
    if (staffNumber.isEmpty())
        return;
    const auto groups = m_groups->groupsToJoin(staffNumber);
    if (!groups) {
        m_context.notifier().inform(groups.error());
        return;
    }
    GroupChoiceDialog dialog(m_context, this);
    dialog.setGroups(*groups);
    dialog.setPrompt(m_context.messages().text(820) + QLatin1Char(' ') + staffNumber + QLatin1Char(' ') + m_context.messages().text(821));
    if (dialog.exec() != QDialog::Accepted)
        return;
    WaitCursor wait;
    report(m_groups->addMember(dialog.chosenGroup(), staffNumber));
}

void MainWindow::removeFromGroup()
{
    const QString staffNumber = m_browser->currentStaffNumber();
    if (staffNumber.isEmpty())
        return;
    const auto groups = m_groups->groupsToLeave(staffNumber);
    if (!groups) {
        m_context.notifier().inform(groups.error());
        return;
    }
    GroupChoiceDialog dialog(m_context, this);
    dialog.setGroups(*groups);
    dialog.setPrompt(m_context.messages().text(823) + QLatin1Char(' ') + staffNumber + QLatin1Char(' ') + m_context.messages().text(822));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString group = dialog.chosenGroup();
    {
        WaitCursor wait;
        report(m_groups->removeMember(group, staffNumber));
    }
    // The list filtered by that group no longer holds the card-holder.
    if (group == m_browser->currentGroup())
        applyGroup(group);
}

void MainWindow::selectGroup()
{
    GroupSelectDialog dialog(m_context, *m_groups, this);
    dialog.setNewGroupVisible(false);
    if (!dialog.reload() || dialog.exec() != QDialog::Accepted)
        return;
    applyGroup(dialog.chosenGroup());
}

void MainWindow::applyGroup(const QString &group)
{
    WaitCursor wait;
    report(m_browser->selectGroup(group));
    updateCountPanel();
    m_pnlGroup->setText(QStringLiteral("Group : ") + group);
    rebuildCardView();
}

void MainWindow::maintainGroups()
{
    GroupMaintenanceDialog dialog(m_context, *m_groups, this);
    dialog.exec();
    // Members may have come or gone from the group the list shows.
    if (!m_browser->currentGroup().isEmpty())
        applyGroup(m_browser->currentGroup());
}

void MainWindow::showGroupMembership()
{
    const QString staffNumber = m_browser->currentStaffNumber();
    if (staffNumber.isEmpty())
        return;
    GroupMembershipDialog dialog(m_context, *m_groups, this);
    if (dialog.load(staffNumber, m_browser->currentRecord().value(QStringLiteral("PostName")).toString()))
        dialog.exec();
}

void MainWindow::importFromAccess()
{
    AccessImportWindow window(m_context, this);
    if (window.exec() == QDialog::Accepted)
        showChangedCardHolders();
}

void MainWindow::openHrFeed()
{
    HrFeedWindow window(m_context, this);
    if (window.exec() == QDialog::Accepted)
        showChangedCardHolders();
}

// After an import or a feed: the list, its classifications, its count and
// the card are read again.
void MainWindow::showChangedCardHolders()
{
    WaitCursor wait;
    report(m_browser->reopen());
    buildClassificationMenu();
    updateCountPanel();
    rebuildCardView();
}

} // namespace qorid
