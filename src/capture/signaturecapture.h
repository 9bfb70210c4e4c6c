#pragma once
// Signature capture: the temporary bitmap the signature pad writes, the
// optional background picture behind the signing area, and storing the
// signature as the card-holder's current one.

#include "cardholders/cardholderdata.h"
#include "frame/settings.h"

#include <QString>

namespace qorid {

// A pad touched for fewer points than this holds no signature.
inline constexpr int kFewestSignaturePoints = 11;
inline const QString kNoSignature = QStringLiteral("No signature present.");

// "tempSig.bmp" in `folder`; when that exists, the first of "tempSig0.bmp",
// "tempSig1.bmp", ... that does not.
QString nextSignatureFile(const QString &folder);

// "qorIDSig.bmp" in the global system directory: shown behind the signing
// area when it exists.
QString signatureBackgroundFile(const Settings &settings);

// Replaces the background picture with the picture file `chosen`, written as
// a bitmap (the name says bitmap) through a temporary file. A file that is
// not a picture is refused and the old background kept.
Status replaceSignatureBackground(const Settings &settings, const QString &chosen);

// Stores the bitmap the pad wrote to `bitmapFile` as the card-holder's new
// current signature through the audited save.
Result<qint64> storeSignatureFile(CardHolderData &data, const QString &staffNumber, const QString &bitmapFile);

} // namespace qorid
