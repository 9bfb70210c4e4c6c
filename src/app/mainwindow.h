#pragma once
// The main window: an MDI frame whose only child is the card view, with the
// card-holder navigator, the menus, side buttons and status panels from
// which every other window opens.

#include "cardholders/cardholderbrowser.h"
#include "cardholders/cardholderdata.h"
#include "cardholders/cardholderdatabases.h"
#include "cardholders/groupservice.h"

#include "design/templatecommands.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMenu;
class QPushButton;
class QToolBar;

namespace qorid {

class AppContext;
class CardView;

class MainWindow : public QMainWindow, public TemplateHost {
    Q_OBJECT
public:
    explicit MainWindow(AppContext &context, QWidget *parent = nullptr);
    ~MainWindow() override;

    CardView *cardView() const { return m_cardView; }
    CardHolderData &cardHolderData() { return *m_data; }
    CardHolderBrowser &browser() { return *m_browser; }
    CardHolderDatabases &databases() { return m_databases; }
    GroupService &groups() { return *m_groups; }
    // A menu entry by its caption, e.g. "&User Maintenance".
    QAction *menuAction(const QString &caption) const;
    QPushButton *sideButton(const QString &caption) const;
    QLabel *statusPanel(const QString &name) const;
    QLineEdit *staffNumberEdit() const { return m_staffNo; }
    // The pop-up of pnlGroup: one entry per classification.
    QMenu *classificationMenu() const { return m_classificationMenu; }

    // The commands, as the menus and buttons run them.
    void openUserMaintenance();
    void exitProgram();
    // "&Template" menu: "&New", "&Delete" and "Restore Defaults".
    void newTemplate();
    void deleteTemplate();
    void restoreDefaultTemplates();
    // "&New Page", "&Edit Page" and "&Delete Page": the page definitions.
    void newPage();
    void editPage();
    void deletePage();
    // Proximity cards: "&Write Proximity Card" and the side button "Prox Card".
    void writeProximityCard();
    void assignProximityCard();
    void newVisitorDatabase();
    void editFieldSelection();
    void setUpPrinter();
    // "&Print" and the side button "Print": the current card-holder's card
    // on the printer, with its questions; then the card view is redrawn.
    void printCurrentCard();
    // "Get P&hoto" and "Get Photo", "Select Employee Image", "&Signature"
    // and "Signature": the capture windows for the current card-holder; the
    // card view is redrawn afterwards.
    void getPhoto();
    void selectEmployeeImage();
    void captureSignature();
    // "Access Security": the restricted users; the side button "Access":
    // the access console (its Exit ends the program).
    void openAccessSecurity();
    void openAccessControl();
    // "&Card Design" and the side button "Card Design": the template editor
    // on the current template; then the card view is redrawn.
    void openCardDesign();

    // What the template commands see of this window.
    QString currentTemplate() const override { return m_currentTemplate; }
    void makeCurrent(const QString &idName) override;
    void redrawCardView() override;
    void selectTemplate() override;
    // Makes the template named `name` (any case) current and rebuilds the
    // card view; an unknown name changes nothing.
    void chooseTemplate(const QString &name);
    // "&Zoom": the name-selection dialogue of zooms, then applyZoom.
    void chooseZoom();
    // Scales the card view from the current zoom to `percent` and fits the
    // windows.
    void applyZoom(int percent);
    // Ctrl+plus, Ctrl+minus and Ctrl with the wheel: the next larger (+1) or
    // smaller (-1) zoom of the dialogue's list; nothing past either end.
    void stepZoom(int direction);
    int zoom() const { return m_zoom; }
    void navigate(int step); // -2 first, -1 prior, 1 next, 2 last
    void searchCardHolders();
    void searchNext();
    // Runs a search without the dialogue (the dialogue's answer).
    void runSearch(const SearchRequest &request, bool fromNext);
    void sortBy(SortColumn column);
    void showAllCardHolders();
    void selectClassification(const QString &classification);
    void chooseDatabase();
    // Switches to the database named in the list (the dialogue's answer).
    void switchDatabase(const QString &name);
    void showAbout();
    // "&Group" menu: "&Add Employee", "&Select Group", "&Maintain",
    // "Mem&berShip", "&Remove" (mainwindowgroups.cpp).
    void addToGroup();
    void selectGroup();
    void maintainGroups();
    void showGroupMembership();
    void removeFromGroup();
    void openIssuedReport();
    // Lists the members of `group` and says so in the status bar.
    void applyGroup(const QString &group);
    // "Import from Access"; afterwards the list is read again.
    void importFromAccess();
    // "HR Feed…"; afterwards the list is read again.
    void openHrFeed();
    void showChangedCardHolders();
    // "&Print Group" and "&Load Import": the batch print window in database
    // and folder mode; afterwards the current database and template are
    // back as they were (mainwindowbatch.cpp).
    void printGroup();
    void loadImport();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void openSite();
    void applyStartingSortAndFit();
    void buildMenus();
    void buildTopPanel();
    void buildSidePanel();
    void buildStatusBar();
    void buildClassificationMenu();
    void updateDateTimePanel();
    void updateRecordPanels();
    void updateCountPanel(bool withSpace = true);
    // Reads the template again and draws the current card-holder's card.
    void rebuildCardView();
    // Draws the current card-holder's card with the template read last.
    void showCurrentCardHolder();
    void runFirstTimeSetUp();
    void hideWhatTheRoleRefuses();
    void openTemplateList();
    void fitWindows();
    void report(const Status &status);
    void restoreAfterBatchWindow(const QString &shownStaffNumber);
    QAction *addCommand(QMenu *menu, const QString &caption, void (MainWindow::*handler)() = nullptr);

    AppContext &m_context;
    std::unique_ptr<CardHolderData> m_data;
    std::unique_ptr<CardHolderBrowser> m_browser;
    struct ShownCard;
    std::unique_ptr<ShownCard> m_shownCard;
    std::unique_ptr<GroupService> m_groups;
    CardHolderDatabases m_databases;
    QMdiArea *m_mdiArea;
    CardView *m_cardView = nullptr;
    SearchRequest m_search;
    bool m_shown = false;
    bool m_endWithoutQuestion = false; // the access console's Exit
    bool m_fitting = false;
    QString m_currentTemplate;
    int m_zoom = 100;
    QList<QAction *> m_actions;
    QList<QPushButton *> m_sideButtons;
    QActionGroup *m_sortGroup = nullptr;
    QMenu *m_classificationMenu = nullptr;
    QToolBar *m_topPanel = nullptr;
    QToolBar *m_sidePanel = nullptr;
    QLineEdit *m_staffNo = nullptr;
    QLineEdit *m_postName = nullptr;
    QLabel *m_pnlGroup = nullptr;
    QLabel *m_pnlMainCount = nullptr;
    bool m_countWithSpace = true; // the panel's form at its last update
    QLabel *m_pnlDatabase = nullptr;
    QLabel *m_pnlSubCount = nullptr;
    QLabel *m_pnlDateTime = nullptr;
    QLabel *m_pnlTemplate = nullptr;
};

} // namespace qorid
