/*
 * The main window shows the current card-holder on the current template in a card view inside an
 * MDI area. Around it are menus, a top panel with the staff number and navigation, a side panel of
 * buttons, and status-bar panels. The constructor builds the widgets, and openSite then fills
 * them: the user's role decides which commands show, and the template list, the card-holder
 * browser and the card view are opened. Most commands run another window and then call
 * rebuildCardView, which drops the cached ShownCard, while navigation calls showCurrentCardHolder,
 * which reuses it. Actions and side buttons are found again by their captions.
 */
#include "app/mainwindow.h"

#include "access/ui/accessconsolewindow.h"
#include "access/ui/accesswindows.h"
#include "access/ui/emergencybanner.h"
#include "app/carddesigncommand.h"
#include "biometrics/ui/proxcardwindows.h"
#include "capture/photocapture.h"
#include "capture/ui/capturecommands.h"
#include "cardholders/ui/cardview.h"
#include "cardholders/ui/fieldselectiondialog.h"
#include "cardholders/ui/locatedialog.h"
#include "cardholders/ui/newvisitordialog.h"
#include "cardholders/ui/zoomsteps.h"
#include "cardholders/workstationtemplate.h"
#include "design/templatebackdesign.h"
#include "design/templatestore.h"
#include "design/ui/dialogprompter.h"
#include "design/ui/namechoicedialog.h"
#include "design/ui/templatecommandrunner.h"
#include "frame/appcontext.h"
#include "frame/site/catalogue.h"
#include "frame/ui/usermaintenancedialog.h"
#include "frame/ui/waitcursor.h"
#include "frame/usermaintenance.h"
#include "frame/userrights.h"
#include "printing/issuecaptions.h"
#include "printing/ui/cardprintwindows.h"
#include "printing/ui/pagecommands.h"
#include "printing/ui/printersetup.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace qorid {

namespace {

const QString kExitQuestion = QStringLiteral("Are sure you wish to exit QorID?");
const QString kNoMatchText = QStringLiteral("No card-holder matches");
// How long a passing message stays in the status bar.
constexpr int kStatusMessageMs = 10000;
// The choices are in ascending order; both the Zoom dialog and the wheel steps use them.
const QStringList kZoomChoices{QStringLiteral("100%"), QStringLiteral("110%"), QStringLiteral("120%"), QStringLiteral("130%"),
                               QStringLiteral("140%"), QStringLiteral("150%"), QStringLiteral("200%"), QStringLiteral("250%")};

// "150%" gives 150; a text that is no number gives 100.
int zoomPercentOf(const QString &choice)
{
    // The last character, the "%", is dropped. Texts such as "abc" or "0%" fall back to 100.
    bool ok = false;
    const int percent = choice.left(choice.size() - 1).toInt(&ok);
    return ok && percent > 0 ? percent : 100;
}

} // namespace

MainWindow::MainWindow(AppContext &context, QWidget *parent)
    : QMainWindow(parent), m_context(context), m_data(std::make_unique<CardHolderData>(context)),
      m_browser(std::make_unique<CardHolderBrowser>(context, *m_data)), m_groups(std::make_unique<GroupService>(context)), m_databases(context),
      m_mdiArea(new QMdiArea(this))
{
    setObjectName(QStringLiteral("frmIDNewMain"));
    setMinimumSize(640, 480);
    // When the background count ends, any failure is reported, and the panel is written again with
    // the spacing last chosen.
    m_browser->countInBackground([this](const Status &counted) {
        report(counted);
        updateCountPanel(m_countWithSpace);
    });
    setCentralWidget(m_mdiArea);
    buildMenus();
    buildTopPanel();
    buildSidePanel();
    buildStatusBar();

    // Created without a parent; addSubWindow makes it the child of the frameless sub-window.
    m_cardView = new CardView;
    // A card larger than the screen leaves can still be seen whole.
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QMdiSubWindow *sub = m_mdiArea->addSubWindow(m_cardView, Qt::FramelessWindowHint);
    sub->show();
    // The card view lives in an MDI sub-window, whose shortcuts go quiet
    // whenever the focus is elsewhere in the window (the card-holder list):
    // the window itself carries the Flip key too.
    addAction(m_cardView->flipAction());
    // Wheel steps over the MDI viewport or the card view each reach stepZoom with their direction.
    auto *zoomSteps = new ZoomSteps(this, [this](int direction) { stepZoom(direction); });
    zoomSteps->watchWheel(m_mdiArea->viewport());
    zoomSteps->watchWheel(m_cardView);
    // Called last, because openSite writes into the panels and menus built above.
    openSite();
}

// The template of the card view, with the composer that fills it in (and
// keeps the field captions it has read).
struct MainWindow::ShownCard {
    // The composer takes `issues` by reference; `issues` is declared before it, so it is built
    // first.
    ShownCard(QString name, CardTemplate tmpl, AppContext &context)
        : templateName(std::move(name)), cardTemplate(std::move(tmpl)), issues(context.settings()), composer(context, issues)
    {
    }
    QString templateName;
    CardTemplate cardTemplate;
    std::optional<CardTemplate> backTemplate; // what "Flip" shows
    TemplateIssueCaptions issues;
    CardComposer composer;
};

// Defined here, where ShownCard is complete, so its owning pointer can destroy it.
MainWindow::~MainWindow() = default;

void MainWindow::openSite()
{
    m_pnlDatabase->setText(QStringLiteral("Database :") + m_databases.currentName());
    // The rights were read from the users table once, at the log-in.
    const bool administrator = m_context.user().administrator;
    // Hiding a menu item does not guard its command: editFieldSelection checks the administrator
    // right again.
    menuAction(QStringLiteral("Access Security"))->setVisible(administrator);
    menuAction(QStringLiteral("&Field selection"))->setVisible(administrator);
    setWindowTitle(QStringLiteral("QorID"));
    // The proximity command shows only when key prox in section prox of qoridglb.ini is true; a
    // missing key counts as false.
    const bool prox = m_context.settings().globalFile(QStringLiteral("qoridglb.ini")).readBool(QStringLiteral("prox"), QStringLiteral("prox"), false);
    menuAction(QStringLiteral("&Write Proximity Card"))->setVisible(prox);
    // Runs after the proximity setting, so a role that refuses printing hides the command even
    // when prox is on.
    hideWhatTheRoleRefuses();
    runFirstTimeSetUp();
    // A snapshot that a crash left between Capture and its storing.
    report(discardSnapshot(snapshotFilePath(m_context.settings())));
    openTemplateList();
    // The list opens filtered for this user: hidden card-holders and the
    // view restriction apply from the first moment, and the classification
    // the status bar names is the one listed.
    // It opens once, already in the order the first show applies.
    m_browser->setOrder(m_browser->savedOrder());
    // With the database closed, the list stays empty, and so does the classification menu built
    // next.
    if (m_browser->databaseIsOpen())
        report(m_browser->showAll());
    buildClassificationMenu();
    m_pnlGroup->setText(QStringLiteral("Class : ") + m_context.settings().currentClassification());
    updateCountPanel();
    rebuildCardView();
}

// The commands the logic would refuse this user's role are not offered, in
// the menus nor on the side panel.
void MainWindow::hideWhatTheRoleRefuses()
{
    // Each caption must match buildMenus or buildSidePanel exactly, including "&" and the
    // ellipsis. A caption that matches nothing is skipped without notice, because the lookups then
    // return nullptr.
    const struct {
        const char *menu; // the menu or top-bar command, or nullptr
        const char *side; // the side-panel button, or nullptr
        Right right;
    } commands[] = {
        {"Import from Access", nullptr, Right::ImportCardHolders},
        {"HR Feed…", nullptr, Right::ImportCardHolders},
        {"&User Maintenance", nullptr, Right::ManageUsers},
        {"&Print", "Print", Right::PrintCards},
        {"&Print Group", nullptr, Right::PrintCards},
        {"&Write Proximity Card", "Prox Card", Right::PrintCards},
        {"&New", nullptr, Right::DesignTemplates},
        {"&Delete", nullptr, Right::DesignTemplates},
        {"&Card Design", "Card Design", Right::DesignTemplates},
        {"Restore Defaults", nullptr, Right::SiteMaintenance},
        {"New &Visitors Database", nullptr, Right::SiteMaintenance},
        {"Get P&hoto", "Get Photo", Right::TakePhotos},
        {"&Signature", "Signature", Right::TakePhotos},
        {"Select Employee Image", nullptr, Right::TakePhotos},
        {"&Maintain", nullptr, Right::ManageGroups},
        {"&Add Employee", nullptr, Right::ManageGroups},
        {"&Remove", nullptr, Right::ManageGroups},
        {"Print &Setup", nullptr, Right::PrintCards},
        {"&Load Import", nullptr, Right::PrintCards},
        {"&New Page", nullptr, Right::PrintCards},
        {"&Edit Page", nullptr, Right::PrintCards},
        {"&Delete Page", nullptr, Right::PrintCards},
    };
    for (const auto &command : commands) {
        if (roleAllows(m_context, command.right))
            continue;
        // Read as UTF-8 because "HR Feed…" holds a non-ASCII ellipsis.
        if (QAction *action = command.menu ? menuAction(QString::fromUtf8(command.menu)) : nullptr)
            action->setVisible(false);
        if (QPushButton *button = command.side ? sideButton(QString::fromLatin1(command.side)) : nullptr)
            button->setVisible(false);
    }
}

void MainWindow::runFirstTimeSetUp()
{
    TemplateStore store(m_context);
    // A failed first-run step is shown, and start-up goes on.
    if (const auto step = runFirstRunStep(store, m_context.settings()); !step)
        m_context.notifier().inform(step.error());
}

// The template list: an empty one is restored (after asking); the current
// template is the one this workstation last used, else the first.
void MainWindow::openTemplateList()
{
    const TemplateStore store(m_context);
    // Defaults are restored only when the names were read and the list is empty; a failed read
    // skips the restore.
    if (const auto names = store.templateNames(); names && names->isEmpty())
        restoreDefaultTemplates();
    const auto current = workstationTemplate(store, m_context.settings());
    if (!current)
        m_context.notifier().inform(current.error());
    // A failed read, or no template stored for this workstation, leaves the name empty, and the
    // card view then stays empty.
    m_currentTemplate = current ? current->value_or(QString()) : QString();
}

void MainWindow::applyStartingSortAndFit()
{
    // Runs at the first show, when the panels and the card sub-window have their real sizes.
    fitWindows();
    // The list was opened in this order at creation: the choice is ticked
    // and written back without reading the list again.
    const SortColumn column = m_browser->savedOrder();
    // The actions carry the sort column as an int in their data, set in buildMenus.
    for (QAction *action : m_sortGroup->actions())
        action->setChecked(action->data().toInt() == static_cast<int>(column));
    report(m_browser->rememberOrder(column));
    rebuildCardView();
}

QAction *MainWindow::addCommand(QMenu *menu, const QString &caption, void (MainWindow::*handler)())
{
    QAction *action = menu->addAction(caption);
    // A null handler gives a disabled item. Every action is kept in m_actions so that menuAction
    // and hideWhatTheRoleRefuses can find it by caption.
    if (handler)
        connect(action, &QAction::triggered, this, handler);
    else
        action->setEnabled(false); // its window comes with a later release
    m_actions << action;
    return action;
}

void MainWindow::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    addCommand(file, QStringLiteral("New &Visitors Database"), &MainWindow::newVisitorDatabase);
    addCommand(file, QStringLiteral("&Open Database"), &MainWindow::chooseDatabase);
    addCommand(file, QStringLiteral("Import from Access"), &MainWindow::importFromAccess);
    addCommand(file, QStringLiteral("HR Feed…"), &MainWindow::openHrFeed);
    addCommand(file, QStringLiteral("&User Maintenance"), &MainWindow::openUserMaintenance);
    addCommand(file, QStringLiteral("Access Security"), &MainWindow::openAccessSecurity);
    addCommand(file, QStringLiteral("&Field selection"), &MainWindow::editFieldSelection);
    addCommand(file, QStringLiteral("Print &Setup"), &MainWindow::setUpPrinter);
    addCommand(file, QStringLiteral("&Print"), &MainWindow::printCurrentCard);
    file->addSeparator();
    addCommand(file, QStringLiteral("E&xit"), &MainWindow::exitProgram);

    QMenu *view = menuBar()->addMenu(QStringLiteral("&View"));
    addCommand(view, QStringLiteral("&Search"), &MainWindow::searchCardHolders);
    addCommand(view, QStringLiteral("&Zoom"), &MainWindow::chooseZoom);
    QMenu *sort = view->addMenu(QStringLiteral("S&ort"));
    m_sortGroup = new QActionGroup(this);
    const struct {
        const char *caption;
        SortColumn column;
    } sorts[] = {{"Forenames", SortColumn::Forenames}, {"Surname", SortColumn::Surname}, {"Employee Number", SortColumn::StaffNo}};
    for (const auto &entry : sorts) {
        QAction *action = sort->addAction(QString::fromUtf8(entry.caption));
        action->setCheckable(true);
        action->setData(static_cast<int>(entry.column));
        m_sortGroup->addAction(action);
        m_actions << action;
        // The column is captured by value, because `entry` lives only during the loop.
        connect(action, &QAction::triggered, this, [this, column = entry.column] { sortBy(column); });
    }
    QMenu *group = view->addMenu(QStringLiteral("&Group"));
    addCommand(group, QStringLiteral("&Show All Employees"), &MainWindow::showAllCardHolders);
    addCommand(group, QStringLiteral("&Add Employee"), &MainWindow::addToGroup);
    addCommand(group, QStringLiteral("&Select Group"), &MainWindow::selectGroup);
    addCommand(group, QStringLiteral("&Maintain"), &MainWindow::maintainGroups);
    addCommand(group, QStringLiteral("Mem&berShip"), &MainWindow::showGroupMembership);
    addCommand(group, QStringLiteral("&Remove"), &MainWindow::removeFromGroup);
    addCommand(view, QStringLiteral("&Issued report"), &MainWindow::openIssuedReport);
    buildListPanel(view);

    QMenu *templates = menuBar()->addMenu(QStringLiteral("&Template"));
    addCommand(templates, QStringLiteral("&New"), &MainWindow::newTemplate);
    addCommand(templates, QStringLiteral("&Delete"), &MainWindow::deleteTemplate);
    addCommand(templates, QStringLiteral("Restore Defaults"), &MainWindow::restoreDefaultTemplates);
    addCommand(templates, QStringLiteral("&Template"), &MainWindow::selectTemplate);
    addCommand(templates, QStringLiteral("&Card Design"), &MainWindow::openCardDesign);
    addCommand(templates, QStringLiteral("Get P&hoto"), &MainWindow::getPhoto);
    addCommand(templates, QStringLiteral("&Signature"), &MainWindow::captureSignature);
    addCommand(templates, QStringLiteral("&Print Group"), &MainWindow::printGroup);
    addCommand(templates, QStringLiteral("&Write Proximity Card"), &MainWindow::writeProximityCard);
    addCommand(templates, QStringLiteral("&Load Import"), &MainWindow::loadImport);
    addCommand(templates, QStringLiteral("&New Page"), &MainWindow::newPage);
    addCommand(templates, QStringLiteral("&Edit Page"), &MainWindow::editPage);
    addCommand(templates, QStringLiteral("&Delete Page"), &MainWindow::deletePage);

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    addCommand(help, QStringLiteral("&About"), &MainWindow::showAbout);
}

void MainWindow::buildTopPanel()
{
    m_topPanel = new QToolBar(QStringLiteral("Card-holder"), this);
    m_topPanel->setObjectName(QStringLiteral("pnlTop"));
    m_topPanel->setMovable(false);
    m_staffNo = new QLineEdit(m_topPanel);
    m_staffNo->setObjectName(QStringLiteral("edtStaffNo"));
    m_staffNo->setReadOnly(true);
    m_staffNo->setMaximumWidth(120);
    m_postName = new QLineEdit(m_topPanel);
    m_postName->setObjectName(QStringLiteral("edtPostName"));
    m_postName->setReadOnly(true);
    m_postName->setMaximumWidth(220);
    m_topPanel->addWidget(m_staffNo);
    m_topPanel->addWidget(m_postName);
    m_topPanel->addSeparator();
    const struct {
        const char *caption;
        const char *tip;
        int step;
    } moves[] = {{"|<", "First", -2}, {"<", "Prior", -1}, {">", "Next", 1}, {">|", "Last", 2}};
    for (const auto &move : moves) {
        QAction *action = m_topPanel->addAction(QString::fromUtf8(move.caption));
        action->setToolTip(QString::fromUtf8(move.tip));
        // Gives object names such as "navFirst" from the tooltips.
        action->setObjectName(QStringLiteral("nav") + QString::fromUtf8(move.tip));
        connect(action, &QAction::triggered, this, [this, step = move.step] { navigate(step); });
    }
    m_topPanel->addSeparator();
    QAction *image = m_topPanel->addAction(QStringLiteral("Select Employee Image"));
    image->setObjectName(QStringLiteral("cmdSelectImage"));
    m_actions << image;
    connect(image, &QAction::triggered, this, &MainWindow::selectEmployeeImage);
    addToolBar(Qt::TopToolBarArea, m_topPanel);
}

void MainWindow::buildSidePanel()
{
    m_sidePanel = new QToolBar(QStringLiteral("Commands"), this);
    m_sidePanel->setObjectName(QStringLiteral("pnlSide"));
    m_sidePanel->setMovable(false);
    auto *box = new QWidget(m_sidePanel);
    auto *layout = new QVBoxLayout(box);
    for (const char *caption :
         {"Search", "Template", "Card Design", "Get Photo", "Print", "Database", "Exit", "Signature", "Prox Card", "Search Next", "Access"}) {
        auto *button = new QPushButton(QString::fromUtf8(caption), box);
        button->setEnabled(false); // enabled as their windows arrive
        layout->addWidget(button);
        m_sideButtons << button;
    }
    layout->addStretch();
    m_sidePanel->addWidget(box);
    addToolBar(Qt::LeftToolBarArea, m_sidePanel);
    // sideButton returns nullptr for an unknown caption, so each caption passed here must be one
    // from the list above.
    const auto wire = [this](const char *caption, void (MainWindow::*handler)()) {
        QPushButton *button = sideButton(QString::fromUtf8(caption));
        button->setEnabled(true);
        connect(button, &QPushButton::clicked, this, handler);
    };
    wire("Exit", &MainWindow::exitProgram);
    wire("Search", &MainWindow::searchCardHolders);
    wire("Search Next", &MainWindow::searchNext);
    wire("Database", &MainWindow::chooseDatabase);
    wire("Template", &MainWindow::selectTemplate);
    wire("Prox Card", &MainWindow::assignProximityCard);
    wire("Print", &MainWindow::printCurrentCard);
    wire("Get Photo", &MainWindow::getPhoto);
    wire("Signature", &MainWindow::captureSignature);
    wire("Access", &MainWindow::openAccessControl);
    wire("Card Design", &MainWindow::openCardDesign);
}

void MainWindow::buildStatusBar()
{
    // The object names set here are the ones statusPanel looks up.
    const auto panel = [this](const char *name, const char *hint, int width) {
        auto *label = new QLabel(this);
        label->setObjectName(QString::fromUtf8(name));
        label->setToolTip(QString::fromUtf8(hint));
        label->setMinimumWidth(width);
        statusBar()->addWidget(label);
        return label;
    };
    m_pnlGroup = panel("pnlGroup", "Current Group", 160);
    m_pnlMainCount = panel("pnlMainCount", "Employee Count", 120);
    m_pnlDatabase = panel("pnlDatabase", "Current Database", 200);
    m_pnlSubCount = panel("pnlSubCount", "Sub Screen Record Count", 50);
    m_pnlDateTime = panel("pnlDateTime", "Current Date and Time", 50);
    m_pnlTemplate = panel("pnlTemplate", "Current Template", 140);
    m_pnlGroup->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right click on the group panel opens the classification menu under the pointer.
    connect(m_pnlGroup, &QLabel::customContextMenuRequested, this, [this](const QPoint &at) {
        if (m_classificationMenu)
            m_classificationMenu->popup(m_pnlGroup->mapToGlobal(at));
    });
    // An emergency raised anywhere shows here too, not only in the console.
    auto *emergency = new EmergencyBanner(m_context, this);
    emergency->setWordWrap(false);
    statusBar()->addPermanentWidget(emergency);
    updateDateTimePanel();
    auto *clock = new QTimer(this);
    connect(clock, &QTimer::timeout, this, &MainWindow::updateDateTimePanel);
    // The date and time panel is written again every second.
    clock->start(1000);
}

void MainWindow::buildClassificationMenu()
{
    // Each call builds a fresh menu, even when the database is closed, so the popup never offers
    // another database's values.
    delete m_classificationMenu;
    m_classificationMenu = new QMenu(this);
    if (!m_browser->databaseIsOpen())
        return;
    const auto values = m_browser->classifications();
    if (!values)
        return;
    const QString current = m_context.settings().currentClassification();
    auto *group = new QActionGroup(m_classificationMenu);
    for (const QString &value : *values) {
        QAction *action = m_classificationMenu->addAction(value);
        action->setCheckable(true);
        // Ticked when the value matches the current classification without case.
        action->setChecked(value.compare(current, Qt::CaseInsensitive) == 0);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, value] { selectClassification(value); });
    }
}

// The format puts the day first and uses a 24-hour clock, down to the second.
void MainWindow::updateDateTimePanel() { m_pnlDateTime->setText(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))); }

void MainWindow::updateRecordPanels()
{
    const QSqlRecord &record = m_browser->currentRecord();
    m_staffNo->setText(record.value(QStringLiteral("StaffNo")).toString());
    m_postName->setText(record.value(QStringLiteral("postname")).toString());
}

void MainWindow::updateCountPanel(bool withSpace)
{
    // Kept so that the background count's callback writes the panel with the same spacing.
    m_countWithSpace = withSpace;
    // A long list's count comes from the background after the first card;
    // until then, or when it could not be made, the panel shows "…".
    const std::optional<int> count = m_browser->count();
    // U+2026, the ellipsis, stands in for a count not yet known.
    const QString number = count ? QString::number(*count) : QString(QChar(0x2026));
    m_pnlMainCount->setText(m_context.messages().text(586) + (withSpace ? QStringLiteral(" ") : QString()) + number);
}

void MainWindow::report(const Status &status)
{
    // Only failures reach the operator; success says nothing.
    if (!status)
        m_context.notifier().inform(status.error());
}

// Remove the view's elements, load the current template, fill it with the
// current card-holder and apply the zoom. Without a readable template (no
// template, or the system database not open) the view stays empty.
void MainWindow::rebuildCardView()
{
    keepListInStep(ListRefresh::Reread);
    // Dropping the cache makes showCurrentCardHolder read the template, its back and the captions
    // again.
    m_shownCard.reset();
    showCurrentCardHolder();
}

// Moving between card-holders changes only the record: the template, the
// field captions and the issue settings, each a round trip to a database
// server, are read again only when something else redraws the card.
void MainWindow::showCurrentCardHolder()
{
    updateRecordPanels();
    keepListInStep(ListRefresh::IfChanged);
    m_pnlTemplate->setText(QStringLiteral("Template : ") + m_currentTemplate);
    m_cardView->removeElements();
    // Without a current template the view is left emptied.
    if (m_currentTemplate.isEmpty())
        return;
    // The cache is keyed on the template name alone. A change inside the same template needs
    // rebuildCardView to show.
    if (!m_shownCard || m_shownCard->templateName != m_currentTemplate) {
        auto tmpl = readCardTemplate(TemplateStore(m_context), m_currentTemplate);
        // A failed read returns with the view emptied and the cache left as it was.
        if (!tmpl)
            return;
        m_shownCard = std::make_unique<ShownCard>(m_currentTemplate, std::move(tmpl).value(), m_context);
        // The back is optional. A back that cannot be read is told to the operator only when the
        // card view's isNewBackProblem accepts the error.
        if (auto back = readBackTemplate(m_context, m_currentTemplate); back)
            m_shownCard->backTemplate = std::move(back).value();
        else if (m_cardView->isNewBackProblem(back.error()))
            m_context.notifier().inform(back.error());
    }
    m_cardView->load(m_shownCard->composer, m_shownCard->cardTemplate, m_browser->currentCardRecord(), m_shownCard->backTemplate);
    // 100 means no scaling; otherwise the percent becomes a factor, for example 150 becomes 1.5.
    if (m_zoom != 100)
        m_cardView->zoom(m_zoom / 100.0);
}

QAction *MainWindow::menuAction(const QString &caption) const
{
    // Matches the exact caption, including "&", and returns the first action in creation order.
    for (QAction *action : m_actions) {
        if (action->text() == caption)
            return action;
    }
    return nullptr;
}

QPushButton *MainWindow::sideButton(const QString &caption) const
{
    for (QPushButton *button : m_sideButtons) {
        if (button->text() == caption)
            return button;
    }
    return nullptr;
}

// Looks a panel up by the object name given in buildStatusBar.
QLabel *MainWindow::statusPanel(const QString &name) const { return findChild<QLabel *>(name); }

void MainWindow::navigate(int step)
{
    Status moved;
    switch (step) {
    case -2: moved = m_browser->first(); break;
    case -1: moved = m_browser->prior(); break;
    case 1: moved = m_browser->next(); break;
    default: moved = m_browser->last(); break;
    }
    // A failed move is reported, and the card shown is redrawn either way.
    report(moved);
    showCurrentCardHolder();
}

void MainWindow::searchCardHolders()
{
    // The search starts in the staff number unless another field is set up.
    if (m_search.field.compare(QLatin1String("Staffno"), Qt::CaseInsensitive) != 0) {
        m_search.value.clear();
        m_search.field = QStringLiteral("Staffno");
    }
    // Every master column is offered with an empty caption, and the display captions then replace
    // the caption of the columns that have one.
    QMap<QString, QString> fields;
    for (const QString &column : m_data->masterColumns())
        fields.insert(column, QString());
    if (const auto captions = m_data->displayCaptions()) {
        for (auto it = captions->begin(); it != captions->end(); ++it)
            fields.insert(it.key(), it.value());
    }
    LocateDialog dialog(fields, m_search, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    runSearch(dialog.request(), false);
}

void MainWindow::searchNext()
{
    // With no earlier search value, Search Next opens the search dialog.
    if (m_search.value.isEmpty()) {
        searchCardHolders();
        return;
    }
    runSearch(m_search, true);
}

void MainWindow::runSearch(const SearchRequest &request, bool fromNext)
{
    // Stored before the search, so Search Next continues from this request even when the search
    // fails.
    m_search = request;
    WaitCursor wait;
    const auto found = m_browser->search(request, fromNext);
    if (!found)
        m_context.notifier().inform(found.error());
    else if (!*found)
        statusBar()->showMessage(kNoMatchText, kStatusMessageMs);
    showCurrentCardHolder();
}

void MainWindow::sortBy(SortColumn column)
{
    WaitCursor wait;
    report(m_browser->sortBy(column));
    // The tick follows the column asked for, even when sorting failed.
    for (QAction *action : m_sortGroup->actions())
        action->setChecked(action->data().toInt() == static_cast<int>(column));
    showCurrentCardHolder();
}

void MainWindow::showAllCardHolders()
{
    WaitCursor wait;
    report(m_browser->showAll());
    m_pnlGroup->setText(m_context.messages().text(569));
    updateCountPanel();
    rebuildCardView();
}

void MainWindow::selectClassification(const QString &classification)
{
    WaitCursor wait;
    report(m_browser->selectClassification(classification));
    m_pnlGroup->setText(QStringLiteral("Class : ") + classification);
    rebuildCardView();
    // After a classification change, the count is shown without a space.
    updateCountPanel(false);
    for (QAction *action : m_classificationMenu->actions())
        action->setChecked(action->text() == classification);
}

void MainWindow::chooseDatabase()
{
    const auto names = m_databases.switchableNames();
    if (!names)
        m_context.notifier().inform(names.error());
    // When the names cannot be read, the error is shown and an empty list is offered. The current
    // name, upper-cased, is preselected.
    const auto chosen = NameChoiceDialog::choose(this, QStringLiteral("Database"), QStringLiteral("Please select a database"),
                                                 names.valueOr(QStringList()), NameOrder::AsGiven, m_databases.currentName().toUpper());
    if (chosen)
        switchDatabase(*chosen);
}

void MainWindow::switchDatabase(const QString &name)
{
    WaitCursor wait;
    report(m_databases.makeCurrent(name));
    m_pnlDatabase->setText(QStringLiteral("Database :") + m_databases.currentName());
    // The browser is closed first. When connecting to the new database fails, the list stays
    // closed and the classification menu empty.
    m_browser->close();
    if (m_databases.connectCurrent())
        report(m_browser->showAll());
    buildClassificationMenu();
    updateCountPanel();
    rebuildCardView();
}

void MainWindow::showAbout()
{
    // The paths are HTML-escaped because the about box shows rich text.
    QMessageBox::about(this, QStringLiteral("About QorID"),
                       QStringLiteral("<b>QorID</b> %1<br>Identity cards and access control.<br><br>Program: %2<br>Settings: %3<br>Database: %4")
                           .arg(QCoreApplication::applicationVersion(), QCoreApplication::applicationFilePath().toHtmlEscaped(),
                                m_context.settings().configDir().toHtmlEscaped(), m_context.settings().currentDatabaseName().toHtmlEscaped()));
}

void MainWindow::openUserMaintenance()
{
    UserMaintenance users(m_context.global().connection(ConnectionId::CentralGlobalID), m_context.user());
    // The administrator right is checked against the central database before the dialog opens.
    if (const Status admin = users.checkAdministrator(); !admin) {
        m_context.notifier().inform(admin.error());
        return;
    }
    UserMaintenanceDialog dialog(users, m_context.notifier(), m_data->masterColumns(), this);
    // The dialog opens only when its data loaded.
    if (dialog.reload())
        dialog.exec();
}

void MainWindow::exitProgram() { close(); }

void MainWindow::fitWindows()
{
    // resize() raises resizeEvent, which calls fitWindows again; the flag stops that re-entry.
    if (m_fitting)
        return;
    m_fitting = true;
    const int side = m_sidePanel->width();
    const int top = m_topPanel->height() + menuBar()->height();
    const int status = statusBar()->height();
    QMdiSubWindow *sub = m_mdiArea->subWindowList().value(0);
    const QSize card = sub ? sub->size() : QSize();
    // Without a screen, a 1280 by 800 area is assumed.
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1280, 800);
    // The window is widened to fit the side panel and the card, then centred. For example, with a
    // side panel of 150, a card 600 wide and a window 700 wide, the window becomes 774 wide.
    if (width() < side + card.width()) {
        resize(side + card.width() + 24, height());
        move(screen.left() + (screen.width() - width()) / 2, y());
    }
    // The screen's size caps the window, even if that hides part of the card again.
    if (width() > screen.width()) {
        resize(screen.width(), height());
        move(screen.left(), y());
    }
    if (height() < top + status + card.height()) {
        // The window is made taller to fit the top panels, the status bar and the card, plus a
        // 64-pixel margin.
        resize(width(), top + status + card.height() + 64);
        move(x(), screen.top() + (screen.height() - height()) / 2);
    }
    if (height() > screen.height()) {
        resize(width(), screen.height());
        move(x(), screen.top());
    }
    if (sub) {
        // The card is centred in the MDI area, but never placed at a negative offset.
        const int left = std::max(0, m_mdiArea->width() / 2 - card.width() / 2);
        const int cardTop = std::max(0, m_mdiArea->height() / 2 - card.height() / 2);
        sub->move(left, cardTop);
    }
    m_fitting = false;
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show positions the window and applies the sort.
    if (m_shown)
        return;
    m_shown = true;
    // Opens centred on the screen.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    applyStartingSortAndFit();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Resizes before the first show are left alone, since the panels have no real sizes yet.
    if (m_shown)
        fitWindows();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The exit question is skipped only after the access console asked to end the program. A "no"
    // keeps the window open.
    if (!m_endWithoutQuestion && !m_context.notifier().ask(kExitQuestion)) {
        event->ignore();
        return;
    }
    event->accept();
    // The template in use is the one the next start shows.
    if (!m_currentTemplate.isEmpty())
        report(rememberWorkstationTemplate(m_context.settings(), m_currentTemplate));
}

// Each template and page command builds its runner for this one call, with this window as both the
// target and the parent.
void MainWindow::newTemplate() { TemplateCommandRunner(m_context, *this, this).newTemplate(); }

void MainWindow::deleteTemplate() { TemplateCommandRunner(m_context, *this, this).deleteTemplate(); }

void MainWindow::restoreDefaultTemplates() { TemplateCommandRunner(m_context, *this, this).restoreDefaults(); }

void MainWindow::newPage() { PageCommands(m_context, this).newPage(); }

void MainWindow::editPage() { PageCommands(m_context, this).editPage(); }

void MainWindow::deletePage() { PageCommands(m_context, this).deletePage(); }

// Only sets the name; the card view is not redrawn until redrawCardView or another command
// rebuilds it.
void MainWindow::makeCurrent(const QString &idName) { m_currentTemplate = idName; }

void MainWindow::redrawCardView() { rebuildCardView(); }

// "&Template": every template in the list's order, the current one
// preselected. Cancel keeps the current template, or, when it no longer
// exists, makes the first one current.
void MainWindow::selectTemplate()
{
    const auto names = TemplateStore(m_context).templateNames();
    if (!names) {
        // A failed read of the names is shown, and the template is kept.
        report(Status(makeError(names.error())));
        return;
    }
    NameChoiceDialog dialog(this);
    dialog.setNames(*names, NameOrder::AsGiven);
    dialog.setPrompt(QStringLiteral("Please select an ID"));
    dialog.selectName(m_currentTemplate);
    if (dialog.exec() == QDialog::Accepted) {
        chooseTemplate(dialog.chosenName());
        return;
    }
    // After a cancel, a current template that no longer exists is replaced by the first name; with
    // no templates at all, it is kept.
    if (!names->contains(m_currentTemplate) && !names->isEmpty()) {
        m_currentTemplate = names->front();
        rebuildCardView();
    }
}

void MainWindow::chooseTemplate(const QString &name)
{
    const auto found = TemplateStore(m_context).locate(name);
    // An unknown name, or a failed lookup, leaves the current template as it was.
    if (!found || !found->has_value())
        return;
    m_currentTemplate = **found;
    rebuildCardView();
}

void MainWindow::chooseZoom()
{
    NameChoiceDialog dialog(this);
    dialog.setNames(kZoomChoices, NameOrder::AsGiven);
    dialog.setPrompt(QStringLiteral("Please select a zoom"));
    // Preselects the current zoom, for example "150%".
    dialog.selectName(QString::number(m_zoom) + QLatin1Char('%'));
    if (dialog.exec() != QDialog::Accepted)
        return;
    applyZoom(zoomPercentOf(dialog.chosenName()));
}

void MainWindow::stepZoom(int direction)
{
    QList<int> steps;
    // The wheel steps use the same percents as the Zoom dialog: 100 up to 250.
    for (const QString &choice : kZoomChoices)
        steps << zoomPercentOf(choice);
    const int next = nextZoomStep(steps, m_zoom, direction);
    // When no further step exists in that direction, the card is not redrawn.
    if (next != m_zoom)
        applyZoom(next);
}

void MainWindow::applyZoom(int percent)
{
    // The card is drawn afresh at the new zoom rather than the zoomed card
    // scaled again (150 % by 200 / 150): each scaling rounds every element
    // on its own, and steps of the wheel would drift them apart, past the
    // card's edge.
    m_zoom = percent;
    showCurrentCardHolder();
    // Fitted after the redraw, because the zoomed card has a new size.
    fitWindows();
}

void MainWindow::writeProximityCard()
{
    const QString staffNumber = m_browser->currentStaffNumber();
    // With no current card-holder, nothing is written.
    if (staffNumber.isEmpty())
        return;
    runWriteProximityCard(m_context, this, staffNumber);
    rebuildCardView();
}

void MainWindow::assignProximityCard()
{
    const QString staffNumber = m_browser->currentStaffNumber();
    if (staffNumber.isEmpty())
        return;
    DialogProxCardQuestions questions(this);
    runProxCard(m_context, questions, this, staffNumber, m_browser->currentCardRecord().name);
    rebuildCardView();
}

void MainWindow::printCurrentCard()
{
    // Prints only when the current card-holder has a staff number.
    if (const CardRecord record = m_browser->currentCardRecord(); !record.staffNumber.isEmpty())
        runMainWindowPrint(m_context, this, m_currentTemplate, record);
    // Whatever became of the job, the card view shows the card afresh.
    rebuildCardView();
}

void MainWindow::newVisitorDatabase()
{
    // The new database is listed; the program does not switch to it.
    NewVisitorDatabaseDialog dialog(m_context, this);
    dialog.exec();
}

void MainWindow::editFieldSelection()
{
    // Administrators only, checked again now rather than trusting the menu.
    if (const Status admin = UserMaintenance(m_context.global().connection(ConnectionId::CentralGlobalID), m_context.user()).checkAdministrator();
        !admin) {
        m_context.notifier().inform(admin.error());
        return;
    }
    FieldSelection selection(m_context);
    DialogPrompter prompter(this);
    FieldSelectionDialog dialog(selection, m_context.notifier(), prompter, this);
    if (dialog.reload())
        dialog.exec();
    rebuildCardView();
}

void MainWindow::openCardDesign()
{
    runCardDesign(m_context, this, m_currentTemplate, m_browser->currentRecord());
    // The card view shows the template as the editor left it.
    rebuildCardView();
}

void MainWindow::setUpPrinter()
{
    if (const auto choice = runPrintSetup(this, m_context))
        statusBar()->showMessage(*choice, kStatusMessageMs);
}

// The capture commands: the photo frame of the card on view gives the
// Display Area's proportions and the chooser's thumbnail size.
void MainWindow::getPhoto()
{
    // The card is redrawn only when the capture reports a change.
    if (runGetPhoto(m_context, this, m_browser->currentStaffNumber(), m_cardView->card().photo.geometry.size()))
        rebuildCardView();
}

void MainWindow::selectEmployeeImage()
{
    // Redrawn whatever the chooser did, since it reports no result.
    runSelectEmployeeImage(m_context, this, m_browser->currentStaffNumber(), m_cardView->card().photo.geometry.size());
    rebuildCardView();
}

void MainWindow::captureSignature()
{
    if (runSignature(m_context, this, m_browser->currentStaffNumber()))
        rebuildCardView();
}
void MainWindow::openAccessSecurity() { openRestrictedUsers(m_context, this); }

void MainWindow::openAccessControl()
{
    // The console's Exit ends the program at once, without the exit question.
    if (openAccessConsole(m_context, this, m_data->cardHolderQuery().sql()) != AccessConsoleWindow::EndProgram)
        return;
    // The flag makes closeEvent skip the exit question.
    m_endWithoutQuestion = true;
    close();
}

} // namespace qorid
