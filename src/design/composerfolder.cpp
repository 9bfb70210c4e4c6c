// The folder composer: a card from a portable card folder.

#include "design/composer.h"

#include "design/cardfolder.h"
#include "design/cardfonts.h"
#include "platform/inifile.h"
#include "platform/pathutil.h"

namespace qorid {

namespace {

// Geometry, visibility and transparency always come from the folder, the picture only when the
// folder had one; the frame's fit is left alone.
void takeFrame(CardFrame &frame, const CardFrame &read)
{
    frame.geometry = read.geometry;
    frame.visible = read.visible;
    frame.transparent = read.transparent;
    frame.transparentColour = read.transparentColour;
    if (!read.picture.isNull())
        frame.picture = read.picture;
}

} // namespace

Status CardComposer::composeFromFolder(CardModel &card, const QString &folder, const QString &staffNumber)
{
    auto read = readCardFromFolder(folder, staffNumber);
    // An unreadable folder returns before the card is touched; a readable folder's problems are
    // told before anything is copied.
    if (!read)
        return makeError(read.error());
    for (const QString &problem : read->problems)
        tell(problem);
    const CardModel &source = read->card;

    card.size = source.size;
    takeFrame(card.photo, source.photo);
    // The photo fit follows this composer's rule for the card's kind, not the folder's card.
    card.photo.fit = photoFit(card.kind);
    takeFrame(card.logo, source.logo);
    card.background.geometry = QRect(QPoint(0, 0), source.size);
    if (!source.background.picture.isNull())
        card.background.picture = source.background.picture;
    // The card's own codes, drawn over the shared background.
    card.codes = source.codes;
    card.signature.geometry = source.signature.geometry;
    card.signature.visible = source.signature.visible;
    // The signature is always transparent, with its transparent colour taken from the picture,
    // whatever the folder's card says.
    card.signature.transparent = true;
    card.signature.transparentColourFromPicture = true;
    if (!source.signature.picture.isNull())
        card.signature.picture = source.signature.picture;
    // Only a known placement code changes the placement.
    const IniFile layout(withTrailingSeparator(toNativeSeparators(folder)) + kCardLayoutFile);
    // A missing Type key reads as -1 and goes through the same check.
    if (placementFromFolderCode(layout.readInteger(QStringLiteral("Background"), QStringLiteral("Type"), -1)))
        card.backgroundPlacement = source.backgroundPlacement;

    // One font for all sections: a font name that cannot be used leaves the
    // previous section's.
    QString family = CardFont().family;
    // For example, a section in family A followed by one in an unavailable family gives both
    // family A, telling about the second; an unusable first family falls back to CardFont's
    // default.
    for (const CardText &text : source.texts) {
        CardFont font = text.font;
        if (isFontFamilyAvailable(font.family))
            family = font.family;
        else
            tell(fontUnavailableText(font.family));
        font.family = family;
        // A section the card already has takes only the folder's text; new sections are added
        // transparent, with their text as hint.
        if (CardText *existing = card.findText(text.name)) {
            existing->text = text.text;
            continue;
        }
        CardText label = text;
        label.font = font;
        label.hint = text.text;
        label.transparent = true;
        card.texts.push_back(label);
    }
    return Status::success();
}

} // namespace qorid
