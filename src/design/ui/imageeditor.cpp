/*
 * Lays out the image editor: the picture on a SelectionCanvas inside a scroll area, with width,
 * height and angle entries, a keep-ratio box and command buttons. Every edit goes to the
 * ImageEditing model in m_editing. Most handlers then call showState, which copies the model's
 * entered size, angle, picture and selection back into the widgets. The canvas only reports how
 * far its selection rectangle was dragged; the model decides the new selection, and the canvas
 * draws it when showState passes it back.
 */
#include "design/ui/imageeditor.h"

#include "frame/ui/formtranslator.h"
#include "frame/ui/namedbutton.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qorid {

namespace {

// Entries stop at 8000 pixels a side: a resize to the largest entry still
// fits in 256 MB.
constexpr int kLargestEntry = 8000;

QSpinBox *entry(const QString &name, int minimum, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(minimum, kLargestEntry);
    // Without keyboard tracking, valueChanged fires once typing ends (Enter or leaving the box),
    // not for each digit, so the model sees whole numbers rather than partial ones like 1 on the
    // way to 120.
    box->setKeyboardTracking(false);
    return box;
}

} // namespace

// ---------------------------------------------------------------------------
// SelectionCanvas

SelectionCanvas::SelectionCanvas(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("imgPicture")); }

void SelectionCanvas::display(const QImage &picture, QRect selection)
{
    m_picture = picture;
    m_selection = selection;
    // The widget takes the picture's size so the scroll area can scroll over it; expandedTo keeps
    // it at least 1x1 for an empty image.
    resize(picture.size().expandedTo(QSize(1, 1)));
    update();
}

void SelectionCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_picture);
    // Black dashes on a white line: the rectangle shows on dark and light
    // pictures alike.
    const QRect shown = m_selection.translated(m_dragged).adjusted(0, 0, -1, -1);
    // The rectangle is offset by the current drag and shrunk one pixel at the right and bottom,
    // because a one-pixel outline of a rect covers width+1 pixels; the shrink keeps the outline
    // inside the selection.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(shown);
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.drawRect(shown);
}

void SelectionCanvas::mousePressEvent(QMouseEvent *event)
{
    // A drag starts only with a left press inside the selection; m_grab holds the press point, and
    // its presence marks a drag in progress.
    if (event->button() == Qt::LeftButton && m_selection.contains(event->position().toPoint())) {
        m_grab = event->position().toPoint();
        m_dragged = QPoint();
    }
}

void SelectionCanvas::mouseMoveEvent(QMouseEvent *event)
{
    // While dragging, only the painted rectangle moves; m_selection stays unchanged until the
    // model's new selection comes back through display.
    if (!m_grab)
        return;
    m_dragged = event->position().toPoint() - *m_grab;
    update();
}

void SelectionCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_grab || event->button() != Qt::LeftButton)
        return;
    // The offset is taken from the press point, e.g. a press at (10,10) and a release at (25,4)
    // give (15,-6). The drag state is cleared before the signal, so the redraw that follows shows
    // no leftover offset.
    const QPoint delta = event->position().toPoint() - *m_grab;
    m_grab.reset();
    m_dragged = QPoint();
    emit selectionDropped(delta);
}

// ---------------------------------------------------------------------------
// ImageEditor

ImageEditor::ImageEditor(AppContext &context, const QImage &picture, QWidget *parent) : QDialog(parent), m_context(context), m_editing(picture)
{
    setObjectName(QStringLiteral("frmEdtImage"));
    setWindowTitle(QStringLiteral("Edit Image"));

    // The canvas is created without a parent; setWidget makes the scroll area its owner.
    m_canvas = new SelectionCanvas;
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("sbxPicture"));
    m_scroll->setWidget(m_canvas);
    m_scroll->setMinimumSize(400, 300);

    m_edtWidth = entry(QStringLiteral("edtWidth"), 0, this);
    m_edtHeight = entry(QStringLiteral("edtHeight"), 0, this);
    m_edtAngle = entry(QStringLiteral("edtAngle"), -kLargestEntry, this);
    m_cbxRatio = new QCheckBox(QStringLiteral("Maintain Image Ratio"), this);
    m_cbxRatio->setObjectName(QStringLiteral("cbxRatio"));
    m_cmdCapture = namedButton(this, QStringLiteral("cmdCapture"), QStringLiteral("Capture Image"));
    m_cmdResize = namedButton(this, QStringLiteral("cmdResize"), QStringLiteral("Resize Image"));
    m_cmdRotate = namedButton(this, QStringLiteral("cmdRotate"), QStringLiteral("Rotate"));
    m_cmdRestore = namedButton(this, QStringLiteral("cmdRestore"), QStringLiteral("Restore Image"));
    m_cmdSave = namedButton(this, QStringLiteral("cmdSave"), QStringLiteral("Save"));
    m_cmdCancel = namedButton(this, QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));

    auto *entries = new QFormLayout;
    entries->addRow(QStringLiteral("Width"), m_edtWidth);
    entries->addRow(QStringLiteral("Height"), m_edtHeight);
    entries->addRow(m_cbxRatio);
    entries->addRow(QStringLiteral("Rotate"), m_edtAngle);
    auto *side = new QVBoxLayout;
    side->addLayout(entries);
    for (QPushButton *each : {m_cmdCapture, m_cmdResize, m_cmdRotate, m_cmdRestore})
        side->addWidget(each);
    side->addStretch();
    side->addWidget(m_cmdSave);
    side->addWidget(m_cmdCancel);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_scroll, 1);
    layout->addLayout(side);

    connect(m_edtWidth, &QSpinBox::valueChanged, this, &ImageEditor::enterWidth);
    connect(m_edtHeight, &QSpinBox::valueChanged, this, &ImageEditor::enterHeight);
    // Angle and ratio changes are only stored in the model; unlike the other handlers, they do not
    // call showState.
    connect(m_edtAngle, &QSpinBox::valueChanged, this, [this](int angle) { m_editing.enterAngle(angle); });
    connect(m_cbxRatio, &QCheckBox::toggled, this, [this](bool keep) { m_editing.setKeepRatio(keep); });
    connect(m_canvas, &SelectionCanvas::selectionDropped, this, &ImageEditor::moveSelection);
    connect(m_cmdCapture, &QPushButton::clicked, this, &ImageEditor::cropPicture);
    connect(m_cmdResize, &QPushButton::clicked, this, &ImageEditor::resizePicture);
    connect(m_cmdRotate, &QPushButton::clicked, this, &ImageEditor::rotatePicture);
    connect(m_cmdRestore, &QPushButton::clicked, this, &ImageEditor::restorePicture);
    connect(m_cmdSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Fills the entries and canvas from the model before the first show; translation waits until
    // showEvent.
    showState();
}

void ImageEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // showEvent runs on every show; m_shown limits form translation to the first one.
    if (m_shown)
        return;
    m_shown = true;
    translateForm(*this, m_context, UntranslatedForm::Tell);
}

void ImageEditor::showState()
{
    // The entries show the model; their own change signals must not run the
    // ratio rule again, which is why they are blocked here.
    const QSignalBlocker blockWidth(m_edtWidth);
    const QSignalBlocker blockHeight(m_edtHeight);
    const QSignalBlocker blockAngle(m_edtAngle);
    m_edtWidth->setValue(m_editing.entered().width());
    m_edtHeight->setValue(m_editing.entered().height());
    m_edtAngle->setValue(m_editing.angle());
    m_canvas->display(m_editing.picture(), m_editing.selection());
}

void ImageEditor::enterWidth(int width)
{
    // The model applies the width, plus anything the ratio rule derives for the height. showState
    // then writes both back without running this handler again.
    m_editing.enterWidth(width);
    showState();
}

void ImageEditor::enterHeight(int height)
{
    m_editing.enterHeight(height);
    showState();
}

void ImageEditor::moveSelection(QPoint delta)
{
    m_editing.moveSelection(delta);
    showState();
}

void ImageEditor::cropPicture()
{
    // Each command is one model operation followed by showState, so after any button the entries
    // and canvas match the model.
    m_editing.crop();
    showState();
}

void ImageEditor::resizePicture()
{
    m_editing.resize();
    showState();
}

void ImageEditor::rotatePicture()
{
    m_editing.rotate();
    showState();
}

void ImageEditor::restorePicture()
{
    m_editing.restore();
    showState();
}

} // namespace qorid
