/*
 * Builds the FP Updates report dialog, with a Settings page that takes an optional date range and
 * the choice of all employees, and a Report page with a seven-column grid. Run Report switches to
 * the Report page, loads fingerprint changes through loadFingerprintChanges using the EmployeeID
 * and GlobalProd connections, and fills one row per change. The card-holder query given at
 * construction is used unless Show all employees is ticked. Export and printing act on the filled
 * grid, and print settings are kept under kPrintName.
 */
#include "biometrics/ui/fingerprintupdateswindow.h"

#include "biometrics/terminals/employeefingerprints.h"
#include "biometrics/ui/employeefingerprintswindow.h"
#include "frame/appcontext.h"
#include "frame/formtranslations.h"
#include "frame/ui/formtranslator.h"
#include "frame/ui/gridprinting.h"
#include "frame/ui/spreadsheetexportdialog.h"
#include "frame/ui/waitcursor.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qorid {

using namespace terminals;

namespace {

// Key for the grid print settings. editPrintSettings and print share it, so the edited settings
// apply to the printout.
const QString kPrintName = QStringLiteral("frmfpUpdates");

// Creates a date entry with the given object name, day-first display and a calendar popup.
QDateEdit *dateEntry(QWidget *parent, const QString &objectName, const QDate &preset)
{
    auto *entry = new QDateEdit(preset, parent);
    entry->setObjectName(objectName);
    entry->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    entry->setCalendarPopup(true);
    return entry;
}

} // namespace

// The card-holder query is kept and used by runReport unless Show all employees is ticked.
FingerprintUpdatesWindow::FingerprintUpdatesWindow(AppContext &context, SqlQuery cardHolders, QWidget *parent)
    : QDialog(parent), m_context(context), m_cardHolders(std::move(cardHolders)), m_pages(new QTabWidget(this))
{
    setObjectName(QStringLiteral("frmFPUpdates"));
    setWindowTitle(QStringLiteral("FP Updates"));
    m_pages->addTab(buildSettingsPage(), QStringLiteral("Settings"));
    m_pages->addTab(buildReportPage(), QStringLiteral("Report"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    resize(800, 500);
    // Runs last, so every named child widget exists when the form is translated.
    translateForm(*this, m_context, UntranslatedForm::KeepTexts);
}

// Unlike the manager window's helper, this one does not place the button in a layout; the caller
// adds the returned button.
QPushButton *FingerprintUpdatesWindow::addButton(QWidget *page, const QString &objectName, const QString &caption,
                                                 void (FingerprintUpdatesWindow::*handler)())
{
    auto *button = new QPushButton(caption, page);
    button->setObjectName(objectName);
    connect(button, &QPushButton::clicked, this, handler);
    return button;
}

QPushButton *FingerprintUpdatesWindow::button(const QString &objectName) const { return findChild<QPushButton *>(objectName); }

QWidget *FingerprintUpdatesWindow::buildSettingsPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tbsSettings"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Welcome to the Fingerprint update report"), page));
    layout->addWidget(new QLabel(QStringLiteral("Please Select a Date range"), page));
    m_all = new QRadioButton(QStringLiteral("All Updates"), page);
    m_all->setObjectName(QStringLiteral("rbAll"));
    // All Updates is the default. The dates are read only when All Update between is checked.
    m_all->setChecked(true);
    m_between = new QRadioButton(QStringLiteral("All Update between"), page);
    m_between->setObjectName(QStringLiteral("rbBetween"));
    layout->addWidget(m_all);
    layout->addWidget(m_between);
    auto *dates = new QFormLayout;
    // The range defaults to the last seven days up to today.
    m_start = dateEntry(page, QStringLiteral("dtpStart"), QDate::currentDate().addDays(-7));
    m_end = dateEntry(page, QStringLiteral("dtpEnd"), QDate::currentDate());
    dates->addRow(QStringLiteral("Start Date"), m_start);
    dates->addRow(QStringLiteral("End Date"), m_end);
    layout->addLayout(dates);
    m_showAll = new QCheckBox(QStringLiteral("Show all employees"), page);
    m_showAll->setObjectName(QStringLiteral("cbxShowAll"));
    layout->addWidget(m_showAll);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(addButton(page, QStringLiteral("cmdRun"), QStringLiteral("Run Report"), &FingerprintUpdatesWindow::runReport));
    buttons->addStretch(1);
    auto *exit = new QPushButton(QStringLiteral("Exit"), page);
    exit->setObjectName(QStringLiteral("cmdExit"));
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(exit);
    layout->addLayout(buttons);
    layout->addStretch(1);
    return page;
}

QWidget *FingerprintUpdatesWindow::buildReportPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tbsReport"));
    auto *layout = new QVBoxLayout(page);
    // Seven columns, in the same order as the cells built in runReport.
    m_report = new QTableWidget(0, 7, page);
    m_report->setObjectName(QStringLiteral("grdReport"));
    m_report->setHorizontalHeaderLabels({QStringLiteral("Emp No"), QStringLiteral("Biometric ID "), QStringLiteral("Standard ID"),
                                         QStringLiteral("Forename"), QStringLiteral("Surname"), QStringLiteral("Type"), QStringLiteral("Date")});
    m_report->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_report->verticalHeader()->hide();
    layout->addWidget(m_report, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(addButton(page, QStringLiteral("cmdExcel"), QStringLiteral("Excel"), &FingerprintUpdatesWindow::exportToExcel));
    buttons->addWidget(addButton(page, QStringLiteral("cmdPrint"), QStringLiteral("Print"), &FingerprintUpdatesWindow::print));
    buttons->addWidget(
        addButton(page, QStringLiteral("cmdPrintSettings"), QStringLiteral("Print Settings"), &FingerprintUpdatesWindow::editPrintSettings));
    buttons->addStretch(1);
    auto *exit = new QPushButton(QStringLiteral("Exit"), page);
    exit->setObjectName(QStringLiteral("cmdReportExit"));
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(exit);
    layout->addLayout(buttons);
    return page;
}

void FingerprintUpdatesWindow::runReport()
{
    // Switches to the Report page first, so the report is shown even when loading fails.
    m_pages->setCurrentIndex(1);
    std::optional<ReportPeriod> period;
    // With All Updates checked, the period stays empty and is passed as nullopt.
    if (m_between->isChecked())
        period = ReportPeriod{m_start->date(), m_end->date()};
    const SqlQuery cardHolders = m_showAll->isChecked() ? allCardHoldersQuery() : m_cardHolders;
    WaitCursor wait;
    const auto changes = loadFingerprintChanges(m_context.global().connection(ConnectionId::EmployeeID),
                                                m_context.global().connection(ConnectionId::GlobalProd), cardHolders, period);
    // Old rows are cleared before the result is checked, so a failed run leaves an empty grid and
    // reports the error.
    m_report->setRowCount(0);
    if (!changes) {
        m_context.notifier().inform(changes.error());
        return;
    }
    // One row per change. Each cell follows the header order, and the date text comes from
    // changeDateText.
    m_report->setRowCount(static_cast<int>(changes->size()));
    for (int row = 0; row < m_report->rowCount(); ++row) {
        const FingerprintChange &change = changes->at(static_cast<std::size_t>(row));
        const QStringList cells = {
            change.staffNo, change.bioId, change.standardId, change.forename, change.surname, change.type, changeDateText(change.changed)};
        for (int column = 0; column < cells.size(); ++column)
            m_report->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
}

// Exports the grid as currently filled, including an empty grid if the report was not run.
void FingerprintUpdatesWindow::exportToExcel() { exportGridToSpreadsheet(m_context, *m_report, this); }

void FingerprintUpdatesWindow::editPrintSettings()
{
    // Only an error is reported; a successful edit shows nothing.
    if (Status edited = editGridPrintSettings(m_context.settings(), kPrintName, this); !edited)
        m_context.notifier().inform(edited.error());
}

// The window title is passed for the printout, and the settings are read under kPrintName.
void FingerprintUpdatesWindow::print() { printGrid(m_context.settings(), kPrintName, windowTitle(), *m_report, this); }

} // namespace qorid
