#pragma once
// The card view: the main window's only child, a borderless window on which
// the current card-holder's card is drawn with the current template. It
// holds the card's model and paints it with the card painter; the composer
// does the loading, filling and zooming.
//
// A template with a back can be turned over: "Flip" (the button at the
// view's foot, or the F key anywhere in the window) shows the back filled
// from the same card-holder, and the front again. The side shown stays as
// the operator moves between card-holders.

#include "design/cardmodel.h"
#include "design/composer.h"

#include <QWidget>

#include <optional>

class QAction;
class QToolButton;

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
    // `back`, when given, is the template printed on the card's back.
    void load(CardComposer &composer, const CardTemplate &tmpl, const CardRecord &record, const std::optional<CardTemplate> &back = std::nullopt);
    // Scales the card by `factor` and sizes the view to it.
    void zoom(double factor);

    // Turns the card over; nothing without a back.
    void flip();
    bool hasBack() const { return m_back.has_value(); }
    bool showsBack() const { return m_showsBack && hasBack(); }
    // Whether `problem` with the back is news: the window reads the back
    // again whenever it redraws the card, and tells a problem only once.
    bool isNewBackProblem(const QString &problem);
    QAction *flipAction() const { return m_flipAction; }
    QToolButton *flipButton() const { return m_flipButton; }

protected:
    void resizeEvent(QResizeEvent *event) override;

    void paintEvent(QPaintEvent *event) override;

private:
    void setViewSize(QSize size);
    // Composes the side on show from what the last load was given.
    void compose();
    void placeFlipButton();

    CardModel m_card;
    // What the composers have told about each side's template last loaded
    // (front, back): turning the card over tells nothing twice.
    struct Told {
        std::optional<CardTemplate> tmpl;
        ToldProblems problems;
    };
    Told m_told[2];
    // What the last load was given, to compose the other side from.
    CardComposer *m_composer = nullptr;
    std::optional<CardTemplate> m_front;
    std::optional<CardTemplate> m_back;
    std::optional<CardRecord> m_record;
    bool m_showsBack = false;
    QString m_toldBackProblem;
    double m_zoom = 1.0;
    QAction *m_flipAction = nullptr;
    QToolButton *m_flipButton = nullptr;
};

} // namespace qorid
