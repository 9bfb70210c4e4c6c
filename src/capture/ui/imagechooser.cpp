/*
 * Builds the photograph chooser. The constructor lays out an empty scrolling sheet and the
 * buttons, and the first showing translates the form and fills the sheet. fill rebuilds one
 * picture label and one check box per stored photograph, placed by thumbnailPositions. choose
 * ticks only the clicked box and stores that photograph as the current one; if storing fails it
 * reads the rows again and shows the stored state. addImage runs the add command, if one is set,
 * and closes with OK whatever the command returns.
 */
#include "capture/ui/imagechooser.h"

#include "capture/thumbnaillayout.h"
#include "design/cardholderpictures.h"
#include "frame/appcontext.h"
#include "frame/ui/formtranslator.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qorid {

namespace {

// The chooser grows with its rows up to this height, then scrolls.
constexpr int kTallestSheet = 600;

} // namespace

ImageChooser::ImageChooser(AppContext &context, CardHolderData &data, QString staffNumber, QSize box, QWidget *parent)
    : QDialog(parent), m_context(context), m_data(data), m_staffNumber(std::move(staffNumber)), m_box(box.isEmpty() ? kDefaultThumbnailBox : box)
{
    setObjectName(QStringLiteral("frmSelEmpImg"));
    setWindowTitle(QStringLiteral("Select Employee Image"));
    setFixedWidth(kChooserWidth);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("sbxImages"));
    // The sheet keeps the size that fill gives it, so the scroll area scrolls instead of squeezing
    // the thumbnails.
    m_scroll->setWidgetResizable(false);
    m_sheet = new QWidget;
    m_sheet->setObjectName(QStringLiteral("pnlImages"));
    m_scroll->setWidget(m_sheet);

    m_cmdAddImage = new QPushButton(QStringLiteral("Add Image from File"), this);
    m_cmdAddImage->setObjectName(QStringLiteral("cmdAddImage"));
    // With auto-default off, pressing Enter while this button has focus does not run "Add Image"
    // in place of the dialog's default button.
    m_cmdAddImage->setAutoDefault(false);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_cmdAddImage, &QPushButton::clicked, this, &ImageChooser::addImage);

    auto *row = new QHBoxLayout;
    row->addWidget(m_cmdAddImage);
    row->addStretch();
    row->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_scroll);
    layout->addLayout(row);
}

void ImageChooser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Translating and filling happen on the first showing only; later showings keep the thumbnails
    // already built.
    if (m_shown)
        return;
    m_shown = true;
    translateForm(*this, m_context, UntranslatedForm::Tell);
    fill();
}

void ImageChooser::clear()
{
    for (const Thumbnail &thumbnail : m_thumbnails) {
        delete thumbnail.picture;
        delete thumbnail.select;
    }
    m_thumbnails.clear();
}

void ImageChooser::fill()
{
    // Deletes the previous labels and boxes so that filling again does not stack a second set on
    // the sheet.
    clear();
    const auto rows = m_data.photographsOf(m_staffNumber);
    // If the rows cannot be read, the error is reported and the sheet stays empty.
    if (!rows) {
        m_context.notifier().inform(rows.error());
        return;
    }
    const CardHolderPictures pictures(m_context.global().connection(ConnectionId::EmployeeID).kind(), m_context.settings().globalSystemDirectory());
    const std::vector<QPoint> places = thumbnailPositions(int(rows->size()), m_box);
    int bottom = 0;
    for (std::size_t i = 0; i < rows->size(); ++i) {
        const PictureRow &row = (*rows)[i];
        Thumbnail thumbnail;
        thumbnail.key = row.key;
        thumbnail.picture = new QLabel(m_sheet);
        thumbnail.picture->setObjectName(QStringLiteral("imgEmp%1").arg(i));
        thumbnail.picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        const auto picture = pictures.photograph(row.picture, m_staffNumber);
        // A photograph that cannot be read still gets a box; its label shows the error text,
        // word-wrapped inside the thumbnail box.
        if (picture) {
            const QSize size = thumbnailSize(picture->size(), m_box);
            thumbnail.picture->setPixmap(QPixmap::fromImage(picture->scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        } else {
            thumbnail.picture->setText(picture.error());
            thumbnail.picture->setWordWrap(true);
        }
        thumbnail.picture->setGeometry(QRect(places[i], m_box));
        thumbnail.select = new QCheckBox(QStringLiteral("Select"), m_sheet);
        thumbnail.select->setObjectName(QStringLiteral("cbxSelect%1").arg(i));
        thumbnail.select->setGeometry(places[i].x(), places[i].y() + m_box.height() + kSelectBoxGap, kSelectBoxWidth, 20);
        thumbnail.select->setChecked(row.current);
        // The index is captured by value, so each box reports its own row.
        connect(thumbnail.select, &QCheckBox::clicked, this, [this, index = int(i)] { choose(index); });
        // Widgets added to a sheet that is already visible are not shown automatically, and fill
        // runs after the dialog has been shown.
        thumbnail.picture->show();
        thumbnail.select->show();
        bottom = std::max(bottom, thumbnail.select->geometry().bottom());
        m_thumbnails.push_back(thumbnail);
    }
    // The sheet ends 10 px below the lowest check box. The scroll area's height follows it up to
    // kTallestSheet: a bottom of 450 gives a 460 px sheet and a 464 px minimum height, while a
    // bottom of 900 is capped at 600 and the sheet scrolls.
    m_sheet->resize(kChooserWidth - 40, bottom + 10);
    m_scroll->setMinimumHeight(std::min(kTallestSheet, m_sheet->height() + 4));
}

void ImageChooser::choose(int index)
{
    // The box shows what is stored: the clicked photograph is the current
    // one, also when its box was ticked already.
    for (std::size_t i = 0; i < m_thumbnails.size(); ++i) {
        // Blocks the box's signals while its state is set from code, so only operator clicks reach
        // choose.
        const QSignalBlocker block(m_thumbnails[i].select);
        m_thumbnails[i].select->setChecked(int(i) == index);
    }
    const Status chosen = m_data.choosePhotograph(m_staffNumber, m_thumbnails[std::size_t(index)].key);
    if (chosen)
        return;
    m_context.notifier().inform(chosen.error());
    // After a failed store the boxes are set back to what is stored; if that second read also
    // fails, the clicked box stays ticked.
    if (const auto rows = m_data.photographsOf(m_staffNumber); rows)
        showCurrent(*rows);
}

void ImageChooser::showCurrent(const std::vector<PictureRow> &rows)
{
    for (Thumbnail &thumbnail : m_thumbnails) {
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const PictureRow &r) { return r.key == thumbnail.key; });
        const QSignalBlocker block(thumbnail.select);
        // A thumbnail whose key is no longer among the rows is shown unticked.
        thumbnail.select->setChecked(row != rows.end() && row->current);
    }
}

void ImageChooser::addImage()
{
    if (m_addImage)
        m_addImage();
    // The chooser closes with OK even when the command returns false.
    accept();
}

} // namespace qorid
