#pragma once
// The main window: an MDI frame whose only child is the card view, with the
// menus, side buttons and status panels from which every other window opens.

#include <QMainWindow>

class QAction;
class QLabel;
class QMdiArea;
class QPushButton;

namespace qorid {

class AppContext;
class TfrmIdDisplay;

class TfrmIDNewMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmIDNewMain(AppContext &context, QWidget *parent = nullptr);
    ~TfrmIDNewMain() override;

    TfrmIdDisplay *cardView() const { return m_cardView; }
    bool isAdministrator() const { return m_administrator; }
    const QString &securityCode() const { return m_securityCode; }
    // A menu entry by its caption, e.g. "&User Maintenance".
    QAction *menuAction(const QString &caption) const;
    QPushButton *sideButton(const QString &caption) const;

    // "&User Maintenance": administrators only, checked against the users
    // table when chosen.
    void mnuUserMaintenanceClick();
    // "E&xit" and the side button "Exit" only ask the window to close.
    void mnuExitClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void readUserRights();
    void buildMenus();
    void buildSidePanel();
    void buildStatusBar();
    void updateDateTimePanel();
    QAction *addCommand(class QMenu *menu, const QString &caption, void (TfrmIDNewMain::*handler)() = nullptr);

    AppContext &m_context;
    QMdiArea *m_mdiArea;
    TfrmIdDisplay *m_cardView = nullptr;
    bool m_administrator = false;
    QString m_securityCode;
    QList<QAction *> m_actions;
    QList<QPushButton *> m_sideButtons;
    QLabel *m_pnlGroup = nullptr;
    QLabel *m_pnlMainCount = nullptr;
    QLabel *m_pnlDatabase = nullptr;
    QLabel *m_pnlSubCount = nullptr;
    QLabel *m_pnlDateTime = nullptr;
};

} // namespace qorid
