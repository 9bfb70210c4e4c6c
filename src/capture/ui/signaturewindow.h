#pragma once
// The signature window ("Signature"): the card-holder signs on the signing
// area; "Finish" stores the signature as their current one.

#include <QDialog>

#include <functional>

class QPushButton;

namespace qorid {

class AppContext;
class CardHolderData;
class SignaturePad;

class SignatureWindow : public QDialog {
    Q_OBJECT
public:
    SignatureWindow(AppContext &context, CardHolderData &data, QString staffNumber, QWidget *parent = nullptr);

    // The file dialog titled "Background"; empty when cancelled.
    using FileChooser = std::function<QString()>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    SignaturePad *pad() const { return m_pad; }
    QPushButton *cmdClear() const { return m_cmdClear; }
    QPushButton *cmdFinish() const { return m_cmdFinish; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }
    QPushButton *cmdBackground() const { return m_cmdBackground; }

    // The buttons' commands ("Clear" also runs when the window is shown).
    void clearPad();
    void finish();
    void chooseBackground();

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppContext &m_context;
    CardHolderData &m_data;
    QString m_staffNumber;
    FileChooser m_chooseFile;
    bool m_shown = false;
    SignaturePad *m_pad = nullptr;
    QPushButton *m_cmdClear = nullptr;
    QPushButton *m_cmdFinish = nullptr;
    QPushButton *m_cmdCancel = nullptr;
    QPushButton *m_cmdBackground = nullptr;
};

} // namespace qorid
