#pragma once
// The capture window ("Capture Image"): the live camera picture, or a
// picture file, masked down to the Display Area with the proportions of the
// card's photo frame. "Capture" writes the snapshot file and closes with OK;
// the caller then stores the part under the Display Area (cropRect) as the
// photograph. With automatic framing the Display Area follows the face; the
// operator can still drag it.

#include "capture/faceframer.h"
#include "capture/framesource.h"

#include <QDialog>
#include <QImage>
#include <QTimer>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace qorid {

class AppContext;
class VideoView;

inline const QString kCaptureFileFilter = QStringLiteral("Bitmap Files (*.bmp);;JPEG Images (*.jpg);;All Files (*)");
inline const QString kNoPictureToCapture =
    QStringLiteral("There is no picture to capture. Choose a camera with \"Source\" or use \"Load from file\".");

class CaptureWindow : public QDialog {
    Q_OBJECT
public:
    // The file dialog of "Load from file"; empty when cancelled.
    using FileChooser = std::function<QString()>;
    // The "Video select" dialog: the chosen camera, none when cancelled.
    using CameraChooser = std::function<std::optional<QString>(const QStringList &names, const QString &current)>;
    // The format dialog: the chosen format, none when cancelled.
    using FormatChooser = std::function<std::optional<VideoFormat>(const QList<VideoFormat> &formats, const VideoFormat &current)>;

    CaptureWindow(AppContext &context, FrameSource &source, QSize photoFrame, QWidget *parent = nullptr);
    ~CaptureWindow() override;

    // Frames faces automatically; without a framer the Display Area stays
    // centred until the operator moves it. `unavailable` says why there is none.
    void setFaceFramer(const FaceFramer *framer, const QString &unavailable = QString());
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    void setCameraChooser(CameraChooser chooser) { m_chooseCamera = std::move(chooser); }
    void setFormatChooser(FormatChooser chooser) { m_chooseFormat = std::move(chooser); }

    // After OK: the snapshot file and the part of it to store.
    QString snapshotFileName() const { return m_snapshotFile; }
    QRect cropRect() const { return m_cropResult; }

    QString cameraInUse() const { return m_cameraInUse; }
    // The Display Area in video-area coordinates; none while hidden.
    std::optional<QRectF> displayArea() const;
    // The part of the picture shown that the Display Area covers.
    QRect currentCrop() const;
    const QImage &picture() const { return m_picture; }
    QString statusText() const;

    QPushButton *cmdCapture() const { return m_cmdCapture; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }
    QPushButton *cmdSource() const { return m_cmdSource; }
    QPushButton *cmdFormat() const { return m_cmdFormat; }
    QPushButton *cmdLoadFile() const { return m_cmdLoadFile; }
    VideoView *videoArea() const { return m_view; }

    // The buttons' commands.
    void activate();
    void capture();
    void loadFromFile();
    void chooseSource();
    void chooseFormat();
    // Frames the face of the picture shown now.
    void frameNow();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    enum class AreaMode {
        Centred, // the Display Area of the photo frame, centred
        Framed,  // placed around the face found
        Moved    // where the operator dragged it
    };

    void receiveFrame(const QVideoFrame &frame);
    void loseCamera(const QString &reason);
    void dragDisplayArea(QPointF delta);
    void showPicture(const QImage &picture);
    void applyFraming(const QImage &picture);
    void setStatus(const QString &text);
    void refresh();

    AppContext &m_context;
    FrameSource &m_source;
    QSize m_photoFrame;
    const FaceFramer *m_framer = nullptr;
    QString m_framingUnavailable;
    FileChooser m_chooseFile;
    CameraChooser m_chooseCamera;
    FormatChooser m_chooseFormat;

    QString m_chosenCamera; // empty: the first camera that starts
    QString m_cameraInUse;
    bool m_cameraRunning = false;
    bool m_fileLoaded = false;
    bool m_shown = false;
    QImage m_picture;
    AreaMode m_mode = AreaMode::Centred;
    QRectF m_crop; // in picture pixels, when framed or moved
    QTimer m_framingTicks;

    QString m_snapshotFile;
    QRect m_cropResult;

    QLabel *m_lblStatus = nullptr;
    VideoView *m_view = nullptr;
    QPushButton *m_cmdCapture = nullptr;
    QPushButton *m_cmdCancel = nullptr;
    QPushButton *m_cmdSource = nullptr;
    QPushButton *m_cmdFormat = nullptr;
    QPushButton *m_cmdLoadFile = nullptr;
};

} // namespace qorid
