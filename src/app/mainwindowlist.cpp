// The main window's card-holder list: a dock on the left (shown or hidden
// from "&View", its place kept per workstation), Ctrl+F to the filter, and
// one current card-holder for the list, the navigator, Search and the card.

#include "app/mainwindow.h"
#include "cardholders/listpanelsettings.h"
#include "cardholders/ui/cardholderlistpanel.h"
#include "frame/appcontext.h"

#include <QAction>
#include <QDockWidget>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

namespace qorid {

namespace {

// How long the width must stay put before it is written down.
constexpr int kWidthSettleMs = 500;

} // namespace

void MainWindow::buildListPanel(QMenu *view)
{
    m_listPanel = new CardHolderListPanel(m_context, *m_data);
    m_listDock = new QDockWidget(tr("Card-holders"), this);
    m_listDock->setObjectName(QStringLiteral("dckCardHolderList"));
    m_listDock->setAccessibleName(tr("Card-holder list"));
    m_listDock->setFeatures(QDockWidget::DockWidgetClosable);
    m_listDock->setAllowedAreas(Qt::LeftDockWidgetArea);
    m_listDock->setWidget(m_listPanel);
    addDockWidget(Qt::LeftDockWidgetArea, m_listDock);

    QAction *shown = m_listDock->toggleViewAction();
    shown->setText(QStringLiteral("Card-holder &List"));
    view->addAction(shown);
    m_actions << shown;
    QAction *find = view->addAction(QStringLiteral("&Find Card-Holder"));
    find->setShortcut(QKeySequence::Find);
    find->setShortcutContext(Qt::WindowShortcut);
    m_actions << find;
    connect(find, &QAction::triggered, this, &MainWindow::focusListFilter);

    connect(m_listPanel, &CardHolderListPanel::cardHolderChosen, this, &MainWindow::showListedCardHolder);
    connect(m_listPanel, &CardHolderListPanel::sortRequested, this, &MainWindow::sortBy);
    connect(m_listPanel, &CardHolderListPanel::problem, this, [this](const QString &message) { m_context.notifier().inform(message); });

    const ListPanelPlace place = readListPanelPlace(m_context.settings());
    m_listDock->setVisible(place.visible);
    if (place.width > 0)
        QTimer::singleShot(0, this, [this, width = place.width] { resizeDocks({m_listDock}, {width}, Qt::Horizontal); });
    // Only the operator's showing or hiding is kept: not the dock hidden as
    // the window closes or goes (then the window itself is no longer shown).
    // The window may be half gone when that happens, so nothing of it but
    // its QWidget part is used.
    QWidget *frame = this;
    connect(m_listDock, &QDockWidget::visibilityChanged, m_listDock, [frame, dock = m_listDock, &context = m_context] {
        if (!frame->isVisible())
            return;
        if (Status kept = rememberListPanelVisible(context.settings(), !dock->isHidden()); !kept)
            context.notifier().inform(kept.error());
    });
    auto *widthSettled = new QTimer(this);
    widthSettled->setSingleShot(true);
    widthSettled->setInterval(kWidthSettleMs);
    connect(widthSettled, &QTimer::timeout, this, [this] { report(rememberListPanelWidth(m_context.settings(), m_listDock->width())); });
    m_listDock->installEventFilter(this);
    m_listWidthSettled = widthSettled;
}

void MainWindow::focusListFilter()
{
    m_listDock->show();
    m_listDock->raise();
    m_listPanel->filterEdit()->setFocus(Qt::ShortcutFocusReason);
    m_listPanel->filterEdit()->selectAll();
}

// A row chosen in the list becomes the current card-holder; the template and
// zoom of the card stay as they are.
void MainWindow::showListedCardHolder(const QString &staffNumber)
{
    if (staffNumber == m_browser->currentStaffNumber())
        return;
    report(m_browser->moveToStaffNumber(staffNumber));
    showCurrentCardHolder();
}

// The list follows the navigator's list (its filters and order) and its
// current card-holder; `reread` reads it again even when the list's query is
// the same (the rows may have changed).
void MainWindow::keepListInStep(ListRefresh refresh)
{
    if (!m_listPanel)
        return;
    const CardHolderListSql list(m_data->cardHolderQuery(), sortColumnName(m_browser->sortColumn()),
                                 m_context.global().connection(ConnectionId::EmployeeID).kind());
    QString signature = m_data->cardHolderQuery().text() + QLatin1Char('\n') + list.sortColumn();
    for (const QVariant &value : m_data->cardHolderQuery().bindings())
        signature += QLatin1Char('\n') + value.toString();
    if (refresh == ListRefresh::Reread || signature != m_listSignature) {
        m_listSignature = signature;
        if (m_browser->isOpen())
            m_listPanel->setList(list);
    }
    m_listPanel->showCurrent(m_browser->currentStaffNumber());
}

// The dock's width, written once the operator has stopped dragging it.
bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_listDock && event->type() == QEvent::Resize && m_listDock->isVisible() && m_listWidthSettled)
        m_listWidthSettled->start();
    return QMainWindow::eventFilter(watched, event);
}

} // namespace qorid
