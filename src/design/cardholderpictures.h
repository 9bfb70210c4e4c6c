#pragma once
// A card-holder's stored photograph and signature as pictures.
//
// With a card-holder database on the "MSSQL" driver a photograph's row
// holds the name of its file in the card-holder's own folder,
// "<global system directory>qorid/<staff number>/"; with every other driver
// it holds the picture's bytes. Signatures are always stored as pictures.

#include "platform/db/backend.h"
#include "platform/result.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace qorid {

class CardHolderPictures {
public:
    CardHolderPictures(BackendKind cardHolderDriver, QString globalSystemDirectory);

    // The photograph a row of `images` holds or names. Only the file name of
    // a stored name is used, so it cannot lead out of the card-holder's folder.
    Result<QImage> photograph(const QByteArray &stored, const QString &staffNumber) const;
    // The signature a row of `tempSig` holds.
    Result<QImage> signature(const QByteArray &stored, const QString &staffNumber) const;

private:
    Result<QImage> photographFile(const QByteArray &stored, const QString &staffNumber) const;

    BackendKind m_driver;
    QString m_globalSystemDirectory;
};

} // namespace qorid
