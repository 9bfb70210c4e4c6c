#pragma once
// The font dialog of the card designer: a font's name, size, styles and
// colour, as templates store them. A name this computer cannot draw is
// refused, so that a label never silently takes another face.

#include "design/cardmodel.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace qorid {

class ColourBox;
class Notifier;

class CardFontDialog : public QDialog {
    Q_OBJECT
public:
    CardFontDialog(const CardFont &preset, Notifier &notifier, QWidget *parent = nullptr);

    CardFont font() const;

    // The dialog over `preset`; the chosen font, or nothing on Cancel.
    static std::optional<CardFont> choose(QWidget *parent, const CardFont &preset, Notifier &notifier);

    QComboBox *cboFamily() const { return m_cboFamily; }
    QSpinBox *spnSize() const { return m_spnSize; }
    QCheckBox *styleBox(FontStyle style) const;
    ColourBox *shpColour() const { return m_shpColour; }
    QPushButton *cmdOK() const { return m_cmdOK; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }

    // OK: refuses a font name that is empty or not installed.
    void acceptFont();
    // The colour dialog of the colour box; nullopt when cancelled.
    using ColourChooser = std::function<std::optional<QColor>(const QColor &current)>;
    void setColourChooser(ColourChooser chooser) { m_chooseColour = std::move(chooser); }

private:
    void showSample();
    void chooseColour();

    Notifier &m_notifier;
    ColourChooser m_chooseColour;
    QComboBox *m_cboFamily;
    QSpinBox *m_spnSize;
    QCheckBox *m_styles[4] = {};
    ColourBox *m_shpColour;
    QLabel *m_lblSample;
    QPushButton *m_cmdOK;
    QPushButton *m_cmdCancel;
};

} // namespace qorid
