// Opening the access console with the windows of this program behind its
// nodes.

#include "access/accesscompiler.h"
#include "access/accesssave.h"
#include "access/ui/accessconsolewindow.h"
#include "access/ui/accesstemplateeditor.h"
#include "access/ui/compilewithprogress.h"
#include "access/ui/doorcontrolwindow.h"
#include "access/ui/emergencydoorwindow.h"
#include "access/ui/employeeaccesswindow.h"
#include "access/ui/installedunitseditor.h"
#include "access/ui/rollcallwindow.h"
#include "access/ui/timeruleeditor.h"
#include "access/ui/unitgroupeditor.h"
#include "biometrics/ui/fingerprintmanagerwindow.h"
#include "biometrics/ui/terminalwindows.h"
#include "frame/appcontext.h"
#include "frame/ui/waitcursor.h"
#include "frame/userrights.h"

#include <memory>

namespace qorid {

namespace {

// Creates the editor with the wait cursor, captions it as the console does,
// and shows it modally.
template <typename Editor, typename... Args>
void runEditor(const QString &caption, Args &&...args)
{
    std::unique_ptr<Editor> editor;
    {
        WaitCursor wait;
        editor = std::make_unique<Editor>(std::forward<Args>(args)...);
    }
    editor->setWindowTitle(caption);
    editor->exec();
}

void openConfigurationEditor(AppContext &context, const SqlQuery &cardHolderQuery, QWidget *parent, ConsoleFunction function)
{
    switch (function) {
    case ConsoleFunction::AccessTemplates: runEditor<AccessTemplateEditor>(QStringLiteral("Access Templates"), context, parent); break;
    case ConsoleFunction::UnitGroups: runEditor<UnitGroupEditor>(QStringLiteral("Unit Groups"), context, parent); break;
    case ConsoleFunction::TimeRules: runEditor<TimeRuleEditor>(QStringLiteral("Time Rules"), context, parent); break;
    case ConsoleFunction::InstalledUnits: runEditor<InstalledUnitsEditor>(QStringLiteral("Installed Units"), context, parent); break;
    case ConsoleFunction::EmployeeAccess: runEditor<EmployeeAccessWindow>(QStringLiteral("Employee Access"), context, cardHolderQuery, parent); break;
    default: break;
    }
}

bool changesTemplates(ConsoleFunction function)
{
    return function == ConsoleFunction::AccessTemplates || function == ConsoleFunction::UnitGroups || function == ConsoleFunction::TimeRules;
}

// A configuration editor with its changes compiled when it closes: the
// cards of the templates whose rows changed (or every card, where that is
// less work). The console's Update stays due, so leaving it still compiles
// everything.
void openConfigurationEditorCompilingChanges(AppContext &context, AccessCompiler &compiler, const SqlQuery &cardHolderQuery, QWidget *parent,
                                             ConsoleFunction function)
{
    SilentProgress reading;
    const auto before = readAccessSnapshot(controllerDatabase(context), reading);
    openConfigurationEditor(context, cardHolderQuery, parent, function);
    if (!before)
        return; // nothing to compare with: the console's Update compiles it all
    compileWithProgress(
        compiler, [&](ProgressSink &progress) { return compiler.compileChangedConfiguration(*before, progress); }, context.messages(),
        context.notifier(), parent);
}

} // namespace

ConsoleActions ownConsoleActions(AppContext &context, const SqlQuery &cardHolderQuery)
{
    ConsoleActions actions;
    // One compiler for the console's life: a request while it runs is ignored.
    auto compiler = std::make_shared<AccessCompiler>(context);
    // What the role may not do is not offered (the logic refuses it anyway).
    // Without the compilation the console's Update stays due, for the next
    // user who may configure access.
    if (roleAllows(context, Right::ConfigureAccess)) {
        // The compiler checks the right itself and reports a refusal once.
        actions.compile = [&context, compiler](QWidget *parent) {
            return compileWithProgress(*compiler, context.messages(), context.notifier(), parent).done();
        };
        actions.openEditor = [&context, cardHolderQuery, compiler](QWidget *parent, ConsoleFunction function) {
            if (changesTemplates(function))
                openConfigurationEditorCompilingChanges(context, *compiler, cardHolderQuery, parent, function);
            else
                openConfigurationEditor(context, cardHolderQuery, parent, function);
        };
    }
    if (roleAllows(context, Right::ControlDoors)) {
        actions.openDoorControl = [&context](QWidget *parent) { qorid::openDoorControl(context, parent); };
        actions.overrideDoor = [&context](QWidget *parent, int controllerNumber, DoorOverrideRequest request) {
            const DoorOverride mode = request == DoorOverrideRequest::ForceOpen ? DoorOverride::ForceOpen
                : request == DoorOverrideRequest::ForceClosed                   ? DoorOverride::ForceClosed
                                                                                : DoorOverride::Normal;
            overrideDoorFromFloorPlan(context, parent, controllerNumber, mode);
        };
    }
    if (roleAllows(context, Right::EmergencyDoors)) {
        actions.openEmergencyDoorControl = [&context](QWidget *parent) { qorid::openEmergencyDoorControl(context, parent); };
        actions.openRollCall = [&context](QWidget *parent) { qorid::openRollCall(context, parent); };
        actions.printRollCallNow = [&context](QWidget *parent) { qorid::printRollCallNow(context, parent); };
    }
    if (roleAllows(context, Right::BiometricUnits)) {
        actions.openFingerprintUnits = [&context](QWidget *parent) {
            FingerprintManagerWindow window(context, FingerprintManagerWindow::Mode::Units, parent);
            window.exec();
        };
        actions.openFingerprintStaff = [&context, cardHolderQuery](QWidget *parent) {
            FingerprintManagerWindow window(context, FingerprintManagerWindow::Mode::Staff, parent);
            window.setStaffFilter(context.settings().currentClassification(), cardHolderQuery);
            window.exec();
        };
        actions.openBiometricTerminals = [&context](QWidget *parent) { qorid::openBiometricTerminals(context, parent); };
        actions.openEmployeeFingerprints = [&context, cardHolderQuery](QWidget *parent) {
            qorid::openEmployeeFingerprints(context, parent, cardHolderQuery);
        };
    }
    return actions;
}

int openAccessConsole(AppContext &context, QWidget *parent, const SqlQuery &cardHolderQuery, ConsoleActions actions)
{
    ConsoleActions own = ownConsoleActions(context, cardHolderQuery);
    // What the caller brings wins over the program's own.
    const auto take = [](auto &mine, auto &given) {
        if (given)
            mine = std::move(given);
    };
    take(own.openDoorControl, actions.openDoorControl);
    take(own.openEmergencyDoorControl, actions.openEmergencyDoorControl);
    take(own.openRollCall, actions.openRollCall);
    take(own.printRollCallNow, actions.printRollCallNow);
    take(own.overrideDoor, actions.overrideDoor);
    take(own.openBiometricTerminals, actions.openBiometricTerminals);
    take(own.openEmployeeFingerprints, actions.openEmployeeFingerprints);
    take(own.compile, actions.compile);
    take(own.openEditor, actions.openEditor);
    take(own.openFingerprintUnits, actions.openFingerprintUnits);
    take(own.openFingerprintStaff, actions.openFingerprintStaff);
    std::unique_ptr<AccessConsoleWindow> console;
    {
        WaitCursor wait;
        console = std::make_unique<AccessConsoleWindow>(context, std::move(own), parent);
    }
    console->setWindowState(console->windowState() | Qt::WindowMaximized);
    return console->exec();
}

} // namespace qorid
