#pragma once
// The print preview of one card: the print canvas shown as it will print,
// with a menu whose "&Print" prints it with an issue record.

#include "printing/cardprint.h"

#include <QDialog>

class QMenuBar;

namespace qorid {

class CardPreviewDialog : public QDialog {
    Q_OBJECT
public:
    CardPreviewDialog(AppContext &context, PrintCanvas canvas, QWidget *parent = nullptr);

    QAction *printAction() const { return m_print; }
    QAction *exitAction() const { return m_exit; }
    const PrintCanvas &canvas() const { return m_canvas; }

    void printCard();

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    AppContext &m_context;
    PrintCanvas m_canvas;
    QMenuBar *m_menuBar;
    QAction *m_print;
    QAction *m_exit;
};

} // namespace qorid
