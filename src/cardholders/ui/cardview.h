#pragma once
// The card view: the main window's only child, a borderless window on which
// the current card-holder's card is drawn with the current template. It
// holds the card's model and paints it with the card painter; the composer
// does the loading, filling and zooming.

#include "design/cardmodel.h"
#include "design/composer.h"

#include <QWidget>

#include <optional>

namespace qorid {

class CardView : public QWidget {
    Q_OBJECT
public:
    explicit CardView(QWidget *parent = nullptr);

    const CardModel &card() const { return m_card; }

    // Removes the labels and edit boxes the last load created.
    void removeElements();
    // Loads `tmpl` and fills it with `record`, then sizes the view to the
    // card: its minimum raised to the card + 8 each way, its size the
    // card's width + 8 and height + 27. Problems of the template are told
    // once: loading the same template again for another record does not
    // tell them again. While the composer waits for the QR chart service
    // the window takes no input and shows the wait cursor.
    void load(CardComposer &composer, const CardTemplate &tmpl, const CardRecord &record);
    // Scales the card by `factor` and sizes the view to it.
    void zoom(double factor);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setViewSize(QSize size);

    CardModel m_card;
    // What the composers have told about the template last loaded.
    std::optional<CardTemplate> m_toldTemplate;
    ToldProblems m_told;
};

} // namespace qorid
