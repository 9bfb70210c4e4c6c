#include "cardholders/ui/cardview.h"

#include "design/cardpainter.h"

#include <QMdiSubWindow>
#include <QPainter>

namespace qorid {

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
    loadCardView(composer, m_card, tmpl, record);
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
