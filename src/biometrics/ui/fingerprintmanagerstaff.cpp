// The "Staff" page of the fingerprint manager: the card-holders' templates
// and access on the units.

#include "biometrics/fpmanager/fpsettings.h"
#include "biometrics/fpmanager/templatebackup.h"
#include "biometrics/ui/fingerprintmanagerwindow.h"
#include "biometrics/ui/staffgridmodel.h"
#include "biometrics/ui/unitchoicedialog.h"
#include "biometrics/ui/unitdialogs.h"
#include "biometrics/ui/unitprogressdialog.h"
#include "frame/appcontext.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace qorid {

// The caption names the next action, then widths are applied for the new state.
void FingerprintManagerWindow::toggleFingerprintColumns()
{
    m_fingerprintsShown = !m_fingerprintsShown;
    button(QStringLiteral("cmdShowFingerprints"))
        ->setText(m_fingerprintsShown ? QStringLiteral("Hide Fingerprints") : QStringLiteral("Show Fingerprints"));
    applyFingerprintColumnWidths();
}

void FingerprintManagerWindow::toggleSelection()
{
    QPushButton *toggle = button(QStringLiteral("cmdSelectAll"));
    // The caption itself holds the state: "Select All" means every row becomes selected, and any
    // other text deselects all. The flags live in m_grid, so refresh tells the view afterwards.
    const bool select = toggle->text() == QLatin1String("Select All");
    for (fpmanager::StaffRow &row : m_grid.rows)
        row.selected = select;
    toggle->setText(select ? QStringLiteral("Deselect All") : QStringLiteral("Select All"));
    m_model->refresh();
}

std::optional<std::vector<fpmanager::UnitChoice>> FingerprintManagerWindow::chooseUnits(UnitChoiceDialog::Form form)
{
    // Returns nullopt with a message when no unit is online; otherwise it returns whatever the
    // dialog gives.
    auto units = activeUnits();
    if (units.empty()) {
        showProblem(QStringLiteral("There is no fingerprint unit online"));
        return std::nullopt;
    }
    return UnitChoiceDialog::ask(this, form, std::move(units));
}

bool FingerprintManagerWindow::prepareTransfer(fpmanager::FingerprintTransfer &transfer)
{
    // A failure to read the PINs stops the transfer with a message. Otherwise the PINs go to the
    // transfer along with the default unit PIN from settings.
    auto pins = m_staff.pins();
    if (!pins) {
        showProblem(pins.error());
        return false;
    }
    transfer.setPins(std::move(*pins), fpmanager::defaultUnitPin(m_context.settings()));
    return true;
}

void FingerprintManagerWindow::sendAllStaffFingerprints()
{
    // The busy scope covers the whole method, including the unit dialog.
    BusyScope busy(*this);
    const auto units = chooseUnits(UnitChoiceDialog::Form::SeveralUnits);
    if (!units)
        return;
    fpmanager::FingerprintTransfer transfer(m_activity, m_grid);
    if (!prepareTransfer(transfer))
        return;
    // Only a full send reuses the former unit identifiers, and only after the PINs are set.
    transfer.useFormerUnitIds(m_staff);
    UnitProgressDialog progress(this);
    // The outcomes are not used; the grid is refreshed regardless.
    [[maybe_unused]] const auto outcomes = transfer.download(*units, progress);
    m_model->refresh();
}

void FingerprintManagerWindow::sendSelectedFingerprints()
{
    BusyScope busy(*this);
    const auto units = chooseUnits(UnitChoiceDialog::Form::SeveralUnits);
    fpmanager::FingerprintTransfer transfer(m_activity, m_grid);
    // Enrolment runs only when units were chosen and the PINs could be read.
    if (units && prepareTransfer(transfer)) {
        UnitProgressDialog progress(this);
        [[maybe_unused]] const auto outcomes = transfer.enrolSelected(*units, progress);
    }
    // The marks go whatever happened, as after a completed send.
    for (fpmanager::StaffRow &row : m_grid.rows)
        row.selected = false;
    m_model->refresh();
}

void FingerprintManagerWindow::getAllFingerprints() { collectFingerprints(fpmanager::CollectScope::AllRows); }

void FingerprintManagerWindow::getSelectedFingerprints() { collectFingerprints(fpmanager::CollectScope::SelectedRows); }

void FingerprintManagerWindow::collectFingerprints(fpmanager::CollectScope scope)
{
    // Declared outside the block, so the busy scope and progress dialog end before the grid
    // reloads.
    fpmanager::CollectOutcome outcome;
    {
        BusyScope busy(*this);
        const auto units = chooseUnits(UnitChoiceDialog::Form::OneUnit);
        if (!units || units->empty())
            return;
        fpmanager::FingerprintTransfer transfer(m_activity, m_grid);
        UnitProgressDialog progress(this);
        // Only the first chosen unit is read.
        outcome = transfer.collect(units->front(), scope, m_staff, progress);
    }
    // New templates lost their access rows: the grid shows it at once, so
    // no later download sends the old access.
    if (outcome.rowsStored > 0)
        reloadStaffGrid();
    else
        m_model->refresh();
}

void FingerprintManagerWindow::setIdNumber()
{
    const auto row = currentStaffRow();
    if (!row)
        return;
    QInputDialog input(this);
    input.setObjectName(QStringLiteral("dlgNewIdNum"));
    input.setWindowTitle(QStringLiteral("New ID Num"));
    input.setLabelText(QStringLiteral("Please Enter an ID Num"));
    // Pre-filled with the row's current unit identifier.
    input.setTextValue(m_grid.rows[*row].unitId);
    if (input.exec() != QDialog::Accepted)
        return;
    // The grid refreshes whether or not setting the identifier succeeded.
    if (Status set = m_staff.setUnitId(m_grid, *row, input.textValue()); !set)
        showProblem(set.error());
    m_model->refresh();
}

void FingerprintManagerWindow::removeFingerprints()
{
    const auto row = currentStaffRow();
    // Without a current row no question is asked.
    if (!row || !askWithCaption(this, QString(), fpmanager::removeFingerprintsQuestion(m_grid.rows[*row])))
        return;
    if (Status removed = m_staff.removeFingerprints(m_grid, *row); !removed)
        showProblem(removed.error());
    m_model->refresh();
}

void FingerprintManagerWindow::showAllCardHolders()
{
    // Starts from a default filter, so every earlier criterion is dropped before everyone is
    // listed.
    m_filter = fpmanager::StaffFilter{};
    m_filter.everyone = true;
    reloadStaffGrid();
}

void FingerprintManagerWindow::backupTemplates()
{
    BusyScope busy(*this);
    UnitProgressDialog progress(this);
    const auto written = fpmanager::backupStaffTemplates(m_context.settings(), m_grid, progress);
    // A single message either way: the backup summary or the error.
    showProblem(written ? fpmanager::staffBackupMessage(*written) : written.error());
}

void FingerprintManagerWindow::restoreTemplate()
{
    const auto folder = fpmanager::fingerprintFolder(m_context.settings());
    // With a known folder the dialog opens in its "fp/" subfolder, joined without a separator, so
    // the folder must already end with one.
    QFileDialog dialog(this, QStringLiteral("Restore"), folder ? *folder + QStringLiteral("fp/") : QString(),
                       QStringLiteral("Fingerprint (*.anv);;All files (*)"));
    dialog.setObjectName(QStringLiteral("dlgRestore"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("anv"));
    // Cancel or an empty selection ends here; only the first selected file is restored.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    if (Status restored = m_staff.restoreFromFile(m_grid, dialog.selectedFiles().front()); !restored)
        showProblem(restored.error());
    m_model->refresh();
}

void FingerprintManagerWindow::compareUnit()
{
    // Declared outside the block, so the progress dialog closes before the results are shown.
    std::optional<fpmanager::ComparisonReport> report;
    {
        BusyScope busy(*this);
        const auto units = chooseUnits(UnitChoiceDialog::Form::OneUnit);
        if (!units || units->empty())
            return;
        // Old results are cleared only after a unit is chosen, so cancelling keeps the previous
        // report.
        m_findings->clear();
        m_problems->clear();
        fpmanager::FingerprintTransfer transfer(m_activity, m_grid);
        UnitProgressDialog progress(this);
        report = transfer.compare(units->front(), progress);
    }
    m_model->refresh();
    // Without a report the panes stay empty and the page is not switched.
    if (!report)
        return;
    m_findings->setPlainText(report->findings.join(QLatin1Char('\n')));
    m_problems->setPlainText(report->problems.join(QLatin1Char('\n')));
    showPage(QStringLiteral("tbsReport"));
}

} // namespace qorid
