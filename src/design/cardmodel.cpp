/*
 * Finds a card's components by name and builds the blank canvas each kind of card starts from.
 * Every name comparison ignores case. hasComponent checks the fixed components of the card's
 * canvas kind, then the text labels, then the edit boxes. newCardCanvas sets the default frame
 * options and adds only the hidden magnetic-stripe label.
 */
#include "design/cardmodel.h"

namespace qorid {

namespace {

bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Print canvases have six fixed components, editors add shpBack for seven, and the card view also
// adds imgNoImag for eight.
QStringList fixedComponents(CanvasKind kind)
{
    QStringList names{component::imgbackground, component::imgEmpImage, component::imgLogoImage,
                      component::imgSig,        component::barEmp,      component::lblMagInfo};
    if (kind != CanvasKind::Print)
        names << component::shpBack;
    if (kind == CanvasKind::CardView)
        names << component::imgNoImag;
    return names;
}

} // namespace

CardText *CardModel::findText(const QString &name)
{
    for (CardText &text : texts) {
        if (sameName(text.name, name))
            return &text;
    }
    return nullptr;
}

// The const overload reuses the non-const search through const_cast; only a const pointer leaves
// it.
const CardText *CardModel::findText(const QString &name) const { return const_cast<CardModel *>(this)->findText(name); }

CardEditBox *CardModel::findEditBox(const QString &name)
{
    for (CardEditBox &box : editBoxes) {
        if (sameName(box.name, name))
            return &box;
    }
    return nullptr;
}

const CardEditBox *CardModel::findEditBox(const QString &name) const { return const_cast<CardModel *>(this)->findEditBox(name); }

bool CardModel::hasComponent(const QString &name) const
{
    // Unnamed components never clash.
    if (name.isEmpty())
        return false;
    // Fixed names are checked first, so a label may not take a fixed component's name in any
    // letter case.
    if (fixedComponents(kind).contains(name, Qt::CaseInsensitive))
        return true;
    if (findText(name))
        return true;
    return findEditBox(name) != nullptr;
}

CardModel newCardCanvas(CanvasKind kind, QPoint origin)
{
    CardModel card;
    card.kind = kind;
    card.origin = origin;
    card.background.visible = true;
    card.signature.transparent = true;
    card.signature.transparentColourFromPicture = true;
    card.signature.fit = FrameFit::ProportionalCentred;
    card.logo.fit = FrameFit::Proportional;

    CardText magStripe;
    magStripe.name = component::lblMagInfo;
    magStripe.text = component::lblMagInfo;
    magStripe.hint = component::lblMagInfo;
    magStripe.position = QPoint(56, 136);
    // The editor shows the stripe label in Times New Roman, and the card view and print canvases
    // use Courier New.
    magStripe.font.family = kind == CanvasKind::Editor ? QStringLiteral("Times New Roman") : QStringLiteral("Courier New");
    magStripe.font.pointSize = 8;
    magStripe.visible = false;
    magStripe.transparent = true;
    card.texts.push_back(magStripe);
    return card;
}

} // namespace qorid
