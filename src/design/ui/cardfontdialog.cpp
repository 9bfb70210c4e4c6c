/*
 * Builds the font dialog over a preset CardFont: a family combo that also takes typed names, a
 * size box, four style boxes, a clickable colour box and a sample label. Each change to family,
 * size or style, and each chosen colour, rebuilds a CardFont from the widgets through font() and
 * repaints the sample with it. OK accepts only a non-empty family that isFontFamilyAvailable
 * allows. choose() wraps the whole round trip and returns the font, or nothing on Cancel.
 */
#include "design/ui/cardfontdialog.h"

#include "design/cardfonts.h"
#include "design/ui/templatedetailsdialog.h"
#include "frame/notifier.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace qorid {

namespace {

// The three arrays are index-parallel: entry i of each describes the same style box, and every
// loop here runs i from 0 to 3, so all three must keep four entries in the same order.
constexpr FontStyle kStyles[] = {FontStyle::Bold, FontStyle::Italic, FontStyle::Underline, FontStyle::StrikeOut};
constexpr const char *kStyleCaptions[] = {"&Bold", "&Italic", "&Underline", "&Strikeout"};
constexpr const char *kStyleNames[] = {"cbxBold", "cbxItalic", "cbxUnderline", "cbxStrikeOut"};

// The installed families and the Windows names templates use that have a
// stand-in here, sorted without regard to case.
QStringList offeredFamilies()
{
    QStringList families = QFontDatabase::families();
    // Adds each listed name that is not already present, compared ignoring case, if
    // isFontFamilyAvailable accepts it.
    for (const char *name : {"MS Sans Serif", "Tahoma", "Times New Roman", "Courier New", "Arial"}) {
        const QString family = QString::fromLatin1(name);
        if (!families.contains(family, Qt::CaseInsensitive) && isFontFamilyAvailable(family))
            families << family;
    }
    // A case-insensitive sort, so "arial" sits beside "Arial" instead of after every capitalised
    // name.
    std::sort(families.begin(), families.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return families;
}

} // namespace

CardFontDialog::CardFontDialog(const CardFont &preset, Notifier &notifier, QWidget *parent)
    : QDialog(parent), m_notifier(notifier), m_cboFamily(new QComboBox(this)), m_spnSize(new QSpinBox(this)), m_shpColour(new ColourBox(this)),
      m_lblSample(new QLabel(QStringLiteral("AaBbYyZz 0123"), this)), m_cmdOK(new QPushButton(QStringLiteral("&OK"), this)),
      m_cmdCancel(new QPushButton(QStringLiteral("&Cancel"), this))
{
    setObjectName(QStringLiteral("dlgFont"));
    setWindowTitle(QStringLiteral("Font"));
    // The default colour chooser; QColorDialog::getColor returns an invalid colour on cancel,
    // which becomes nullopt. setColourChooser replaces it.
    m_chooseColour = [this](const QColor &current) -> std::optional<QColor> {
        const QColor chosen = QColorDialog::getColor(current, this);
        return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
    };

    m_cboFamily->setObjectName(QStringLiteral("cboFamily"));
    // Editable with NoInsert: a typed name becomes currentText, which font() reads, but it is
    // never added to the list.
    m_cboFamily->setEditable(true);
    m_cboFamily->setInsertPolicy(QComboBox::NoInsert);
    m_cboFamily->addItems(offeredFamilies());
    // On an editable combo, setCurrentText puts the preset name in the edit field even when the
    // list does not hold it.
    m_cboFamily->setCurrentText(preset.family);
    m_spnSize->setObjectName(QStringLiteral("spnSize"));
    m_spnSize->setRange(1, 200);
    // A preset size of zero or less shows 8 points; the box keeps sizes within 1 to 200.
    m_spnSize->setValue(preset.pointSize > 0 ? preset.pointSize : 8);
    m_shpColour->setObjectName(QStringLiteral("shpColour"));
    m_shpColour->setColour(preset.colour);
    m_lblSample->setObjectName(QStringLiteral("lblSample"));
    m_lblSample->setMinimumHeight(48);

    auto *styles = new QHBoxLayout;
    // Each box starts from the preset's flag and repaints the sample when toggled.
    for (int i = 0; i < 4; ++i) {
        m_styles[i] = new QCheckBox(QString::fromLatin1(kStyleCaptions[i]), this);
        m_styles[i]->setObjectName(QString::fromLatin1(kStyleNames[i]));
        m_styles[i]->setChecked(preset.styles.testFlag(kStyles[i]));
        styles->addWidget(m_styles[i]);
        connect(m_styles[i], &QCheckBox::toggled, this, &CardFontDialog::showSample);
    }
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Font"), m_cboFamily);
    form->addRow(QStringLiteral("Si&ze"), m_spnSize);
    form->addRow(QStringLiteral("Style"), styles);
    form->addRow(QStringLiteral("Colour"), m_shpColour);
    form->addRow(QStringLiteral("Sample"), m_lblSample);

    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(m_cboFamily, &QComboBox::currentTextChanged, this, &CardFontDialog::showSample);
    connect(m_spnSize, &QSpinBox::valueChanged, this, &CardFontDialog::showSample);
    connect(m_shpColour, &ColourBox::clicked, this, &CardFontDialog::chooseColour);
    connect(m_cmdOK, &QPushButton::clicked, this, &CardFontDialog::acceptFont);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The sample is painted once here, after every widget holds the preset.
    showSample();
}

// Returns the box for one style flag; a value not in kStyles gives nullptr.
QCheckBox *CardFontDialog::styleBox(FontStyle style) const
{
    for (int i = 0; i < 4; ++i) {
        if (kStyles[i] == style)
            return m_styles[i];
    }
    return nullptr;
}

CardFont CardFontDialog::font() const
{
    CardFont font;
    // The family is trimmed, so a typed " Arial " is read as "Arial", and acceptFont checks that
    // same trimmed name.
    font.family = m_cboFamily->currentText().trimmed();
    font.pointSize = m_spnSize->value();
    font.colour = m_shpColour->colour();
    // Each checked box ORs its flag into the fresh CardFont's styles.
    for (int i = 0; i < 4; ++i) {
        if (m_styles[i]->isChecked())
            font.styles |= kStyles[i];
    }
    return font;
}

void CardFontDialog::showSample()
{
    const CardFont shown = font();
    m_lblSample->setFont(qtFontOf(shown));
    QPalette palette = m_lblSample->palette();
    palette.setColor(QPalette::WindowText, shown.colour.toColor());
    m_lblSample->setPalette(palette);
}

void CardFontDialog::chooseColour()
{
    // The chooser opens on the box's current colour; on cancel the box and the sample stay
    // unchanged.
    if (const std::optional<QColor> chosen = m_chooseColour(m_shpColour->colour().toColor())) {
        m_shpColour->setColour(TemplateColour::fromRgb(*chosen));
        showSample();
    }
}

void CardFontDialog::acceptFont()
{
    const QString family = font().family;
    // An empty name is refused too; fontUnavailableText gets the name either way, and focus goes
    // back to the family box for another try.
    if (family.isEmpty() || !isFontFamilyAvailable(family)) {
        m_notifier.inform(fontUnavailableText(family));
        m_cboFamily->setFocus();
        return;
    }
    accept();
}

std::optional<CardFont> CardFontDialog::choose(QWidget *parent, const CardFont &preset, Notifier &notifier)
{
    CardFontDialog dialog(preset, notifier, parent);
    // The dialog is local and modal; its font is read after exec returns and before the dialog is
    // destroyed.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.font();
}

} // namespace qorid
