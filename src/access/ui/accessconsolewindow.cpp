/*
 * Provides the access control console dialog: a tree of units and functions on the left, and a
 * stacked view on the right showing either the floor plan of the chosen area (page 0) or a report
 * grid with print options (page 1). Each tree node carries a ConsoleNodeRecord. Choosing a node
 * checks rights through the console, then runs a report, shows the map, or calls one of the
 * ConsoleActions callbacks the caller supplied. Editors that change the access configuration mark
 * the compile as due. A timer repaints unit states on tree and map from one reading and refreshes
 * the emergency banner. Every way of leaving runs the compile first when it is due.
 */
#include "access/ui/accessconsolewindow.h"

#include "access/biometricpassword.h"
#include "access/ui/consoledialogs.h"
#include "access/ui/editorsupport.h"
#include "access/ui/emergencybanner.h"
#include "access/ui/floorplanview.h"
#include "access/ui/progresswindow.h"
#include "frame/appcontext.h"
#include "frame/ui/formtranslator.h"
#include "frame/ui/spreadsheetexportdialog.h"
#include "frame/ui/waitcursor.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace qorid {

namespace {

// This is the grid's object name and also the key under which print settings are loaded and saved
// in printset.ini.
const QString kGridName = QStringLiteral("grdRep");
const QString kSelectArea = QStringLiteral("You must Select an Existing Area or add a new one");
const QString kNotAvailable = QStringLiteral("This function is not available on this workstation");

// Draws a 14 by 14 disc in the status colour with a dark grey rim; a new pixmap is made on every
// call, including each timer repaint.
QIcon statusIcon(UnitStatus status)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(statusColour(status));
    painter.setPen(Qt::darkGray);
    painter.drawEllipse(1, 1, 12, 12);
    return QIcon(pixmap);
}

// runFunction sends these to runReport before it checks functionAvailable, because reports are run
// by the console itself and need no callback.
bool isReport(ConsoleFunction f)
{
    switch (f) {
    case ConsoleFunction::RecentAccesses:
    case ConsoleFunction::PeopleWithAccess:
    case ConsoleFunction::FailedAttempts:
    case ConsoleFunction::CurrentLocations:
    case ConsoleFunction::FullAccessBreakdown:
    case ConsoleFunction::ActiveAccess:
    case ConsoleFunction::ActiveNoRecentAccess:
    case ConsoleFunction::ClockingsNoAccessFirst: return true;
    default: return false;
    }
}

// The list reports walk every card-holder and show the progress window.
bool isListReport(ConsoleFunction f)
{
    // The three reports not listed here (recent accesses, people with access, failed attempts) run
    // with a SilentProgress instead.
    return f == ConsoleFunction::CurrentLocations || f == ConsoleFunction::ActiveAccess || f == ConsoleFunction::ActiveNoRecentAccess
        || f == ConsoleFunction::ClockingsNoAccessFirst || f == ConsoleFunction::FullAccessBreakdown;
}

// With autoDefault off, these buttons never become the dialog's default button.
QPushButton *namedButton(const char *caption, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

// The heading of a printed report.
QString reportName(ConsoleFunction f)
{
    // Any function that is not a report gets the generic heading.
    switch (f) {
    case ConsoleFunction::RecentAccesses: return QStringLiteral("List of Recent Accesses");
    case ConsoleFunction::PeopleWithAccess: return QStringLiteral("List of People with Access");
    case ConsoleFunction::FailedAttempts: return QStringLiteral("List of Failed Entry Attempts");
    case ConsoleFunction::CurrentLocations: return QStringLiteral("Current Locations");
    case ConsoleFunction::ActiveAccess: return QStringLiteral("List of People with Active Access");
    case ConsoleFunction::ActiveNoRecentAccess: return QStringLiteral("List of Active - No Recent Access");
    case ConsoleFunction::ClockingsNoAccessFirst: return QStringLiteral("List of Clockings - No Access First");
    case ConsoleFunction::FullAccessBreakdown: return QStringLiteral("Full Access Breakdown Report");
    default: return QStringLiteral("Access Control");
    }
}

} // namespace

AccessConsoleWindow::AccessConsoleWindow(AppContext &context, ConsoleActions actions, QWidget *parent)
    : QDialog(parent), m_context(context), m_actions(std::move(actions)), m_console(context)
{
    setObjectName(QStringLiteral("frmAccCtrl"));
    setWindowTitle(QStringLiteral("Access Control"));
    // Adds the maximise and minimise buttons, which a QDialog lacks by default.
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);

    auto *splitter = new QSplitter(this);
    auto *left = new QWidget(splitter);
    buildLeftPanel(left);
    m_pages = new QStackedWidget(splitter);
    m_pages->setObjectName(QStringLiteral("pgcView"));
    m_map = new FloorPlanView(m_pages);
    // Plans are editable only when rights allow, and every slot that changes a plan checks
    // mayChangePlans again.
    m_map->setEditable(m_console.rights().mayChangePlans().ok());
    m_pages->addWidget(m_map);
    // The map is added first and the report page second; the indices 0 and 1 are relied on by
    // showingReport, runNode, runReport and showArea.
    m_pages->addWidget(buildReportPage());
    // Only the right-hand pane grows when the window is resized.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({280, 900});
    m_banner = new EmergencyBanner(context, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_banner);
    layout->addWidget(splitter);

    // Double-clicking the map chooses a new picture for the current area.
    connect(m_map, &FloorPlanView::doubleClicked, this, &AccessConsoleWindow::loadAreaImage);
    connect(m_map, &FloorPlanView::dropped, this, [this](const UnitDrag &drag, const QPoint &at) { dropUnit(drag, at); });
    connect(m_map, &FloorPlanView::labelMenuRequested, this, [this](const PlacedUnit &unit, const QPoint &at) { showLabelMenu(unit, at); });

    // A failing open is shown to the operator, but construction goes on, so the window opens with
    // whatever areas and tree the console gives.
    report(m_console.open());
    // fillAreas paints the map labels' states through showArea, before the tree exists;
    // rebuildTree then builds the tree and paints it.
    fillAreas();
    rebuildTree();
    translateForm(*this, context, UntranslatedForm::KeepTexts);
    resize(1200, 800);

    // The controller service changes the states at any time; the console
    // looks again every few seconds rather than showing what it read once.
    m_liveTimer = new QTimer(this);
    // Each tick runs refreshLive.
    m_liveTimer->setInterval(kLiveRefreshMs);
    connect(m_liveTimer, &QTimer::timeout, this, &AccessConsoleWindow::refreshLive);
    m_liveTimer->start();
}

void AccessConsoleWindow::refreshLive()
{
    // States are painted first, then the banner is refreshed, both on the timer's thread.
    paintStatuses();
    m_banner->refresh();
}

void AccessConsoleWindow::paintStatuses()
{
    // A single read of controller states serves both the tree and the map, so the two agree.
    const auto states = m_console.controllerStates();
    m_liveError->setVisible(!states);
    if (!states) {
        // Unknown rather than stale: every standard side shows not active.
        m_liveError->setText(QStringLiteral("The units' states cannot be read: ") + states.error());
    }
    // This empty map has to be declared outside the branch, because known may refer to it for the
    // rest of the method.
    const std::map<int, ControllerState> none;
    const auto &known = states ? *states : none;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        const auto record = (*it)->data(0, kNodeRecordRole).value<ConsoleNodeRecord>();
        // Only standard units take a live state, and nodes of every other kind keep the status and
        // icon rebuildTree gave them.
        if (!record.isUnit || record.kind != UnitKind::Standard)
            continue;
        const UnitStatus status = standardStatus(known, record.unitNumber);
        (*it)->setData(0, kNodeStatusRole, int(status));
        (*it)->setIcon(0, statusIcon(status));
    }
    // Map labels follow the same rule: only standard units are repainted, from the same reading.
    for (MapUnitLabel *label : m_map->labels()) {
        if (label->unit().kind == UnitKind::Standard)
            label->setStatus(standardStatus(known, label->unit().unitNumber));
    }
}

AccessConsoleWindow::~AccessConsoleWindow() = default;

void AccessConsoleWindow::buildLeftPanel(QWidget *panel)
{
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *areaLabel = new QLabel(QStringLiteral("Please Select an Area to View"), panel);
    areaLabel->setObjectName(QStringLiteral("lblArea"));
    m_areas = new QComboBox(panel);
    m_areas->setObjectName(QStringLiteral("cboArea"));
    // A change of area calls showArea with the new text; fillAreas blocks this signal while it
    // refills the box.
    connect(m_areas, &QComboBox::currentTextChanged, this, &AccessConsoleWindow::showArea);
    auto *dragLabel = new QLabel(QStringLiteral("Drag Units to place them on Map of Area"), panel);
    dragLabel->setObjectName(QStringLiteral("lblDrag"));
    m_tree = new UnitTree(panel);
    m_tree->setObjectName(QStringLiteral("tvUnits"));
    m_tree->setHeaderHidden(true);
    // A click and an activation both run the node.
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { runNode(item); });
    connect(m_tree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) { runNode(item); });

    auto *addArea = namedButton("Add Area", "cmdAddArea", panel);
    auto *removeArea = namedButton("Remove Area", "cmdRemoveArea", panel);
    auto *update = namedButton("Update", "cmdUpdate", panel);
    // The Update button is hidden, but it stays connected to compileIfDue and can still be found
    // by name through button().
    update->hide();
    auto *exit = namedButton("Exit", "cmdExit", panel);
    auto *back = namedButton("QorID", "cmdQorID", panel);
    // The back-to-main button is hidden from restricted users.
    back->setVisible(!m_console.rights().restricted());
    // A restricted user sees the plans but changes nothing on them; the
    // logic refuses it too, whatever path is taken.
    const bool plansEditable = m_console.rights().mayChangePlans().ok();
    addArea->setVisible(plansEditable);
    removeArea->setVisible(plansEditable);
    dragLabel->setVisible(plansEditable);
    // Units can only be dragged from the tree when plans are editable.
    m_tree->setDragEnabled(plansEditable);
    connect(addArea, &QPushButton::clicked, this, &AccessConsoleWindow::addArea);
    connect(removeArea, &QPushButton::clicked, this, &AccessConsoleWindow::removeArea);
    connect(update, &QPushButton::clicked, this, &AccessConsoleWindow::compileIfDue);
    connect(exit, &QPushButton::clicked, this, &AccessConsoleWindow::exitConsole);
    connect(back, &QPushButton::clicked, this, &AccessConsoleWindow::backToMain);

    auto *areaButtons = new QHBoxLayout;
    areaButtons->addWidget(addArea);
    areaButtons->addWidget(removeArea);
    auto *leaveButtons = new QHBoxLayout;
    leaveButtons->addWidget(exit);
    leaveButtons->addWidget(back);
    layout->addWidget(areaLabel);
    layout->addWidget(m_areas);
    layout->addWidget(dragLabel);
    layout->addWidget(m_tree, 1);
    // This label stays hidden until a reading of states fails, and paintStatuses shows or hides it
    // on every repaint.
    m_liveError = new QLabel(panel);
    m_liveError->setObjectName(QStringLiteral("lblLiveError"));
    m_liveError->setWordWrap(true);
    m_liveError->setStyleSheet(QStringLiteral("QLabel { color: #b00000; }"));
    m_liveError->hide();
    layout->addWidget(m_liveError);
    layout->addLayout(areaButtons);
    layout->addWidget(update);
    layout->addLayout(leaveButtons);
}

QWidget *AccessConsoleWindow::buildReportPage()
{
    auto *page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("pnlReport"));
    m_grid = new QTableWidget(page);
    m_grid->setObjectName(kGridName);
    // The grid is read only and selects whole rows.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    m_grid->setWordWrap(false);
    // Each row is as high as the font plus 6 pixels.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);

    auto *options = new QGroupBox(QStringLiteral("Print Options"), page);
    options->setObjectName(QStringLiteral("grpPrint"));
    auto *optionsLayout = new QHBoxLayout(options);
    // Each tuple gives the caption, object name and member function for one print option button.
    for (const auto &[caption, name, handler] : {std::tuple{"Print", "cmdPrint", &AccessConsoleWindow::printReport},
                                                 std::tuple{"Settings", "cmdSettings", &AccessConsoleWindow::printSettings},
                                                 std::tuple{"Preview", "cmdPreview", &AccessConsoleWindow::previewReport},
                                                 std::tuple{"Save to Excel", "cmdExcel", &AccessConsoleWindow::saveReportToSpreadsheet}}) {
        auto *button = namedButton(caption, name, options);
        connect(button, &QPushButton::clicked, this, handler);
        optionsLayout->addWidget(button);
    }

    m_recordsLabel = new QLabel(QStringLiteral("Number of Records to Display"), page);
    m_recordsLabel->setObjectName(QStringLiteral("lblRecords"));
    m_records = new QSpinBox(page);
    m_records->setObjectName(QStringLiteral("speRecords"));
    // The number of records allowed is 1 to 1000000, starting at 25, and it is passed to every
    // report run.
    m_records->setRange(1, 1000000);
    m_records->setValue(25);
    auto *refresh = namedButton("Refresh", "cmdRefresh", page);
    connect(refresh, &QPushButton::clicked, this, &AccessConsoleWindow::refreshReport);
    m_dateCaption = new QLabel(page);
    m_dateCaption->setObjectName(QStringLiteral("lblDate"));
    m_date = new QDateEdit(page);
    m_date->setObjectName(QStringLiteral("dtpDate"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // Only a visible date is stored as the process date; runReport sets the date with signals
    // blocked, so loading a date never writes it back.
    connect(m_date, &QDateEdit::dateChanged, this, [this](const QDate &date) {
        if (m_date->isVisible())
            report(m_console.reports().setProcessDate(date));
    });
    m_setAccessUnits = namedButton("Set Acc Units", "cmdSetAccUnits", page);
    connect(m_setAccessUnits, &QPushButton::clicked, this, &AccessConsoleWindow::setAccessUnits);

    auto *controls = new QHBoxLayout;
    controls->addWidget(options);
    controls->addWidget(m_recordsLabel);
    controls->addWidget(m_records);
    controls->addWidget(refresh);
    controls->addStretch();
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(m_dateCaption);
    dateRow->addWidget(m_date);
    dateRow->addWidget(m_setAccessUnits);
    dateRow->addStretch();
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(controls);
    layout->addLayout(dateRow);
    layout->addWidget(m_grid, 1);
    // The page starts with the date controls hidden, because RecentAccesses is not a dated report.
    showDateControls(ConsoleFunction::RecentAccesses);
    return page;
}

// Looks a button up by object name and returns null when no such button exists.
QPushButton *AccessConsoleWindow::button(const QString &objectName) const { return findChild<QPushButton *>(objectName); }

bool AccessConsoleWindow::showingReport() const { return m_pages->currentIndex() == 1; }

// Shows any error through the notifier and returns whether the status was ok, so callers can write
// "if (!report(...)) return;".
bool AccessConsoleWindow::report(const Status &status)
{
    if (!status)
        m_context.notifier().inform(status.error());
    return status.ok();
}

// ---------------------------------------------------------------------------
// The tree

bool AccessConsoleWindow::functionAvailable(ConsoleFunction function) const
{
    // In bio.ini, section [bio], key Units: 1 (the default) selects the fingerprint unit
    // callbacks, and any other value selects the biometric terminal and employee fingerprint ones.
    const bool fingerprintUnits =
        m_context.settings().globalFile(QStringLiteral("bio.ini")).readInteger(QStringLiteral("bio"), QStringLiteral("Units"), 1) == 1;
    switch (function) {
    // A function is available only when the callback it needs is set.
    case ConsoleFunction::DoorControl: return bool(m_actions.openDoorControl);
    case ConsoleFunction::EmergencyDoorControl: return bool(m_actions.openEmergencyDoorControl);
    // Restricted users print the roll call at once instead of opening it, so this checks the
    // callback that will actually be used.
    case ConsoleFunction::ViewEmergencyReport: return bool(m_console.rights().restricted() ? m_actions.printRollCallNow : m_actions.openRollCall);
    case ConsoleFunction::BiometricUnitsConfiguration:
        return bool(fingerprintUnits ? m_actions.openFingerprintUnits : m_actions.openBiometricTerminals);
    case ConsoleFunction::BiometricCardManagement:
        return bool(fingerprintUnits ? m_actions.openFingerprintStaff : m_actions.openEmployeeFingerprints);
    case ConsoleFunction::AccessTemplates:
    case ConsoleFunction::UnitGroups:
    case ConsoleFunction::TimeRules:
    case ConsoleFunction::InstalledUnits:
    case ConsoleFunction::EmployeeAccess: return bool(m_actions.openEditor);
    // Reports and all other functions need no callback here.
    default: return true;
    }
}

void AccessConsoleWindow::addNodes(QTreeWidgetItem *parent, const std::vector<ConsoleNode> &nodes)
{
    for (const ConsoleNode &node : nodes) {
        // A null parent puts the item at the top level of the tree.
        auto *item = parent ? new QTreeWidgetItem(parent, {node.text}) : new QTreeWidgetItem(m_tree, {node.text});
        item->setData(0, kNodeRecordRole, QVariant::fromValue(node.record));
        // Nodes without a status get no icon and no status role.
        if (node.status) {
            item->setData(0, kNodeStatusRole, int(*node.status));
            item->setIcon(0, statusIcon(*node.status));
        }
        // Only unit nodes can be dragged onto the map.
        if (!node.record.isUnit)
            item->setFlags(item->flags() & ~Qt::ItemIsDragEnabled);
        // Unavailable functions are greyed out, and runNode ignores disabled items.
        if (node.record.function && !functionAvailable(*node.record.function))
            item->setDisabled(true);
        addNodes(item, node.children);
        // The Standard Units group is found by its text and opened.
        if (node.text == QLatin1String("Standard Units"))
            item->setExpanded(true);
    }
}

void AccessConsoleWindow::rebuildTree()
{
    // clear deletes the old items, so no pointer to a tree item survives a rebuild.
    m_tree->clear();
    const auto nodes = m_console.tree();
    if (!nodes) {
        // When reading the tree fails, the error is reported and the tree stays empty.
        m_context.notifier().reportError(nodes.error());
        return;
    }
    addNodes(nullptr, *nodes);
    // Painting after the build replaces the status each node was built with by the current
    // reading.
    paintStatuses();
}

// Walks the path "A/B" from the top of the tree, taking the first child whose text matches each
// part exactly (case counts); any part not found gives nullptr.
QTreeWidgetItem *AccessConsoleWindow::node(const QString &path) const
{
    const QStringList parts = path.split(QLatin1Char('/'));
    QTreeWidgetItem *found = nullptr;
    for (const QString &part : parts) {
        QTreeWidgetItem *next = nullptr;
        const int count = found ? found->childCount() : m_tree->topLevelItemCount();
        for (int i = 0; i < count && !next; ++i) {
            QTreeWidgetItem *child = found ? found->child(i) : m_tree->topLevelItem(i);
            if (child->text(0) == part)
                next = child;
        }
        if (!next)
            return nullptr;
        found = next;
    }
    return found;
}

void AccessConsoleWindow::runNode(QTreeWidgetItem *item)
{
    // A null or disabled item does nothing.
    if (!item || item->isDisabled())
        return;
    const auto record = item->data(0, kNodeRecordRole).value<ConsoleNodeRecord>();
    // A unit node only switches to the map page; reports for a unit come from its label menu.
    if (record.isUnit) {
        m_pages->setCurrentIndex(0);
        return;
    }
    if (!record.function)
        return;
    // A function node does not stay selected, so choosing it again repeats it.
    m_tree->clearSelection();
    m_tree->setCurrentItem(nullptr);
    runFunction(*record.function, record);
}

void AccessConsoleWindow::runFunction(ConsoleFunction function, const ConsoleNodeRecord &record)
{
    // Rights are checked here, and again in runReport for reports.
    if (!report(m_console.rights().allows(function, record)))
        return;
    if (isReport(function)) {
        runReport(function, record);
        return;
    }
    if (!functionAvailable(function)) {
        m_context.notifier().inform(kNotAvailable);
        return;
    }
    switch (function) {
    case ConsoleFunction::AccessTemplates:
    case ConsoleFunction::UnitGroups:
    case ConsoleFunction::TimeRules:
        // Editing templates, groups or rules marks the compile as due; it runs when the console is
        // left, in compileIfDue.
        m_console.update().markDue();
        m_actions.openEditor(this, function);
        break;
    case ConsoleFunction::InstalledUnits:
        // The map and tree are read again after openEditor returns, and no compile is marked as
        // due.
        m_actions.openEditor(this, function);
        showArea(m_areas->currentText());
        rebuildTree();
        break;
    case ConsoleFunction::EmployeeAccess:
        m_console.update().markDue();
        m_actions.openEditor(this, function);
        // Employee access compiles straight away: compiled receives the callback's result, or
        // false when no compile callback is set.
        m_console.update().compiled(m_actions.compile ? m_actions.compile(this) : false);
        break;
    case ConsoleFunction::DoorControl: m_actions.openDoorControl(this); break;
    case ConsoleFunction::EmergencyDoorControl: m_actions.openEmergencyDoorControl(this); break;
    case ConsoleFunction::ViewEmergencyReport:
        if (m_console.rights().restricted())
            m_actions.printRollCallNow(this);
        else
            m_actions.openRollCall(this);
        break;
    case ConsoleFunction::BiometricUnitsConfiguration: openBiometricConfiguration(); break;
    case ConsoleFunction::BiometricCardManagement: openBiometricCardManagement(); break;
    default: break;
    }
}

void AccessConsoleWindow::openBiometricConfiguration()
{
    // The password is only asked when the settings say so; cancelling returns silently, and a
    // wrong password is reported.
    if (biometricPasswordAsked(m_context.settings())) {
        const auto entered = askPassword(this);
        if (!entered)
            return;
        if (!biometricPasswordMatches(m_context.settings(), *entered)) {
            m_context.notifier().inform(kInvalidPassword);
            return;
        }
    }
    const bool fingerprintUnits =
        m_context.settings().globalFile(QStringLiteral("bio.ini")).readInteger(QStringLiteral("bio"), QStringLiteral("Units"), 1) == 1;
    (fingerprintUnits ? m_actions.openFingerprintUnits : m_actions.openBiometricTerminals)(this);
}

void AccessConsoleWindow::openBiometricCardManagement()
{
    const bool fingerprintUnits =
        m_context.settings().globalFile(QStringLiteral("bio.ini")).readInteger(QStringLiteral("bio"), QStringLiteral("Units"), 1) == 1;
    (fingerprintUnits ? m_actions.openFingerprintStaff : m_actions.openEmployeeFingerprints)(this);
}

// ---------------------------------------------------------------------------
// Reports

void AccessConsoleWindow::showDateControls(ConsoleFunction function)
{
    // Only these two reports take a date, and only the clockings report offers the unit choice.
    const bool dated = function == ConsoleFunction::ActiveNoRecentAccess || function == ConsoleFunction::ClockingsNoAccessFirst;
    m_dateCaption->setVisible(dated);
    m_date->setVisible(dated);
    m_setAccessUnits->setVisible(function == ConsoleFunction::ClockingsNoAccessFirst);
    m_dateCaption->setText(function == ConsoleFunction::ClockingsNoAccessFirst ? QStringLiteral("Show Report for Date")
                                                                               : QStringLiteral("Show those without clockings since"));
}

void AccessConsoleWindow::runReport(ConsoleFunction function, const ConsoleNodeRecord &scope)
{
    if (!report(m_console.rights().allows(function, scope)))
        return;
    // newReport is true when no report has run yet or the function differs; only then is the date
    // reset from the process date, so Refresh keeps a date the operator picked.
    const bool newReport = !m_lastReport || m_lastReport->first != function;
    m_lastReport = {function, scope};
    m_reportName = reportName(function);
    m_pages->setCurrentIndex(1);
    if (newReport && (function == ConsoleFunction::ActiveNoRecentAccess || function == ConsoleFunction::ClockingsNoAccessFirst)) {
        // Signals are blocked so that loading the date does not store it again through
        // dateChanged.
        const QSignalBlocker quiet(m_date);
        m_date->setDate(m_console.reports().processDate());
    }
    showDateControls(function);
    // This starts as an error with empty text and is replaced in either branch below.
    Result<ReportTable> table = makeError(QString());
    {
        // The wait cursor and progress window only live in this block, so they are gone before any
        // message box appears.
        WaitCursor wait;
        if (isListReport(function)) {
            ProgressWindow progress(m_context.messages(), this);
            table = m_console.runReport(function, scope, m_records->value(), m_date->date(), progress);
        } else {
            SilentProgress quiet;
            table = m_console.runReport(function, scope, m_records->value(), m_date->date(), quiet);
        }
    }
    if (!table) {
        m_context.notifier().inform(table.error());
        return;
    }
    // The table is shown first, then any message the report attached.
    showReport(*table);
    if (!table->message.isEmpty())
        m_context.notifier().inform(table->message);
}

void AccessConsoleWindow::refreshReport()
{
    if (m_lastReport)
        runReport(m_lastReport->first, m_lastReport->second);
}

void AccessConsoleWindow::showReport(const ReportTable &table)
{
    // The shown table is kept for printing and preview, which paint m_shown rather than the grid.
    m_shown = table;
    // clear removes the items and the header labels before the new sizes are set.
    m_grid->clear();
    m_grid->setColumnCount(int(table.columns.size()));
    m_grid->setRowCount(int(table.rows.size()));
    QStringList titles;
    for (const ReportColumn &column : table.columns)
        titles << column.title;
    m_grid->setHorizontalHeaderLabels(titles);
    for (int c = 0; c < int(table.columns.size()); ++c)
        m_grid->setColumnWidth(c, table.columns[std::size_t(c)].width);
    for (int r = 0; r < int(table.rows.size()); ++r) {
        // Each cell is taken with value(c) from its row.
        for (int c = 0; c < int(table.columns.size()); ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(table.rows[std::size_t(r)].value(c)));
    }
    // Every column as wide as its title and its longest cell, never cut.
    m_grid->resizeColumnsToContents();
    // The record count controls show only for reports that use them.
    m_recordsLabel->setVisible(table.recordCountShown);
    m_records->setVisible(table.recordCountShown);
}

QString AccessConsoleWindow::reportTitle() const
{
    // Before any report has run, the title is just the report name.
    if (!m_lastReport)
        return m_reportName;
    const ConsoleNodeRecord &scope = m_lastReport->second;
    QString unit;
    // The unit's tree text is looked up only for a single-unit scope, and the loop stops at the
    // first matching unit node.
    for (QTreeWidgetItemIterator it(m_tree); *it && !scope.allUnits() && unit.isEmpty(); ++it) {
        const auto record = (*it)->data(0, kNodeRecordRole).value<ConsoleNodeRecord>();
        if (record.isUnit && record.kind == scope.kind && record.unitId == scope.unitId)
            unit = (*it)->text(0);
    }
    // The heading also carries the chosen date and the current time.
    return reportHeading(m_lastReport->first, m_reportName, unit, m_date->date(), QDateTime::currentDateTime());
}

IniFile AccessConsoleWindow::printSettingsFile() const { return m_context.settings().localFile(QStringLiteral("printset.ini")); }

void AccessConsoleWindow::printReport()
{
    // Printing stops with a message when no printer exists, while preview does not check.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        m_context.notifier().inform(QStringLiteral("There is no printer to print on"));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    // Settings are kept per grid name in the local printset.ini.
    loadPrintSettings(printer, printSettingsFile(), kGridName);
    WaitCursor wait;
    paintReport(m_shown, reportTitle(), printer);
}

void AccessConsoleWindow::previewReport()
{
    QPrinter printer(QPrinter::HighResolution);
    loadPrintSettings(printer, printSettingsFile(), kGridName);
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("dlgPreview"));
    // The preview repaints on every request from the current m_shown and title.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *target) { paintReport(m_shown, reportTitle(), *target); });
    preview.exec();
}

void AccessConsoleWindow::printSettings()
{
    QPrinter printer(QPrinter::HighResolution);
    loadPrintSettings(printer, printSettingsFile(), kGridName);
    QPageSetupDialog dialog(&printer, this);
    // Settings are saved only when the page setup is accepted.
    if (dialog.exec() == QDialog::Accepted)
        report(savePrintSettings(printer, printSettingsFile(), kGridName));
}

void AccessConsoleWindow::saveReportToSpreadsheet()
{
    // The export remembers its settings in the qorWork ini under frmAccCtrl, with Export.xlsx in
    // the home folder as the default path.
    const ExportSettingsPlace place{m_context.settings().qorWorkIni(), QStringLiteral("frmAccCtrl"),
                                    QDir::homePath() + QStringLiteral("/Export.xlsx")};
    // The export takes what the grid view shows.
    runSpreadsheetExport(exportGridFromView(*m_grid), place, m_context.notifier(), this);
}

void AccessConsoleWindow::setAccessUnits()
{
    // Choosing the units needs the same rights as the clockings report, with an empty scope.
    if (!report(m_console.rights().allows(ConsoleFunction::ClockingsNoAccessFirst, {})))
        return;
    const auto units = m_console.reports().reportUnits();
    if (!units) {
        m_context.notifier().inform(units.error());
        return;
    }
    ReportUnitsDialog dialog(*units, this);
    if (dialog.exec() == QDialog::Accepted)
        report(m_console.reports().setReportUnits(dialog.choices()));
}

// ---------------------------------------------------------------------------
// Areas and the map

void AccessConsoleWindow::fillAreas(const QString &select)
{
    // Signals are blocked so the refill does not call showArea for every item; it is called once
    // at the end.
    const QSignalBlocker quiet(m_areas);
    m_areas->clear();
    m_areas->addItems(m_console.floorPlans().areas());
    // MatchFixedString compares without case. A name not found gives -1, which max turns into the
    // first area; with no areas the index is -1 and the text is empty, which shows a blank map.
    const int index = select.isEmpty() ? 0 : m_areas->findText(select, Qt::MatchFixedString);
    m_areas->setCurrentIndex(m_areas->count() ? std::max(index, 0) : -1);
    showArea(m_areas->currentText());
}

void AccessConsoleWindow::showArea(const QString &area)
{
    // An empty area shows a blank map and stays on the current page.
    if (area.isEmpty()) {
        m_map->show(std::nullopt, {});
        return;
    }
    const auto units = m_console.floorPlans().unitsOn(area);
    // A failed read of units is reported, but the picture is still shown, with no labels.
    if (!units)
        m_context.notifier().inform(units.error());
    m_map->show(m_console.floorPlans().imagePath(area), units ? *units : std::vector<PlacedUnit>{});
    // Showing an area always switches to the map page, even when a report was on screen.
    m_pages->setCurrentIndex(0);
    // The tree and the map show the states of one reading.
    paintStatuses();
}

void AccessConsoleWindow::addArea()
{
    if (!report(m_console.rights().mayChangePlans()))
        return;
    // A cancelled dialog gives no name and nothing is added.
    const auto name = askNewName(this, QStringLiteral("New level"), QStringLiteral("Please enter name for new Level"));
    // The name is checked before the picture is asked for, so a taken name is refused first.
    if (!name || !report(m_console.floorPlans().checkNewArea(*name)))
        return;
    const QString picture = QFileDialog::getOpenFileName(this, QStringLiteral("Open"), QString(),
                                                         QStringLiteral("Jpeg Image (*.jpg *.jpeg);;Bitmap Image (*.bmp);;PNG Image (*.png)"));
    // A cancelled file dialog adds nothing.
    if (picture.isEmpty() || !report(m_console.floorPlans().addArea(*name, picture)))
        return;
    // The new area is selected after the refill.
    fillAreas(*name);
}

void AccessConsoleWindow::removeArea()
{
    if (!report(m_console.rights().mayChangePlans()))
        return;
    const QString area = m_areas->currentText();
    // Nothing happens without an area or without the operator's confirmation.
    if (area.isEmpty() || !m_context.notifier().ask(QStringLiteral("Are you sure you wish to delete this level?")))
        return;
    // After removal the refill selects the first area.
    if (report(m_console.floorPlans().removeArea(area)))
        fillAreas();
}

void AccessConsoleWindow::loadAreaImage()
{
    if (!report(m_console.rights().mayChangePlans()))
        return;
    const QString area = m_areas->currentText();
    if (area.isEmpty()) {
        m_context.notifier().inform(kSelectArea);
        return;
    }
    const QString picture = QFileDialog::getOpenFileName(this, QStringLiteral("Open"), QString(),
                                                         QStringLiteral("Jpeg Image (*.jpg *.jpeg);;Bitmap Image (*.bmp);;PNG Image (*.png)"));
    if (!picture.isEmpty() && report(m_console.floorPlans().setAreaImage(area, picture)))
        showArea(area);
}

void AccessConsoleWindow::dropUnit(const UnitDrag &drag, const QPoint &at)
{
    if (!report(m_console.rights().mayChangePlans()))
        return;
    const QString area = m_areas->currentText();
    if (area.isEmpty()) {
        m_context.notifier().inform(kSelectArea);
        return;
    }
    PlacedUnit unit = drag.unit;
    // A moved label keeps its offset from the cursor and is clamped at 0: a drop at (30,10) with
    // grab offset (40,5) stores (0,5).
    if (drag.movingLabel) {
        const QPoint corner = at - drag.grabOffset;
        unit.x = std::max(corner.x(), 0);
        unit.y = std::max(corner.y(), 0);
    } else {
        // A unit dragged from the tree is looked up to see whether it is already placed on any
        // area.
        const auto placed = m_console.floorPlans().areaOf(unit.kind, unit.unitId);
        if (!placed) {
            m_context.notifier().inform(placed.error());
            return;
        }
        // A non-empty area name means the unit is placed somewhere, so placing it again needs
        // confirmation.
        if (!placed->isEmpty() && !m_context.notifier().ask(QStringLiteral("The unit alreadys exists. Do you wish to replace it?")))
            return;
        // A unit dragged from the tree is placed with its corner at the drop point.
        unit.x = at.x();
        unit.y = at.y();
    }
    // The placement is stored first, and the map is only updated when storing succeeds.
    if (!report(m_console.floorPlans().place(unit.kind, unit.unitId, area, unit.x, unit.y)))
        return;
    // Any existing labels of the unit are removed before the new one is added, so the unit shows
    // once.
    m_map->removeLabelsOf(unit.kind, unit.unitId);
    m_map->addLabel(unit);
    // The new label gets the live state straight away.
    paintStatuses();
}

// The menu is owned by the unique_ptr for the duration of exec and is destroyed when exec returns.
void AccessConsoleWindow::showLabelMenu(const PlacedUnit &unit, const QPoint &at) { labelMenu(unit)->exec(at); }

std::unique_ptr<QMenu> AccessConsoleWindow::labelMenu(const PlacedUnit &unit)
{
    auto owned = std::make_unique<QMenu>(this);
    QMenu &menu = *owned;
    menu.setObjectName(QStringLiteral("mnuLabel"));
    // The unit is captured by value, so each action keeps its own copy for as long as the menu
    // lives.
    QAction *remove = menu.addAction(QStringLiteral("Remove"), this, [this, unit] { removeLabel(unit); });
    remove->setObjectName(QStringLiteral("mnuRemove"));
    // Remove is greyed out when rights refuse, and removeLabel checks again.
    remove->setEnabled(m_console.rights().mayChangePlans().ok());
    menu.addAction(QStringLiteral("Recent Accesses"), this, [this, unit] { runReport(ConsoleFunction::RecentAccesses, unit.record()); });
    menu.addAction(QStringLiteral("People with Current access"), this, [this, unit] { runReport(ConsoleFunction::PeopleWithAccess, unit.record()); });
    menu.addAction(QStringLiteral("Failed Accesses"), this, [this, unit] { runReport(ConsoleFunction::FailedAttempts, unit.record()); });
    if (unit.kind == UnitKind::Standard) {
        menu.addSeparator();
        // Door overrides are offered only for standard units.
        for (const auto &[caption, request] :
             {std::pair{"Force Open", DoorOverrideRequest::ForceOpen}, std::pair{"Force Closed", DoorOverrideRequest::ForceClosed},
              std::pair{"Normal", DoorOverrideRequest::Normal}}) {
            // request is copied in by init-capture, because a structured binding cannot be
            // captured by name before C++20.
            QAction *action = menu.addAction(QString::fromUtf8(caption), this, [this, unit, request = request] {
                // Rights are checked when the action is clicked, as emergency door control for
                // this unit.
                if (report(m_console.rights().allows(ConsoleFunction::EmergencyDoorControl, unit.record())))
                    m_actions.overrideDoor(this, unit.unitNumber, request);
            });
            // An override action is enabled only when its callback is set and the user is not
            // restricted.
            action->setEnabled(bool(m_actions.overrideDoor) && !m_console.rights().restricted());
        }
    }
    return owned;
}

void AccessConsoleWindow::removeLabel(const PlacedUnit &unit)
{
    if (!report(m_console.rights().mayChangePlans()))
        return;
    if (!m_context.notifier().ask(QStringLiteral("Are you sure you wish to remove this label?")))
        return;
    // The label is removed from the map only after the console has removed the placement.
    if (report(m_console.floorPlans().unplace(unit.kind, unit.unitId)))
        m_map->removeLabelsOf(unit.kind, unit.unitId);
}

// ---------------------------------------------------------------------------
// Leaving

void AccessConsoleWindow::compileIfDue()
{
    // runIfDue calls the lambda only when a compile is due; the lambda returns false when no
    // compile callback is set.
    m_console.update().runIfDue([this] { return m_actions.compile ? m_actions.compile(this) : false; });
}

void AccessConsoleWindow::exitConsole()
{
    compileIfDue();
    // EndProgram and BackToMain tell the caller which way the console was left.
    QDialog::done(EndProgram);
}

void AccessConsoleWindow::backToMain()
{
    compileIfDue();
    QDialog::done(BackToMain);
}

// Closing the window goes through exitConsole, so a compile that is due still runs.
void AccessConsoleWindow::reject() { exitConsole(); }

void AccessConsoleWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape would end the program (Exit); it does nothing here.
    if (event->key() == Qt::Key_Escape)
        return;
    // All other keys keep the dialog's own handling.
    QDialog::keyPressEvent(event);
}

} // namespace qorid
