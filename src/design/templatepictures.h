#pragma once
// The pictures of a template (background and logo) and where they are kept.
//
// With a card-holder database on the "MSSQL" driver a picture column holds
// the name of a bitmap file in the "qorid" folder of the global system
// directory; with every other driver it holds the picture's bytes, those of
// a bitmap or a JPEG picture (the other programs reading the template table
// take nothing else).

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

    // The column value for a picture just loaded from `path`: the bytes of a
    // bitmap or JPEG file unchanged, a PNG picture as bitmap bytes of `held`,
    // or (under "MSSQL") a new numbered bitmap file of `held`.
    Result<QVariant> storeLoadedFile(const QString &path, const QImage &held) const;
    // The column value for a held picture: bitmap bytes, or a new numbered
    // bitmap file.
    Result<QVariant> storeHeld(const QImage &held) const;
    // The picture a column value names or holds; a null image when there is
    // none (NULL, empty, or a named file that does not exist). Bytes that are
    // no picture, and a name that leads out of the picture folder, are
    // errors that start with `what` ("The logo of the template Main").
    Result<QImage> read(const QVariant &columnValue, const QString &what) const;

    BackendKind driver() const { return m_driver; }
    // The folder of the numbered files, "<global system directory>qorid/".
    QString pictureFolder() const;

private:
    Result<QVariant> writeNumberedFile(const QImage &held) const;
    Result<QImage> readNamedFile(const QString &name, const QString &what) const;

    BackendKind m_driver;
    QString m_globalSystemDirectory;
};

// `image` as the bytes of a 24-bit bitmap file; see-through parts become
// white, as bitmaps have no see-through.
QByteArray bitmapBytes(const QImage &image);

} // namespace qorid
