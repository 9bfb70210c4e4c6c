// The card view's part of the composer: removing the created elements,
// the load, and the zoom.

#include "design/composer.h"

#include "design/sizeunits.h"
#include "design/templatetables.h"

#include <cmath>

namespace qorid {

namespace {

bool startsWith(const QString &name, const char *prefix) { return name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive); }

bool isCreatedLabel(const QString &name) { return startsWith(name, "LABEL") || startsWith(name, "LBLDATA"); }

int scaled(double factor, int value) { return int(roundHalfToEven(factor * value)); }

// The zoom's arithmetic, on canvas coordinates: left := f x left;
// top := outline top + f x (top - outline top).
class ZoomArithmetic {
public:
    ZoomArithmetic(double factor, QPoint origin) : m_factor(factor), m_origin(origin), m_newOriginLeft(scaled(factor, origin.x())) {}

    // A position relative to the card, before and after.
    QPoint position(QPoint relative) const
    {
        const int left = scaled(m_factor, m_origin.x() + relative.x()) - m_newOriginLeft;
        const int top = scaled(m_factor, relative.y());
        return QPoint(left, top);
    }
    int length(int value) const { return scaled(m_factor, value); }
    QRect frame(const QRect &geometry) const
    {
        return QRect(position(geometry.topLeft()), QSize(length(geometry.width()), length(geometry.height())));
    }

private:
    double m_factor;
    QPoint m_origin;
    int m_newOriginLeft;
};

} // namespace

void removeCardViewElements(CardModel &card)
{
    std::erase_if(card.texts, [](const CardText &text) { return isCreatedLabel(text.name); });
    std::erase_if(card.editBoxes, [](const CardEditBox &box) { return startsWith(box.name, "EDTDATA"); });
}

void loadCardView(CardComposer &composer, CardModel &card, const CardTemplate &tmpl, const CardRecord &record)
{
    // The zoom moves the outline; every load starts from the unzoomed card,
    // so the outline goes back to its place too.
    card.origin = kCardViewOrigin;
    card.codeScale = 1.0;
    composer.loadTemplate(card, tmpl, &record.values);
    card.outlineSize = QSize(tmpl.row.integer(tid::ILENGTH), tmpl.row.integer(tid::IHEIGHT));
    composer.fillRecord(card, tmpl, record, FillForm::CardView);
}

void zoomCardView(CardModel &card, double factor)
{
    const ZoomArithmetic zoom(factor, card.origin);
    for (CardFrame *frame : {&card.background, &card.logo, &card.photo, &card.signature})
        frame->geometry = zoom.frame(frame->geometry);
    card.outlineSize = QSize(zoom.length(card.outlineSize.width()), zoom.length(card.outlineSize.height()));
    for (CardText &text : card.texts) {
        if (!isCreatedLabel(text.name))
            continue;
        text.position = zoom.position(text.position);
        text.font.pointSize = zoom.length(text.font.pointSize);
    }
    for (CardEditBox &box : card.editBoxes) {
        if (!startsWith(box.name, "EDTDATA"))
            continue;
        box.position = zoom.position(box.position);
        box.width = zoom.length(box.width);
        box.font.pointSize = zoom.length(box.font.pointSize);
    }
    card.codeScale *= factor;
    // The outline keeps its corner: scaling its left as well would push the
    // card's right edge past the view, which is only the card's width + 8
    // wide (by 2 pixels at 250 %, more on every zoom after that).
}

QSize cardViewSize(const CardModel &card)
{
    const QSize background = card.background.geometry.size();
    return QSize(background.width() + 8, background.height() + 27);
}

} // namespace qorid
