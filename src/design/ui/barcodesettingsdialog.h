#pragma once
// The "Barcode Settings" dialog: whether the card shows a linear barcode or
// a QR code, the card-holder field it encodes, its symbology, text, place
// and text font. OK hands the settings back; Cancel changes nothing.

#include "design/barcodesettings.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

namespace qorid {

class Notifier;

class BarcodeSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // `fields`: the card-holder field captions, sorted. `card`: the card's
    // size, which a shown code must start on.
    BarcodeSettingsDialog(const BarcodeSettings &settings, const QStringList &fields, QSize card, Notifier &notifier, QWidget *parent = nullptr);

    BarcodeSettings settings() const;

    // "Set Font": the font dialog, preset with the button's font.
    using FontChooser = std::function<std::optional<CardFont>(const CardFont &preset)>;
    void setFontChooser(FontChooser chooser) { m_chooseFont = std::move(chooser); }

    QCheckBox *cbxVisible() const { return m_cbxVisible; }
    QComboBox *cboField() const { return m_cboField; }
    QCheckBox *cbxQrCode() const { return m_cbxQrCode; }
    QComboBox *cboType() const { return m_cboType; }
    QComboBox *cboDisplayText() const { return m_cboDisplayText; }
    QComboBox *cboTextLocation() const { return m_cboTextLocation; }
    QCheckBox *cbxCheckSum() const { return m_cbxCheckSum; }
    QSpinBox *measureBox(const QString &caption) const;
    QPushButton *cmdSetFont() const { return m_cmdSetFont; }
    QPushButton *cmdOK() const { return m_cmdOK; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }
    // The font the "Set Font" button shows.
    const CardFont &buttonFont() const { return m_font; }

    void acceptSettings();

private:
    void setFont();
    void showButtonFont();
    void followQrCode(bool qr);

    Notifier &m_notifier;
    QSize m_card;
    FontChooser m_chooseFont;
    CardFont m_font;
    QCheckBox *m_cbxVisible;
    QComboBox *m_cboField;
    QCheckBox *m_cbxQrCode;
    QComboBox *m_cboType;
    QComboBox *m_cboDisplayText;
    QComboBox *m_cboTextLocation;
    QCheckBox *m_cbxCheckSum;
    QSpinBox *m_edtWidth;
    QSpinBox *m_edtHeight;
    QSpinBox *m_edtLeft;
    QSpinBox *m_edtTop;
    QPushButton *m_cmdSetFont;
    QPushButton *m_cmdOK;
    QPushButton *m_cmdCancel;
};

} // namespace qorid
