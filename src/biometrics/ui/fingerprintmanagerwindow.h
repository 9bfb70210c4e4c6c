#pragma once
// The fingerprint manager (form frmFPManager): networked fingerprint units
// and the card-holders' fingerprints on them.
//
// Pages: "Units" (the unit register and unit settings), "Staff" (one row per
// card-holder with the templates and one access column per active unit),
// "Details" (the units' replies; shown after some failures) and "Report"
// (a comparison's findings and problems). The access console opens it in
// Units mode ("Bio Unit") or Staff mode ("Finger print").
//
// The window gathers input and shows results; the work is done by the
// fpmanager classes. While units are worked on the pages are disabled, so
// no second operation starts, and a progress window with Cancel is shown.

#include "biometrics/fpmanager/fingerprinttransfer.h"
#include "biometrics/fpmanager/stafffingerprints.h"
#include "biometrics/fpmanager/staffgrid.h"
#include "biometrics/fpmanager/unitregistry.h"
#include "biometrics/fpmanager/unitwork.h"
#include "biometrics/ui/unitchoicedialog.h"

#include <QDialog>

#include <optional>
#include <vector>

class QBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QWidget;

namespace qorid {

class AppContext;
class StaffGridModel;

class FingerprintManagerWindow : public QDialog {
    Q_OBJECT

public:
    enum class Mode {
        Units, // page "Units" only
        Staff  // page "Staff" only, filtered to the current classification
    };

    // Creating the window creates the fingerprint tables when missing.
    FingerprintManagerWindow(AppContext &context, Mode mode, QWidget *parent = nullptr);
    ~FingerprintManagerWindow() override;

    // Staff mode's filter: the classification (preset to the current client
    // of QorID.Ini) and the main window's card-holder query.
    void setStaffFilter(const QString &classification, std::optional<SqlQuery> cardHolderQuery);

    Mode mode() const { return m_mode; }
    bool isBusy() const { return m_busy; }

    // The parts of the window, for the console and the tests.
    QTabWidget *pages() const { return m_pages; }
    QWidget *page(const QString &objectName) const;
    bool isPageShown(const QString &objectName) const;
    QTableWidget *unitGrid() const { return m_unitGrid; }
    QTableView *staffGrid() const { return m_staffView; }
    StaffGridModel *staffModel() const { return m_model; }
    const fpmanager::StaffGrid &staffData() const { return m_grid; }
    QPushButton *button(const QString &objectName) const;
    QLabel *statusPanel(int panel) const; // 1 to 4
    QPlainTextEdit *replyBox() const { return m_replyBox; }
    QPlainTextEdit *findingsBox() const { return m_findings; }
    QPlainTextEdit *problemsBox() const { return m_problems; }
    fpmanager::UnitActivity &activity() { return m_activity; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Disables the pages while units are worked on, so that the events the
    // waits let through cannot start a second operation; the window stays
    // painted.
    class BusyScope {
    public:
        explicit BusyScope(FingerprintManagerWindow &window);
        ~BusyScope();
        BusyScope(const BusyScope &) = delete;
        BusyScope &operator=(const BusyScope &) = delete;

    private:
        FingerprintManagerWindow &m_window;
    };

    // building
    QWidget *buildUnitsPage();
    QWidget *buildStaffPage();
    QWidget *buildDetailsPage();
    QWidget *buildReportPage();
    QWidget *buildStatusBar();
    QPushButton *addButton(QWidget *page, QBoxLayout *column, const char *objectName, const QString &caption,
                           void (FingerprintManagerWindow::*handler)());
    void watchLinks();
    void prepareOnFirstShow();

    // grids
    void reloadUnitGrid();
    void reloadStaffGrid();
    void reloadStaffGridIfShown();
    void showEmployeeCount();
    void showAccessCount(int column);
    void updateOnlineCaption();
    void applyFingerprintColumnWidths();
    std::optional<fpmanager::FingerprintUnit> selectedUnit() const;
    std::optional<std::size_t> currentStaffRow() const;
    std::vector<fpmanager::UnitChoice> activeUnits() const;
    void showProblem(const QString &text);
    void showPage(const QString &objectName);

    // the "Units" page
    void addUnit();
    void editUnit();
    void deleteUnit();
    void toggleOnline();
    void makeMaster();
    void requestMasterUpload();
    void changeNetworkSettings();
    void setUnitTime();
    void switchSleepOff();
    void setUnitPassword();
    void setMatchQuality();
    void setLockDuration();
    void initialiseUnit();
    void showUnitInfo();

    // the "Staff" page
    void toggleFingerprintColumns();
    void toggleSelection();
    void sendAllStaffFingerprints();
    void sendSelectedFingerprints();
    void getAllFingerprints();
    void getSelectedFingerprints();
    void collectFingerprints(fpmanager::CollectScope scope);
    void setIdNumber();
    void removeFingerprints();
    void showAllCardHolders();
    void backupTemplates();
    void restoreTemplate();
    void compareUnit();
    bool prepareTransfer(fpmanager::FingerprintTransfer &transfer);
    // The unit choice over the active units; nothing when cancelled or when
    // no unit is online (said so).
    std::optional<std::vector<fpmanager::UnitChoice>> chooseUnits(UnitChoiceDialog::Form form);

    AppContext &m_context;
    Mode m_mode;
    fpmanager::UnitActivity m_activity;
    fpmanager::UnitRegistry m_registry;
    fpmanager::StaffFingerprints m_staff;
    fpmanager::StaffGrid m_grid;
    fpmanager::StaffFilter m_filter;
    std::vector<fpmanager::FingerprintUnit> m_units;
    bool m_viewFingerprintCollection = false;
    bool m_fingerprintsShown = false;
    bool m_busy = false;
    bool m_prepared = false;

    QTabWidget *m_pages;
    QTableWidget *m_unitGrid = nullptr;
    QTableView *m_staffView = nullptr;
    StaffGridModel *m_model = nullptr;
    QPlainTextEdit *m_replyBox = nullptr;
    QPlainTextEdit *m_findings = nullptr;
    QPlainTextEdit *m_problems = nullptr;
    QLabel *m_panels[4] = {};
};

} // namespace qorid
