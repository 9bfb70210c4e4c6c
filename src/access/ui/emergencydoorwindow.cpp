/*
 * Builds the Emergency Door Control dialog and the two free entry points that reach the same door
 * overrides. The constructor fills a grid with one "Allowed" checkbox per reader side, wires six
 * override buttons plus End Emergency and Exit, and starts a timer that keeps calling
 * followDatabase. applyOverride and endEmergency act through the EmergencyDoors member and then
 * call followDatabase, so the state label and the End Emergency button match the database at once.
 * m_markerShown holds the last marker value seen, so that a change made elsewhere clears the
 * status line. done saves the ticks however the dialog closes, and restricted users are turned
 * away before anything is built.
 */
#include "access/ui/emergencydoorwindow.h"

#include "access/accesssave.h"
#include "access/doormodes.h"
#include "access/ui/editorsupport.h"
#include "access/ui/emergencybanner.h"
#include "frame/appcontext.h"
#include "frame/ui/formtranslator.h"
#include "frame/ui/waitcursor.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qorid {

namespace {

// Grid column order: ColumnCount sizes the table in the constructor, and these values index the
// cells in loadSides and gridSides.
enum Column {
    Allowed,
    DisplayName,
    UnitId,
    Controller,
    ControllerName,
    ReaderSide,
    ColumnCount
};

// The caption used in questions and status texts, e.g. ForceClosed gives "Force Closed" even
// though its button reads "Forced Closed".
QString overrideName(DoorOverride mode)
{
    switch (mode) {
    case DoorOverride::ForceOpen: return QStringLiteral("Force Open");
    case DoorOverride::ForceClosed: return QStringLiteral("Force Closed");
    case DoorOverride::Normal: return QStringLiteral("Normal");
    }
    // Reached only by a value outside the three enumerators, which yields an empty caption.
    return {};
}

} // namespace

// Restricted users get the notice and no window is built.
void openEmergencyDoorControl(AppContext &context, QWidget *parent)
{
    if (isRestrictedUser(context)) {
        context.notifier().inform(kRestrictedFunction.arg(QStringLiteral("the Emergency Door Control")));
        return;
    }
    std::unique_ptr<EmergencyDoorWindow> window;
    {
        // The wait cursor covers only construction, which reads the sides and the emergency state;
        // it is gone before exec shows the modal dialog.
        WaitCursor wait;
        window = std::make_unique<EmergencyDoorWindow>(context, parent);
    }
    window->setWindowTitle(QStringLiteral("Emer Door Control"));
    window->exec();
}

// The controller is shown by the name DoorModes gives it, or as "controller N". If the controller
// list cannot be read, the fallback stays and no error is shown. When several controllers share
// the number, the last match wins.
void overrideDoorFromFloorPlan(AppContext &context, QWidget *, qint64 controllerNumber, DoorOverride mode)
{
    if (isRestrictedUser(context)) {
        context.notifier().inform(kRestrictedFunction.arg(QStringLiteral("the Emergency Door Control")));
        return;
    }
    QString unit = QStringLiteral("controller %1").arg(controllerNumber);
    if (const auto controllers = DoorModes(context).controllers()) {
        for (const DoorController &controller : *controllers) {
            if (controller.number == controllerNumber)
                unit = controller.name;
        }
    }
    if (!context.notifier().ask(QStringLiteral("Set the doors of %1 to %2?").arg(unit, overrideName(mode))))
        return;
    // On failure only the error is shown, never the success text.
    if (Status set = EmergencyDoors(context).applyToController(controllerNumber, mode); !set) {
        context.notifier().reportError(set.error());
        return;
    }
    context.notifier().inform(QStringLiteral("The doors of %1 are set to %2. The emergency stays in force until it is ended in "
                                             "Emergency Door Control.")
                                  .arg(unit, overrideName(mode)));
}

// Escape, closing the box, or any answer other than Yes or No falls to the default branch and
// gives Cancel.
StillForcedAnswer askStillForced(QWidget *parent, const QString &question)
{
    switch (QMessageBox::question(parent, QStringLiteral("QorID"), question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                  QMessageBox::Cancel)) {
    case QMessageBox::Yes: return StillForcedAnswer::SetNormal;
    case QMessageBox::No: return StillForcedAnswer::Leave;
    default: return StillForcedAnswer::Cancel;
    }
}

EmergencyDoorWindow::EmergencyDoorWindow(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_doors(context), m_grid(new QTableWidget(0, ColumnCount, this)), m_status(new QLabel(this)),
      m_state(new QLabel(this)), m_endEmergency(new QPushButton(QStringLiteral("End Emergency"), this)), m_followTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("frmEmer"));
    setWindowTitle(QStringLiteral("Emergency Door Control"));
    auto *layout = new QVBoxLayout(this);
    auto *caption = new QLabel(QStringLiteral("Please select the Units that are allowed to be opened by the Emergency Door Control"), this);
    caption->setObjectName(QStringLiteral("lblCaption"));
    layout->addWidget(caption);
    m_grid->setObjectName(QStringLiteral("grdUnits"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Allowed"), QStringLiteral("Display Name"), QStringLiteral("ICLOCKID"),
                                       QStringLiteral("CLOCK_NUMBER"), QStringLiteral("NAME"), QStringLiteral("READER_SIDE")});
    // The id columns are only hidden, so the grid still holds them; gridSides takes these values
    // from m_sides by row, not from these cells.
    for (const int hidden : {UnitId, Controller, ControllerName, ReaderSide})
        m_grid->setColumnHidden(hidden, true);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_grid);

    struct Action {
        const char *name;
        const char *caption;
        DoorOverride mode;
        EmergencyScope scope;
    };
    // The first three actions use AllowedSides and the last three use AllSides; with the layout
    // below, the first three fill row 0, the other three fill row 1, and End Emergency and Exit
    // share row 2.
    const Action actions[] = {
        {"cmdForceOpen", "Force Open", DoorOverride::ForceOpen, EmergencyScope::AllowedSides},
        {"cmdForceClosed", "Forced Closed", DoorOverride::ForceClosed, EmergencyScope::AllowedSides},
        {"cmdNormal", "Normal", DoorOverride::Normal, EmergencyScope::AllowedSides},
        {"cmdAllOpen", "Force All Open", DoorOverride::ForceOpen, EmergencyScope::AllSides},
        {"cmdAllClosed", "Forced All Closed", DoorOverride::ForceClosed, EmergencyScope::AllSides},
        {"cmdAllNormal", "Set all to Normal", DoorOverride::Normal, EmergencyScope::AllSides},
    };
    auto *buttons = new QGridLayout;
    int column = 0;
    for (const Action &action : actions) {
        auto *button = new QPushButton(QLatin1String(action.caption), this);
        button->setObjectName(QLatin1String(action.name));
        // Return must never drive doors or end the emergency by accident.
        button->setAutoDefault(false);
        // mode and scope are captured by value, so each button keeps its own pair after the array
        // is gone.
        connect(button, &QPushButton::clicked, this, [this, mode = action.mode, scope = action.scope] { applyOverride(mode, scope); });
        buttons->addWidget(button, column / 3, column % 3);
        ++column;
    }
    m_endEmergency->setObjectName(QStringLiteral("cmdEndEmergency"));
    m_endEmergency->setAutoDefault(false);
    connect(m_endEmergency, &QPushButton::clicked, this, &EmergencyDoorWindow::endEmergency);
    buttons->addWidget(m_endEmergency, 2, 0);
    auto *exit = new QPushButton(QStringLiteral("Exit"), this);
    exit->setObjectName(QStringLiteral("cmdExit"));
    // Exit goes through accept, which ends in done, so the ticks are saved here too.
    connect(exit, &QPushButton::clicked, this, &EmergencyDoorWindow::accept);
    buttons->addWidget(exit, 2, 2);
    layout->addLayout(buttons);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    m_state->setObjectName(QStringLiteral("lblState"));
    m_state->setWordWrap(true);
    layout->addWidget(m_state);
    resize(560, 460);
    translateForm(*this, context, UntranslatedForm::KeepTexts);
    loadSides();
    // Run once now so the state label and End Emergency show correctly before the first tick,
    // which comes kLiveRefreshMs (5 s) later.
    followDatabase();
    // Another workstation or qoridctl may raise or end the emergency while
    // this window is open.
    m_followTimer->setInterval(kLiveRefreshMs);
    connect(m_followTimer, &QTimer::timeout, this, &EmergencyDoorWindow::followDatabase);
    m_followTimer->start();
}

// If the sides cannot be read, the error is shown and the grid stays empty; gridSides then returns
// an empty list.
void EmergencyDoorWindow::loadSides()
{
    auto sides = m_doors.open();
    if (!sides) {
        m_context.notifier().reportError(sides.error());
        return;
    }
    m_sides = std::move(sides).value();
    m_grid->setRowCount(int(m_sides.size()));
    for (int row = 0; row < int(m_sides.size()); ++row) {
        const EmergencySide &side = m_sides[size_t(row)];
        auto *allowed = new QTableWidgetItem;
        // The checkbox can be ticked but not edited as text; every other cell goes through
        // readOnlyItem.
        allowed->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        allowed->setCheckState(side.allowed ? Qt::Checked : Qt::Unchecked);
        m_grid->setItem(row, Allowed, allowed);
        m_grid->setItem(row, DisplayName, readOnlyItem(side.displayName));
        m_grid->setItem(row, UnitId, readOnlyItem(QString::number(side.unitId)));
        m_grid->setItem(row, Controller, readOnlyItem(QString::number(side.controller)));
        m_grid->setItem(row, ControllerName, readOnlyItem(side.controllerName));
        m_grid->setItem(row, ReaderSide, readOnlyItem(QString::number(side.readerSide)));
    }
    m_grid->resizeColumnToContents(Allowed);
}

void EmergencyDoorWindow::followDatabase()
{
    // If the state cannot be read, only the state label changes; End Emergency keeps its
    // visibility and m_markerShown its last value.
    const auto state = readEmergencyState(controllerDatabase(m_context));
    if (!state) {
        m_state->setText(QStringLiteral("The emergency state cannot be read: ") + state.error());
        return;
    }
    m_endEmergency->setVisible(state->markerRaised);
    m_state->setText(state->visible() ? emergencyBannerText(*state) : QStringLiteral("No emergency is in force; every door is on normal."));
    // What the last action said no longer holds once the marker came or went.
    if (m_markerShown && *m_markerShown != state->markerRaised)
        m_status->clear();
    // On the first call m_markerShown is empty, so nothing is cleared and the value is only
    // recorded.
    m_markerShown = state->markerRaised;
}

// For each controller number, the trimmed name of the last side with that number and a non-blank
// name, else "controller N". E.g. {3, 7}, where controller 3's side is named " Gate " and 7 has no
// name, gives "Gate, controller 7".
QString EmergencyDoorWindow::doorNamesOf(const std::vector<qint64> &controllers) const
{
    QStringList names;
    for (const qint64 controller : controllers) {
        QString name = QStringLiteral("controller %1").arg(controller);
        for (const EmergencySide &side : m_sides) {
            if (side.controller == controller && !side.controllerName.trimmed().isEmpty())
                name = side.controllerName.trimmed();
        }
        names << name;
    }
    return names.join(QStringLiteral(", "));
}

std::vector<EmergencySide> EmergencyDoorWindow::gridSides() const
{
    std::vector<EmergencySide> sides = m_sides;
    // Only allowed is taken from the grid; rows beyond either count are ignored. This relies on
    // grid row N being m_sides[N], as loadSides built it.
    for (int row = 0; row < m_grid->rowCount() && row < int(sides.size()); ++row)
        sides[size_t(row)].allowed = m_grid->item(row, Allowed)->checkState() == Qt::Checked;
    return sides;
}

void EmergencyDoorWindow::applyOverride(DoorOverride mode, EmergencyScope scope)
{
    WaitCursor wait;
    // apply returns the controllers it sent the override to; an empty list means no unit was
    // allowed and only the marker was raised.
    const auto set = m_doors.apply(gridSides(), mode, scope);
    if (!set) {
        m_context.notifier().reportError(set.error());
        return;
    }
    m_status->setText(set->empty() ? QStringLiteral("%1: no unit is allowed; the emergency is raised.").arg(overrideName(mode))
                                   : QStringLiteral("%1 sent to %2.").arg(overrideName(mode), doorNamesOf(*set)));
    // Set before followDatabase so that the marker now raised counts as no change and the status
    // just written is not cleared.
    m_markerShown = true;
    followDatabase();
}

void EmergencyDoorWindow::endEmergency()
{
    // The state is read fresh from the database rather than taken from the label, so doors forced
    // since the last tick are included.
    const auto state = readEmergencyState(controllerDatabase(m_context));
    if (!state) {
        m_context.notifier().reportError(state.error());
        return;
    }
    auto doors = EmergencyDoors::ForcedDoors::Leave;
    if (!state->forced.empty()) {
        // m_askStillForced is askStillForced unless setStillForcedQuestion replaced it.
        switch (m_askStillForced(this, stillForcedQuestion(state->forced))) {
        case StillForcedAnswer::Cancel: return;
        case StillForcedAnswer::SetNormal: doors = EmergencyDoors::ForcedDoors::SetNormal; break;
        case StillForcedAnswer::Leave: break;
        }
    }
    if (Status ended = m_doors.endEmergency(doors); !ended) {
        m_context.notifier().reportError(ended.error());
        return;
    }
    if (state->forced.empty())
        m_status->setText(QStringLiteral("The emergency has ended."));
    else if (doors == EmergencyDoors::ForcedDoors::SetNormal)
        m_status->setText(QStringLiteral("The emergency has ended; every door is set to Normal."));
    else
        m_status->setText(QStringLiteral("The emergency has ended. ") + stillForcedStatement(state->forced));
    // As in applyOverride, this keeps the end message from being cleared when followDatabase sees
    // the marker gone.
    m_markerShown = false;
    followDatabase();
}

// A failed save is reported, but the dialog closes all the same.
void EmergencyDoorWindow::done(int result)
{
    // However the window closes, the "Allowed" ticks are kept.
    if (Status saved = m_doors.saveAllowed(gridSides()); !saved)
        m_context.notifier().reportError(saved.error());
    QDialog::done(result);
}

} // namespace qorid
