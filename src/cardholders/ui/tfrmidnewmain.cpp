/*
 * Builds the main window and decides which of its commands the logged-in user sees. The
 * constructor creates the menus, the left side panel of buttons and the status bar, then
 * FormCreate fills the status panels and reads the user's rights from the central users table.
 * Commands are never held in their own fields: each menu action and side button goes into a list
 * and is found again by its exact caption through menuAction and sideButton. Every way of leaving,
 * whether the menu, the side button or the window's close box, ends in closeEvent, which asks for
 * confirmation first.
 */
#include "cardholders/ui/tfrmidnewmain.h"

#include "cardholders/ui/tfrmiddisplay.h"
#include "frame/appcontext.h"
#include "frame/site/catalogue.h"
#include "frame/ui/usermaintenancedialog.h"
#include "frame/usermaintenance.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace qorid {

namespace {

const QString kExitQuestion = QStringLiteral("Are sure you wish to exit QorID?");

// Any text whose first non-blank character is T, in either case, reads true: "t" and " True" give
// true, while "Y", "1" and empty give false.
bool flagValue(const QVariant &value) { return value.toString().trimmed().toUpper().startsWith(QLatin1Char('T')); }

} // namespace

TfrmIDNewMain::TfrmIDNewMain(AppContext &context, QWidget *parent)
    : QMainWindow(parent), m_context(context), m_mdiArea(new QMdiArea(this))
{
    setObjectName(QStringLiteral("frmIDNewMain"));
    setMinimumSize(640, 480);
    setCentralWidget(m_mdiArea);
    // FormCreate must run after these three calls because it looks actions up by caption and
    // writes into the status labels, so both must already exist.
    buildMenus();
    buildSidePanel();
    buildStatusBar();
    FormCreate();

    // The card view is created without a parent and then placed in a frameless MDI subwindow,
    // which becomes its owner.
    m_cardView = new TfrmIdDisplay;
    QMdiSubWindow *sub = m_mdiArea->addSubWindow(m_cardView, Qt::FramelessWindowHint);
    sub->show();
}

TfrmIDNewMain::~TfrmIDNewMain() = default;

void TfrmIDNewMain::FormCreate()
{
    m_pnlDatabase->setText(QStringLiteral("Database :") + m_context.settings().currentDatabaseName());
    // When readUserRights finds no row, m_administrator stays false, so the two administrator
    // entries below remain hidden.
    readUserRights();
    menuAction(QStringLiteral("Access Security"))->setVisible(m_administrator);
    menuAction(QStringLiteral("&Field selection"))->setVisible(m_administrator);
    setWindowTitle(QStringLiteral("QorID"));
    // The flag is read from key prox of section prox in the global ini file, and a missing file or
    // key counts as false, which hides the proximity-card command.
    const bool prox = m_context.settings().globalFile(QStringLiteral("qoridglb.ini")).readBool(QStringLiteral("prox"), QStringLiteral("prox"), false);
    menuAction(QStringLiteral("&Write Proximity Card"))->setVisible(prox);
    m_pnlGroup->setText(QStringLiteral("Class : ") + m_context.settings().currentClassification());
}

// Only the first matching row is used, and the system name is compared upper-cased against
// "QORID". A failed query or a missing row leaves both fields at their defaults: false and an
// empty code.
void TfrmIDNewMain::readUserRights()
{
    // The logged-in user, as held in memory since the log-in.
    const Database &central = m_context.global().connection(ConnectionId::CentralGlobalID);
    auto rows = central.query(SqlQuery(QStringLiteral("select lAdministrator, ASECURITYCODE from users where upper(Asystem) = ? and cUserCode = ?"),
                                       {QStringLiteral("QORID"), m_context.user().code}));
    if (rows && rows->next()) {
        m_administrator = flagValue(rows->value(0));
        m_securityCode = rows->value(1).toString();
    }
}

// Every action is recorded, enabled or not, so that menuAction can find it later, and the caption
// stored is the full text including its & mnemonic.
QAction *TfrmIDNewMain::addCommand(QMenu *menu, const QString &caption, void (TfrmIDNewMain::*handler)())
{
    QAction *action = menu->addAction(caption);
    if (handler)
        connect(action, &QAction::triggered, this, handler);
    else
        action->setEnabled(false); // its window comes with a later release
    m_actions << action;
    return action;
}

void TfrmIDNewMain::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    for (const char *caption : {"New &Visitors Database", "&Open Database", "Import from Access"})
        addCommand(file, QString::fromUtf8(caption));
    // Only User Maintenance and Exit are given handlers; every other entry is passed no handler
    // and so starts disabled.
    addCommand(file, QStringLiteral("&User Maintenance"), &TfrmIDNewMain::mnuUserMaintenanceClick);
    for (const char *caption : {"Access Security", "&Field selection", "Print &Setup", "&Print"})
        addCommand(file, QString::fromUtf8(caption));
    file->addSeparator();
    addCommand(file, QStringLiteral("E&xit"), &TfrmIDNewMain::mnuExitClick);

    QMenu *view = menuBar()->addMenu(QStringLiteral("&View"));
    addCommand(view, QStringLiteral("&Search"));
    addCommand(view, QStringLiteral("&Zoom"));
    QMenu *sort = view->addMenu(QStringLiteral("S&ort"));
    for (const char *caption : {"Forenames", "Surname", "Employee Number"})
        addCommand(sort, QString::fromUtf8(caption));
    QMenu *group = view->addMenu(QStringLiteral("&Group"));
    for (const char *caption : {"&Show All Employees", "&Add Employee", "&Select Group", "&Maintain", "Mem&berShip", "&Remove"})
        addCommand(group, QString::fromUtf8(caption));
    addCommand(view, QStringLiteral("&Issued report"));

    QMenu *templates = menuBar()->addMenu(QStringLiteral("&Template"));
    for (const char *caption : {"&New", "&Delete", "Restore Defaults", "&Template", "&Card Design", "Get P&hoto", "&Signature",
                                "&Print Group", "&Write Proximity Card", "&Load Import", "&New Page", "&Edit Page", "&Delete Page"})
        addCommand(templates, QString::fromUtf8(caption));

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    addCommand(help, QStringLiteral("&About"));
}

// The panel is a fixed toolbar docked on the left that holds a vertical column of buttons.
void TfrmIDNewMain::buildSidePanel()
{
    auto *panel = new QToolBar(QStringLiteral("Commands"), this);
    panel->setObjectName(QStringLiteral("pnlSide"));
    panel->setMovable(false);
    auto *box = new QWidget(panel);
    auto *layout = new QVBoxLayout(box);
    for (const char *caption : {"Search", "Template", "Card Design", "Get Photo", "Print", "Database", "Exit", "Signature", "Prox Card",
                                "Search Next", "Access"}) {
        auto *button = new QPushButton(QString::fromUtf8(caption), box);
        button->setEnabled(false); // enabled as their windows arrive
        layout->addWidget(button);
        m_sideButtons << button;
    }
    // The stretch keeps the buttons packed at the top of the panel.
    layout->addStretch();
    panel->addWidget(box);
    addToolBar(Qt::LeftToolBarArea, panel);
    // The caption must match the one in the list above exactly, because the button is found by its
    // text.
    QPushButton *exit = sideButton(QStringLiteral("Exit"));
    exit->setEnabled(true);
    connect(exit, &QPushButton::clicked, this, &TfrmIDNewMain::mnuExitClick);
}

void TfrmIDNewMain::buildStatusBar()
{
    // Each panel is a label with an object name, a tooltip and a minimum width. Labels are added
    // to the status bar from left to right in the order of these calls.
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
    // The first update runs straight away so the panel isn't blank before the timer's first tick.
    // The timer is parented to the window, so it stops when the window is destroyed.
    updateDateTimePanel();
    auto *clock = new QTimer(this);
    connect(clock, &QTimer::timeout, this, &TfrmIDNewMain::updateDateTimePanel);
    clock->start(1000);
}

void TfrmIDNewMain::updateDateTimePanel()
{
    // The date comes first as day/month/year, followed by a 24-hour time with seconds.
    m_pnlDateTime->setText(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
}

// The search is linear and compares the whole text, so "User Maintenance" without its & finds
// nothing and returns nullptr. If two captions were the same, the one built first would win.
QAction *TfrmIDNewMain::menuAction(const QString &caption) const
{
    for (QAction *action : m_actions) {
        if (action->text() == caption)
            return action;
    }
    return nullptr;
}

QPushButton *TfrmIDNewMain::sideButton(const QString &caption) const
{
    for (QPushButton *button : m_sideButtons) {
        if (button->text() == caption)
            return button;
    }
    return nullptr;
}

// The administrator check runs against the central connection each time the command is chosen. On
// refusal, the reason goes to the notifier and no dialog opens.
void TfrmIDNewMain::mnuUserMaintenanceClick()
{
    UserMaintenance users(m_context.global().connection(ConnectionId::CentralGlobalID), m_context.user());
    if (const Status admin = users.checkAdministrator(); !admin) {
        m_context.notifier().inform(admin.error());
        return;
    }
    QStringList viewFields;
    // The view fields are the column names of the card-holder master table. If that table isn't in
    // the catalogue, the dialog gets an empty list.
    if (const TableDef *master = findSiteTable(SiteDatabase::CardHolder, QStringLiteral("master"))) {
        for (const ColumnDef &column : master->columns)
            viewFields << column.name;
    }
    UserMaintenanceDialog dialog(users, m_context.notifier(), viewFields, this);
    // The dialog is shown only when it has loaded the users successfully.
    if (dialog.reload())
        dialog.exec();
}

void TfrmIDNewMain::mnuExitClick() { close(); }

void TfrmIDNewMain::closeEvent(QCloseEvent *event)
{
    // When the user declines, ignoring the event keeps the window open.
    if (!m_context.notifier().ask(kExitQuestion)) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace qorid
