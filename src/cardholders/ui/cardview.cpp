#include "cardholders/ui/cardview.h"

#include "design/cardpainter.h"
#include "frame/ui/waitcursor.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>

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
    resize(340, 230);
}

void CardView::removeElements()
{
    removeCardViewElements(m_card);
    update();
}

void CardView::load(CardComposer &composer, const CardTemplate &tmpl, const CardRecord &record)
{
    // A record move loads the same template again: what was told about it
    // stays told. Another template, or this one changed, is told afresh.
    if (m_toldTemplate != tmpl) {
        m_toldTemplate = tmpl;
        m_told.clear();
    }
    composer.setToldProblems(m_told);
    {
        std::optional<InputPause> pause;
        if (composer.asksChartService(tmpl))
            pause.emplace(window());
        loadCardView(composer, m_card, tmpl, record);
    }
    m_told = composer.toldProblems();

    const QSize background = m_card.background.geometry.size();
    setMinimumSize(std::max(minimumWidth(), background.width() + 8), std::max(minimumHeight(), background.height() + 8));
    setViewSize(cardViewSize(m_card));
}

void CardView::zoom(double factor)
{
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

void CardView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.translate(m_card.origin);
    paintCard(painter, m_card, {CanvasKind::CardView});
}

} // namespace qorid
