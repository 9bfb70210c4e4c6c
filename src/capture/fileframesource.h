#pragma once
// A stand-in camera that plays pictures as video frames, through the same
// interface as a real camera: tests and demonstrations drive the capture
// window with it on machines without a camera. A camera can be unplugged
// while it runs, or made to fail on start.

#include "capture/framesource.h"

#include <QImage>
#include <QMap>
#include <QTimer>

#include <vector>

namespace qorid {

class FileFrameSource final : public FrameSource {
    Q_OBJECT
public:
    explicit FileFrameSource(QObject *parent = nullptr);

    // Adds a camera described as `name` that shows `frames` in turn.
    void addCamera(const QString &name, std::vector<QImage> frames);
    // Adds a camera that plays the picture files `paths`; a file that is no
    // picture is an error naming it.
    Status addCameraFromFiles(const QString &name, const QStringList &paths);
    // The camera disappears; when it is running the source stops and tells.
    void unplug(const QString &name);
    // Every start fails, as with a camera another program holds.
    void setStartsFail(bool fail) { m_startsFail = fail; }
    // Delivers the next frame at once, rather than at the next tick.
    void deliverFrame();

    QStringList cameraNames() const override;
    Result<QString> start(const QString &name) override;
    void stop() override;
    bool isActive() const override { return !m_running.isEmpty(); }
    QList<VideoFormat> formats() const override;
    VideoFormat currentFormat() const override;
    Status setFormat(const VideoFormat &format) override;

private:
    struct Camera {
        std::vector<QImage> frames;
    };

    QMap<QString, Camera> m_cameras;
    QString m_running;
    QSize m_scaledTo; // empty: the pictures' own size
    std::size_t m_next = 0;
    bool m_startsFail = false;
    QTimer m_ticks;
};

} // namespace qorid
