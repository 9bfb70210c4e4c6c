/*
 * A modal dialog that shows a live camera picture, or a picture loaded from a file, with the
 * Display Area drawn over it. Capture writes the picture as the snapshot file and keeps the crop
 * in picture pixels for the caller to read after exec. The area has three modes: Centred uses the
 * fixed area for the photo frame, Framed follows the face the framer found, and Moved keeps the
 * operator's drag and blocks automatic framing. While a camera runs with a framer, the face is
 * searched for every half second. The camera starts on the first show and is stopped in done and
 * the destructor, and every state change ends in refresh.
 */
#include "capture/ui/capturewindow.h"

#include "capture/displayarea.h"
#include "capture/photocapture.h"
#include "capture/picturereader.h"
#include "capture/ui/videosourcedialog.h"
#include "capture/ui/videoview.h"
#include "frame/appcontext.h"
#include "frame/ui/formtranslator.h"
#include "frame/ui/namedbutton.h"
#include "frame/ui/waitcursor.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qorid {

namespace {

// How often the live picture is searched for a face.
constexpr int kFramingMilliseconds = 500;

const QString kHint = QStringLiteral("For Best Result, fit head and shoulders in the Display  Area marked in red");

// Slides the crop back inside the picture on each axis where it fits; on an axis where it is
// larger it is left alone, since clamp needs its lower bound under its upper. A 200-wide crop at
// left 500 in a 640-wide picture moves to 440.
QRectF keptInside(QRectF crop, QSizeF picture)
{
    if (crop.width() <= picture.width())
        crop.moveLeft(std::clamp(crop.left(), 0.0, picture.width() - crop.width()));
    if (crop.height() <= picture.height())
        crop.moveTop(std::clamp(crop.top(), 0.0, picture.height() - crop.height()));
    return crop;
}

} // namespace

CaptureWindow::CaptureWindow(AppContext &context, FrameSource &source, QSize photoFrame, QWidget *parent)
    : QDialog(parent), m_context(context), m_source(source), m_photoFrame(photoFrame), m_cameraInUse(kNoCamera)
{
    setObjectName(QStringLiteral("frmCapVid"));
    setWindowTitle(QStringLiteral("Capture Image"));
    // The handlers below reach the file, camera and format dialogs only through these members.
    m_chooseFile = [this] { return QFileDialog::getOpenFileName(this, QString(), QString(), kCaptureFileFilter); };
    m_chooseCamera = [this](const QStringList &names, const QString &current) -> std::optional<QString> {
        VideoSourceDialog dialog(names, current, this);
        return dialog.exec() == QDialog::Accepted ? std::optional<QString>(dialog.chosenCamera()) : std::nullopt;
    };
    m_chooseFormat = [this](const QList<VideoFormat> &formats, const VideoFormat &current) -> std::optional<VideoFormat> {
        VideoFormatDialog dialog(formats, current, this);
        return dialog.exec() == QDialog::Accepted ? dialog.chosenFormat() : std::nullopt;
    };

    auto *hint = new QLabel(kHint, this);
    hint->setObjectName(QStringLiteral("lblBestResult"));
    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("gbCapture"));
    m_view = new VideoView(group);
    auto *groupLayout = new QHBoxLayout(group);
    groupLayout->addStretch();
    groupLayout->addWidget(m_view);
    groupLayout->addStretch();
    m_lblStatus = new QLabel(this);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    m_lblStatus->setWordWrap(true);

    m_cmdCapture = namedButton(this, QStringLiteral("cmdCapture"), QStringLiteral("Capture"));
    m_cmdCancel = namedButton(this, QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    m_cmdSource = namedButton(this, QStringLiteral("cmdSource"), QStringLiteral("Source"));
    m_cmdFormat = namedButton(this, QStringLiteral("cmdFormat"), QStringLiteral("Format"));
    m_cmdLoadFile = namedButton(this, QStringLiteral("cmdLoadFile"), QStringLiteral("Load from file"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *each : {m_cmdCapture, m_cmdCancel, m_cmdSource, m_cmdFormat, m_cmdLoadFile})
        buttons->addWidget(each);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(group);
    layout->addWidget(m_lblStatus);
    layout->addLayout(buttons);

    connect(m_cmdCapture, &QPushButton::clicked, this, &CaptureWindow::capture);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cmdSource, &QPushButton::clicked, this, &CaptureWindow::chooseSource);
    connect(m_cmdFormat, &QPushButton::clicked, this, &CaptureWindow::chooseFormat);
    connect(m_cmdLoadFile, &QPushButton::clicked, this, &CaptureWindow::loadFromFile);
    connect(&m_source, &FrameSource::frameArrived, this, &CaptureWindow::receiveFrame);
    connect(&m_source, &FrameSource::lost, this, &CaptureWindow::loseCamera);
    connect(m_view, &VideoView::displayAreaDragged, this, &CaptureWindow::dragDisplayArea);
    m_framingTicks.setInterval(kFramingMilliseconds);
    connect(&m_framingTicks, &QTimer::timeout, this, &CaptureWindow::frameNow);
    // This only shows the empty state; the camera starts in showEvent.
    refresh();
}

CaptureWindow::~CaptureWindow() { m_source.stop(); }

void CaptureWindow::setFaceFramer(const FaceFramer *framer, const QString &unavailable)
{
    m_framer = framer;
    m_framingUnavailable = unavailable;
}

void CaptureWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Translation and the camera start run on the first show only.
    if (m_shown)
        return;
    m_shown = true;
    translateForm(*this, m_context, UntranslatedForm::Tell);
    activate();
}

void CaptureWindow::done(int result)
{
    // Whichever way the window closes, the camera is let go.
    m_framingTicks.stop();
    m_source.stop();
    // Cleared so that frames still queued after the stop are ignored by receiveFrame.
    m_cameraRunning = false;
    QDialog::done(result);
}

void CaptureWindow::activate()
{
    // Every activation drops any loaded file picture and resets the area, whether or not the start
    // succeeds.
    m_fileLoaded = false;
    m_picture = QImage();
    m_mode = AreaMode::Centred;
    // An empty m_chosenCamera, until Source picks one, lets the source take the first camera that
    // starts.
    const auto started = m_source.start(m_chosenCamera);
    m_cameraRunning = started.ok();
    if (!started) {
        m_cameraInUse = kNoCamera;
        m_framingTicks.stop();
        setStatus(started.error() + QStringLiteral(". Use \"Load from file\" to take the photograph from a picture file."));
    } else {
        m_cameraInUse = *started;
        if (m_framer)
            m_framingTicks.start();
        setStatus(m_framer ? QStringLiteral("Camera: %1. The Display Area follows the face; drag it to place it yourself.").arg(m_cameraInUse)
                           : QStringLiteral("Camera: %1. %2").arg(m_cameraInUse, m_framingUnavailable));
    }
    refresh();
}

void CaptureWindow::receiveFrame(const QVideoFrame &frame)
{
    // Frames are ignored while a file picture is shown or after the camera has stopped.
    if (m_fileLoaded || !m_cameraRunning)
        return;
    const QImage picture = imageOfFrame(frame);
    // An unreadable frame keeps the last picture on screen.
    if (picture.isNull())
        return;
    if (picture.size() != m_picture.size() && m_mode != AreaMode::Centred)
        m_mode = AreaMode::Centred; // a new format: the old place means nothing
    m_picture = picture;
    refresh();
}

void CaptureWindow::loseCamera(const QString &reason)
{
    m_cameraRunning = false;
    m_cameraInUse = kNoCamera;
    m_framingTicks.stop();
    // A loaded file picture stays usable when the camera goes.
    if (!m_fileLoaded) {
        m_picture = QImage();
        m_mode = AreaMode::Centred;
    }
    setStatus(reason + QStringLiteral(". Choose another camera with \"Source\" or use \"Load from file\"."));
    refresh();
    m_context.notifier().inform(reason);
}

void CaptureWindow::frameNow()
{
    // The periodic search never overrides a Moved area.
    if (m_picture.isNull() || !m_framer || m_mode == AreaMode::Moved)
        return;
    applyFraming(m_picture);
    refresh();
}

void CaptureWindow::applyFraming(const QImage &picture)
{
    // Callers check m_framer first; the crop comes back in the picture's pixels.
    const Framing framing = m_framer->frame(picture, m_photoFrame);
    if (!framing.crop) {
        m_mode = AreaMode::Centred;
        setStatus(QStringLiteral("No face found: fit head and shoulders in the Display Area by hand."));
        return;
    }
    m_mode = AreaMode::Framed;
    m_crop = QRectF(*framing.crop);
    setStatus(framing.faceCount > 1 ? QStringLiteral("Several faces found: the largest is framed; drag the Display Area to frame another.")
                                    : QStringLiteral("Face found: the Display Area is placed around it; drag it to move it."));
}

std::optional<QRectF> CaptureWindow::displayArea() const
{
    // With no picture yet, a running camera still shows the centred area while it awaits its first
    // frame; without a camera no area is given.
    if (m_picture.isNull())
        return m_cameraRunning ? std::optional<QRectF>(QRectF(displayAreaFor(m_photoFrame))) : std::nullopt;
    if (m_mode == AreaMode::Centred)
        return QRectF(displayAreaFor(m_photoFrame));
    // Framed and Moved crops are kept in picture pixels and converted here to the view's
    // coordinates.
    return videoAreaRectFor(currentCrop(), m_picture.size());
}

QRect CaptureWindow::currentCrop() const
{
    if (m_picture.isNull())
        return QRect();
    if (m_mode == AreaMode::Centred)
        return cropRectFor(displayAreaFor(m_photoFrame), m_picture.size());
    // Rounds the stored position and size to whole pixels.
    return QRect(int(std::lround(m_crop.x())), int(std::lround(m_crop.y())), int(std::lround(m_crop.width())), int(std::lround(m_crop.height())));
}

void CaptureWindow::dragDisplayArea(QPointF delta)
{
    if (m_picture.isNull())
        return;
    // From Centred, the shown area is first turned into a crop, so the drag starts where the
    // operator sees the area.
    if (m_mode == AreaMode::Centred)
        m_crop = QRectF(currentCrop());
    // The drag arrives in view coordinates; scaling by the picture height over the view height
    // turns it into picture pixels, so a view half the picture's height doubles each move.
    const double k = double(m_picture.height()) / kVideoAreaSize.height();
    m_crop = keptInside(m_crop.translated(delta * k), QSizeF(m_picture.size()));
    m_mode = AreaMode::Moved;
    refresh();
}

void CaptureWindow::capture()
{
    if (m_picture.isNull()) {
        m_context.notifier().inform(kNoPictureToCapture);
        return;
    }
    const QImage snapshot = m_picture;
    // File pictures were framed when loaded, and a Moved area is the operator's choice, so only a
    // live picture is framed again.
    if (!m_fileLoaded && m_framer && m_mode != AreaMode::Moved) {
        // The snapshot itself is framed: the face may have moved since the
        // last look at the live picture.
        WaitCursor wait;
        applyFraming(snapshot);
    }
    const QString path = snapshotFilePath(m_context.settings());
    // A failed write keeps the window open for another try.
    if (const Status written = writeSnapshot(snapshot, path); !written) {
        m_context.notifier().inform(written.error());
        return;
    }
    m_snapshotFile = path;
    // Both results are set before accept, so the caller can read them after exec returns.
    m_cropResult = currentCrop();
    accept();
}

void CaptureWindow::loadFromFile()
{
    const bool wasRunning = m_cameraRunning;
    // The camera is stopped while the file dialog is open.
    m_framingTicks.stop();
    m_source.stop();
    m_cameraRunning = false;
    const QString path = m_chooseFile();
    if (path.isEmpty()) {
        // Cancelling restarts the camera only if one was running; otherwise an earlier loaded
        // picture stays.
        if (wasRunning)
            activate();
        return;
    }
    // Declared outside the block so the wait cursor ends before any error is told.
    Result<QImage> picture = makeError(QString());
    {
        WaitCursor wait;
        picture = readBoundedPicture(path);
    }
    if (!picture) {
        m_context.notifier().inform(picture.error());
        if (wasRunning)
            activate();
        return;
    }
    m_cameraInUse = kNoCamera;
    m_fileLoaded = true;
    m_picture = *picture;
    m_mode = AreaMode::Centred;
    setStatus(QStringLiteral("Picture: %1").arg(path));
    // applyFraming replaces the Picture status with the framing result, so the path shows only
    // when there is no framer and no reason text.
    if (m_framer) {
        WaitCursor wait;
        applyFraming(m_picture);
    } else if (!m_framingUnavailable.isEmpty()) {
        setStatus(m_framingUnavailable);
    }
    refresh();
}

void CaptureWindow::chooseSource()
{
    const auto chosen = m_chooseCamera(m_source.cameraNames(), m_cameraInUse);
    if (!chosen)
        return;
    // Choosing a camera restarts through activate, which drops a loaded file even if the start
    // then fails.
    m_chosenCamera = *chosen;
    activate();
}

void CaptureWindow::chooseFormat()
{
    const QList<VideoFormat> formats = m_source.formats();
    if (!m_cameraRunning || formats.isEmpty()) {
        m_context.notifier().inform(QStringLiteral("No camera is running, so there is no video format to choose."));
        return;
    }
    const auto chosen = m_chooseFormat(formats, m_source.currentFormat());
    if (!chosen)
        return;
    if (const Status set = m_source.setFormat(*chosen); !set)
        m_context.notifier().inform(set.error());
}

void CaptureWindow::setStatus(const QString &text) { m_lblStatus->setText(text); }

QString CaptureWindow::statusText() const { return m_lblStatus->text(); }

void CaptureWindow::refresh()
{
    m_view->setPicture(m_picture);
    m_view->setDisplayArea(displayArea());
    m_cmdCapture->setEnabled(!m_picture.isNull());
    m_cmdFormat->setEnabled(m_cameraRunning);
}

} // namespace qorid
