/*
 * Shows a list of units either as exclusive radio buttons or as check boxes. m_buttons is kept
 * parallel to m_units, so chosen can map each checked button back to its unit by index. The
 * constructor fills both vectors in the same loop, and chosen and ask depend on that one-to-one
 * order.
 */
#include "biometrics/ui/unitchoicedialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qorid {

UnitChoiceDialog::UnitChoiceDialog(Form form, std::vector<fpmanager::UnitChoice> units, QWidget *parent) : QDialog(parent), m_units(std::move(units))
{
    setObjectName(QStringLiteral("frmSelectUnit"));
    setWindowTitle(QStringLiteral("Select Unit"));
    auto *group = new QGroupBox(QStringLiteral("Please Select a Unit"), this);
    group->setObjectName(QStringLiteral("grpUnits"));
    auto *groupLayout = new QVBoxLayout(group);
    // The button group is what makes the radio buttons exclusive; the check-box form has no group,
    // so any number can be ticked, and all start ticked.
    auto *exclusive = form == Form::OneUnit ? new QButtonGroup(this) : nullptr;
    for (const fpmanager::UnitChoice &unit : m_units) {
        QAbstractButton *button = nullptr;
        if (exclusive) {
            button = new QRadioButton(unit.name, group);
            exclusive->addButton(button);
        } else {
            button = new QCheckBox(unit.name, group);
            button->setChecked(true);
        }
        // The tooltip shows each unit's address.
        button->setToolTip(unit.address);
        groupLayout->addWidget(button);
        m_buttons.push_back(button);
    }
    // An empty unit list leaves no button to check, so OK then returns an empty list.
    if (exclusive && !m_buttons.empty())
        m_buttons.front()->setChecked(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

std::vector<fpmanager::UnitChoice> UnitChoiceDialog::chosen() const
{
    std::vector<fpmanager::UnitChoice> list;
    for (std::size_t i = 0; i < m_units.size(); ++i) {
        // Relies on m_buttons having exactly one entry per unit, in the same order.
        if (m_buttons[i]->isChecked())
            list.push_back(m_units[i]);
    }
    return list;
}

std::optional<std::vector<fpmanager::UnitChoice>> UnitChoiceDialog::ask(QWidget *parent, Form form, std::vector<fpmanager::UnitChoice> units)
{
    UnitChoiceDialog dialog(form, std::move(units), parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosen();
}

} // namespace qorid
