#pragma once
// Pictures taken from files for photographs: JPEG, PNG or bitmap, told apart
// by their content. A huge picture (a 40-megapixel camera file) is decoded
// at a reduced size, so memory stays bounded whatever the operator loads.

#include "platform/result.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace qorid {

// The longest side a loaded picture keeps; plenty for any card photograph.
inline constexpr int kLongestPictureSide = 2048;
// Pictures with more pixels than this are refused before decoding.
inline constexpr qint64 kMostPicturePixels = 64'000'000;

// Reads the picture file at `path`, turned upright as its orientation tag
// says and scaled down so that neither side exceeds `longestSide`.
Result<QImage> readBoundedPicture(const QString &path, int longestSide = kLongestPictureSide);
// The same for bytes in hand; `origin` names them in messages.
Result<QImage> decodeBoundedPicture(const QByteArray &bytes, const QString &origin, int longestSide = kLongestPictureSide);

} // namespace qorid
