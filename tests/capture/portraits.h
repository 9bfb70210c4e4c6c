#pragma once
// The real photographs the framing tests run on: the portrait and the
// photograph without a face that the Debian package facedetect ships as its
// examples, and pictures made from them whose face position is known.

#include <QImage>
#include <QPointF>
#include <QString>
#include <QTransform>

#include <vector>

namespace qorid::test {

inline const QString kPortraitFile = QStringLiteral("/usr/share/doc/facedetect/examples/grace_hopper_512x512.jpg");
inline const QString kNoFaceFile = QStringLiteral("/usr/share/doc/facedetect/examples/640px-IceBlockNearJoekullsarlon.jpg");

// Measured on the portrait: the point between the eyes and the mouth.
inline constexpr QPointF kPortraitEyes{263, 180};
inline constexpr QPointF kPortraitMouth{262, 262};

struct KnownPortrait {
    QString name;
    QImage picture;
    QPointF eyes;
    QPointF mouth;
};

// The portrait as it is, and placed at other sizes and places (mirrored,
// in grey) on backgrounds cut from the photograph without a face.
std::vector<KnownPortrait> knownPortraits();

} // namespace qorid::test
