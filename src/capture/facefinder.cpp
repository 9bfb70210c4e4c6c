/*
 * Finds faces with an OpenCV cascade classifier. open checks the model file and loads it into a
 * Model held by shared_ptr, so copies of a FaceFinder share one classifier. find runs the
 * detection on a shrunk, histogram-equalised grey copy and scales the hits back to picture
 * coordinates.
 */
#include "capture/facefinder.h"

#include <QFileInfo>

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>

namespace qorid {

namespace {

constexpr int kSearchSide = 640;
// Smaller faces than this share of the picture's shorter side are ignored:
// at that size they are background, not the card-holder.
constexpr double kSmallestFaceShare = 0.08;

} // namespace

struct FaceFinder::Model {
    cv::CascadeClassifier classifier;
};

QString defaultFaceModel() { return QStringLiteral(QORID_FACE_MODEL); }

FaceFinder::FaceFinder(std::shared_ptr<Model> model) : m_model(std::move(model)) {}

Result<FaceFinder> FaceFinder::open(const QString &modelFile)
{
    if (!QFileInfo(modelFile).isFile())
        return makeError(QStringLiteral("The face model %1 is missing (it comes with the package opencv-data)").arg(modelFile));
    auto model = std::make_shared<Model>();
    bool loaded = false;
    // A malformed file that makes OpenCV throw is reported as unreadable, the same as a failed
    // load.
    try {
        loaded = model->classifier.load(modelFile.toStdString());
    } catch (const cv::Exception &) {
        loaded = false;
    }
    if (!loaded || model->classifier.empty())
        return makeError(QStringLiteral("The face model %1 cannot be read").arg(modelFile));
    return FaceFinder(std::move(model));
}

std::vector<QRect> FaceFinder::find(const QImage &picture) const
{
    if (picture.isNull())
        return {};
    QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    const int longest = std::max(grey.width(), grey.height());
    if (longest > kSearchSide)
        grey = grey.scaled(grey.size().scaled(kSearchSide, kSearchSide, Qt::KeepAspectRatio), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double back = double(picture.width()) / grey.width();

    // Uses grey's pixels and row stride without copying them, so grey must stay alive and
    // unchanged while wrapped is used.
    cv::Mat wrapped(grey.height(), grey.width(), CV_8UC1, grey.bits(), size_t(grey.bytesPerLine()));
    cv::Mat equalised;
    cv::equalizeHist(wrapped, equalised);
    // For a 640 × 360 search copy: 360 × 0.08 = 28.8, truncated to 28, above the floor of 24.
    const int smallest = std::max(24, int(std::min(grey.width(), grey.height()) * kSmallestFaceShare));
    std::vector<cv::Rect> found;
    try {
        // Scale steps of 1.1, and a hit needs 4 neighbouring detections; an OpenCV exception is
        // reported as no faces.
        m_model->classifier.detectMultiScale(equalised, found, 1.1, 4, 0, cv::Size(smallest, smallest));
    } catch (const cv::Exception &) {
        return {};
    }

    std::vector<QRect> faces;
    for (const cv::Rect &face : found)
        faces.emplace_back(int(face.x * back), int(face.y * back), int(face.width * back), int(face.height * back));
    std::sort(faces.begin(), faces.end(), [](const QRect &a, const QRect &b) { return a.width() * a.height() > b.width() * b.height(); });
    return faces;
}

} // namespace qorid
