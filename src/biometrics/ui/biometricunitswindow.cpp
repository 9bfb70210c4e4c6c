/*
 * A dialog with Units, Log and Settings tabs: it lists the terminals from a TerminalRegister,
 * edits their rows, and runs operations on the selected terminal over a TerminalLink. Row edits
 * call the register directly and then reloadGrid, which refreshes both m_terminals and the grid.
 * Terminal operations go through workOnSelected, which creates a fresh link and TerminalOperations
 * for each call inside a BusyScope, sends log lines to the Log page and lets the operation poll
 * m_cancelRequested. The Settings tab stays hidden until "Set Unit Info" and takes the Units tab's
 * place until "Finished". While an operation runs, close, Esc and Exit only ask for cancellation,
 * and a close waits until workOnSelected returns.
 */
#include "biometrics/ui/biometricunitswindow.h"

#include "biometrics/fpmanager/unitregistry.h"
#include "biometrics/terminals/simulatorlink.h"
#include "biometrics/ui/unitdialogs.h"
#include "frame/appcontext.h"
#include "frame/formtranslations.h"
#include "frame/settings.h"
#include "frame/ui/formtranslator.h"
#include "frame/ui/rolecommands.h"
#include "frame/ui/waitcursor.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <limits>

namespace qorid {

using namespace terminals;

namespace {

// page() finds the tabs by these object names, so they must match the names each build method
// sets.
const QString kUnitsPage = QStringLiteral("tbsUnits");
const QString kLogPage = QStringLiteral("tbsLog");
const QString kSettingsPage = QStringLiteral("tbsSettings");

// The order must match both the header labels in buildUnitsPage and the cells list in reloadGrid;
// kColumnCount sizes the grid.
enum Column {
    kNumberColumn,
    kAddressColumn,
    kPortColumn,
    kNameColumn,
    kOnlineColumn,
    kTypeColumn,
    kUnitTypeColumn,
    kColumnCount
};

const QString kResetQuestion = QStringLiteral("Are you sure you wish to reset this unit? Its options will be set to the defaults and its "
                                              "clock to this computer's time.");

} // namespace

// Disables the pages with buttons while a terminal is worked on, so that the
// events the waits let through cannot start a second operation; the window
// stays painted, the log can be read and scrolled, and Cancel is offered.
class BiometricUnitsWindow::BusyScope {
public:
    // The flags are set before the pages are disabled, so a cancel left over from an earlier
    // operation cannot stop this one.
    explicit BusyScope(BiometricUnitsWindow &window) : m_window(window)
    {
        m_window.m_busy = true;
        m_window.m_cancelRequested = false;
        m_window.setOperationPagesEnabled(false);
        m_window.m_cancel->setEnabled(true);
        m_window.m_cancel->setFocus();
    }
    // Runs when workOnSelected's inner block ends, even when the work throws, so the pages come
    // back and m_busy clears before any deferred close.
    ~BusyScope()
    {
        m_window.m_cancel->setEnabled(false);
        m_window.setOperationPagesEnabled(true);
        m_window.m_busy = false;
    }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    BiometricUnitsWindow &m_window;
    // Keeps the wait cursor shown for exactly the life of the scope.
    WaitCursor m_cursor;
};

TerminalLinkFactory defaultTerminalLinkFactory(const Settings &settings)
{
    // The lambda captures a copy of the settings, so each link made later reads its reply wait
    // from that copy at the time the link is made.
    return [settings] { return std::make_unique<SimulatorTerminalLink>(terminalReplyWaitMs(settings)); };
}

BiometricUnitsWindow::BiometricUnitsWindow(AppContext &context, TerminalLinkFactory makeLink, QWidget *parent)
    : QDialog(parent), m_context(context), m_makeLink(std::move(makeLink)), m_register(context), m_pages(new QTabWidget(this))
{
    setObjectName(QStringLiteral("frmBioUnits"));
    setWindowTitle(QStringLiteral("Biometric Units"));
    m_pages->setObjectName(QStringLiteral("pgcMain"));
    m_pages->addTab(buildUnitsPage(), QStringLiteral("Units"));
    m_pages->addTab(buildLogPage(), QStringLiteral("Log"));
    m_pages->addTab(buildSettingsPage(), QStringLiteral("Settings"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    // Outside the pages, which are disabled while a terminal is worked on.
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cancel->setEnabled(false);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &BiometricUnitsWindow::cancelOperation);
    auto *cancelRow = new QHBoxLayout;
    cancelRow->addStretch(1);
    cancelRow->addWidget(m_cancel);
    layout->addLayout(cancelRow);
    // The Settings tab starts hidden; showSettings reveals it for the selected terminal.
    setPageShown(kSettingsPage, false);
    m_pages->setCurrentWidget(page(kUnitsPage));
    resize(900, 520);
    // Hides these commands for users without the right. cmdGetInfo, cmdExit and cmdFinished are
    // not in the list, so every user keeps them.
    hideCommandsWithout(context, Right::BiometricUnits, *this,
                        {QStringLiteral("cmdAdd"), QStringLiteral("cmdEdit"), QStringLiteral("cmdDelete"), QStringLiteral("cmdOnline"),
                         QStringLiteral("cmdMaster"), QStringLiteral("cmdReset"), QStringLiteral("cmdSetIP"), QStringLiteral("cmdSetTime"),
                         QStringLiteral("cmdDownload"), QStringLiteral("cmdSetInfo"), QStringLiteral("cmdUpdateLock"),
                         QStringLiteral("cmdUpdateOneToMany"), QStringLiteral("cmdUpdateOneToOne"), QStringLiteral("cmdUpdateRegistration"),
                         QStringLiteral("cmdSetDefaults"), QStringLiteral("cmdPowerOff"), QStringLiteral("cmdPowerOn"),
                         QStringLiteral("cmdHibernation")});
}

BiometricUnitsWindow::~BiometricUnitsWindow() = default;

QWidget *BiometricUnitsWindow::buildUnitsPage()
{
    auto *units = new QWidget(this);
    units->setObjectName(kUnitsPage);
    auto *row = new QHBoxLayout(units);
    m_grid = new QTableWidget(0, kColumnCount, units);
    m_grid->setObjectName(QStringLiteral("grdClocks"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Unit ID Num"), QStringLiteral("IP Address"), QStringLiteral("Port"), QStringLiteral("Name"),
                                       QStringLiteral("Online"), QStringLiteral("Type"), QStringLiteral("Unit Type")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // The Online button's caption follows the selection, so it always names the change that
    // toggleOnline would make.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { updateOnlineCaption(); });
    row->addWidget(m_grid, 1);

    auto *buttons = new QVBoxLayout;
    addButton(units, buttons, QStringLiteral("cmdAdd"), QStringLiteral("Add"), &BiometricUnitsWindow::addTerminal);
    addButton(units, buttons, QStringLiteral("cmdEdit"), QStringLiteral("Edit"), &BiometricUnitsWindow::editTerminal);
    addButton(units, buttons, QStringLiteral("cmdDelete"), QStringLiteral("Delete"), &BiometricUnitsWindow::deleteTerminal);
    addButton(units, buttons, QStringLiteral("cmdOnline"), QStringLiteral("Set Online"), &BiometricUnitsWindow::toggleOnline);
    addButton(units, buttons, QStringLiteral("cmdMaster"), QStringLiteral("Set as Master "), &BiometricUnitsWindow::makeMaster);
    addButton(units, buttons, QStringLiteral("cmdReset"), QStringLiteral("Reset Unit"), &BiometricUnitsWindow::resetTerminal);
    addButton(units, buttons, QStringLiteral("cmdSetIP"), QStringLiteral("Set IP"), &BiometricUnitsWindow::setAddress);
    addButton(units, buttons, QStringLiteral("cmdSetTime"), QStringLiteral("Set Time"), &BiometricUnitsWindow::setTime);
    addButton(units, buttons, QStringLiteral("cmdDownload"), QStringLiteral("Download"), &BiometricUnitsWindow::requestDownload);
    addButton(units, buttons, QStringLiteral("cmdGetInfo"), QStringLiteral("Get Unit Info"), &BiometricUnitsWindow::readTerminal);
    addButton(units, buttons, QStringLiteral("cmdSetInfo"), QStringLiteral("Set Unit Info"), &BiometricUnitsWindow::showSettings);
    buttons->addStretch(1);
    auto *exit = new QPushButton(QStringLiteral("Exit"), units);
    exit->setObjectName(QStringLiteral("cmdExit"));
    connect(exit, &QPushButton::clicked, this, &BiometricUnitsWindow::reject);
    buttons->addWidget(exit);
    row->addLayout(buttons);
    return units;
}

QWidget *BiometricUnitsWindow::buildLogPage()
{
    auto *logPage = new QWidget(this);
    logPage->setObjectName(kLogPage);
    auto *layout = new QVBoxLayout(logPage);
    m_log = new QPlainTextEdit(logPage);
    m_log->setObjectName(QStringLiteral("memLog"));
    m_log->setReadOnly(true);
    layout->addWidget(m_log);
    return logPage;
}

QSpinBox *BiometricUnitsWindow::addEntry(QWidget *page, const QString &objectName, int preset)
{
    auto *entry = new QSpinBox(page);
    entry->setObjectName(objectName);
    // The terminal decides what it accepts; the read-back shows the outcome.
    entry->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    entry->setValue(preset);
    return entry;
}

QWidget *BiometricUnitsWindow::buildSettingsPage()
{
    auto *settings = new QWidget(this);
    settings->setObjectName(kSettingsPage);
    auto *layout = new QVBoxLayout(settings);
    auto *form = new QFormLayout;
    m_unitName = new QLineEdit(settings);
    m_unitName->setObjectName(QStringLiteral("edtUnitName"));
    m_unitName->setReadOnly(true);
    form->addRow(QStringLiteral("Unit Name"), m_unitName);

    // Each row ties an entry, its Update button, a caption, a preset and a handler; for example,
    // the 1:N entry starts at 45 and its button calls updateOneToMany.
    struct EntryRow {
        const char *entry;
        const char *button;
        const char *caption;
        int preset;
        void (BiometricUnitsWindow::*handler)();
    };
    const EntryRow rows[] = {
        {"edtLockDuration", "cmdUpdateLock", "Lock Duration", 1, &BiometricUnitsWindow::updateLockDuration},
        {"edtOneToMany", "cmdUpdateOneToMany", "1:N Threshold", 45, &BiometricUnitsWindow::updateOneToMany},
        {"edtOneToOne", "cmdUpdateOneToOne", "1:1 Threshold", 25, &BiometricUnitsWindow::updateOneToOne},
        {"edtRegistration", "cmdUpdateRegistration", "Registration Threshold", 25, &BiometricUnitsWindow::updateRegistration},
    };
    for (const EntryRow &row : rows) {
        auto *line = new QHBoxLayout;
        // The names come from char literals, hence QLatin1String; updateLockDuration and the
        // others later find the entries by these names.
        line->addWidget(addEntry(settings, QLatin1String(row.entry), row.preset));
        addButton(settings, line, QLatin1String(row.button), QStringLiteral("Update"), row.handler);
        form->addRow(QLatin1String(row.caption), line);
    }
    layout->addLayout(form);

    auto *buttons = new QHBoxLayout;
    addButton(settings, buttons, QStringLiteral("cmdSetDefaults"), QStringLiteral("Set Defaults"), &BiometricUnitsWindow::writeDefaults);
    addButton(settings, buttons, QStringLiteral("cmdPowerOff"), QStringLiteral("Turn Off Power off Time"), &BiometricUnitsWindow::turnOffPowerOff);
    addButton(settings, buttons, QStringLiteral("cmdPowerOn"), QStringLiteral("Turn Off Power on Time"), &BiometricUnitsWindow::turnOffPowerOn);
    addButton(settings, buttons, QStringLiteral("cmdHibernation"), QStringLiteral("Turn Off Hiberation Time"),
              &BiometricUnitsWindow::turnOffHibernation);
    addButton(settings, buttons, QStringLiteral("cmdFinished"), QStringLiteral("Finished"), &BiometricUnitsWindow::finishSettings);
    layout->addLayout(buttons);
    layout->addStretch(1);
    return settings;
}

QPushButton *BiometricUnitsWindow::addButton(QWidget *page, QBoxLayout *layout, const QString &objectName, const QString &caption,
                                             void (BiometricUnitsWindow::*handler)())
{
    auto *button = new QPushButton(caption, page);
    button->setObjectName(objectName);
    // Each button calls a parameterless member of this window, so every handler reads what it
    // needs from the selection and the entries.
    connect(button, &QPushButton::clicked, this, handler);
    layout->addWidget(button);
    return button;
}

// Searches the tab widget's children recursively; callers pass only the k*Page names.
QWidget *BiometricUnitsWindow::page(const QString &objectName) const { return m_pages->findChild<QWidget *>(objectName); }

bool BiometricUnitsWindow::isPageShown(const QString &objectName) const { return m_pages->isTabVisible(m_pages->indexOf(page(objectName))); }

QPushButton *BiometricUnitsWindow::button(const QString &objectName) const { return findChild<QPushButton *>(objectName); }

QSpinBox *BiometricUnitsWindow::entry(const QString &objectName) const { return findChild<QSpinBox *>(objectName); }

void BiometricUnitsWindow::setOperationPagesEnabled(bool enabled)
{
    // The Log page is left out, so it stays readable and scrollable while an operation runs.
    page(kUnitsPage)->setEnabled(enabled);
    page(kSettingsPage)->setEnabled(enabled);
}

void BiometricUnitsWindow::setPageShown(const QString &objectName, bool shown) { m_pages->setTabVisible(m_pages->indexOf(page(objectName)), shown); }

void BiometricUnitsWindow::showPage(const QString &objectName)
{
    setPageShown(objectName, true);
    m_pages->setCurrentWidget(page(objectName));
}

void BiometricUnitsWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Translation and the first load happen only on the first show; showing the window again keeps
    // the grid as it was.
    if (m_prepared)
        return;
    m_prepared = true;
    translateForm(*this, m_context, UntranslatedForm::KeepTexts);
    reloadGrid();
}

void BiometricUnitsWindow::cancelOperation()
{
    // Ignored when idle or when a cancel is already pending, so repeated clicks log one line.
    if (!m_busy || m_cancelRequested)
        return;
    m_cancelRequested = true;
    m_cancel->setEnabled(false);
    // The running request is not interrupted; the operation sees the flag through
    // setCancelRequested and stops at its next check.
    appendLog(QStringLiteral("Cancelling after the request under way..."));
}

void BiometricUnitsWindow::reject()
{
    // Esc and "Exit" while a terminal is worked on: stop the operation; the
    // window stays, showing how it ended.
    if (m_busy) {
        cancelOperation();
        return;
    }
    QDialog::reject();
}

void BiometricUnitsWindow::closeEvent(QCloseEvent *event)
{
    // The close is postponed rather than dropped; workOnSelected closes the dialog once the
    // operation returns.
    if (m_busy) {
        // The window goes once the operation has stopped.
        m_closeRequested = true;
        cancelOperation();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void BiometricUnitsWindow::reloadGrid()
{
    // Remembers the row index, not the clock id. Example: row 5 is selected and a delete leaves
    // five rows, so the clamp below selects row 4.
    const int selectedRow = m_grid->currentRow();
    auto list = m_register.terminals();
    // On failure both the grid and m_terminals keep their previous contents.
    if (!list) {
        showProblem(list.error());
        return;
    }
    m_terminals = std::move(list.value());
    m_grid->setRowCount(static_cast<int>(m_terminals.size()));
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        const Terminal &terminal = m_terminals.at(static_cast<std::size_t>(row));
        const QStringList cells = {QString::number(terminal.clockId), terminal.address, terminal.port,    terminal.name,
                                   onlineCaption(terminal.state),     terminal.type,    terminal.unitType};
        for (int column = 0; column < kColumnCount; ++column)
            m_grid->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentCell(std::clamp(selectedRow, 0, m_grid->rowCount() - 1), 0);
    updateOnlineCaption();
}

// Reads from the m_terminals cache, not from the grid cells, and returns a copy, so a later reload
// cannot change the value the caller holds.
std::optional<Terminal> BiometricUnitsWindow::selectedTerminal() const
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= static_cast<int>(m_terminals.size()))
        return std::nullopt;
    return m_terminals.at(static_cast<std::size_t>(row));
}

void BiometricUnitsWindow::updateOnlineCaption()
{
    const auto terminal = selectedTerminal();
    button(QStringLiteral("cmdOnline"))->setText(terminal && terminal->isActive() ? QStringLiteral("Set Offline") : QStringLiteral("Set Online"));
}

void BiometricUnitsWindow::appendLog(const QString &line) { m_log->appendPlainText(line); }

void BiometricUnitsWindow::showProblem(const QString &text) { m_context.notifier().inform(text); }

void BiometricUnitsWindow::workOnSelected(const std::function<OperationEnd(TerminalOperations &, const Terminal &)> &work)
{
    // Cleared first, so with no terminal selected m_lastEnd stays empty and callers do not see a
    // stale outcome.
    m_lastEnd.reset();
    const auto terminal = selectedTerminal();
    if (!terminal)
        return;
    {
        BusyScope busy(*this);
        // A new link for each operation. Locals are destroyed in reverse order, so operations and
        // the link are released before BusyScope re-enables the pages.
        const std::unique_ptr<TerminalLink> link = m_makeLink();
        TerminalOperations operations(
            *link, [this](const QString &line) { appendLog(line); }, m_context);
        operations.setShowLog([this] { showPage(kLogPage); });
        // The operation reads the flag while it runs; cancelOperation is the only place it is set
        // during an operation.
        operations.setCancelRequested([this] { return m_cancelRequested; });
        m_lastEnd = work(operations, *terminal);
    }
    // Runs after BusyScope has cleared m_busy. It calls QDialog::reject directly, so the
    // override's busy check does not apply.
    if (m_closeRequested) {
        m_closeRequested = false;
        QDialog::reject();
    }
}

// --- the "Units" page -------------------------------------------------------------

void BiometricUnitsWindow::addTerminal()
{
    // Add starts from empty details; the number is chosen by the register, so no selection is
    // needed.
    const auto details = UnitDetailsDialog::askTerminal(this, UnitDetailsDialog::Purpose::Add, {});
    if (!details)
        return;
    // The grid is reloaded even after a failure, so it shows what the table actually holds.
    if (const auto added = m_register.add(*details); !added)
        showProblem(added.error());
    reloadGrid();
}

void BiometricUnitsWindow::editTerminal()
{
    const auto terminal = selectedTerminal();
    if (!terminal)
        return;
    const auto details = UnitDetailsDialog::askTerminal(this, UnitDetailsDialog::Purpose::Edit,
                                                        {terminal->address, terminal->port, terminal->name, terminal->type, terminal->unitType});
    if (!details)
        return;
    if (Status updated = m_register.update(terminal->clockId, *details); !updated)
        showProblem(updated.error());
    reloadGrid();
}

void BiometricUnitsWindow::deleteTerminal()
{
    const auto terminal = selectedTerminal();
    if (!terminal || !m_context.notifier().ask(QStringLiteral("Are you sure you wish to Delete this Unit")))
        return;
    if (Status removed = m_register.remove(terminal->clockId); !removed)
        showProblem(removed.error());
    reloadGrid();
}

void BiometricUnitsWindow::toggleOnline()
{
    const auto terminal = selectedTerminal();
    if (!terminal)
        return;
    // A master row counts as active, so toggling it sets it offline ("No").
    if (Status changed = m_register.setOnline(terminal->clockId, !terminal->isActive()); !changed)
        showProblem(changed.error());
    reloadGrid();
}

void BiometricUnitsWindow::makeMaster()
{
    const auto terminal = selectedTerminal();
    if (!terminal)
        return;
    if (Status changed = m_register.makeMaster(terminal->clockId); !changed)
        showProblem(changed.error());
    reloadGrid();
}

void BiometricUnitsWindow::resetTerminal()
{
    const auto terminal = selectedTerminal();
    if (!terminal || !m_context.notifier().ask(kResetQuestion))
        return;
    // Read before the operation starts, from the Settings page's entry, even though that page may
    // be hidden.
    const int lockDuration = entry(QStringLiteral("edtLockDuration"))->value();
    showPage(kLogPage);
    workOnSelected([lockDuration](TerminalOperations &operations, const Terminal &selected) {
        const OperationEnd defaults = operations.writeDefaults(selected, lockDuration);
        if (defaults != OperationEnd::Done)
            return defaults;
        // The clock is set whatever the row's online state: the operator
        // asked for this terminal to be reset.
        Terminal online = selected;
        // Only this copy is marked online; the stored row keeps its state.
        online.state = TerminalState::Online;
        return operations.setTime(online);
    });
}

void BiometricUnitsWindow::setAddress()
{
    const auto terminal = selectedTerminal();
    if (!terminal)
        return;
    bool accepted = false;
    const QString address = QInputDialog::getText(this, QStringLiteral("Set IP Address"), QStringLiteral("New IP Address"), QLineEdit::Normal,
                                                  terminal->address, &accepted)
                                .trimmed();
    if (!accepted)
        return;
    // The address is checked before the register is touched, and an invalid one leaves the row
    // unchanged.
    if (!fpmanager::isValidUnitAddress(address)) {
        showProblem(QStringLiteral("Invalid IP Address"));
        return;
    }
    if (Status stored = m_register.storeAddress(terminal->clockId, address); !stored)
        showProblem(stored.error());
    reloadGrid();
}

void BiometricUnitsWindow::setTime()
{
    workOnSelected([](TerminalOperations &operations, const Terminal &terminal) { return operations.setTime(terminal); });
}

void BiometricUnitsWindow::requestDownload()
{
    const auto terminal = selectedTerminal();
    if (!terminal)
        return;
    // Only the bio.ini flag changes, so the grid is not reloaded.
    if (Status requested = requestForcedUpdate(m_context, terminal->clockId); !requested)
        showProblem(requested.error());
}

void BiometricUnitsWindow::readTerminal()
{
    // Checked here so that the Log page is not shown when nothing is selected.
    if (!selectedTerminal())
        return;
    showPage(kLogPage);
    workOnSelected([](TerminalOperations &operations, const Terminal &terminal) { return operations.readTerminal(terminal); });
}

void BiometricUnitsWindow::showSettings()
{
    const auto terminal = selectedTerminal();
    if (!terminal)
        return;
    // The terminal's name is copied in when the page opens; the page does not follow later changes
    // to the selection.
    m_unitName->setText(terminal->name);
    showPage(kSettingsPage);
    // Hiding the Units tab leaves "Finished" as the way back.
    setPageShown(kUnitsPage, false);
}

// --- the "Settings" page ----------------------------------------------------------

void BiometricUnitsWindow::finishSettings()
{
    showPage(kUnitsPage);
    setPageShown(kSettingsPage, false);
}

void BiometricUnitsWindow::writeDefaults()
{
    const int lockDuration = entry(QStringLiteral("edtLockDuration"))->value();
    workOnSelected(
        [lockDuration](TerminalOperations &operations, const Terminal &terminal) { return operations.writeDefaults(terminal, lockDuration); });
    // The Log page is shown afterwards for every outcome except Refused.
    if (m_lastEnd != OperationEnd::Refused)
        showPage(kLogPage);
}

void BiometricUnitsWindow::updateSingleOption(const SingleOption &option, int value)
{
    // option is captured by reference; it refers to one of the k*Option values and is used only
    // during this synchronous call.
    workOnSelected(
        [&option, value](TerminalOperations &operations, const Terminal &terminal) { return operations.updateOption(terminal, option, value); });
    if (m_lastEnd != OperationEnd::Refused)
        showPage(kLogPage);
}

void BiometricUnitsWindow::updateLockDuration() { updateSingleOption(kLockDurationOption, entry(QStringLiteral("edtLockDuration"))->value()); }
void BiometricUnitsWindow::updateOneToMany() { updateSingleOption(kOneToManyOption, entry(QStringLiteral("edtOneToMany"))->value()); }
void BiometricUnitsWindow::updateOneToOne() { updateSingleOption(kOneToOneOption, entry(QStringLiteral("edtOneToOne"))->value()); }
void BiometricUnitsWindow::updateRegistration() { updateSingleOption(kRegistrationOption, entry(QStringLiteral("edtRegistration"))->value()); }
// The three turn-off buttons send kTimePointOff for their option instead of a value from an entry.
void BiometricUnitsWindow::turnOffPowerOff() { updateSingleOption(kPowerOffOption, kTimePointOff); }
void BiometricUnitsWindow::turnOffPowerOn() { updateSingleOption(kPowerOnOption, kTimePointOff); }
void BiometricUnitsWindow::turnOffHibernation() { updateSingleOption(kHibernationOption, kTimePointOff); }

} // namespace qorid
