/*
 * Builds the modal Add/Edit Unit form for a terminal, prefilled from a TerminalDetails preset.
 * Edited details are handed back only after the dialog is accepted with an address that passes
 * isValidUnitAddress. ask is the usual entry: it constructs the dialog, runs it and returns
 * nothing on cancel. The Type box is editable and offers an empty entry and the proximity-card
 * type, so any other type of up to 10 characters can also be typed in.
 */
#include "biometrics/ui/terminaldetailsdialog.h"

#include "biometrics/fpmanager/unitregistry.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

namespace qorid {

namespace {

QLineEdit *namedEdit(const QString &name, const QString &text, int maxLength, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    return edit;
}

} // namespace

TerminalDetailsDialog::TerminalDetailsDialog(Purpose purpose, const terminals::TerminalDetails &preset, QWidget *parent)
    : QDialog(parent), m_address(namedEdit(QStringLiteral("edtIPAddress"), preset.address, 20, this)),
      m_port(namedEdit(QStringLiteral("edtPort"), preset.port, 10, this)), m_name(namedEdit(QStringLiteral("edtName"), preset.name, 100, this)),
      m_type(new QComboBox(this)), m_unitType(namedEdit(QStringLiteral("edtUnitType"), preset.unitType, 50, this))
{
    setObjectName(QStringLiteral("frmUnitSetup"));
    setWindowTitle(purpose == Purpose::Add ? QStringLiteral("Add Unit") : QStringLiteral("Edit Unit"));
    m_type->setObjectName(QStringLiteral("cboType"));
    m_type->setEditable(true);
    m_type->addItems({QString(), terminals::kProximityCardType});
    // On an editable box, setCurrentText puts the preset type in the edit field even when it is
    // not one of the two items.
    m_type->setCurrentText(preset.type);
    m_type->lineEdit()->setMaxLength(10);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Please enter the details for the biometric unit"), this));
    layout->addWidget(new QLabel(QStringLiteral("This screen will not change any information on the unit"), this));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("IP Address"), m_address);
    form->addRow(QStringLiteral("Port"), m_port);
    form->addRow(QStringLiteral("Name"), m_name);
    form->addRow(QStringLiteral("Type"), m_type);
    form->addRow(QStringLiteral("Unit Type"), m_unitType);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

terminals::TerminalDetails TerminalDetailsDialog::details() const
{
    // Address, port and type are trimmed, while name and unit type keep their spaces; the values
    // follow the field order of TerminalDetails.
    return {m_address->text().trimmed(), m_port->text().trimmed(), m_name->text(), m_type->currentText().trimmed(), m_unitType->text()};
}

void TerminalDetailsDialog::accept()
{
    // The terminal is reached at this address; one it cannot be is no use.
    if (!fpmanager::isValidUnitAddress(m_address->text().trimmed())) {
        // Returning without calling the base accept keeps the dialog open, so the address can be
        // corrected.
        QMessageBox::information(this, QStringLiteral("QorID"), QStringLiteral("Invalid IP Address"));
        return;
    }
    QDialog::accept();
}

std::optional<terminals::TerminalDetails> TerminalDetailsDialog::ask(QWidget *parent, Purpose purpose, const terminals::TerminalDetails &preset)
{
    TerminalDetailsDialog dialog(purpose, preset, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.details();
}

} // namespace qorid
