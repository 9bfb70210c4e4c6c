/*
 * Shows a frame's measures in line edits, converts them between inches, millimetres and pixels,
 * and hands them back as whole pixels. m_remembered records the unit the boxes' texts are
 * currently written in. changeUnit converts from that unit to the one the drop-down shows.
 * showPixels must come first: it writes pixel texts, marks pixels as remembered and converts to
 * the drop-down's unit. acceptValues forces the drop-down to pixels and converts again, so that
 * pixels() reads pixel texts.
 */
#include "design/ui/sizedialog.h"

#include "frame/notifier.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace qorid {

SizeDialog::SizeDialog(Notifier &notifier, double pixelsPerInch, QWidget *parent)
    : QDialog(parent), m_notifier(notifier), m_pixelsPerInch(pixelsPerInch), m_cboUnits(new QComboBox(this)),
      m_cmdOK(new QPushButton(QStringLiteral("&OK"), this)), m_cmdCancel(new QPushButton(QStringLiteral("&Cancel"), this))
{
    setObjectName(QStringLiteral("frmChangeSize"));
    setWindowTitle(QStringLiteral("Change Size"));

    m_cboUnits->setObjectName(QStringLiteral("cboUnits"));
    for (const SizeUnit unit : {SizeUnit::Inches, SizeUnit::Millimetres, SizeUnit::Pixels})
        m_cboUnits->addItem(sizeUnitText(unit));
    // This is set before the connection further down, so no conversion runs while the boxes are
    // still empty.
    m_cboUnits->setCurrentIndex(0);

    auto *group = new QGroupBox(QStringLiteral("Template"), this);
    auto *grid = new QGridLayout(group);
    m_edtTop = addBox(grid, 0, QStringLiteral("Top"), QStringLiteral("edtTop"), &m_lblTop);
    m_edtHeight = addBox(grid, 1, QStringLiteral("Height"), QStringLiteral("edtHeight"), nullptr);
    m_edtWidth = addBox(grid, 2, QStringLiteral("Width"), QStringLiteral("edtWidth"), nullptr);
    m_edtLeft = addBox(grid, 3, QStringLiteral("Left"), QStringLiteral("edtLeft"), &m_lblLeft);

    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Please Choose Units:"), this));
    layout->addWidget(m_cboUnits);
    layout->addWidget(new QLabel(QStringLiteral("MM and pixel measurements will be Rounded down to the nearest whole figure"), this));
    layout->addWidget(group);
    layout->addLayout(buttons);

    // Each change of unit converts the boxes. A failed conversion puts the drop-down back under a
    // signal blocker, so this does not fire again.
    connect(m_cboUnits, &QComboBox::currentIndexChanged, this, [this] { changeUnit(); });
    connect(m_cmdOK, &QPushButton::clicked, this, &SizeDialog::acceptValues);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Only Top and Left pass `label`, because their captions must be hidden together with their boxes.
QLineEdit *SizeDialog::addBox(QGridLayout *grid, int row, const QString &caption, const QString &name, QLabel **label)
{
    auto *captionLabel = new QLabel(caption, this);
    auto *box = new QLineEdit(this);
    box->setObjectName(name);
    grid->addWidget(captionLabel, row, 0);
    grid->addWidget(box, row, 1);
    if (label)
        *label = captionLabel;
    // Leaving a box only warns about a bad number; the text stays as typed.
    connect(box, &QLineEdit::editingFinished, this, [this, box] { boxExit(box); });
    return box;
}

QList<QLineEdit *> SizeDialog::visibleBoxes() const
{
    QList<QLineEdit *> boxes;
    for (QLineEdit *box : {m_edtTop, m_edtHeight, m_edtWidth, m_edtLeft}) {
        // isHidden rather than isVisible: before the dialog is shown every box reports not
        // visible, but only the boxes hidden for a size alone report hidden.
        if (!box->isHidden())
            boxes << box;
    }
    return boxes;
}

void SizeDialog::showPixels(const PixelMeasures &pixels, SizeBoxes boxes)
{
    m_edtHeight->setText(QString::number(pixels.height));
    m_edtWidth->setText(QString::number(pixels.width));
    m_edtLeft->setText(QString::number(pixels.left));
    m_edtTop->setText(QString::number(pixels.top));
    // For a size alone, Top and Left are hidden, so changeUnit never converts them and they keep
    // the pixel texts written here.
    const bool position = boxes == SizeBoxes::SizeAndPosition;
    for (QWidget *widget :
         {static_cast<QWidget *>(m_edtTop), static_cast<QWidget *>(m_lblTop), static_cast<QWidget *>(m_edtLeft), static_cast<QWidget *>(m_lblLeft)})
        widget->setHidden(!position);
    // The texts are now pixels, so changeUnit converts them to the drop-down's unit, which is
    // inches on a fresh dialog.
    m_remembered = SizeUnit::Pixels;
    changeUnit();
}

PixelMeasures SizeDialog::pixels() const
{
    // Rounds half away from zero, e.g. "12.5" gives 13; a text that does not parse gives 0.
    const auto whole = [](const QLineEdit *box) { return int(std::lround(parseSizeNumber(box->text()).value_or(0.0))); };
    return {whole(m_edtHeight), whole(m_edtWidth), whole(m_edtLeft), whole(m_edtTop)};
}

bool SizeDialog::changeUnit()
{
    const std::optional<SizeUnit> chosen = sizeUnitFromText(m_cboUnits->currentText());
    // An unknown unit text, or the unit already written, leaves the boxes as they are and counts
    // as success.
    if (!chosen || *chosen == m_remembered)
        return true;
    // Every box is checked before any is converted, so that a bad number
    // leaves all of them in one unit.
    std::vector<double> values;
    for (QLineEdit *box : visibleBoxes()) {
        const std::optional<double> value = parseSizeNumber(box->text());
        if (!value) {
            m_notifier.inform(kConversionError + QStringLiteral("'%1' is not a valid floating point value").arg(box->text()));
            // The list goes back to the unit the boxes are written in.
            const QSignalBlocker blocker(m_cboUnits);
            // Signals are blocked so that resetting the drop-down does not start another
            // conversion.
            m_cboUnits->setCurrentIndex(m_cboUnits->findText(sizeUnitText(m_remembered)));
            return false;
        }
        values.push_back(*value);
    }
    // Visibility does not change between the two loops, so this list matches the checked one index
    // for index and `values` lines up with it.
    const QList<QLineEdit *> boxes = visibleBoxes();
    for (qsizetype i = 0; i < boxes.size(); ++i)
        boxes[i]->setText(convertedSizeText(values[size_t(i)], m_remembered, *chosen, m_pixelsPerInch));
    m_remembered = *chosen;
    return true;
}

void SizeDialog::boxExit(QLineEdit *box)
{
    // Only a warning: the dialog stays open and the text is kept.
    if (!parseSizeNumber(box->text()))
        m_notifier.inform(kInvalidNumber);
}

void SizeDialog::acceptValues()
{
    // A focused visible box with a bad number stops OK before any conversion. Bad numbers in other
    // boxes are caught by changeUnit below.
    if (auto *focused = qobject_cast<QLineEdit *>(focusWidget()); focused && visibleBoxes().contains(focused) && !parseSizeNumber(focused->text())) {
        m_notifier.inform(kInvalidNumber);
        return;
    }
    {
        // Blocked so that the switch to pixels does not convert by itself. The explicit changeUnit
        // call then converts from the remembered unit and reports whether it failed.
        const QSignalBlocker blocker(m_cboUnits);
        m_cboUnits->setCurrentIndex(m_cboUnits->findText(sizeUnitText(SizeUnit::Pixels)));
    }
    // On failure changeUnit has put the drop-down back on the boxes' unit and the dialog stays
    // open.
    if (!changeUnit())
        return;
    accept();
}

} // namespace qorid
