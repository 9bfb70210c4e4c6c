#pragma once
// Finds frontal faces in a picture with OpenCV's cascade classifier and the
// frontal-face model of the opencv-data package.

#include "platform/result.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

namespace qorid {

// The model file the program was built against.
QString defaultFaceModel();

class FaceFinder {
public:
    // Loads the model; a missing or unreadable model file is an error naming it.
    static Result<FaceFinder> open(const QString &modelFile = defaultFaceModel());

    // The faces in `picture`, in picture coordinates, largest first. The
    // search runs on a grey copy no larger than 640 pixels on its longest
    // side, so its time does not grow with the picture.
    std::vector<QRect> find(const QImage &picture) const;

private:
    struct Model;
    explicit FaceFinder(std::shared_ptr<Model> model);

    std::shared_ptr<Model> m_model;
};

} // namespace qorid
