#pragma once
// The size dialog ("Change Size"): a frame's or the template's measures in
// inches, millimetres or pixels, typed in any of them and handed back as
// whole pixels.

#include "design/sizeunits.h"

#include <QDialog>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qorid {

class Notifier;

// Pixel measures of a frame; `left` and `top` are unused for a size alone.
struct PixelMeasures {
    int height = 0;
    int width = 0;
    int left = 0;
    int top = 0;
};

enum class SizeBoxes {
    SizeOnly,
    SizeAndPosition
};

inline const QString kInvalidNumber = QStringLiteral("You have entered an invalid Number!");
inline const QString kConversionError = QStringLiteral("An Error has Occured while corverting ");

class SizeDialog : public QDialog {
    Q_OBJECT
public:
    SizeDialog(Notifier &notifier, double pixelsPerInch, QWidget *parent = nullptr);

    // Writes the pixel values into the boxes, hides "Top" and "Left" for a
    // size alone, and converts them to the chosen unit (inches when opened).
    void showPixels(const PixelMeasures &pixels, SizeBoxes boxes);
    // After OK: the boxes' whole pixel values.
    PixelMeasures pixels() const;

    SizeUnit rememberedUnit() const { return m_remembered; }
    // Converts every visible box from the remembered unit to the chosen one;
    // false (after telling the operator) when a box holds no number.
    bool changeUnit();

    QComboBox *cboUnits() const { return m_cboUnits; }
    QLineEdit *edtTop() const { return m_edtTop; }
    QLineEdit *edtHeight() const { return m_edtHeight; }
    QLineEdit *edtWidth() const { return m_edtWidth; }
    QLineEdit *edtLeft() const { return m_edtLeft; }
    QPushButton *cmdOK() const { return m_cmdOK; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }

    void acceptValues();

private:
    QLineEdit *addBox(QGridLayout *grid, int row, const QString &caption, const QString &name, QLabel **label);
    QList<QLineEdit *> visibleBoxes() const;
    void boxExit(QLineEdit *box);

    Notifier &m_notifier;
    double m_pixelsPerInch;
    SizeUnit m_remembered = SizeUnit::Inches;
    QComboBox *m_cboUnits;
    QLineEdit *m_edtTop = nullptr;
    QLineEdit *m_edtHeight = nullptr;
    QLineEdit *m_edtWidth = nullptr;
    QLineEdit *m_edtLeft = nullptr;
    QLabel *m_lblTop = nullptr;
    QLabel *m_lblLeft = nullptr;
    QPushButton *m_cmdOK;
    QPushButton *m_cmdCancel;
};

} // namespace qorid
