/*
 * Runs the emergency roll call in a modal window with five tabs: unit types and settings, in/out
 * presence, clockings, the emergency list and the emergency printers. At construction it reads
 * RollCallSettings and the units, builds a report through RollCall, and then rebuilds it on a
 * timer. Each poll refills the In/Out and Clockings grids and feeds the roll call to m_muster. The
 * Emergency Report grid shows m_muster's entries along with the marks made by ticking or scanning.
 * Restricted users get no window: openRollCall prints the report straight away. Exit and closing
 * both save unit types, settings and printers.
 */
#include "access/ui/rollcallwindow.h"

#include "access/accesssave.h"
#include "access/emergencydoors.h"
#include "access/ui/editorsupport.h"
#include "frame/appcontext.h"
#include "frame/ui/formtranslator.h"
#include "frame/ui/spreadsheetexportdialog.h"
#include "frame/ui/waitcursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qorid {

namespace {

// Column positions of the Emergency Report grid. showMuster colours every column up to
// RcColumnCount, so rollCallCells has to supply items for all the columns before RcSafe.
enum RollCallColumn {
    RcStaffNo,
    RcForenames,
    RcSurname,
    RcDivision,
    RcDepartment,
    RcIn,
    RcAt,
    RcLastSeen,
    RcSafe,
    RcState,
    RcColumnCount
};

// Every grid built here is read only; buildUnitsTab turns its grid back to editable.
QTableWidget *makeGrid(QWidget *parent, const QString &name, const QStringList &titles)
{
    auto *grid = new QTableWidget(0, int(titles.size()), parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(titles);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// Fills only as many columns as there are cells; columns past the list keep whatever item they
// had.
void fillRow(QTableWidget *grid, int row, const QStringList &cells)
{
    for (int column = 0; column < cells.size(); ++column)
        grid->setItem(row, column, readOnlyItem(cells.at(column)));
}

QPushButton *makeButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

QCheckBox *makeCheckBox(QWidget *parent, const QString &name, const QString &caption)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

QColor stateColour(MusterState state)
{
    switch (state) {
    case MusterState::Missing: return QColor(255, 200, 200);
    case MusterState::Safe: return QColor(200, 255, 200);
    case MusterState::ClockedOut: return QColor(225, 225, 225);
    }
    // A value outside the enum gets an invalid QColor.
    return {};
}

// What the operator is told after printing on the list.
void tellPrintRun(Notifier &notifier, const QStringList &printers, const RollCallPrintRun &run, bool sayWherePrinted)
{
    if (printers.isEmpty()) {
        // With no printers listed, only the no-printers message is given.
        notifier.inform(kNoEmergencyPrinters);
        return;
    }
    QStringList lines = run.problems;
    // Where the report printed is said when the caller asks for it, or when there were problems.
    // Example: printed on A with a problem on B and sayWherePrinted false gives the printed-on
    // line, then B's problem line.
    if (sayWherePrinted || !run.problems.isEmpty()) {
        if (!run.printed.isEmpty())
            lines.prepend(QStringLiteral("The emergency report was printed on: ") + run.printed.join(QStringLiteral(", ")) + QLatin1Char('.'));
    }
    if (!lines.isEmpty())
        notifier.inform(lines.join(QLatin1Char('\n')));
}

} // namespace

void openRollCall(AppContext &context, QWidget *parent)
{
    // A restricted user gets an immediate print and never sees the window.
    if (isRestrictedUser(context)) {
        printRollCallNow(context, parent);
        return;
    }
    std::unique_ptr<RollCallWindow> window;
    {
        // The wait cursor lasts only while the window is built, and ends before the modal exec
        // starts.
        WaitCursor wait;
        window = std::make_unique<RollCallWindow>(context, parent);
    }
    window->exec();
}

// Builds one report from the saved settings and units, with no marks from a window, and prints it
// on the saved emergency printers. Each failure before printing is reported and stops the run.
void printRollCallNow(AppContext &context, QWidget *, const PrinterCatalogue &printers)
{
    WaitCursor wait;
    const RollCallSettings settings = RollCallSettings::read(context.settings());
    const RollCall rollCall(context);
    const auto units = rollCall.units(settings.securityUnits);
    if (!units) {
        context.notifier().reportError(units.error());
        return;
    }
    const auto report = rollCall.build(settings, *units);
    if (!report) {
        context.notifier().reportError(report.error());
        return;
    }
    const QStringList list = readEmergencyPrinters(context.settings());
    const RollCallPrintRun run = printRollCall(report->rollCall, settings, RollCallGeometry::read(context.settings()), list, printers);
    tellPrintRun(context.notifier(), list, run, true);
}

RollCallWindow::RollCallWindow(AppContext &context, QWidget *parent, const PrinterCatalogue &printers)
    : QDialog(parent), m_context(context), m_printers(printers), m_rollCall(context), m_settings(RollCallSettings::read(context.settings())),
      m_tabs(new QTabWidget(this)), m_refreshTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("frmAccEmerReport"));
    setWindowTitle(QStringLiteral("Access Emergency Report"));
    auto *layout = new QVBoxLayout(this);
    m_tabs->setObjectName(QStringLiteral("pgcReport"));
    m_tabs->addTab(buildUnitsTab(), QStringLiteral("Units and Settings"));
    m_tabs->addTab(buildInOutTab(), QStringLiteral("In/Out Report"));
    m_tabs->addTab(buildClockingsTab(), QStringLiteral("Clockings"));
    m_tabs->addTab(buildRollCallTab(), QStringLiteral("Emergency Report"));
    m_tabs->addTab(buildPrinterTab(), QStringLiteral("Printer Setup"));
    layout->addWidget(m_tabs);

    auto *buttons = new QHBoxLayout;
    auto *print = makeButton(this, QStringLiteral("cmdPrint"), QStringLiteral("Print"));
    auto *save = makeButton(this, QStringLiteral("cmdSave"), QStringLiteral("Save"));
    auto *exit = makeButton(this, QStringLiteral("cmdExit"), QStringLiteral("Exit"));
    connect(print, &QPushButton::clicked, this, &RollCallWindow::printReport);
    // Save keeps the window open; a failure has already been reported.
    connect(save, &QPushButton::clicked, this, [this] { (void)saveSettings(); });
    connect(exit, &QPushButton::clicked, this, &RollCallWindow::reject);
    buttons->addWidget(print);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(exit);
    layout->addLayout(buttons);
    resize(900, 600);
    translateForm(*this, context, UntranslatedForm::KeepTexts);

    // Settings are shown before the units are read, so a failed read leaves the settings on screen
    // but no report and no running timer.
    showSettings();
    auto units = m_rollCall.units(m_settings.securityUnits);
    if (!units) {
        m_context.notifier().reportError(units.error());
        return;
    }
    m_units = std::move(units).value();
    showUnits();
    refresh();
    // Settings that could not be used are said once, not at every poll.
    if (!m_report.notes.isEmpty())
        m_context.notifier().inform(m_report.notes.join(QLatin1Char('\n')));
    // Opens on the Emergency Report tab, index 3 in the order the tabs were added.
    m_tabs->setCurrentIndex(3);
    // The muster follows the clockings as they arrive.
    m_refreshTimer->setInterval(kMusterRefreshMs);
    connect(m_refreshTimer, &QTimer::timeout, this, &RollCallWindow::refresh);
    m_refreshTimer->start();
}

QWidget *RollCallWindow::buildUnitsTab()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tbsUnits"));
    auto *layout = new QVBoxLayout(page);
    m_unitGrid =
        makeGrid(page, QStringLiteral("grdUnits"), {QStringLiteral("Name"), QStringLiteral("ID"), QStringLiteral("Side"), QStringLiteral("Type")});
    // Only this grid is editable, and its Type column offers In, Out or blank through the
    // delegate.
    m_unitGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_unitGrid->setItemDelegateForColumn(3, new ChoiceDelegate({kInType, kOutType, QString()}, m_unitGrid));
    layout->addWidget(m_unitGrid);
    auto *minutes = new QHBoxLayout;
    auto *before = new QLabel(QStringLiteral("Ignore clockings over "), page);
    before->setObjectName(QStringLiteral("lblHours1"));
    m_minutes = new QSpinBox(page);
    m_minutes->setObjectName(QStringLiteral("edtHours"));
    m_minutes->setRange(0, 1000000);
    auto *after = new QLabel(QStringLiteral("mins old."), page);
    after->setObjectName(QStringLiteral("lblHours2"));
    minutes->addWidget(before);
    minutes->addWidget(m_minutes);
    minutes->addWidget(after);
    minutes->addStretch();
    layout->addLayout(minutes);
    // "Group by" + the In/Out grid's fourth and fifth column titles.
    m_groupFirst = makeCheckBox(page, QStringLiteral("cbxGroup"), QStringLiteral("Group by Division"));
    m_groupBoth = makeCheckBox(page, QStringLiteral("cbxBoth"), QStringLiteral("Group by Division and Department"));
    m_printDateTime = makeCheckBox(page, QStringLiteral("cbxPrintDateTime"), QStringLiteral("Print Date Time on Report"));
    m_defaultReport = makeCheckBox(page, QStringLiteral("cbxDefault"), QStringLiteral("Set this Emergency Report as the Default to run"));
    m_security = makeCheckBox(page, QStringLiteral("cbxSecurity"), QStringLiteral("Show Security Unit clockings"));
    m_visitors = makeCheckBox(page, QStringLiteral("cbxVisitor"), QStringLiteral("Show Visitors"));
    for (QCheckBox *box : {m_groupFirst, m_groupBoth, m_printDateTime, m_defaultReport, m_security, m_visitors})
        layout->addWidget(box);
    return page;
}

QWidget *RollCallWindow::buildInOutTab()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tbsInOut"));
    auto *layout = new QVBoxLayout(page);
    m_inOutGrid = makeGrid(page, QStringLiteral("grdemp"), presenceHeaders());
    layout->addWidget(m_inOutGrid);
    auto *exportButton = makeButton(page, QStringLiteral("cmdExport"), QStringLiteral("Export to Excel"));
    connect(exportButton, &QPushButton::clicked, this, [this] { exportGridToSpreadsheet(m_context, *m_inOutGrid, this); });
    layout->addWidget(exportButton, 0, Qt::AlignLeft);
    return page;
}

QWidget *RollCallWindow::buildClockingsTab()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tbsClockings"));
    auto *layout = new QVBoxLayout(page);
    m_clockingGrid = makeGrid(page, QStringLiteral("grdClockings"),
                              {QStringLiteral("Emp. Num."), QStringLiteral("Clocking "), QStringLiteral("Clock ID"), QStringLiteral("Reader Side"),
                               QStringLiteral("Type"), QStringLiteral("Location")});
    layout->addWidget(m_clockingGrid);
    return page;
}

QWidget *RollCallWindow::buildRollCallTab()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tbsEmergency"));
    auto *layout = new QVBoxLayout(page);
    auto *scanRow = new QHBoxLayout;
    auto *scanCaption = new QLabel(QStringLiteral("Scan or type a card or staff number:"), page);
    scanCaption->setObjectName(QStringLiteral("lblScan"));
    m_scan = new QLineEdit(page);
    m_scan->setObjectName(QStringLiteral("edtScan"));
    // A scanner that ends its input with Enter triggers scanCard.
    connect(m_scan, &QLineEdit::returnPressed, this, &RollCallWindow::scanCard);
    m_scanResult = new QLabel(page);
    m_scanResult->setObjectName(QStringLiteral("lblScanResult"));
    scanRow->addWidget(scanCaption);
    scanRow->addWidget(m_scan);
    scanRow->addWidget(m_scanResult, 1);
    layout->addLayout(scanRow);
    m_musterLabel = new QLabel(page);
    m_musterLabel->setObjectName(QStringLiteral("lblMissing"));
    QFont bold = m_musterLabel->font();
    bold.setBold(true);
    m_musterLabel->setFont(bold);
    layout->addWidget(m_musterLabel);
    m_rollCallGrid = makeGrid(page, QStringLiteral("grdEmergency"),
                              {QStringLiteral("Emp. Num."), QStringLiteral("Forenames"), QStringLiteral("Surname"), QStringLiteral("Division"),
                               QStringLiteral("Department"), QStringLiteral("In"), QStringLiteral("At"), QStringLiteral("Last seen"),
                               QStringLiteral("Safe"), QStringLiteral("Muster")});
    // Fires for the operator's ticks; showMuster blocks it while rebuilding the rows.
    connect(m_rollCallGrid, &QTableWidget::cellChanged, this, &RollCallWindow::rollCallCellChanged);
    layout->addWidget(m_rollCallGrid);
    auto *exportMissing = makeButton(page, QStringLiteral("cmdExportMissing"), QStringLiteral("Export Missing List"));
    connect(exportMissing, &QPushButton::clicked, this, [this] { chooseMissingListFile(); });
    layout->addWidget(exportMissing, 0, Qt::AlignLeft);
    return page;
}

QWidget *RollCallWindow::buildPrinterTab()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tbsPrinters"));
    auto *layout = new QVBoxLayout(page);
    auto *chooser = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("Printers"), page);
    caption->setObjectName(QStringLiteral("lblPrinters"));
    m_installedPrinters = new QComboBox(page);
    m_installedPrinters->setObjectName(QStringLiteral("cboPrinters"));
    // Offers the printers installed now; the saved list below may also hold others.
    m_installedPrinters->addItems(QPrinterInfo::availablePrinterNames());
    auto *add = makeButton(page, QStringLiteral("cmdAddPrinter"), QStringLiteral("Add"));
    auto *remove = makeButton(page, QStringLiteral("cmdRemovePrinter"), QStringLiteral("Remove"));
    connect(add, &QPushButton::clicked, this, [this] { addPrinter(m_installedPrinters->currentText()); });
    connect(remove, &QPushButton::clicked, this, &RollCallWindow::removePrinter);
    chooser->addWidget(caption);
    chooser->addWidget(m_installedPrinters, 1);
    chooser->addWidget(add);
    chooser->addWidget(remove);
    layout->addLayout(chooser);
    auto *listCaption = new QLabel(QStringLiteral("Below is a list of all the Printers that will be used"), page);
    listCaption->setObjectName(QStringLiteral("lblPrinterList"));
    layout->addWidget(listCaption);
    m_printerList = new QListWidget(page);
    m_printerList->setObjectName(QStringLiteral("lstPrinters"));
    // A listed printer removed from this computer stays listed, greyed, so
    // that the operator sees it; printing names it and goes on.
    for (const QString &name : readEmergencyPrinters(m_context.settings())) {
        auto *item = new QListWidgetItem(name, m_printerList);
        if (!m_printers.installed(name)) {
            item->setForeground(Qt::gray);
            item->setToolTip(QStringLiteral("This printer is not installed on this computer."));
        }
    }
    layout->addWidget(m_printerList);
    auto *memoCaption = new QLabel(QStringLiteral("Printer Covering Page (Note -  no gaps between lines allowed)"), page);
    memoCaption->setObjectName(QStringLiteral("lblCoveringPage"));
    layout->addWidget(memoCaption);
    m_coveringPage = new QPlainTextEdit(page);
    m_coveringPage->setObjectName(QStringLiteral("memCoveringPage"));
    layout->addWidget(m_coveringPage);
    return page;
}

void RollCallWindow::showSettings()
{
    m_minutes->setValue(m_settings.minuteLimit);
    m_groupFirst->setChecked(m_settings.groupByFirst);
    m_groupBoth->setChecked(m_settings.groupByBoth);
    m_printDateTime->setChecked(m_settings.printDateTime);
    m_defaultReport->setChecked(m_settings.defaultReport);
    m_security->setChecked(m_settings.securityUnits);
    m_visitors->setChecked(m_settings.visitors);
    m_coveringPage->setPlainText(m_settings.coveringPage.join(QLatin1Char('\n')));
}

RollCallSettings RollCallWindow::windowSettings() const
{
    // Starts from the read settings, so fields not on screen keep their stored values.
    RollCallSettings settings = m_settings;
    settings.minuteLimit = m_minutes->value();
    settings.groupByFirst = m_groupFirst->isChecked();
    settings.groupByBoth = m_groupBoth->isChecked();
    settings.printDateTime = m_printDateTime->isChecked();
    settings.defaultReport = m_defaultReport->isChecked();
    settings.securityUnits = m_security->isChecked();
    settings.visitors = m_visitors->isChecked();
    // The covering page has no gaps: its keys stop at the first missing one.
    settings.coveringPage.clear();
    // Blank lines are dropped, so a page typed as A, a blank line, then B is stored as A and B.
    for (const QString &line : m_coveringPage->toPlainText().split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            settings.coveringPage << line;
    }
    return settings;
}

void RollCallWindow::showUnits()
{
    m_unitGrid->setRowCount(int(m_units.size()));
    for (int row = 0; row < int(m_units.size()); ++row) {
        const RollCallUnit &unit = m_units[size_t(row)];
        fillRow(m_unitGrid, row, {unit.name, unit.id, unit.side});
        m_unitGrid->setItem(row, 3, new QTableWidgetItem(unit.type));
    }
    m_unitGrid->resizeColumnsToContents();
}

std::vector<RollCallUnit> RollCallWindow::gridUnits() const
{
    // Only Type is taken from the grid. Row order matches m_units because showUnits built the rows
    // from it.
    std::vector<RollCallUnit> units = m_units;
    for (int row = 0; row < m_unitGrid->rowCount() && row < int(units.size()); ++row)
        units[size_t(row)].type = m_unitGrid->item(row, 3)->text();
    return units;
}

void RollCallWindow::refresh()
{
    // Polls always use m_settings and m_units as read at opening, so unsaved edits on the first
    // tab do not change the polled report.
    auto report = m_rollCall.build(m_settings, m_units);
    if (!report) {
        // A failed poll stops the polling, so that one error is one box.
        m_refreshTimer->stop();
        m_context.notifier().reportError(report.error());
        return;
    }
    m_report = std::move(report).value();
    m_muster.update(m_report.rollCall);
    showReport();
    showMuster();
    // Columns are sized only on the first good poll, so later polls keep the widths.
    if (!m_columnsSized) {
        for (QTableWidget *grid : {m_inOutGrid, m_clockingGrid, m_rollCallGrid})
            grid->resizeColumnsToContents();
        m_columnsSized = true;
    }
}

void RollCallWindow::showReport()
{
    m_inOutGrid->setRowCount(int(m_report.presence.size()));
    for (int row = 0; row < int(m_report.presence.size()); ++row)
        fillRow(m_inOutGrid, row, presenceCells(m_report.presence[size_t(row)]));
    m_clockingGrid->setRowCount(int(m_report.clockings.size()));
    for (int row = 0; row < int(m_report.clockings.size()); ++row) {
        const RollCallClocking &c = m_report.clockings[size_t(row)];
        fillRow(m_clockingGrid, row, {c.staffNo, c.at.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")), c.clockId, c.side, c.type, c.location});
    }
}

void RollCallWindow::showMuster()
{
    // Blocking signals keeps the items set here from reaching rollCallCellChanged, which would
    // otherwise mark entries and redraw again.
    const QSignalBlocker block(m_rollCallGrid);
    const auto &entries = m_muster.entries();
    m_rollCallGrid->setRowCount(int(entries.size()));
    int missing = 0;
    for (int row = 0; row < int(entries.size()); ++row) {
        const MusterEntry &entry = entries[size_t(row)];
        QStringList cells = rollCallCells(entry.person);
        fillRow(m_rollCallGrid, row, cells);
        auto *safe = new QTableWidgetItem;
        safe->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        safe->setCheckState(entry.state == MusterState::Safe ? Qt::Checked : Qt::Unchecked);
        m_rollCallGrid->setItem(row, RcSafe, safe);
        QString state = musterStateText(entry.state);
        // A safe row shows the time it was marked, with " at HH:mm" appended to the state text.
        if (entry.state == MusterState::Safe)
            state += QStringLiteral(" at ") + entry.safeAt.toString(QStringLiteral("HH:mm"));
        m_rollCallGrid->setItem(row, RcState, readOnlyItem(state));
        // Every column is coloured, so the whole row shows the state.
        for (int column = 0; column < RcColumnCount; ++column)
            m_rollCallGrid->item(row, column)->setBackground(stateColour(entry.state));
        missing += entry.state == MusterState::Missing ? 1 : 0;
    }
    // Example: 3 missing of 40 entries read at 14:05:09 shows "Missing: 3 of 40 on the roll-call
    // (read 14:05:09)".
    m_musterLabel->setText(QStringLiteral("Missing: %1 of %2 on the roll-call (read %3)")
                               .arg(missing)
                               .arg(entries.size())
                               .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))));
}

void RollCallWindow::rollCallCellChanged(int row, int column)
{
    // Only a tick in the Safe column changes the muster; other edits and rows out of range are
    // ignored.
    if (column != RcSafe || row < 0 || row >= int(m_muster.entries().size()))
        return;
    // The staff number is read before showMuster rebuilds the rows below.
    const QString staffNo = m_muster.entries()[size_t(row)].person.staffNo;
    if (m_rollCallGrid->item(row, column)->checkState() == Qt::Checked)
        (void)m_muster.markSafe(staffNo);
    else
        m_muster.markMissing(staffNo);
    // Redraws so the colour, state text and missing count follow the tick.
    showMuster();
}

void RollCallWindow::scanCard()
{
    const QString scanned = m_scan->text().trimmed();
    // The field is cleared at once, ready for the next scan, even when the lookup fails.
    m_scan->clear();
    const auto staffNo = staffNoForScan(controllerDatabase(m_context), scanned);
    if (!staffNo) {
        m_context.notifier().reportError(staffNo.error());
        return;
    }
    // An empty staff number from the lookup gives no message and no mark.
    if (staffNo->isEmpty())
        return;
    switch (m_muster.markSafe(*staffNo)) {
    case MarkOutcome::Marked: {
        const MusterEntry *entry = m_muster.find(*staffNo);
        m_scanResult->setText(QStringLiteral("%1 %2 (%3) is safe.").arg(entry->person.forenames, entry->person.surname, *staffNo));
        break;
    }
    case MarkOutcome::AlreadySafe: m_scanResult->setText(QStringLiteral("%1 was already marked safe.").arg(*staffNo)); break;
    // This case names the scanned text rather than the staff number.
    case MarkOutcome::NotOnRollCall: m_scanResult->setText(QStringLiteral("%1 is not on the roll-call.").arg(scanned)); break;
    }
    showMuster();
}

Status RollCallWindow::exportMissing(const QString &path) const
{
    std::vector<QStringList> rows;
    // Exports only the missing entries, under the same headers as the roll-call grid.
    for (const RollCallRow &row : m_muster.missing())
        rows.push_back(rollCallCells(row));
    return writeCsvFile(path, rollCallHeaders(), rows);
}

void RollCallWindow::chooseMissingListFile()
{
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Export"), QStringLiteral("missing.csv"), QStringLiteral("CSV files (*.csv)"));
    // A cancelled file dialog writes nothing.
    if (path.isEmpty())
        return;
    const Status written = exportMissing(path);
    if (!written)
        m_context.notifier().reportError(written.error());
}

void RollCallWindow::addPrinter(const QString &name)
{
    if (name.isEmpty())
        return;
    // MatchFixedString compares without case, so "Office" and "office" count as the same printer.
    if (!m_printerList->findItems(name, Qt::MatchFixedString).isEmpty()) {
        m_context.notifier().inform(QStringLiteral("Printer already exists in list"));
        return;
    }
    m_printerList->addItem(name);
}

void RollCallWindow::removePrinter()
{
    // Deleting the item takes it out of the list widget; with no current item nothing happens.
    if (QListWidgetItem *item = m_printerList->currentItem())
        delete item;
}

void RollCallWindow::printReport()
{
    // Prints the last polled report using the window's current settings and printer list, even if
    // they are unsaved.
    QStringList printers;
    for (int i = 0; i < m_printerList->count(); ++i)
        printers << m_printerList->item(i)->text();
    WaitCursor wait;
    const RollCallPrintRun run =
        printRollCall(m_report.rollCall, windowSettings(), RollCallGeometry::read(m_context.settings()), printers, m_printers);
    tellPrintRun(m_context.notifier(), printers, run, false);
}

bool RollCallWindow::saveSettings()
{
    // An edit still open in the unit grid counts.
    m_unitGrid->setCurrentItem(nullptr);
    QStringList printers;
    for (int i = 0; i < m_printerList->count(); ++i)
        printers << m_printerList->item(i)->text();
    // The three writes run in order, each only if the one before it succeeded. A failure skips the
    // later writes but leaves the earlier ones written.
    Status saved = m_rollCall.saveUnitTypes(gridUnits());
    if (saved)
        saved = windowSettings().write(m_context.settings());
    if (saved)
        saved = writeEmergencyPrinters(m_context.settings(), printers);
    if (!saved) {
        m_context.notifier().reportError(saved.error());
        return false;
    }
    return true;
}

// The Exit button and closing the window both arrive here.
void RollCallWindow::reject()
{
    // Exit saves first; a failure has been shown and the window closes.
    m_refreshTimer->stop();
    (void)saveSettings();
    QDialog::reject();
}

} // namespace qorid
