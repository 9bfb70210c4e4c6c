/*
 * Builds the "Data Labels" chooser: a caption drop-down filled from the given list, an "Add Label"
 * check box that starts checked, and OK and Cancel buttons. OK runs acceptChoice, which closes the
 * dialog only when a caption is chosen; the caller then reads choice(), which takes the current
 * caption text and the check box state.
 */
#include "design/ui/fieldchooserdialog.h"

#include "design/fieldchoices.h"
#include "frame/notifier.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qorid {

FieldChooserDialog::FieldChooserDialog(const QStringList &captions, const QString &preselected, Notifier &notifier, QWidget *parent)
    : QDialog(parent), m_notifier(notifier), m_cboCaption(new QComboBox(this)), m_cbxAddLabel(new QCheckBox(QStringLiteral("Add Label"), this)),
      m_cmdOK(new QPushButton(QStringLiteral("&OK"), this)), m_cmdCancel(new QPushButton(QStringLiteral("&Cancel"), this))
{
    setObjectName(QStringLiteral("frmDataLabels"));
    setWindowTitle(QStringLiteral("Data Labels"));
    m_cboCaption->setObjectName(QStringLiteral("cboCaption"));
    m_cboCaption->addItems(captions);
    // findText gives -1 when `preselected` is not in the list, and index -1 leaves the box with no
    // current item, so currentText is empty and OK is refused until the user picks a caption.
    m_cboCaption->setCurrentIndex(m_cboCaption->findText(preselected, Qt::MatchFixedString));
    m_cboCaption->setMaxVisibleItems(20);
    m_cbxAddLabel->setObjectName(QStringLiteral("cbxAddLabel"));
    m_cbxAddLabel->setChecked(true);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *caption = new QLabel(QStringLiteral("Caption"), this);
    caption->setBuddy(m_cboCaption);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_cboCaption);
    layout->addWidget(m_cbxAddLabel);
    layout->addLayout(buttons);

    connect(m_cmdOK, &QPushButton::clicked, this, &FieldChooserDialog::acceptChoice);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

FieldChoice FieldChooserDialog::choice() const { return {m_cboCaption->currentText(), m_cbxAddLabel->isChecked()}; }

void FieldChooserDialog::acceptChoice()
{
    // On an empty caption the dialog stays open and focus returns to the list, so the user can
    // pick one straight away.
    if (m_cboCaption->currentText().isEmpty()) {
        m_notifier.inform(kCaptionRequired);
        m_cboCaption->setFocus();
        return;
    }
    accept();
}

} // namespace qorid
