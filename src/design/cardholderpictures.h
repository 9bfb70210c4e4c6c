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
#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

namespace qorid {

class Database;

// One stored picture of a card-holder: a photograph or a signature.
struct StoredPicture {
    qint64 key = 0;
    QByteArray bytes; // the picture, or with "MSSQL" the name of its file
    bool current = false;
};

// The card-holder's rows of `table` ("images" or "tempSig"); `currentColumn`
// marks the current one with "TRUE".
Result<std::vector<StoredPicture>> storedPicturesOf(const Database &cardHolders, const QString &table, const QString &currentColumn,
                                                    const QString &staffNumber);
// The picture a card shows of `rows`: the marked current picture with the
// highest key; failing that, the picture with the highest key; none of none.
const StoredPicture *currentPictureOf(const std::vector<StoredPicture> &rows);
// The current photograph of each of `staffNumbers` that has one, read in one
// statement: staff number -> picture.
Result<QHash<QString, StoredPicture>> currentPhotographsOf(const Database &cardHolders, const QStringList &staffNumbers);

class CardHolderPictures {
public:
    CardHolderPictures(BackendKind cardHolderDriver, QString globalSystemDirectory);

    // The photograph a row of `images` holds or names. Only the file name of
    // a stored name is used, so it cannot lead out of the card-holder's folder.
    Result<QImage> photograph(const QByteArray &stored, const QString &staffNumber) const;
    // The signature a row of `tempSig` holds.
    Result<QImage> signature(const QByteArray &stored, const QString &staffNumber) const;
    // The photograph made to fit `size`, decoded at that size where the
    // picture's format allows (a JPEG is, at an eighth of the work).
    Result<QImage> photographThumbnail(const QByteArray &stored, const QString &staffNumber, const QSize &size) const;

private:
    Result<QImage> photographFile(const QByteArray &stored, const QString &staffNumber) const;

    BackendKind m_driver;
    QString m_globalSystemDirectory;
};

} // namespace qorid
