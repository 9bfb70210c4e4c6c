#pragma once
// Pictures kept in Access databases. A picture inserted into an Access
// "OLE Object" column is wrapped: Access's own object header, then an
// OLE 1.0 object (class name such as "PBrush", topic, item, then the
// server's native data), which holds the bitmap, JPEG or PNG file. Binary
// columns may hold a picture file as it is.

#include "cardholders/picturefile.h"

namespace qorid {

// The picture inside an Access column value: the value itself when it is a
// picture file, else the native data of the OLE object (a bare device-
// independent bitmap gets its file header back), else the first bitmap,
// JPEG or PNG found inside. `origin` names the value in messages.
Result<PictureBytes> pictureFromAccessValue(const QByteArray &value, const QString &origin);

} // namespace qorid
