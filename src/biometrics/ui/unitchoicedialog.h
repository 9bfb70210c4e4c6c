#pragma once
// "Select Unit": the active units by name, each carrying its address. The
// several-units form has a ticked check box per unit; the one-unit form
// radio buttons with the first chosen.

#include "biometrics/fpmanager/fingerprinttransfer.h"

#include <QDialog>

#include <vector>

class QAbstractButton;

namespace qorid {

class UnitChoiceDialog : public QDialog {
    Q_OBJECT

public:
    enum class Form {
        SeveralUnits,
        OneUnit
    };

    UnitChoiceDialog(Form form, std::vector<fpmanager::UnitChoice> units, QWidget *parent = nullptr);

    // The ticked (or chosen) units, in the order offered.
    std::vector<fpmanager::UnitChoice> chosen() const;
    const std::vector<QAbstractButton *> &choiceButtons() const { return m_buttons; }

    // Nothing when the operator cancelled.
    static std::optional<std::vector<fpmanager::UnitChoice>> ask(QWidget *parent, Form form, std::vector<fpmanager::UnitChoice> units);

private:
    std::vector<fpmanager::UnitChoice> m_units;
    std::vector<QAbstractButton *> m_buttons;
};

} // namespace qorid
