#pragma once
// The print preview of one card: the print canvas shown as it will print,
// with a menu whose "&Print" prints it with an issue record. A card with a
// back shows both sides, the front on the left and the back on its right.

#include "printing/cardprint.h"

#include <QDialog>

#include <optional>

class QMenuBar;

namespace qorid {

class CardPreviewDialog : public QDialog {
    Q_OBJECT
public:
    CardPreviewDialog(AppContext &context, PrintCanvas canvas, QWidget *parent = nullptr);

    QAction *printAction() const { return m_print; }
    QAction *exitAction() const { return m_exit; }
    const PrintCanvas &canvas() const { return m_canvas; }
    // Shows `back` beside the front.
    void setBack(CardModel back);
    const std::optional<CardModel> &back() const { return m_back; }
    // Where each side is drawn, below the menu.
    QRect frontArea() const;
    QRect backArea() const;

    void printCard();

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void fitToSides();

    AppContext &m_context;
    PrintCanvas m_canvas;
    std::optional<CardModel> m_back;
    QMenuBar *m_menuBar;
    QAction *m_print;
    QAction *m_exit;
};

} // namespace qorid
