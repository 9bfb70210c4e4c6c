#pragma once
// The portable card folder: composed cards exported to a folder and read
// back without the database. One "wImages.ini" holds the card layout (every
// exported card rewrites it), one "<staff number>.ini" per card-holder holds
// the card's texts, and the pictures are bitmaps beside them: "logo.bmp" and
// "Background.bmp" (written by the first card only), "<staff number>.bmp"
// (photo) and "<staff number>sig.bmp" (signature).

#include "design/cardmodel.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace qorid {

inline const QString kCardLayoutFile = QStringLiteral("wImages.ini");
// The backs of two-sided cards: a card folder of their own inside the
// folder ("Back/wImages.ini", "Back/<staff number>.ini", its pictures), so
// that the fronts' files are as they always were and a reader that knows
// nothing of backs lists and prints the same cards.
inline const QString kCardBackFolder = QStringLiteral("Back");
// The folder of the backs of the cards in `folder`, with a trailing "/".
QString cardBackFolder(const QString &folder);
// Whether the card of `staffNumber` in `folder` has a back.
bool folderCardHasBack(const QString &folder, const QString &staffNumber);

// Who a card in the folder belongs to, and its magnetic stripe.
struct CardFolderHolder {
    QString staffNumber;
    QString forename;
    QString surname;
    QString magStripeData;
    bool magStripePrint = false;
};

// Writes `card` into `folder` (created when missing) for `holder`. The
// card-holder's file is written afresh; the layout file's keys are
// overwritten. A staff number that is not a plain file name is refused.
Status writeCardToFolder(const QString &folder, const CardModel &card, const CardFolderHolder &holder);

struct FolderCard {
    CardModel card;
    CardFolderHolder holder;
    // Values that could not be read and were given their defaults (a colour
    // that is not a colour, a picture file that is not a picture).
    QStringList problems;
};

// Reads the card of `staffNumber` from `folder`. Missing keys and files give
// the defaults: integers 0, font size 8, nothing see-through, transparent
// colour white, photo, logo and signature not shown; text labels are named
// "lbldrw" + their section's name.
Result<FolderCard> readCardFromFolder(const QString &folder, const QString &staffNumber);

// The card-holders of a folder: every "*.ini" but the layout file, with the
// names of its "Name" section, in file-name order.
Result<std::vector<CardFolderHolder>> listFolderCards(const QString &folder);

} // namespace qorid
