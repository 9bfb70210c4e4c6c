/*
 * Edits barcode settings in a form and builds a new BarcodeSettings from the widgets whenever
 * settings() is called; the passed-in settings are read only at construction. Checking Use QR Code
 * disables the linear-only controls, Set Font runs the replaceable font chooser and previews its
 * result on the button itself, and OK checks the code's place against the card size before
 * accepting. The chosen font lives in m_font rather than in a widget, so settings() reads it from
 * there. m_chooseFont starts as a call to CardFontDialog::choose and can be replaced through
 * setFontChooser.
 */
#include "design/ui/barcodesettingsdialog.h"

#include "design/cardfonts.h"
#include "design/ui/cardfontdialog.h"
#include "frame/notifier.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace qorid {

namespace {

// Bound for the four measure boxes, which accept values from -99999 to 99999.
constexpr int kMeasureLimit = 99999;

// Makes a measure spin box; QSpinBox clamps a stored value beyond the limit to the range on
// setValue.
QSpinBox *measure(QWidget *parent, const QString &name, int value)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(-kMeasureLimit, kMeasureLimit);
    box->setValue(value);
    return box;
}

// Makes a combo box over `items` with `current` chosen; -1 leaves nothing chosen.
QComboBox *list(QWidget *parent, const QString &name, const QStringList &items, int current)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    box->setCurrentIndex(current);
    return box;
}

} // namespace

// With no font in the settings, m_font starts as a default CardFont, which the button shows and
// settings() writes back.
BarcodeSettingsDialog::BarcodeSettingsDialog(const BarcodeSettings &settings, const QStringList &fields, QSize card, Notifier &notifier,
                                             QWidget *parent)
    : QDialog(parent), m_notifier(notifier), m_card(card), m_font(settings.font.value_or(CardFont{}))
{
    setObjectName(QStringLiteral("frmBarcode"));
    setWindowTitle(QStringLiteral("Barcode Settings"));
    // The default chooser parents the font dialog on this dialog and reports through the same
    // notifier; setFontChooser replaces it.
    m_chooseFont = [this](const CardFont &preset) { return CardFontDialog::choose(this, preset, m_notifier); };

    m_cbxVisible = new QCheckBox(QStringLiteral("Visible"), this);
    m_cbxVisible->setObjectName(QStringLiteral("cbxVisible"));
    m_cbxVisible->setChecked(settings.visible);
    QStringList fieldItems = fields;
    // A field the list does not hold (renamed since) stays chosen rather
    // than being emptied by OK.
    if (!settings.field.isEmpty() && !fieldItems.contains(settings.field, Qt::CaseInsensitive))
        fieldItems.prepend(settings.field);
    // The combo is built with nothing chosen and then set by matching the stored field; findText
    // with MatchFixedString ignores case, so a field stored as "NAME" selects "Name".
    m_cboField = list(this, QStringLiteral("cboField"), fieldItems, -1);
    m_cboField->setCurrentIndex(m_cboField->findText(settings.field, Qt::MatchFixedString));
    m_cbxQrCode = new QCheckBox(QStringLiteral("Use QR Code"), this);
    m_cbxQrCode->setObjectName(QStringLiteral("cbxQRCode"));
    m_cbxQrCode->setChecked(settings.qrCode);
    // The stored indices select straight into the choice lists, so they depend on those lists
    // keeping their order.
    m_cboType = list(this, QStringLiteral("cboType"), linearSymbologyChoices(), settings.symbology);
    m_cboDisplayText = list(this, QStringLiteral("cboDisplayText"), barcodeDisplayTextChoices(), settings.displayText);
    m_cboTextLocation = list(this, QStringLiteral("cboTextLocation"), barcodeTextLocationChoices(), settings.textLocation);
    m_cbxCheckSum = new QCheckBox(QStringLiteral("CheckSum"), this);
    m_cbxCheckSum->setObjectName(QStringLiteral("cbxCheckSum"));
    m_cbxCheckSum->setChecked(settings.checkSum);
    m_edtWidth = measure(this, QStringLiteral("edtWidth"), settings.width);
    m_edtHeight = measure(this, QStringLiteral("edtHeight"), settings.height);
    m_edtLeft = measure(this, QStringLiteral("edtLeft"), settings.left);
    m_edtTop = measure(this, QStringLiteral("edtTop"), settings.top);
    m_cmdSetFont = new QPushButton(QStringLiteral("Set Font"), this);
    m_cmdSetFont->setObjectName(QStringLiteral("cmdSetFont"));
    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    m_cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *widthRow = new QHBoxLayout;
    widthRow->addWidget(m_edtWidth);
    widthRow->addWidget(new QLabel(QStringLiteral("Hint: Normally leave set to 0"), this));
    auto *form = new QFormLayout;
    form->addRow(m_cbxVisible);
    form->addRow(QStringLiteral("Data Field"), m_cboField);
    form->addRow(m_cbxQrCode);
    form->addRow(QStringLiteral("Type"), m_cboType);
    form->addRow(QStringLiteral("Display Text"), m_cboDisplayText);
    form->addRow(QStringLiteral("Text Location"), m_cboTextLocation);
    form->addRow(m_cbxCheckSum);
    form->addRow(QStringLiteral("Width"), widthRow);
    form->addRow(QStringLiteral("Height"), m_edtHeight);
    form->addRow(QStringLiteral("Left"), m_edtLeft);
    form->addRow(QStringLiteral("Top"), m_edtTop);
    form->addRow(m_cmdSetFont);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // toggled carries the new state, so followQrCode mirrors each click; the direct call below
    // sets the starting state, because setChecked ran before this connection existed.
    connect(m_cbxQrCode, &QCheckBox::toggled, this, &BarcodeSettingsDialog::followQrCode);
    connect(m_cmdSetFont, &QPushButton::clicked, this, &BarcodeSettingsDialog::setFont);
    connect(m_cmdOK, &QPushButton::clicked, this, &BarcodeSettingsDialog::acceptSettings);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    followQrCode(settings.qrCode);
    showButtonFont();
}

// Looks up a measure box by its form caption; any other text, including a different letter case,
// gives nullptr.
QSpinBox *BarcodeSettingsDialog::measureBox(const QString &caption) const
{
    if (caption == QLatin1String("Width"))
        return m_edtWidth;
    if (caption == QLatin1String("Height"))
        return m_edtHeight;
    if (caption == QLatin1String("Left"))
        return m_edtLeft;
    if (caption == QLatin1String("Top"))
        return m_edtTop;
    return nullptr;
}

// A QR code has no symbology, text or check digit of its own.
void BarcodeSettingsDialog::followQrCode(bool qr)
{
    m_cboType->setEnabled(!qr);
    m_cboDisplayText->setEnabled(!qr);
    m_cboTextLocation->setEnabled(!qr);
    m_cbxCheckSum->setEnabled(!qr);
}

// Previews the current font on the Set Font button itself: its face and size through qtFontOf, its
// colour as the button's text colour.
void BarcodeSettingsDialog::showButtonFont()
{
    QFont shown = qtFontOf(m_font);
    m_cmdSetFont->setFont(shown);
    QPalette palette = m_cmdSetFont->palette();
    palette.setColor(QPalette::ButtonText, m_font.colour.toColor());
    m_cmdSetFont->setPalette(palette);
}

void BarcodeSettingsDialog::setFont()
{
    // A cancelled chooser returns nullopt, leaving m_font and the button as they were.
    if (const std::optional<CardFont> chosen = m_chooseFont(m_font)) {
        m_font = *chosen;
        showButtonFont();
    }
}

BarcodeSettings BarcodeSettingsDialog::settings() const
{
    BarcodeSettings settings;
    settings.visible = m_cbxVisible->isChecked();
    // currentText() is empty when no field is chosen, and the field is then written empty.
    settings.field = m_cboField->currentText();
    settings.qrCode = m_cbxQrCode->isChecked();
    // currentIndex() is -1 when a combo has nothing chosen; that is stored as 0, the first choice.
    settings.symbology = std::max(0, m_cboType->currentIndex());
    settings.displayText = std::max(0, m_cboDisplayText->currentIndex());
    settings.textLocation = std::max(0, m_cboTextLocation->currentIndex());
    settings.checkSum = m_cbxCheckSum->isChecked();
    settings.width = m_edtWidth->value();
    settings.height = m_edtHeight->value();
    settings.left = m_edtLeft->value();
    settings.top = m_edtTop->value();
    // The button's font is written, the default one when none was chosen.
    settings.font = m_font;
    return settings;
}

void BarcodeSettingsDialog::acceptSettings()
{
    // The check runs on the settings as they stand in the widgets, not as passed in; on failure
    // the dialog stays open with focus on the Left box.
    if (const Status place = checkBarcodePlace(settings(), m_card); !place) {
        m_notifier.inform(place.error());
        m_edtLeft->setFocus();
        return;
    }
    accept();
}

} // namespace qorid
