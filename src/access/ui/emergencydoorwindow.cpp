#include "access/ui/emergencydoorwindow.h"

#include "access/doormodes.h"
#include "access/ui/editorsupport.h"
#include "frame/appcontext.h"
#include "frame/ui/formtranslator.h"
#include "frame/ui/waitcursor.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qorid {

namespace {

enum Column {
    Allowed,
    DisplayName,
    UnitId,
    Controller,
    ControllerName,
    ReaderSide,
    ColumnCount
};

QString overrideName(DoorOverride mode)
{
    switch (mode) {
    case DoorOverride::ForceOpen: return QStringLiteral("Force Open");
    case DoorOverride::ForceClosed: return QStringLiteral("Force Closed");
    case DoorOverride::Normal: return QStringLiteral("Normal");
    }
    return {};
}

QString numberList(const std::vector<qint64> &numbers)
{
    QStringList texts;
    for (const qint64 number : numbers)
        texts << QString::number(number);
    return texts.join(QStringLiteral(", "));
}

} // namespace

void openEmergencyDoorControl(AppContext &context, QWidget *parent)
{
    if (isRestrictedUser(context)) {
        context.notifier().inform(kRestrictedFunction.arg(QStringLiteral("the Emergency Door Control")));
        return;
    }
    std::unique_ptr<EmergencyDoorWindow> window;
    {
        WaitCursor wait;
        window = std::make_unique<EmergencyDoorWindow>(context, parent);
    }
    window->setWindowTitle(QStringLiteral("Emer Door Control"));
    window->exec();
}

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
    if (Status set = EmergencyDoors(context).applyToController(controllerNumber, mode); !set) {
        context.notifier().reportError(set.error());
        return;
    }
    context.notifier().inform(QStringLiteral("The doors of %1 are set to %2. The emergency stays in force until it is ended in "
                                             "Emergency Door Control.")
                                  .arg(unit, overrideName(mode)));
}

EmergencyDoorWindow::EmergencyDoorWindow(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_doors(context), m_grid(new QTableWidget(0, ColumnCount, this)), m_status(new QLabel(this)),
      m_endEmergency(new QPushButton(QStringLiteral("End Emergency"), this))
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
    connect(exit, &QPushButton::clicked, this, &EmergencyDoorWindow::accept);
    buttons->addWidget(exit, 2, 2);
    layout->addLayout(buttons);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    resize(560, 460);
    translateForm(*this, context, UntranslatedForm::KeepTexts);
    loadSides();
    showMarker();
}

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

void EmergencyDoorWindow::showMarker()
{
    const auto inForce = m_doors.emergencyInForce();
    if (!inForce) {
        m_context.notifier().reportError(inForce.error());
        return;
    }
    m_endEmergency->setVisible(*inForce);
    if (*inForce)
        m_status->setText(QStringLiteral("An emergency override is in force."));
}

std::vector<EmergencySide> EmergencyDoorWindow::gridSides() const
{
    std::vector<EmergencySide> sides = m_sides;
    for (int row = 0; row < m_grid->rowCount() && row < int(sides.size()); ++row)
        sides[size_t(row)].allowed = m_grid->item(row, Allowed)->checkState() == Qt::Checked;
    return sides;
}

void EmergencyDoorWindow::applyOverride(DoorOverride mode, EmergencyScope scope)
{
    WaitCursor wait;
    const auto set = m_doors.apply(gridSides(), mode, scope);
    if (!set) {
        m_context.notifier().reportError(set.error());
        return;
    }
    m_status->setText(set->empty() ? QStringLiteral("%1: no unit is allowed; the emergency is raised.").arg(overrideName(mode))
                                   : QStringLiteral("%1 sent to controllers %2.").arg(overrideName(mode), numberList(*set)));
    m_endEmergency->show();
}

void EmergencyDoorWindow::endEmergency()
{
    if (Status ended = m_doors.endEmergency(); !ended) {
        m_context.notifier().reportError(ended.error());
        return;
    }
    m_status->setText(QStringLiteral("The emergency has ended."));
    m_endEmergency->hide();
}

void EmergencyDoorWindow::done(int result)
{
    // However the window closes, the "Allowed" ticks are kept.
    if (Status saved = m_doors.saveAllowed(gridSides()); !saved)
        m_context.notifier().reportError(saved.error());
    QDialog::done(result);
}

} // namespace qorid
