/*
 * Plays lists of pictures as cameras through the FrameSource interface. start picks a named camera
 * and runs a 40-millisecond timer, and each tick sends that camera's next frame through
 * frameArrived, scaled to any chosen format. The running camera's name serves as the active flag,
 * so stop clears it along with the chosen size.
 */
#include "capture/fileframesource.h"

#include "capture/picturereader.h"

namespace qorid {

namespace {

// 40 ms a frame gives the 25 frames a second that formats() reports.
constexpr int kFrameMilliseconds = 40;

} // namespace

FileFrameSource::FileFrameSource(QObject *parent) : FrameSource(parent)
{
    m_ticks.setInterval(kFrameMilliseconds);
    connect(&m_ticks, &QTimer::timeout, this, &FileFrameSource::deliverFrame);
}

void FileFrameSource::addCamera(const QString &name, std::vector<QImage> frames) { m_cameras.insert(name, Camera{std::move(frames)}); }

Status FileFrameSource::addCameraFromFiles(const QString &name, const QStringList &paths)
{
    std::vector<QImage> frames;
    for (const QString &path : paths) {
        const auto picture = readBoundedPicture(path);
        // One unreadable file rejects the whole camera, and nothing is added.
        if (!picture)
            return makeError(picture.error());
        frames.push_back(*picture);
    }
    addCamera(name, std::move(frames));
    return Status::success();
}

void FileFrameSource::unplug(const QString &name)
{
    m_cameras.remove(name);
    // Only the running camera stops the source; lost comes after stop, so receivers already see
    // the source inactive.
    if (m_running != name)
        return;
    stop();
    emit lost(QStringLiteral("The camera %1 is no longer connected").arg(name));
}

QStringList FileFrameSource::cameraNames() const { return m_cameras.keys(); }

Result<QString> FileFrameSource::start(const QString &name)
{
    // Any camera already running is stopped first, so a failed start leaves the source inactive.
    stop();
    if (m_startsFail)
        return makeError(QStringLiteral("No camera could be started"));
    if (!name.isEmpty() && !m_cameras.contains(name))
        return makeError(QStringLiteral("The camera %1 is not connected").arg(name));
    if (m_cameras.isEmpty())
        return makeError(QStringLiteral("No camera is connected"));
    // An empty name takes the alphabetically first camera, as QMap keeps its keys sorted.
    m_running = name.isEmpty() ? m_cameras.firstKey() : name;
    m_next = 0;
    m_ticks.start();
    return m_running;
}

void FileFrameSource::stop()
{
    m_ticks.stop();
    m_running.clear();
    m_scaledTo = QSize();
}

QList<VideoFormat> FileFrameSource::formats() const
{
    if (!isActive() || m_cameras[m_running].frames.empty())
        return {};
    const QSize own = m_cameras[m_running].frames.front().size();
    // Both formats derive from the first frame: a 640 × 480 first frame offers 640 × 480 and 320 ×
    // 240.
    return {VideoFormat{own, 25, QStringLiteral("BGRA8888")}, VideoFormat{own / 2, 25, QStringLiteral("BGRA8888")}};
}

VideoFormat FileFrameSource::currentFormat() const
{
    const QList<VideoFormat> offered = formats();
    if (offered.isEmpty())
        return {};
    return m_scaledTo.isEmpty() ? offered.front() : VideoFormat{m_scaledTo, 25, QStringLiteral("BGRA8888")};
}

Status FileFrameSource::setFormat(const VideoFormat &format)
{
    if (!formats().contains(format))
        return makeError(QStringLiteral("The camera %1 does not offer %2").arg(m_running, format.text()));
    m_scaledTo = format.resolution;
    return Status::success();
}

void FileFrameSource::deliverFrame()
{
    if (!isActive())
        return;
    const std::vector<QImage> &frames = m_cameras[m_running].frames;
    if (frames.empty())
        return;
    // m_next counts up without bound and the modulo cycles it: with three frames the order is 0,
    // 1, 2, 0, and so on.
    QImage picture = frames[m_next++ % frames.size()];
    if (!m_scaledTo.isEmpty() && picture.size() != m_scaledTo)
        picture = picture.scaled(m_scaledTo);
    emit frameArrived(frameOfImage(picture));
}

} // namespace qorid
