#pragma once
// The "Biometric Units" window (form frmBioUnits): the site's biometric
// terminals from BIOUNITS, their clock, options and user lists.
//
// Pages: "Units" (the terminal grid and its buttons), "Log" (every line the
// operations write) and "Settings" (default and single options of the
// selected terminal; shown by "Set Unit Info"). The work is done by
// TerminalOperations over a TerminalLink the factory makes, so another way
// of reaching terminals needs no change here. While a terminal is worked on
// the pages with buttons are disabled and the wait cursor shows; the window keeps
// painting, and "Cancel", Esc or the close button stop the operation before
// its next request (the close button then closes the window). A failed
// operation brings the "Log" page into view.

#include "biometrics/terminals/terminallink.h"
#include "biometrics/terminals/terminaloperations.h"
#include "biometrics/terminals/terminalregister.h"

#include <QDialog>

#include <optional>
#include <vector>

class QBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace qorid {

class AppContext;
class Settings;

class BiometricUnitsWindow : public QDialog {
    Q_OBJECT

public:
    BiometricUnitsWindow(AppContext &context, terminals::TerminalLinkFactory makeLink, QWidget *parent = nullptr);
    ~BiometricUnitsWindow() override;

    // The parts of the window, for the tests.
    QTabWidget *pages() const { return m_pages; }
    QWidget *page(const QString &objectName) const;
    bool isPageShown(const QString &objectName) const;
    QTableWidget *unitGrid() const { return m_grid; }
    QPlainTextEdit *logBox() const { return m_log; }
    QPushButton *button(const QString &objectName) const;
    QSpinBox *entry(const QString &objectName) const;
    QLineEdit *unitNameEdit() const { return m_unitName; }
    QPushButton *cancelButton() const { return m_cancel; }
    bool isBusy() const { return m_busy; }
    // How the last terminal operation ended.
    std::optional<terminals::OperationEnd> lastOperationEnd() const { return m_lastEnd; }

    void reloadGrid();

public slots:
    void reject() override;
    // Stops the running operation before its next request.
    void cancelOperation();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    class BusyScope;

    QWidget *buildUnitsPage();
    QWidget *buildLogPage();
    QWidget *buildSettingsPage();
    QPushButton *addButton(QWidget *page, QBoxLayout *layout, const QString &objectName, const QString &caption,
                           void (BiometricUnitsWindow::*handler)());
    QSpinBox *addEntry(QWidget *page, const QString &objectName, int preset);
    std::optional<terminals::Terminal> selectedTerminal() const;
    void updateOnlineCaption();
    void setPageShown(const QString &objectName, bool shown);
    // The "Units" and "Settings" pages (every button that starts an operation).
    void setOperationPagesEnabled(bool enabled);
    void showPage(const QString &objectName);
    void appendLog(const QString &line);
    void showProblem(const QString &text);
    // Runs `work` on the selected terminal over a fresh link, busy meanwhile.
    void workOnSelected(const std::function<terminals::OperationEnd(terminals::TerminalOperations &, const terminals::Terminal &)> &work);

    // the "Units" page
    void addTerminal();
    void editTerminal();
    void deleteTerminal();
    void toggleOnline();
    void makeMaster();
    void resetTerminal();
    void setAddress();
    void setTime();
    void requestDownload();
    void readTerminal();
    void showSettings();

    // the "Settings" page
    void writeDefaults();
    void updateLockDuration();
    void updateOneToMany();
    void updateOneToOne();
    void updateRegistration();
    void turnOffPowerOff();
    void turnOffPowerOn();
    void turnOffHibernation();
    void finishSettings();
    void updateSingleOption(const terminals::SingleOption &option, int value);

    AppContext &m_context;
    terminals::TerminalLinkFactory m_makeLink;
    terminals::TerminalRegister m_register;
    std::vector<terminals::Terminal> m_terminals;
    bool m_busy = false;
    bool m_cancelRequested = false;
    bool m_closeRequested = false;
    bool m_prepared = false;
    std::optional<terminals::OperationEnd> m_lastEnd;

    QTabWidget *m_pages;
    QTableWidget *m_grid = nullptr;
    QPlainTextEdit *m_log = nullptr;
    QLineEdit *m_unitName = nullptr;
    QPushButton *m_cancel = nullptr;
};

// The terminal link the desktop program uses, each request waiting as long
// as the settings say (read when the link is made).
terminals::TerminalLinkFactory defaultTerminalLinkFactory(const Settings &settings);

} // namespace qorid
