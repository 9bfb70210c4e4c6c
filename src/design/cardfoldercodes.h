#pragma once
// The codes of a card in the portable card folder. A card's linear barcode
// and QR code differ from card to card and are drawn over the shared
// background, so they cannot travel in "Background.bmp": the card-holder's
// file keeps each code's value and settings ("Barcode" and "QRCode"
// sections) and the folder composer encodes them again, so that the codes
// stay sharp on paper. Readers that do not know the sections ignore them.

#include "design/cardmodel.h"
#include "platform/inifile.h"

#include <QStringList>

namespace qorid {

// Puts the codes into the edit of a card-holder's file.
void writeFolderCodes(IniDocument &holderFile, const BackgroundCodes &codes);
// The codes of a card-holder's file, encoded again. A code that cannot be
// encoded is left out and named in `problems`.
BackgroundCodes readFolderCodes(const IniFile &holderFile, QStringList &problems);

} // namespace qorid
