#pragma once
// "Access Emergency Report": the roll-call with its units and settings, the
// in/out report, the clockings, the live muster of the people on site, and
// the emergency printer list with the covering page.

#include "access/muster.h"
#include "access/rollcall.h"
#include "access/rollcallprint.h"
#include "printing/printeracquisition.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QComboBox;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTimer;

namespace qorid {

class AppContext;

// Opens the report modally (console "View Emergency Report"); a restricted
// user gets the roll-call printed at once instead.
void openRollCall(AppContext &context, QWidget *parent);
// Prints the roll-call on every printer of the list without a window, and
// says where it printed and what failed.
void printRollCallNow(AppContext &context, QWidget *parent, const PrinterCatalogue &printers = installedPrinters());

// How often the live muster reads the clockings again.
inline constexpr int kMusterRefreshMs = 10000;

class RollCallWindow : public QDialog {
    Q_OBJECT
public:
    explicit RollCallWindow(AppContext &context, QWidget *parent = nullptr, const PrinterCatalogue &printers = installedPrinters());

    QTabWidget *tabs() const { return m_tabs; }
    QTableWidget *unitGrid() const { return m_unitGrid; }
    QTableWidget *inOutGrid() const { return m_inOutGrid; }
    QTableWidget *clockingGrid() const { return m_clockingGrid; }
    QTableWidget *rollCallGrid() const { return m_rollCallGrid; }
    QLineEdit *scanEdit() const { return m_scan; }
    QLabel *musterLabel() const { return m_musterLabel; }
    QListWidget *printerList() const { return m_printerList; }
    QTimer *refreshTimer() const { return m_refreshTimer; }
    const Muster &muster() const { return m_muster; }

    RollCallSettings windowSettings() const;
    std::vector<RollCallUnit> gridUnits() const;

    void printReport();
    bool saveSettings();
    void refresh();
    void scanCard();
    Status exportMissing(const QString &path) const;
    void addPrinter(const QString &name);
    void removePrinter();
    void reject() override;

private:
    QWidget *buildUnitsTab();
    QWidget *buildInOutTab();
    QWidget *buildClockingsTab();
    QWidget *buildRollCallTab();
    QWidget *buildPrinterTab();
    void showSettings();
    void showUnits();
    void showReport();
    void showMuster();
    void rollCallCellChanged(int row, int column);
    void chooseMissingListFile();

    AppContext &m_context;
    const PrinterCatalogue &m_printers;
    RollCall m_rollCall;
    RollCallSettings m_settings;
    std::vector<RollCallUnit> m_units;
    RollCallReport m_report;
    Muster m_muster;

    QTabWidget *m_tabs;
    QTableWidget *m_unitGrid = nullptr;
    QSpinBox *m_minutes = nullptr;
    QCheckBox *m_groupFirst = nullptr;
    QCheckBox *m_groupBoth = nullptr;
    QCheckBox *m_printDateTime = nullptr;
    QCheckBox *m_defaultReport = nullptr;
    QCheckBox *m_security = nullptr;
    QCheckBox *m_visitors = nullptr;
    QTableWidget *m_inOutGrid = nullptr;
    QTableWidget *m_clockingGrid = nullptr;
    QTableWidget *m_rollCallGrid = nullptr;
    QLineEdit *m_scan = nullptr;
    QLabel *m_musterLabel = nullptr;
    QLabel *m_scanResult = nullptr;
    QComboBox *m_installedPrinters = nullptr;
    QListWidget *m_printerList = nullptr;
    QPlainTextEdit *m_coveringPage = nullptr;
    QTimer *m_refreshTimer;
    bool m_columnsSized = false;
};

} // namespace qorid
