// The "Units" page of the fingerprint manager: the unit register and the
// settings sent to a unit.

#include "biometrics/fpmanager/fpsettings.h"
#include "biometrics/fpmanager/unitadministration.h"
#include "biometrics/fpmanager/unitsettings.h"
#include "biometrics/ui/fingerprintmanagerwindow.h"
#include "biometrics/ui/unitdialogs.h"
#include "biometrics/ui/unitprogressdialog.h"
#include "frame/appcontext.h"

#include <QTableWidget>

namespace qorid {

namespace {

const QString kOldCaption = QStringLiteral("Tarvex");

} // namespace

void FingerprintManagerWindow::addUnit()
{
    // Starts empty; cancelling adds nothing and reloads nothing.
    const auto details = UnitDetailsDialog::ask(this, UnitDetailsDialog::Purpose::Add, {});
    if (!details)
        return;
    {
        // The busy scope ends before the grids reload.
        BusyScope busy(*this);
        fpmanager::UnitAdministration administration(m_activity, m_registry);
        if (const auto added = administration.addUnit(*details); !added)
            showProblem(added.error());
    }
    // Both grids reload whether or not the add succeeded.
    reloadUnitGrid();
    reloadStaffGridIfShown();
}

void FingerprintManagerWindow::editUnit()
{
    const auto unit = selectedUnit();
    if (!unit)
        return;
    // Pre-filled with the unit's current address, port and name.
    const auto details = UnitDetailsDialog::ask(this, UnitDetailsDialog::Purpose::Edit, {unit->address, unit->port, unit->name});
    if (!details)
        return;
    fpmanager::UnitAdministration administration(m_activity, m_registry);
    if (Status edited = administration.editUnit(*unit, *details); !edited)
        showProblem(edited.error());
    reloadUnitGrid();
    reloadStaffGridIfShown();
}

void FingerprintManagerWindow::deleteUnit()
{
    const auto unit = selectedUnit();
    // The question is asked only when a unit is selected.
    if (!unit || !askWithCaption(this, kOldCaption, QStringLiteral("Are you sure you wish to Delete this Unit")))
        return;
    fpmanager::UnitAdministration administration(m_activity, m_registry);
    if (Status deleted = administration.deleteUnit(*unit); !deleted)
        showProblem(deleted.error());
    reloadUnitGrid();
    reloadStaffGridIfShown();
}

void FingerprintManagerWindow::toggleOnline()
{
    const auto unit = selectedUnit();
    if (!unit)
        return;
    // Sends the opposite of the unit's current active state.
    if (Status changed = fpmanager::UnitAdministration(m_activity, m_registry).setOnline(unit->clockId, !unit->isActive()); !changed)
        showProblem(changed.error());
    reloadUnitGrid();
    reloadStaffGridIfShown();
}

void FingerprintManagerWindow::makeMaster()
{
    const auto unit = selectedUnit();
    if (!unit)
        return;
    // Only a unit that is not yet master needs confirmation, whose question includes how many
    // card-holders are listed. Failing to count aborts before anything changes.
    if (unit->state != fpmanager::UnitState::Master) {
        const auto cardHolders = m_staff.countListedCardHolders();
        if (!cardHolders) {
            showProblem(cardHolders.error());
            return;
        }
        if (!askWithCaption(this, QStringLiteral("QorID"), fpmanager::masterUnitQuestion(unit->name, *cardHolders)))
            return;
    }
    if (Status changed = fpmanager::UnitAdministration(m_activity, m_registry).makeMaster(unit->clockId); !changed)
        showProblem(changed.error());
    reloadUnitGrid();
    reloadStaffGridIfShown();
}

void FingerprintManagerWindow::requestMasterUpload()
{
    // Success and failure both report through the same message call.
    if (Status requested = fpmanager::requestMasterUpload(m_context.settings()); !requested) {
        showProblem(requested.error());
        return;
    }
    showProblem(QStringLiteral("The server will now upload all the Fingerprints."));
}

void FingerprintManagerWindow::changeNetworkSettings()
{
    const auto unit = selectedUnit();
    if (!unit)
        return;
    BusyScope busy(*this);
    // The busy scope starts before the dialog, so it stays on while the dialog is open.
    NetworkSettingsDialog dialog(unit->address, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    fpmanager::UnitAdministration administration(m_activity, m_registry);
    // The unit grid reloads only when the address changed; other results leave it as is.
    if (administration.changeNetworkSettings(unit->clockId, dialog.change()) == fpmanager::NetworkChangeResult::AddressChanged)
        reloadUnitGrid();
}

void FingerprintManagerWindow::setUnitTime()
{
    const auto unit = selectedUnit();
    if (!unit)
        return;
    BusyScope busy(*this);
    fpmanager::UnitSettings settings(m_activity);
    // The result is not used here.
    [[maybe_unused]] const bool set = settings.setClock(unit->address);
}

void FingerprintManagerWindow::switchSleepOff()
{
    const auto unit = selectedUnit();
    if (!unit)
        return;
    BusyScope busy(*this);
    fpmanager::UnitSettings settings(m_activity);
    // On failure, the activity details are shown.
    if (!settings.switchSleepOff(unit->address, fpunit::suffix::kSettingSleepTime))
        m_activity.showDetails();
}

void FingerprintManagerWindow::setUnitPassword()
{
    const auto unit = selectedUnit();
    if (!unit)
        return;
    // Pre-filled with the initial password from settings, with 9999 as the other bound. Cancelling
    // returns before the unit is contacted.
    const auto password = NumberChoiceDialog::ask(this, QStringLiteral("Select Password"), QStringLiteral("Please select a password"),
                                                  fpmanager::initialUnitPassword(m_context.settings()), 9999);
    if (!password)
        return;
    BusyScope busy(*this);
    fpmanager::UnitSettings settings(m_activity);
    [[maybe_unused]] const bool set = settings.setPassword(unit->address, *password);
}

void FingerprintManagerWindow::setMatchQuality()
{
    const auto unit = selectedUnit();
    if (!unit)
        return;
    const auto quality = MatchQualityDialog::ask(this);
    if (!quality)
        return;
    BusyScope busy(*this);
    fpmanager::UnitSettings settings(m_activity);
    [[maybe_unused]] const bool set = settings.setMatchQuality(unit->address, *quality);
}

void FingerprintManagerWindow::setLockDuration()
{
    const auto unit = selectedUnit();
    if (!unit)
        return;
    // The chosen number of seconds goes to setLockDelay unchanged.
    const auto seconds = NumberChoiceDialog::ask(this, QStringLiteral("Select Lock Open Time"), QStringLiteral("Select Lock Open Time"), 1, 10);
    if (!seconds)
        return;
    BusyScope busy(*this);
    fpmanager::UnitSettings settings(m_activity);
    [[maybe_unused]] const bool set = settings.setLockDelay(unit->address, *seconds);
}

void FingerprintManagerWindow::initialiseUnit()
{
    const auto unit = selectedUnit();
    // The wipe confirmation uses the window title as its caption.
    if (!unit || !askWithCaption(this, windowTitle(), QStringLiteral("Are you sure you wish to do this? All infomation on unit will be wiped")))
        return;
    BusyScope busy(*this);
    UnitProgressDialog progress(this);
    fpmanager::UnitSettings settings(m_activity);
    settings.initialise(unit->address, progress);
}

void FingerprintManagerWindow::showUnitInfo()
{
    const auto unit = selectedUnit();
    if (!unit)
        return;
    // Declared outside the block, so the progress dialog closes before the report dialog opens.
    std::optional<QStringList> report;
    {
        BusyScope busy(*this);
        UnitProgressDialog progress(this);
        fpmanager::UnitSettings settings(m_activity);
        report = settings.readReport(unit->address, progress);
    }
    // Without a report nothing is shown.
    if (!report)
        return;
    UnitReportDialog dialog(*report, this);
    dialog.exec();
}

} // namespace qorid
