#include "printing/ui/cardpreviewdialog.h"

#include "design/cardpainter.h"
#include "printing/ui/cardprintwindows.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>

namespace qorid {

CardPreviewDialog::CardPreviewDialog(AppContext &context, PrintCanvas canvas, QWidget *parent)
    : QDialog(parent), m_context(context), m_canvas(std::move(canvas))
{
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("Preview"));
    m_menuBar = new QMenuBar(this);
    QMenu *menu = m_menuBar->addMenu(QStringLiteral("&File"));
    m_print = menu->addAction(QStringLiteral("&Print"));
    m_print->setObjectName(QStringLiteral("mnuPrint"));
    m_exit = menu->addAction(QStringLiteral("&Exit"));
    m_exit->setObjectName(QStringLiteral("mnuExit"));
    connect(m_print, &QAction::triggered, this, &CardPreviewDialog::printCard);
    connect(m_exit, &QAction::triggered, this, &QDialog::reject);
    fitToSides();
}

namespace {
// The gap between the sides.
constexpr int kSideGap = 16;
} // namespace

void CardPreviewDialog::setBack(CardModel back)
{
    m_back = std::move(back);
    setWindowTitle(QStringLiteral("Preview (front and back)"));
    setAccessibleDescription(QStringLiteral("The front of the card on the left, its back on the right"));
    fitToSides();
    update();
}

QRect CardPreviewDialog::frontArea() const { return QRect(QPoint(0, m_menuBar->sizeHint().height()), cardArea(m_canvas.card)); }

QRect CardPreviewDialog::backArea() const
{
    if (!m_back)
        return {};
    return QRect(QPoint(frontArea().right() + 1 + kSideGap, frontArea().top()), cardArea(*m_back));
}

void CardPreviewDialog::fitToSides()
{
    const QRect sides = frontArea().united(backArea());
    setFixedSize(sides.right() + 1, sides.bottom() + 1);
    m_menuBar->setGeometry(0, 0, width(), m_menuBar->sizeHint().height());
}

void CardPreviewDialog::printCard()
{
    // Errors have been shown to the operator; the preview stays open so
    // that the card can be printed again.
    if (runPrintWithIssueRecord(m_context, m_canvas))
        accept();
}

void CardPreviewDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    RenderContext render;
    render.kind = CanvasKind::Print;
    painter.save();
    painter.translate(frontArea().topLeft());
    paintCard(painter, m_canvas.card, render);
    painter.restore();
    if (m_back) {
        // The gap is the window's colour and each side has a thin outline,
        // so that two white cards read as two.
        painter.fillRect(QRect(frontArea().right() + 1, frontArea().top(), kSideGap, height()), palette().window());
        painter.save();
        painter.translate(backArea().topLeft());
        paintCard(painter, *m_back, render);
        painter.restore();
        painter.setPen(QPen(Qt::darkGray, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frontArea().adjusted(0, 0, -1, -1));
        painter.drawRect(backArea().adjusted(0, 0, -1, -1));
    }
}

// The canvas and its labels offer the same commands as the menu.
void CardPreviewDialog::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.addAction(m_print);
    menu.addAction(m_exit);
    menu.exec(event->globalPos());
}

} // namespace qorid
