#include "cardholders/ui/cardview.h"

#include "design/cardpainter.h"
#include "frame/ui/waitcursor.h"

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

namespace qorid {

namespace {

// Keeps the operator from acting on `window` while it waits: the wait lets
// window messages through, and a record move taken meanwhile would compose
// another card-holder's card into the card being composed. Disabled, with
// the wait cursor, until the scope ends; the keyboard focus comes back.
class InputPause {
public:
    explicit InputPause(QWidget *window) : m_window(window), m_focus(QApplication::focusWidget()), m_wasEnabled(window->isEnabled())
    {
        m_window->setEnabled(false);
    }
    ~InputPause()
    {
        if (m_window && m_wasEnabled)
            m_window->setEnabled(true);
        if (m_focus)
            m_focus->setFocus();
    }
    InputPause(const InputPause &) = delete;
    InputPause &operator=(const InputPause &) = delete;

private:
    QPointer<QWidget> m_window;
    WaitCursor m_wait;
    QPointer<QWidget> m_focus;
    bool m_wasEnabled;
};

} // namespace

CardView::CardView(QWidget *parent) : QWidget(parent), m_card(newCardCanvas(CanvasKind::CardView, kCardViewOrigin))
{
    setObjectName(QStringLiteral("frmIdDisplay"));
    setAutoFillBackground(true);
    m_flipAction = new QAction(QStringLiteral("Flip"), this);
    m_flipAction->setObjectName(QStringLiteral("actFlip"));
    m_flipAction->setToolTip(QStringLiteral("Show the other side of the card (F)"));
    m_flipAction->setShortcut(QKeySequence(Qt::Key_F));
    // The key works wherever the focus is in the main window; a text box
    // that takes typed letters keeps its F.
    m_flipAction->setShortcutContext(Qt::WindowShortcut);
    m_flipAction->setEnabled(false);
    connect(m_flipAction, &QAction::triggered, this, &CardView::flip);
    addAction(m_flipAction);
    m_flipButton = new QToolButton(this);
    m_flipButton->setObjectName(QStringLiteral("cmdFlip"));
    m_flipButton->setAccessibleName(QStringLiteral("Flip card"));
    m_flipButton->setDefaultAction(m_flipAction);
    m_flipButton->setFocusPolicy(Qt::NoFocus);
    resize(340, 230);
}

void CardView::removeElements()
{
    // The composer the last load was given may be gone with its template:
    // no flip until the next load.
    m_composer = nullptr;
    m_flipAction->setEnabled(false);
    removeCardViewElements(m_card);
    update();
}

void CardView::load(CardComposer &composer, const CardTemplate &tmpl, const CardRecord &record, const std::optional<CardTemplate> &back)
{
    m_composer = &composer;
    m_front = tmpl;
    m_back = back;
    m_record = record;
    m_zoom = 1.0;
    m_flipAction->setEnabled(hasBack());
    compose();
}

void CardView::flip()
{
    if (!hasBack() || !m_composer)
        return;
    m_showsBack = !m_showsBack;
    removeCardViewElements(m_card);
    const double zoomed = m_zoom;
    compose();
    if (zoomed != 1.0)
        zoom(zoomed);
}

bool CardView::isNewBackProblem(const QString &problem)
{
    if (problem == m_toldBackProblem)
        return false;
    m_toldBackProblem = problem;
    return true;
}

void CardView::compose()
{
    CardComposer &composer = *m_composer;
    const CardTemplate &tmpl = showsBack() ? *m_back : *m_front;
    const CardRecord &record = *m_record;
    // A record move loads the same template again: what was told about it
    // stays told. Another template, or this one changed, is told afresh.
    Told &told = m_told[showsBack() ? 1 : 0];
    if (told.tmpl != tmpl) {
        told.tmpl = tmpl;
        told.problems.clear();
    }
    composer.setToldProblems(told.problems);
    {
        std::optional<InputPause> pause;
        if (composer.asksChartService(tmpl))
            pause.emplace(window());
        loadCardView(composer, m_card, tmpl, record);
    }
    told.problems = composer.toldProblems();

    const QSize background = m_card.background.geometry.size();
    setMinimumSize(std::max(minimumWidth(), background.width() + 8), std::max(minimumHeight(), background.height() + 8));
    setViewSize(cardViewSize(m_card));
}

void CardView::zoom(double factor)
{
    m_zoom = factor;
    zoomCardView(m_card, factor);
    setViewSize(cardViewSize(m_card));
}

void CardView::setViewSize(QSize size)
{
    resize(size.expandedTo(minimumSize()));
    // The view sits in a frameless window of the main window's work area,
    // which takes the view's size.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        const QSize margins = frame->size() - frame->contentsRect().size();
        frame->resize(this->size() + margins);
    }
    update();
}

// The button sits at the view's foot, right of the card's bottom edge, in
// the strip the view keeps below the card.
void CardView::placeFlipButton()
{
    const QSize hint = m_flipButton->sizeHint();
    m_flipButton->setGeometry(width() - hint.width() - 2, height() - hint.height() - 2, hint.width(), hint.height());
    m_flipButton->raise();
}

void CardView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFlipButton();
}

void CardView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.translate(m_card.origin);
    paintCard(painter, m_card, {CanvasKind::CardView});
}

} // namespace qorid
