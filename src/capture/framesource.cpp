/*
 * Formats a video format as text and converts between video frames and images: frames are read
 * into RGB32 images, and images are written into ARGB32 frames.
 */
#include "capture/framesource.h"

#include <QImage>
#include <QVideoFrameFormat>

#include <cstring>

namespace qorid {

QString VideoFormat::text() const
{
    QString text = QStringLiteral("%1 × %2").arg(resolution.width()).arg(resolution.height());
    if (frameRate > 0)
        text += QStringLiteral(", %1 frames a second").arg(double(frameRate));
    if (!pixelFormat.isEmpty())
        text += QStringLiteral(", ") + pixelFormat;
    return text;
}

QImage imageOfFrame(const QVideoFrame &frame)
{
    QVideoFrame mapped(frame);
    const QImage::Format format = QVideoFrameFormat::imageFormatFromPixelFormat(mapped.pixelFormat());
    // Pixel formats with no matching image format, and frames that fail to map, fall back to
    // toImage below.
    if (format != QImage::Format_Invalid && mapped.map(QVideoFrame::ReadOnly)) {
        const QImage view(mapped.bits(0), mapped.width(), mapped.height(), mapped.bytesPerLine(0), format);
        QImage copy = view.convertToFormat(QImage::Format_RGB32);
        mapped.unmap();
        return copy;
    }
    // Planar camera formats (YUV) are converted by Qt.
    return frame.toImage().convertToFormat(QImage::Format_RGB32);
}

QVideoFrame frameOfImage(const QImage &image)
{
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    const QVideoFrameFormat::PixelFormat pixelFormat = QVideoFrameFormat::pixelFormatFromImageFormat(source.format());
    QVideoFrame frame(QVideoFrameFormat(source.size(), pixelFormat));
    // A frame that cannot be mapped for writing gives a null frame.
    if (!frame.map(QVideoFrame::WriteOnly))
        return QVideoFrame();
    // Rows are copied one by one because the frame may pad its lines; copying the shorter stride
    // keeps each copy inside both buffers.
    const int lineBytes = std::min(frame.bytesPerLine(0), int(source.bytesPerLine()));
    for (int y = 0; y < source.height(); ++y)
        std::memcpy(frame.bits(0) + qsizetype(y) * frame.bytesPerLine(0), source.constScanLine(y), size_t(lineBytes));
    frame.unmap();
    return frame;
}

} // namespace qorid
