#pragma once
// Where the capture window's live picture comes from: a camera through Qt
// Multimedia, or (for tests and demonstrations) pictures fed as video frames
// through the same interface.

#include "platform/result.h"

#include <QList>
#include <QObject>
#include <QSize>
#include <QStringList>
#include <QVideoFrame>

namespace qorid {

inline const QString kNoCamera = QStringLiteral("No Driver");

struct VideoFormat {
    QSize resolution;
    float frameRate = 0;
    QString pixelFormat; // the camera's name for its pixel format
    // "640 × 480, 30 frames a second, YUYV"
    QString text() const;
    bool operator==(const VideoFormat &other) const = default;
};

class FrameSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The cameras, by the descriptions the system gives them.
    virtual QStringList cameraNames() const = 0;
    // Starts the camera described as `name`, or the first that starts when
    // `name` is empty; answers the description of the camera in use.
    virtual Result<QString> start(const QString &name) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    // The formats of the camera in use, and the one it delivers.
    virtual QList<VideoFormat> formats() const = 0;
    virtual VideoFormat currentFormat() const = 0;
    virtual Status setFormat(const VideoFormat &format) = 0;

signals:
    void frameArrived(const QVideoFrame &frame);
    // The camera in use went away or failed while running; it is stopped.
    void lost(const QString &reason);
};

// The picture a video frame holds; a null image when it cannot be read.
QImage imageOfFrame(const QVideoFrame &frame);
// A video frame holding `image`, as a camera delivers it.
QVideoFrame frameOfImage(const QImage &image);

} // namespace qorid
