#pragma once
// Pictures as the card-holder tables keep them: JPEG, PNG or bitmap bytes in
// the database, or, with an "MSSQL" card-holder database, numbered bitmap
// files under the global system directory whose names the rows hold.

#include "platform/result.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace qorid {

struct PictureBytes {
    QByteArray data;
    QByteArray format; // "jpeg", "png" or "bmp"
};

// Reads a picture file; anything that is not a JPEG, PNG or bitmap picture
// is refused with a message naming the file.
Result<PictureBytes> readPictureFile(const QString &path);
// The same check for bytes already in hand.
Result<PictureBytes> checkPictureBytes(const QByteArray &data, const QString &origin);

// The file store of "MSSQL" sites: <global system directory>qorid/<staff>/n.bmp
// with n the first number from 0 whose file does not exist yet (folders are
// made as needed). Answers the file name the row keeps.
Result<QString> storePictureFile(const QString &globalSystemDirectory, const QString &staffNumber, const QImage &picture);

// The picture of a stored value: the bytes themselves, or, when
// `valueIsFileName`, the file they name.
QImage loadStoredPicture(const QByteArray &stored, bool valueIsFileName);

} // namespace qorid
