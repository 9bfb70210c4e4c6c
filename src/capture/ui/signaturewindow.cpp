/*
 * Connects the signature dialog's four buttons to the signing area. Each clear, the first showing
 * included, switches capture on, wipes the area and reloads the configured background. finish
 * checks the point count, writes the bitmap to a new file in the local data directory and stores
 * it under a wait cursor. It then deletes the file whatever the outcome, and closes with OK only
 * when the store succeeds.
 */
#include "capture/ui/signaturewindow.h"

#include "capture/signaturecapture.h"
#include "capture/ui/signaturepad.h"
#include "frame/appcontext.h"
#include "frame/ui/formtranslator.h"
#include "frame/ui/namedbutton.h"
#include "frame/ui/waitcursor.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qorid {

SignatureWindow::SignatureWindow(AppContext &context, CardHolderData &data, QString staffNumber, QWidget *parent)
    : QDialog(parent), m_context(context), m_data(data), m_staffNumber(std::move(staffNumber))
{
    setObjectName(QStringLiteral("frmSig"));
    setWindowTitle(QStringLiteral("Signature"));
    // The default chooser is a plain open-file dialog; setFileChooser replaces it.
    m_chooseFile = [this] { return QFileDialog::getOpenFileName(this, QStringLiteral("Background")); };

    auto *label = new QLabel(QStringLiteral("Please sign here."), this);
    label->setObjectName(QStringLiteral("lblSign"));
    m_pad = new SignaturePad(this);
    m_cmdClear = namedButton(this, QStringLiteral("cmdClear"), QStringLiteral("Clear"));
    m_cmdFinish = namedButton(this, QStringLiteral("cmdFinish"), QStringLiteral("Finish"));
    m_cmdCancel = namedButton(this, QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    m_cmdBackground = namedButton(this, QStringLiteral("cmdBackground"), QStringLiteral("Background"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *each : {m_cmdClear, m_cmdFinish, m_cmdCancel, m_cmdBackground})
        buttons->addWidget(each);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_pad);
    layout->addLayout(buttons);

    connect(m_cmdClear, &QPushButton::clicked, this, &SignatureWindow::clearPad);
    connect(m_cmdFinish, &QPushButton::clicked, this, &SignatureWindow::finish);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cmdBackground, &QPushButton::clicked, this, &SignatureWindow::chooseBackground);
}

void SignatureWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    translateForm(*this, m_context, UntranslatedForm::Tell);
    clearPad();
}

void SignatureWindow::clearPad()
{
    m_pad->setCaptureEnabled(true);
    m_pad->clear();
    const QString background = signatureBackgroundFile(m_context.settings());
    // A configured background that is not an existing file is skipped without any message.
    const Status shown = m_pad->showBackground(QFileInfo(background).isFile() ? background : QString());
    if (!shown)
        m_context.notifier().inform(shown.error());
}

void SignatureWindow::chooseBackground()
{
    const QString chosen = m_chooseFile();
    // A cancelled choice changes nothing and keeps the ink that is on the area.
    if (chosen.isEmpty())
        return;
    // Even when replacing the background fails, the area is cleared and reloads whatever
    // background the settings name, so the ink already drawn is lost.
    if (const Status replaced = replaceSignatureBackground(m_context.settings(), chosen); !replaced)
        m_context.notifier().inform(replaced.error());
    clearPad();
}

void SignatureWindow::finish()
{
    // When there are too few points, a message is shown and the window stays open with its ink.
    if (m_pad->pointCount() < kFewestSignaturePoints) {
        m_context.notifier().inform(kNoSignature);
        return;
    }
    const QString file = nextSignatureFile(m_context.settings().localDataDirectory());
    // If the bitmap cannot be written, nothing is stored and the window stays open.
    if (const Status written = m_pad->writeBitmap(file); !written) {
        m_context.notifier().inform(written.error());
        return;
    }
    // Declared outside the block so that the result outlives the wait cursor, which is held only
    // while the store runs.
    Result<qint64> stored = makeError(QString());
    {
        WaitCursor wait;
        stored = storeSignatureFile(m_data, m_staffNumber, file);
    }
    // The temporary bitmap is of no use once stored, nor after a failure.
    QFile::remove(file);
    if (!stored) {
        m_context.notifier().inform(stored.error());
        return;
    }
    accept();
}

} // namespace qorid
