/*
 * Two small picker dialogs share one OK/Cancel row. The first lists camera names and the second
 * lists the text of each video format; each preselects the current entry when it is in the list.
 * The caller reads the choice after the dialog closes.
 */
#include "capture/ui/videosourcedialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace qorid {

namespace {

// Names the buttons cmdOK and cmdCancel, sets their texts explicitly, and connects them to accept
// and reject.
QDialogButtonBox *okCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

VideoSourceDialog::VideoSourceDialog(const QStringList &cameras, const QString &current, QWidget *parent)
    : QDialog(parent), m_cboSource(new QComboBox(this))
{
    setObjectName(QStringLiteral("frmVidSel"));
    setWindowTitle(QStringLiteral("Video select"));
    auto *label = new QLabel(QStringLiteral("Please select a video source"), this);
    label->setObjectName(QStringLiteral("lblSelect"));
    m_cboSource->setObjectName(QStringLiteral("cboSource"));
    m_cboSource->addItems(cameras);
    // When the current camera is not listed, the combo box stays on its first item; with no
    // cameras, chosenCamera returns an empty string.
    if (const int at = int(cameras.indexOf(current)); at >= 0)
        m_cboSource->setCurrentIndex(at);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_cboSource);
    layout->addWidget(okCancel(this));
}

QString VideoSourceDialog::chosenCamera() const { return m_cboSource->currentText(); }

VideoFormatDialog::VideoFormatDialog(const QList<VideoFormat> &formats, const VideoFormat &current, QWidget *parent)
    : QDialog(parent), m_formats(formats), m_cboFormat(new QComboBox(this))
{
    setObjectName(QStringLiteral("frmVidFormat"));
    setWindowTitle(QStringLiteral("Video format"));
    auto *label = new QLabel(QStringLiteral("Please select a video format"), this);
    label->setObjectName(QStringLiteral("lblSelect"));
    m_cboFormat->setObjectName(QStringLiteral("cboFormat"));
    for (const VideoFormat &format : formats)
        m_cboFormat->addItem(format.text());
    // The current format is found with VideoFormat's equality operator; if it is not found, the
    // first format stays selected.
    if (const int at = int(formats.indexOf(current)); at >= 0)
        m_cboFormat->setCurrentIndex(at);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_cboFormat);
    layout->addWidget(okCancel(this));
}

std::optional<VideoFormat> VideoFormatDialog::chosenFormat() const
{
    const int at = m_cboFormat->currentIndex();
    // With no formats the current index is -1, so the dialog returns no format instead of reading
    // outside the list.
    if (at < 0 || at >= m_formats.size())
        return std::nullopt;
    return m_formats[at];
}

} // namespace qorid
