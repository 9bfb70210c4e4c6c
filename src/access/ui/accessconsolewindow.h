#pragma once
// The access-control console (frmAccCtrl, "Access Control"): the tree of
// units and functions on the left; on the right the floor plan of an area
// with its units, or a report grid.

#include "access/accessconsole.h"
#include "platform/db/sqlquery.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace qorid {

class AppContext;
class EmergencyBanner;
class FloorPlanView;
struct UnitDrag;

// The emergency actions a unit label offers for its controller.
enum class DoorOverrideRequest {
    ForceOpen,
    ForceClosed,
    Normal
};

// What the console opens that other windows provide. An empty function
// leaves its node or menu entry disabled.
struct ConsoleActions {
    std::function<void(QWidget *)> openDoorControl;
    std::function<void(QWidget *)> openEmergencyDoorControl;
    std::function<void(QWidget *)> openRollCall;
    // The roll-call printed at once, for a restricted user.
    std::function<void(QWidget *)> printRollCallNow;
    std::function<void(QWidget *, int controllerNumber, DoorOverrideRequest)> overrideDoor;
    // The biometric terminals (bio.ini [bio] Units other than 1).
    std::function<void(QWidget *)> openBiometricTerminals;
    std::function<void(QWidget *)> openEmployeeFingerprints;
    // Runs the access compilation; true when it completed.
    std::function<bool(QWidget *)> compile;
    // The editors of the configuration; each returns when its window closed.
    std::function<void(QWidget *, ConsoleFunction)> openEditor;
    // The fingerprint manager on its Units page, or on its Staff page.
    std::function<void(QWidget *)> openFingerprintUnits;
    std::function<void(QWidget *)> openFingerprintStaff;
};

class AccessConsoleWindow : public QDialog {
    Q_OBJECT
public:
    // How the console was left: Exit ends the program, "QorID" goes back to
    // the main window.
    enum Outcome {
        EndProgram = QDialog::Rejected,
        BackToMain = QDialog::Accepted
    };

    AccessConsoleWindow(AppContext &context, ConsoleActions actions, QWidget *parent = nullptr);
    ~AccessConsoleWindow() override;

    AccessConsole &console() { return m_console; }
    QTreeWidget *tree() const { return m_tree; }
    QTableWidget *reportGrid() const { return m_grid; }
    QComboBox *areaBox() const { return m_areas; }
    FloorPlanView *map() const { return m_map; }
    QPushButton *button(const QString &objectName) const;
    bool showingReport() const;
    EmergencyBanner *emergencyBanner() const { return m_banner; }
    QTimer *liveTimer() const { return m_liveTimer; }
    // Reads the controllers' states once and paints the tree and the map
    // with them, then the emergency banner (the live timer calls it).
    void refreshLive();
    // A unit label's menu, as its right-click shows it.
    std::unique_ptr<QMenu> labelMenu(const PlacedUnit &unit);
    void removeLabel(const PlacedUnit &unit);

    // The tree node whose text path is `path` ("Reports/Current Locations").
    QTreeWidgetItem *node(const QString &path) const;
    // Runs a node's action as selecting it does.
    void runNode(QTreeWidgetItem *item);
    // Reports and actions from a unit label's menu or a node.
    void runReport(ConsoleFunction function, const ConsoleNodeRecord &scope);
    void refreshReport();
    void showArea(const QString &area);
    void rebuildTree();

    void addArea();
    void removeArea();
    void loadAreaImage();
    void exitConsole();
    void backToMain();
    void printReport();
    void previewReport();
    void printSettings();
    void saveReportToSpreadsheet();
    void setAccessUnits();

protected:
    // Closing the window is Exit.
    void reject() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildLeftPanel(QWidget *panel);
    bool functionAvailable(ConsoleFunction function) const;
    void addNodes(QTreeWidgetItem *parent, const std::vector<ConsoleNode> &nodes);
    void dropUnit(const UnitDrag &drag, const QPoint &at);
    void showLabelMenu(const PlacedUnit &unit, const QPoint &at);
    void paintStatuses();
    QString reportTitle() const;
    IniFile printSettingsFile() const;
    QWidget *buildReportPage();
    void selectNode(QTreeWidgetItem *item);
    void runFunction(ConsoleFunction function, const ConsoleNodeRecord &record);
    void openEditor(ConsoleFunction function);
    void openBiometricConfiguration();
    void openBiometricCardManagement();
    void showReport(const ReportTable &table);
    void showDateControls(ConsoleFunction function);
    void fillAreas(const QString &select = {});
    void compileIfDue();
    bool report(const Status &status);

    AppContext &m_context;
    ConsoleActions m_actions;
    AccessConsole m_console;
    EmergencyBanner *m_banner = nullptr;
    QTimer *m_liveTimer = nullptr;
    QLabel *m_liveError = nullptr;
    QComboBox *m_areas = nullptr;
    QTreeWidget *m_tree = nullptr;
    QStackedWidget *m_pages = nullptr;
    FloorPlanView *m_map = nullptr;
    QTableWidget *m_grid = nullptr;
    QSpinBox *m_records = nullptr;
    QLabel *m_recordsLabel = nullptr;
    QLabel *m_dateCaption = nullptr;
    QDateEdit *m_date = nullptr;
    QPushButton *m_setAccessUnits = nullptr;
    std::optional<std::pair<ConsoleFunction, ConsoleNodeRecord>> m_lastReport;
    ReportTable m_shown;
    QString m_reportName;
};

// The console's actions that this program's own windows provide: the
// configuration editors (captioned by the console), the compilation with
// its progress window, and the fingerprint manager on its Units page or on
// its Staff page over `cardHolderQuery` (the main window's card-holder query).
ConsoleActions ownConsoleActions(AppContext &context, const SqlQuery &cardHolderQuery);

// Opens the console maximised and modal with ownConsoleActions plus what
// `actions` brings from other windows (door control, the roll-call, the
// terminals). Returns the console's outcome.
int openAccessConsole(AppContext &context, QWidget *parent, const SqlQuery &cardHolderQuery, ConsoleActions actions = {});

} // namespace qorid
