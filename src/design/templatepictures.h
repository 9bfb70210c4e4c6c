#pragma once
// The pictures of a template (background and logo) and where they are kept.
//
// With a card-holder database on the "MSSQL" driver a picture column holds
// the name of a bitmap file in the "qorid" folder of the global system
// directory; with every other driver it holds the picture's bytes.

#include "platform/db/backend.h"
#include "platform/result.h"

#include <QImage>
#include <QString>
#include <QVariant>

namespace qorid {

// A picture file as the template dialogs accept it: a bitmap, JPEG or PNG,
// told apart by its content. Anything else is refused with a message naming
// the file.
Result<QImage> loadPictureFile(const QString &path);

class TemplatePictureStore {
public:
    TemplatePictureStore(BackendKind cardHolderDriver, QString globalSystemDirectory);

    // The column value for a picture just loaded from `path`: the file's
    // bytes unchanged, or (under "MSSQL") a new numbered bitmap file of `held`.
    Result<QVariant> storeLoadedFile(const QString &path, const QImage &held) const;
    // The column value for a held picture: bitmap bytes, or a new numbered
    // bitmap file.
    Result<QVariant> storeHeld(const QImage &held) const;
    // The picture a column value names or holds; a null image when there is
    // none or it cannot be read.
    QImage read(const QVariant &columnValue) const;

    // The folder of the numbered files, "<global system directory>qorid/".
    QString pictureFolder() const;

private:
    Result<QVariant> writeNumberedFile(const QImage &held) const;

    BackendKind m_driver;
    QString m_globalSystemDirectory;
};

// `image` as the bytes of a bitmap file.
QByteArray bitmapBytes(const QImage &image);

} // namespace qorid
