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
    const QSize area = cardArea(m_canvas.card);
    setFixedSize(area.width(), area.height() + m_menuBar->sizeHint().height());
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
    painter.translate(0, m_menuBar->height());
    RenderContext render;
    render.kind = CanvasKind::Print;
    paintCard(painter, m_canvas.card, render);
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
