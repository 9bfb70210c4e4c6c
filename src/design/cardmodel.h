#pragma once
// A composed card: the card's size, its picture frames and its text labels
// with their geometry, fonts and texts. The composer builds it from a
// template and a card-holder's record, the card folder reads and writes it,
// and every canvas (card view, editor, printer, PDF) paints it.
//
// Coordinates are screen pixels from the card's top-left corner.

#include "design/templateencoding.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

namespace qorid {

struct CardFrame {
    QRect geometry;
    bool visible = false;
    bool transparent = false; // drawn with `transparentColour` see-through
    TemplateColour transparentColour = colours::clWhite;
    QImage picture;
};

struct CardFont {
    QString family = QStringLiteral("MS Sans Serif");
    int pointSize = 8;
    TemplateColour colour = colours::clWindowText;
    FontStyles styles;
};

struct CardText {
    QString name; // the component name, unique on the card (case-insensitive)
    QString text;
    QPoint position;
    CardFont font;
    bool visible = true;
    bool transparent = true; // no background fill
};

struct CardModel {
    QSize size;
    CardFrame background;
    Placement backgroundPlacement = Placement::Normal;
    CardFrame photo;
    CardFrame logo;
    CardFrame signature;
    std::vector<CardText> texts; // in component order

    // The text of that name, compared without regard to case; nullptr when none.
    CardText *findText(const QString &name);
    const CardText *findText(const QString &name) const;
};

} // namespace qorid
