/*
 * Declares the camera-backed FrameSource. It owns the running QCamera through a unique_ptr and
 * keeps the QCameraDevice it was started on, which is an empty device while stopped; the device
 * list, session and sink live as long as the object.
 */
#pragma once
// The live picture of a camera attached to the workstation, through Qt
// Multimedia (V4L2 or GStreamer underneath).

#include "capture/framesource.h"

#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoSink>

#include <memory>

class QCamera;

namespace qorid {

class CameraFrameSource final : public FrameSource {
    Q_OBJECT
public:
    explicit CameraFrameSource(QObject *parent = nullptr);
    ~CameraFrameSource() override;

    QStringList cameraNames() const override;
    Result<QString> start(const QString &name) override;
    void stop() override;
    bool isActive() const override;
    QList<VideoFormat> formats() const override;
    VideoFormat currentFormat() const override;
    Status setFormat(const VideoFormat &format) override;

private:
    void checkStillConnected();
    void reportFailure(const QString &reason);

    // Watched for changes to the camera list, so that removing the running camera is reported.
    QMediaDevices m_devices;
    QMediaCaptureSession m_session;
    QVideoSink m_sink;
    std::unique_ptr<QCamera> m_camera;
    // Supplies the offered formats and the id and description used in checks and messages.
    QCameraDevice m_device;
};

} // namespace qorid
