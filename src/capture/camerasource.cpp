/*
 * Feeds a camera's frames into FrameSource: one capture session routes the running QCamera to a
 * video sink, whose frames are passed on as frameArrived. start picks a camera by description, or
 * the first that starts without error when the name is empty, and stop releases it. formats and
 * setFormat work against the formats offered by the device that was started. Camera errors and
 * changes to the device list both end in reportFailure, which stops the camera and emits lost.
 */
#include "capture/camerasource.h"

#include <QCamera>
#include <QCameraFormat>
#include <QTimer>

namespace qorid {

namespace {

VideoFormat videoFormatOf(const QCameraFormat &format)
{
    // setFormat compares these three values, so offered formats that differ only in minimum frame
    // rate give equal VideoFormats and the first one listed is chosen.
    return VideoFormat{format.resolution(), format.maxFrameRate(), QVideoFrameFormat::pixelFormatToString(format.pixelFormat())};
}

} // namespace

CameraFrameSource::CameraFrameSource(QObject *parent) : FrameSource(parent)
{
    m_session.setVideoSink(&m_sink);
    connect(&m_sink, &QVideoSink::videoFrameChanged, this, &FrameSource::frameArrived);
    // Emitted when cameras are plugged in or removed; the check then looks for the running one.
    connect(&m_devices, &QMediaDevices::videoInputsChanged, this, &CameraFrameSource::checkStillConnected);
}

CameraFrameSource::~CameraFrameSource() { stop(); }

QStringList CameraFrameSource::cameraNames() const
{
    QStringList names;
    for (const QCameraDevice &device : QMediaDevices::videoInputs())
        names << device.description();
    return names;
}

Result<QString> CameraFrameSource::start(const QString &name)
{
    // Any running camera is released first, so a start that finds nothing leaves none running.
    stop();
    for (const QCameraDevice &device : QMediaDevices::videoInputs()) {
        if (!name.isEmpty() && device.description() != name)
            continue;
        auto camera = std::make_unique<QCamera>(device);
        m_session.setCamera(camera.get());
        camera->start();
        // A camera that reports an error right after starting is taken out of the session and
        // destroyed at the end of the iteration, and the next matching device is tried.
        if (camera->error() != QCamera::NoError) {
            m_session.setCamera(nullptr);
            continue;
        }
        m_camera = std::move(camera);
        m_device = device;
        // Connected to the kept camera only; stop disconnects it before the camera is destroyed.
        connect(m_camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error, const QString &text) {
            reportFailure(QStringLiteral("The camera %1 failed: %2").arg(m_device.description(), text));
        });
        return m_device.description();
    }
    if (!name.isEmpty())
        return makeError(QStringLiteral("The camera %1 is not connected").arg(name));
    return makeError(QStringLiteral("No camera is connected"));
}

void CameraFrameSource::stop()
{
    if (!m_camera)
        return;
    // Disconnecting first keeps an error raised while stopping from queuing another failure.
    m_camera->disconnect(this);
    m_camera->stop();
    m_session.setCamera(nullptr);
    m_camera.reset();
    // With the device cleared, formats() is empty until the next start.
    m_device = QCameraDevice();
}

bool CameraFrameSource::isActive() const { return m_camera && m_camera->isActive(); }

QList<VideoFormat> CameraFrameSource::formats() const
{
    QList<VideoFormat> formats;
    for (const QCameraFormat &format : m_device.videoFormats())
        formats << videoFormatOf(format);
    return formats;
}

VideoFormat CameraFrameSource::currentFormat() const { return m_camera ? videoFormatOf(m_camera->cameraFormat()) : VideoFormat{}; }

Status CameraFrameSource::setFormat(const VideoFormat &format)
{
    if (!m_camera)
        return makeError(QStringLiteral("No camera is running"));
    for (const QCameraFormat &offered : m_device.videoFormats()) {
        if (videoFormatOf(offered) == format) {
            m_camera->setCameraFormat(offered);
            return Status::success();
        }
    }
    return makeError(QStringLiteral("The camera %1 does not offer %2").arg(m_device.description(), format.text()));
}

void CameraFrameSource::checkStillConnected()
{
    if (!m_camera)
        return;
    for (const QCameraDevice &device : QMediaDevices::videoInputs()) {
        // Compared by id, so two cameras with the same description are told apart.
        if (device.id() == m_device.id())
            return;
    }
    reportFailure(QStringLiteral("The camera %1 is no longer connected").arg(m_device.description()));
}

void CameraFrameSource::reportFailure(const QString &reason)
{
    // The camera may be the sender: it is stopped and destroyed once its
    // signal has returned, and the failure told once.
    QTimer::singleShot(0, this, [this, reason] {
        // A failure queued after stop, or after an earlier failure already stopped the camera,
        // emits nothing, so lost is emitted once per started camera.
        if (!m_camera)
            return;
        stop();
        emit lost(reason);
    });
}

} // namespace qorid
