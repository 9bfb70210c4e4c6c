/*
 * Builds the fingerprint manager dialog: a tab widget with Units, Staff, Details and Report pages
 * above a four-panel status bar, where the mode decides whether Units or Staff is the only visible
 * working page. Construction only builds widgets and ensures the fingerprint tables exist. Data is
 * loaded on the first show, which fills m_units from the registry before the staff grid is loaded,
 * because that load takes the unit list. BusyScope couples m_busy with disabled pages, and reject
 * and closeEvent refuse to close while it is set. Signals from UnitActivity and its links feed
 * status panel 1 and the reply box.
 */
#include "biometrics/ui/fingerprintmanagerwindow.h"

#include "biometrics/fpmanager/fingerprinttables.h"
#include "biometrics/fpmanager/fpsettings.h"
#include "biometrics/ui/staffgridmodel.h"
#include "frame/appcontext.h"
#include "frame/formtranslations.h"
#include "frame/ui/formtranslator.h"
#include "frame/ui/rolecommands.h"
#include "frame/ui/waitcursor.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qorid {

namespace {

// Fixed pixel widths that applyFingerprintColumnWidths gives to the per-unit access columns, the
// two finger columns and the on-clock column of the staff grid.
constexpr int kUnitColumnWidth = 100;
constexpr int kFingerprintColumnWidth = 100;
constexpr int kOnClockWidth = 100;
// The reply box shows the start of long replies (a template is binary).
constexpr qsizetype kShownReply = 16 * 1024;

// Object names that page() looks up with findChild, so each must match the setObjectName call in
// its build method, or page() returns null.
const QString kUnitsPage = QStringLiteral("tbsUnits");
const QString kStaffPage = QStringLiteral("tbsStaff");
const QString kDetailsPage = QStringLiteral("tbsDetails");
const QString kReportPage = QStringLiteral("tbsReport");

// Column order of the unit grid; it must match the header labels in buildUnitsPage and the cells
// array in reloadUnitGrid. selectedUnit reads the unit number through UnitNumberColumn.
enum UnitGridColumn {
    UnitNumberColumn = 0,
    AddressColumn,
    PortColumn,
    NameColumn,
    OnlineColumn
};

} // namespace

// Sets the busy flag and disables the whole tab widget, so no page button can start another
// operation until the scope ends.
FingerprintManagerWindow::BusyScope::BusyScope(FingerprintManagerWindow &window) : m_window(window)
{
    m_window.m_busy = true;
    m_window.m_pages->setEnabled(false);
}

// Re-enables the pages and clears the flag, so reject and closeEvent let the dialog close again.
FingerprintManagerWindow::BusyScope::~BusyScope()
{
    m_window.m_pages->setEnabled(true);
    m_window.m_busy = false;
}

// m_registry works on the GlobalIDHR connection. m_pages is created in the initialiser list
// because page() and the tab calls below depend on it.
FingerprintManagerWindow::FingerprintManagerWindow(AppContext &context, Mode mode, QWidget *parent)
    : QDialog(parent), m_context(context), m_mode(mode), m_activity(context), m_registry(context.global().connection(ConnectionId::GlobalIDHR)),
      m_staff(context), m_pages(new QTabWidget(this))
{
    setObjectName(QStringLiteral("frmFPManager"));
    setWindowTitle(QStringLiteral("Biometric Units"));
    // Read before buildStaffPage runs, because that method uses the flag to show or hide the two
    // Get Fingerprints buttons.
    m_viewFingerprintCollection = fpmanager::viewFingerprintCollection(context.settings());
    m_pages->setObjectName(QStringLiteral("pgcMain"));
    m_pages->addTab(buildUnitsPage(), QStringLiteral("Units"));
    m_pages->addTab(buildStaffPage(), QStringLiteral("Staff"));
    m_pages->addTab(buildDetailsPage(), QStringLiteral("Details"));
    m_pages->addTab(buildReportPage(), QStringLiteral("Report"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(buildStatusBar());

    // Details and Report start hidden. detailsWanted reveals Details, and showPage reveals any
    // page when it is needed.
    m_pages->setTabVisible(m_pages->indexOf(page(kDetailsPage)), false);
    m_pages->setTabVisible(m_pages->indexOf(page(kReportPage)), false);
    // Staff is the default page. Units mode switches to Units and hides Staff, and Staff mode
    // hides Units.
    m_pages->setCurrentWidget(page(kStaffPage));
    if (m_mode == Mode::Units) {
        m_pages->setCurrentWidget(page(kUnitsPage));
        m_pages->setTabVisible(m_pages->indexOf(page(kStaffPage)), false);
    } else {
        m_pages->setTabVisible(m_pages->indexOf(page(kUnitsPage)), false);
        // Staff mode presets the filter's classification from the settings. A later setStaffFilter
        // call replaces the whole filter.
        m_filter.classification = context.settings().currentClassification();
    }
    // Must run after the pages are built, because the connections target m_replyBox and
    // m_panels[0].
    watchLinks();
    // Only the listed command buttons are passed with the BiometricUnits right. cmdUnitInfo,
    // cmdShowFingerprints, cmdSelectAll, cmdShowAll and the Exit buttons are not in the list.
    hideCommandsWithout(context, Right::BiometricUnits, *this,
                        {QStringLiteral("cmdAdd"),
                         QStringLiteral("cmdEdit"),
                         QStringLiteral("cmdDelete"),
                         QStringLiteral("cmdOnline"),
                         QStringLiteral("cmdMaster"),
                         QStringLiteral("cmdUpdateFromMaster"),
                         QStringLiteral("cmdNetwork"),
                         QStringLiteral("cmdSetTime"),
                         QStringLiteral("cmdSleepOff"),
                         QStringLiteral("cmdSetPassword"),
                         QStringLiteral("cmdSetMatch"),
                         QStringLiteral("cmdLockDuration"),
                         QStringLiteral("cmdInitialise"),
                         QStringLiteral("cmdSendAll"),
                         QStringLiteral("cmdSendSelected"),
                         QStringLiteral("cmdGetAll"),
                         QStringLiteral("cmdGetSelected"),
                         QStringLiteral("cmdSetID"),
                         QStringLiteral("cmdRemoveFingerprints"),
                         QStringLiteral("cmdBackup"),
                         QStringLiteral("cmdRestore"),
                         QStringLiteral("cmdCompare")});
    resize(900, 560);

    // Both connections are passed. A failure is reported, but the window is still built and
    // usable.
    const Status tables = fpmanager::ensureFingerprintTables(context.global().connection(ConnectionId::EmployeeID),
                                                             context.global().connection(ConnectionId::GlobalIDHR));
    if (!tables)
        context.notifier().reportError(tables.error());
}

FingerprintManagerWindow::~FingerprintManagerWindow() = default;

// Replaces the whole filter with its third field false. Before the first show it only stores the
// filter, and prepareOnFirstShow loads with it. After that it reloads at once if the Staff page is
// visible.
void FingerprintManagerWindow::setStaffFilter(const QString &classification, std::optional<SqlQuery> cardHolderQuery)
{
    m_filter = fpmanager::StaffFilter{classification, std::move(cardHolderQuery), false};
    if (m_prepared)
        reloadStaffGridIfShown();
}

QWidget *FingerprintManagerWindow::page(const QString &objectName) const { return m_pages->findChild<QWidget *>(objectName); }

bool FingerprintManagerWindow::isPageShown(const QString &objectName) const { return m_pages->isTabVisible(m_pages->indexOf(page(objectName))); }

QPushButton *FingerprintManagerWindow::button(const QString &objectName) const { return findChild<QPushButton *>(objectName); }

// Panels are numbered from 1: statusPanel(1) is m_panels[0], the connection status. 0 or 5 give
// nullptr.
QLabel *FingerprintManagerWindow::statusPanel(int panel) const { return panel >= 1 && panel <= 4 ? m_panels[panel - 1] : nullptr; }

// autoDefault is cleared because QDialog otherwise lets Enter press a push button. The handler
// takes no arguments, so the clicked(bool) value is dropped.
QPushButton *FingerprintManagerWindow::addButton(QWidget *owner, QBoxLayout *column, const char *objectName, const QString &caption,
                                                 void (FingerprintManagerWindow::*handler)())
{
    auto *button = new QPushButton(caption, owner);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setAutoDefault(false);
    column->addWidget(button);
    connect(button, &QPushButton::clicked, this, handler);
    return button;
}

QWidget *FingerprintManagerWindow::buildUnitsPage()
{
    auto *units = new QWidget;
    units->setObjectName(kUnitsPage);
    // Five columns, in UnitGridColumn order.
    m_unitGrid = new QTableWidget(0, 5, units);
    m_unitGrid->setObjectName(QStringLiteral("grdClocks"));
    m_unitGrid->setHorizontalHeaderLabels(
        {QStringLiteral("Unit ID Num"), QStringLiteral("IP Address"), QStringLiteral("Port"), QStringLiteral("Name"), QStringLiteral("Online")});
    m_unitGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_unitGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_unitGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_unitGrid->verticalHeader()->hide();
    m_unitGrid->horizontalHeader()->setStretchLastSection(true);
    // Keeps the Set Online / Set Offline caption in step with the selected row. The four cell
    // arguments of the signal are dropped.
    connect(m_unitGrid, &QTableWidget::currentCellChanged, this, &FingerprintManagerWindow::updateOnlineCaption);

    auto *buttons = new QVBoxLayout;
    addButton(units, buttons, "cmdAdd", QStringLiteral("Add"), &FingerprintManagerWindow::addUnit);
    addButton(units, buttons, "cmdEdit", QStringLiteral("Edit"), &FingerprintManagerWindow::editUnit);
    addButton(units, buttons, "cmdDelete", QStringLiteral("Delete"), &FingerprintManagerWindow::deleteUnit);
    addButton(units, buttons, "cmdOnline", QStringLiteral("Set Online"), &FingerprintManagerWindow::toggleOnline);
    addButton(units, buttons, "cmdMaster", QStringLiteral("Set as Master "), &FingerprintManagerWindow::makeMaster);
    addButton(units, buttons, "cmdUpdateFromMaster", QStringLiteral("Update FPs from Master"), &FingerprintManagerWindow::requestMasterUpload);
    addButton(units, buttons, "cmdNetwork", QStringLiteral("Change Network Settings"), &FingerprintManagerWindow::changeNetworkSettings);
    addButton(units, buttons, "cmdSetTime", QStringLiteral("Set Time"), &FingerprintManagerWindow::setUnitTime);
    addButton(units, buttons, "cmdSleepOff", QStringLiteral("Sleep Off"), &FingerprintManagerWindow::switchSleepOff);
    addButton(units, buttons, "cmdSetPassword", QStringLiteral("Set Password"), &FingerprintManagerWindow::setUnitPassword);
    addButton(units, buttons, "cmdSetMatch", QStringLiteral("Set Match"), &FingerprintManagerWindow::setMatchQuality);
    addButton(units, buttons, "cmdLockDuration", QStringLiteral("Lock Duration"), &FingerprintManagerWindow::setLockDuration);
    addButton(units, buttons, "cmdInitialise", QStringLiteral("Initialise Unit"), &FingerprintManagerWindow::initialiseUnit);
    addButton(units, buttons, "cmdUnitInfo", QStringLiteral("Get Unit Info"), &FingerprintManagerWindow::showUnitInfo);
    buttons->addStretch();
    auto *exit = new QPushButton(QStringLiteral("Exit"), units);
    exit->setObjectName(QStringLiteral("cmdUnitsExit"));
    exit->setAutoDefault(false);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(exit);

    auto *layout = new QHBoxLayout(units);
    layout->addWidget(m_unitGrid, 1);
    layout->addLayout(buttons);
    return units;
}

QWidget *FingerprintManagerWindow::buildStaffPage()
{
    auto *staff = new QWidget;
    staff->setObjectName(kStaffPage);
    // The model presents m_grid. reloadStaffGrid fills m_grid through m_staff and then calls
    // m_model->reload().
    m_model = new StaffGridModel(m_grid, this);
    m_staffView = new QTableView(staff);
    m_staffView->setObjectName(QStringLiteral("grdStaff"));
    m_staffView->setModel(m_model);
    m_staffView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_staffView->verticalHeader()->hide();
    // currentChanged also fires when moving within a column, so the count is redone only when the
    // column changes. Going from (3,5) to (4,5) keeps the count, while going from (4,5) to (4,6)
    // recounts column 6.
    connect(m_staffView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                if (current.column() != previous.column())
                    showAccessCount(current.column());
            });

    auto *buttons = new QVBoxLayout;
    addButton(staff, buttons, "cmdShowFingerprints", QStringLiteral("Show Fingerprints"), &FingerprintManagerWindow::toggleFingerprintColumns);
    addButton(staff, buttons, "cmdSelectAll", QStringLiteral("Select All"), &FingerprintManagerWindow::toggleSelection);
    addButton(staff, buttons, "cmdSendAll", QStringLiteral("Send All Staff fingerprints"), &FingerprintManagerWindow::sendAllStaffFingerprints);
    addButton(staff, buttons, "cmdSendSelected", QStringLiteral("Send Selected Fingerprints"), &FingerprintManagerWindow::sendSelectedFingerprints);
    // The Get buttons are shown only when the viewFingerprintCollection setting is on. They are
    // also in the list passed to hideCommandsWithout.
    addButton(staff, buttons, "cmdGetAll", QStringLiteral("Get All Fingerprints"), &FingerprintManagerWindow::getAllFingerprints)
        ->setVisible(m_viewFingerprintCollection);
    addButton(staff, buttons, "cmdGetSelected", QStringLiteral("Get Selected Fingerprints"), &FingerprintManagerWindow::getSelectedFingerprints)
        ->setVisible(m_viewFingerprintCollection);
    addButton(staff, buttons, "cmdSetID", QStringLiteral("Set ID Number"), &FingerprintManagerWindow::setIdNumber);
    addButton(staff, buttons, "cmdRemoveFingerprints", QStringLiteral("Remove Fingerprints"), &FingerprintManagerWindow::removeFingerprints);
    addButton(staff, buttons, "cmdShowAll", QStringLiteral("Show All"), &FingerprintManagerWindow::showAllCardHolders);
    addButton(staff, buttons, "cmdBackup", QStringLiteral("Backup"), &FingerprintManagerWindow::backupTemplates);
    addButton(staff, buttons, "cmdRestore", QStringLiteral("Restore"), &FingerprintManagerWindow::restoreTemplate);
    addButton(staff, buttons, "cmdCompare", QStringLiteral("Compare"), &FingerprintManagerWindow::compareUnit);
    buttons->addStretch();
    auto *exit = new QPushButton(QStringLiteral("Exit"), staff);
    exit->setObjectName(QStringLiteral("cmdStaffExit"));
    exit->setAutoDefault(false);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(exit);

    auto *layout = new QHBoxLayout(staff);
    layout->addWidget(m_staffView, 1);
    layout->addLayout(buttons);
    return staff;
}

QWidget *FingerprintManagerWindow::buildDetailsPage()
{
    auto *details = new QWidget;
    details->setObjectName(kDetailsPage);
    // Read-only. watchLinks replaces its text with a link's reply or appends UnitActivity's reply
    // lines.
    m_replyBox = new QPlainTextEdit(details);
    m_replyBox->setObjectName(QStringLiteral("memInput"));
    m_replyBox->setReadOnly(true);
    auto *layout = new QVBoxLayout(details);
    layout->addWidget(m_replyBox);
    return details;
}

QWidget *FingerprintManagerWindow::buildReportPage()
{
    auto *report = new QWidget;
    report->setObjectName(kReportPage);
    // Findings on the left and problems on the right, for the comparison shown on the Report page.
    m_findings = new QPlainTextEdit(report);
    m_findings->setObjectName(QStringLiteral("memReport"));
    m_findings->setReadOnly(true);
    m_problems = new QPlainTextEdit(report);
    m_problems->setObjectName(QStringLiteral("memProblems"));
    m_problems->setReadOnly(true);
    auto *layout = new QHBoxLayout(report);
    layout->addWidget(m_findings);
    layout->addWidget(m_problems);
    return report;
}

QWidget *FingerprintManagerWindow::buildStatusBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("stbMain"));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(2, 0, 2, 0);
    // Four panels, where only the last gets stretch, so it fills the rest of the bar. Panel 1
    // shows the connection status, panel 2 the employee count and panel 3 the access count.
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(bar);
        m_panels[i]->setObjectName(QStringLiteral("pnlStatus%1").arg(i + 1));
        m_panels[i]->setFrameShape(QFrame::StyledPanel);
        layout->addWidget(m_panels[i], i == 3 ? 1 : 0);
    }
    m_panels[0]->setText(fpunit::kDisconnectedText);
    m_panels[0]->setMinimumWidth(110);
    return bar;
}

void FingerprintManagerWindow::watchLinks()
{
    // Each new link wires its status text to panel 1, and its reply replaces the reply box text,
    // cut to kShownReply characters. The lambda keeps the raw link pointer, and the connection is
    // tied to this window.
    connect(&m_activity, &fpmanager::UnitActivity::linkCreated, this, [this](fpunit::UnitLink *link) {
        connect(link, &fpunit::UnitLink::connectionStatusChanged, m_panels[0], &QLabel::setText);
        connect(link, &fpunit::UnitLink::replyChanged, this, [this, link] { m_replyBox->setPlainText(link->replyText().left(kShownReply)); });
    });
    connect(&m_activity, &fpmanager::UnitActivity::replyLineAdded, m_replyBox, &QPlainTextEdit::appendPlainText);
    // Only reveals the Details tab. Unlike showPage, it does not switch to it.
    connect(&m_activity, &fpmanager::UnitActivity::detailsWanted, this,
            [this] { m_pages->setTabVisible(m_pages->indexOf(page(kDetailsPage)), true); });
}

void FingerprintManagerWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The flag is set before the work so that later shows skip it, and so that setStaffFilter
    // reloads directly from then on.
    if (!m_prepared) {
        m_prepared = true;
        prepareOnFirstShow();
    }
}

void FingerprintManagerWindow::prepareOnFirstShow()
{
    // The Staff page is current only in Staff mode, so the title change applies to that mode
    // alone.
    if (m_pages->currentWidget() == page(kStaffPage))
        setWindowTitle(QStringLiteral("Fingerprint Management"));
    // Translation runs after the title is set and all widgets exist. KeepTexts is passed so texts
    // without translations stay as built.
    translateForm(*this, m_context, UntranslatedForm::KeepTexts);
    // The unit grid loads first, because the staff load takes m_units to build its unit columns.
    reloadUnitGrid();
    reloadStaffGridIfShown();
    applyFingerprintColumnWidths();
    updateOnlineCaption();
}

void FingerprintManagerWindow::reject()
{
    // While a BusyScope is active, Escape does nothing.
    if (m_busy)
        return;
    QDialog::reject();
}

void FingerprintManagerWindow::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open while a BusyScope is active.
    if (m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void FingerprintManagerWindow::showProblem(const QString &text) { m_context.notifier().inform(text); }

// Makes a hidden page visible and switches to it.
void FingerprintManagerWindow::showPage(const QString &objectName)
{
    QWidget *shown = page(objectName);
    m_pages->setTabVisible(m_pages->indexOf(shown), true);
    m_pages->setCurrentWidget(shown);
}

// --- the grids ----------------------------------------------------------------------

void FingerprintManagerWindow::reloadUnitGrid()
{
    // Keeps the selected row across the reload, with -1 counted as 0. With three units and row 2
    // selected, a reload yielding two units selects min(2, 1) = 1.
    const int row = std::max(0, m_unitGrid->currentRow());
    auto units = m_registry.units();
    // On failure both the grid and m_units keep their old contents.
    if (!units) {
        showProblem(units.error());
        return;
    }
    m_units = std::move(*units);
    // Dropping to zero rows first discards every old item before the new row count is set.
    m_unitGrid->setRowCount(0);
    m_unitGrid->setRowCount(int(m_units.size()));
    for (int i = 0; i < int(m_units.size()); ++i) {
        const fpmanager::FingerprintUnit &unit = m_units[std::size_t(i)];
        // Cell order follows UnitGridColumn, and the Online text comes from
        // fpmanager::onlineCaption for the unit's state.
        const QString cells[] = {QString::number(unit.clockId), unit.address, unit.port, unit.name, fpmanager::onlineCaption(unit.state)};
        for (int column = 0; column < 5; ++column)
            m_unitGrid->setItem(i, column, new QTableWidgetItem(cells[column]));
    }
    if (!m_units.empty())
        m_unitGrid->setCurrentCell(std::min(row, int(m_units.size()) - 1), 0);
    updateOnlineCaption();
}

void FingerprintManagerWindow::reloadStaffGrid()
{
    // Shows the wait cursor until the method returns.
    WaitCursor wait;
    const Status loaded = m_staff.load(m_grid, m_filter, m_units);
    // The model reload and the column widths run even when loading failed, so the view matches
    // whatever m_grid now holds before the error is shown.
    m_model->reload();
    applyFingerprintColumnWidths();
    if (!loaded)
        showProblem(loaded.error());
    // Counts the rows of m_grid, not of the view.
    showEmployeeCount();
}

void FingerprintManagerWindow::reloadStaffGridIfShown()
{
    if (isPageShown(kStaffPage))
        reloadStaffGrid();
}

void FingerprintManagerWindow::applyFingerprintColumnWidths()
{
    // Both finger columns follow the Show Fingerprints toggle. Widths are set only when the
    // columns are shown.
    m_staffView->setColumnHidden(StaffGridModel::Finger1, !m_fingerprintsShown);
    m_staffView->setColumnHidden(StaffGridModel::Finger2, !m_fingerprintsShown);
    if (m_fingerprintsShown) {
        m_staffView->setColumnWidth(StaffGridModel::Finger1, kFingerprintColumnWidth);
        m_staffView->setColumnWidth(StaffGridModel::Finger2, kFingerprintColumnWidth);
    }
    // The Access column is always hidden.
    m_staffView->setColumnHidden(StaffGridModel::Access, true);
    // The on-clock setting is read again on each call.
    const bool onClock = fpmanager::showOnClockColumn(m_context.settings());
    m_staffView->setColumnHidden(StaffGridModel::OnClock, !onClock);
    if (onClock)
        m_staffView->setColumnWidth(StaffGridModel::OnClock, kOnClockWidth);
    // Every column from FirstUnit up to the model's column count is a unit column and gets
    // kUnitColumnWidth.
    for (int column = StaffGridModel::FirstUnit; column < m_model->columnCount(); ++column)
        m_staffView->setColumnWidth(column, kUnitColumnWidth);
}

void FingerprintManagerWindow::showEmployeeCount() { m_panels[1]->setText(QStringLiteral("Employee Count: ") + QString::number(m_grid.rows.size())); }

// Counts the rows of the given column whose text fpmanager::isNoAccess does not treat as no
// access, and shows the result in panel 3.
void FingerprintManagerWindow::showAccessCount(int column)
{
    int allowed = 0;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (!fpmanager::isNoAccess(m_model->cellText(row, column)))
            ++allowed;
    }
    m_panels[2]->setText(QStringLiteral("Access allowed: ") + QString::number(allowed));
}

void FingerprintManagerWindow::updateOnlineCaption()
{
    // With no selected unit, or an inactive one, the caption is Set Online.
    const auto unit = selectedUnit();
    button(QStringLiteral("cmdOnline"))->setText(unit && unit->isActive() ? QStringLiteral("Set Offline") : QStringLiteral("Set Online"));
}

// Finds the unit by the clock id shown in the row's first cell rather than by row index, and
// returns a copy. An empty row, a non-numeric cell or an id not in m_units gives nullopt.
std::optional<fpmanager::FingerprintUnit> FingerprintManagerWindow::selectedUnit() const
{
    const int row = m_unitGrid->currentRow();
    if (row < 0 || row >= m_unitGrid->rowCount() || !m_unitGrid->item(row, UnitNumberColumn))
        return std::nullopt;
    bool isNumber = false;
    const int clockId = m_unitGrid->item(row, UnitNumberColumn)->text().toInt(&isNumber);
    if (!isNumber)
        return std::nullopt;
    for (const fpmanager::FingerprintUnit &unit : m_units) {
        if (unit.clockId == clockId)
            return unit;
    }
    return std::nullopt;
}

std::optional<std::size_t> FingerprintManagerWindow::currentStaffRow() const
{
    const QModelIndex current = m_staffView->currentIndex();
    // Rejects a current row beyond m_grid.rows, so callers can index m_grid.rows with the result.
    if (!current.isValid() || current.row() >= int(m_grid.rows.size()))
        return std::nullopt;
    return std::size_t(current.row());
}

// Built from m_units as last loaded by reloadUnitGrid.
std::vector<fpmanager::UnitChoice> FingerprintManagerWindow::activeUnits() const { return fpmanager::activeUnitChoices(m_units); }

} // namespace qorid
