/*
 * Holds the small modal dialogs of the biometric unit screens: unit or terminal details, network
 * settings for a unit, a number picker, a match-quality list and a read-only report. The details
 * and network dialogs override accept to validate first, and they stay open with a message when
 * the check fails. Their message caption is chosen per dialog: the fingerprint-unit forms use
 * kOldCaption and the terminal form uses "QorID".
 */
#include "biometrics/ui/unitdialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace qorid {

namespace {

// Caption of the message boxes raised from the fingerprint-unit details form and the network
// dialog.
const QString kOldCaption = QStringLiteral("Tarvex");

QLineEdit *namedEdit(const char *name, const QString &text, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// Names the buttons cmdOK and cmdCancel so they can be found by object name, and wires them to
// accept and reject. Calls through the pointer to the virtual accept reach a subclass's override,
// so its validation still runs.
QDialogButtonBox *okCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

void informWithCaption(QWidget *parent, const QString &caption, const QString &text) { QMessageBox::information(parent, caption, text); }

// Only Yes counts; No, or closing the box, gives false.
bool askWithCaption(QWidget *parent, const QString &caption, const QString &text)
{
    return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// --- unit details -----------------------------------------------------------------

UnitDetailsDialog::UnitDetailsDialog(Purpose purpose, const QString &address, const QString &port, const QString &name, const QString &messageCaption,
                                     QWidget *parent)
    : QDialog(parent), m_address(namedEdit("edtIPAddress", address, this)), m_port(namedEdit("edtPort", port, this)),
      m_name(namedEdit("edtName", name, this)), m_messageCaption(messageCaption)
{
    // Delegating constructors below build on this one. m_form is kept as a member so the terminal
    // constructor can append its Type and Unit Type rows after this body has run.
    setObjectName(QStringLiteral("frmUnitSetup"));
    setWindowTitle(purpose == Purpose::Add ? QStringLiteral("Add Unit") : QStringLiteral("Edit Unit"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Please enter the details for the biometric unit"), this));
    layout->addWidget(new QLabel(QStringLiteral("This screen will not change any information on the unit"), this));
    m_form = new QFormLayout;
    m_form->addRow(QStringLiteral("IP Address"), m_address);
    m_form->addRow(QStringLiteral("Port"), m_port);
    m_form->addRow(QStringLiteral("Name"), m_name);
    // The lengths of the register's columns.
    m_address->setMaxLength(20);
    m_port->setMaxLength(10);
    m_name->setMaxLength(100);
    layout->addLayout(m_form);
    layout->addWidget(okCancel(this));
}

UnitDetailsDialog::UnitDetailsDialog(Purpose purpose, const fpmanager::UnitDetails &preset, QWidget *parent)
    : UnitDetailsDialog(purpose, preset.address, preset.port, preset.name, kOldCaption, parent)
{
}

UnitDetailsDialog::UnitDetailsDialog(Purpose purpose, const terminals::TerminalDetails &preset, QWidget *parent)
    : UnitDetailsDialog(purpose, preset.address, preset.port, preset.name, QStringLiteral("QorID"), parent)
{
    // m_type and m_unitType exist only in this form. terminalDetails checks them for null, so
    // details taken from the plain unit form come back with an empty type and unit type.
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("cboType"));
    m_type->setEditable(true);
    m_type->addItems({QString(), terminals::kProximityCardType});
    m_type->setCurrentText(preset.type);
    m_type->lineEdit()->setMaxLength(10);
    m_unitType = namedEdit("edtUnitType", preset.unitType, this);
    m_unitType->setMaxLength(50);
    m_form->addRow(QStringLiteral("Type"), m_type);
    m_form->addRow(QStringLiteral("Unit Type"), m_unitType);
}

// Address and port are trimmed; the name is kept as typed.
fpmanager::UnitDetails UnitDetailsDialog::details() const { return {m_address->text().trimmed(), m_port->text().trimmed(), m_name->text()}; }

terminals::TerminalDetails UnitDetailsDialog::terminalDetails() const
{
    return {m_address->text().trimmed(), m_port->text().trimmed(), m_name->text(), m_type ? m_type->currentText().trimmed() : QString(),
            m_unitType ? m_unitType->text() : QString()};
}

void UnitDetailsDialog::accept()
{
    // The device is reached at this address; one it cannot be is no use.
    if (!fpmanager::isValidUnitAddress(m_address->text().trimmed())) {
        // The dialog stays open on a bad address, and the caption depends on which constructor
        // built it.
        informWithCaption(this, m_messageCaption, QStringLiteral("Invalid IP Address"));
        return;
    }
    QDialog::accept();
}

std::optional<fpmanager::UnitDetails> UnitDetailsDialog::ask(QWidget *parent, Purpose purpose, const fpmanager::UnitDetails &preset)
{
    UnitDetailsDialog dialog(purpose, preset, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.details();
}

// Uses the terminal constructor, so the returned details include type and unit type.
std::optional<terminals::TerminalDetails> UnitDetailsDialog::askTerminal(QWidget *parent, Purpose purpose, const terminals::TerminalDetails &preset)
{
    UnitDetailsDialog dialog(purpose, preset, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.terminalDetails();
}

// --- network settings -------------------------------------------------------------

NetworkSettingsDialog::NetworkSettingsDialog(const QString &address, QWidget *parent)
    : QDialog(parent), m_oldAddress(namedEdit("edtOldIP", address, this)), m_newAddress(namedEdit("edtNewIP", address, this)),
      m_updateSubnet(new QCheckBox(QStringLiteral("Update Subnet"), this)), m_subnet(namedEdit("edtSubnet", {}, this)),
      m_updateGateway(new QCheckBox(QStringLiteral("Update Gateway"), this)), m_gateway(namedEdit("edtGateway", {}, this)),
      m_updateMac(new QCheckBox(QStringLiteral("Mac Address"), this)), m_mac(namedEdit("edtMacAddress", {}, this))
{
    // Both address fields start with the given address. The old one is read-only, so change always
    // reports that starting address, and the new one begins equal to it.
    setObjectName(QStringLiteral("frmSetIP"));
    setWindowTitle(QStringLiteral("Set IP Address"));
    m_oldAddress->setReadOnly(true);
    m_updateSubnet->setObjectName(QStringLiteral("cbxSubnet"));
    m_updateGateway->setObjectName(QStringLiteral("cbxGateway"));
    m_updateMac->setObjectName(QStringLiteral("cbxMacAddress"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Old IP Address"), m_oldAddress);
    form->addRow(QStringLiteral("New IP Address"), m_newAddress);
    form->addRow(m_updateSubnet);
    form->addRow(QStringLiteral("New Subnet Mask"), m_subnet);
    form->addRow(m_updateGateway);
    form->addRow(QStringLiteral("New Gateway"), m_gateway);
    form->addRow(m_updateMac);
    form->addRow(QStringLiteral("New Mac Address"), m_mac);
    auto *buttons = new QDialogButtonBox(this);
    // Custom buttons with Accept and Reject roles still emit accepted and rejected, so Change runs
    // the overridden accept.
    auto *change = buttons->addButton(QStringLiteral("Change"), QDialogButtonBox::AcceptRole);
    change->setObjectName(QStringLiteral("cmdChange"));
    auto *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

fpmanager::NetworkChange NetworkSettingsDialog::change() const
{
    fpmanager::NetworkChange change;
    change.oldAddress = m_oldAddress->text().trimmed();
    change.newAddress = m_newAddress->text().trimmed();
    // Subnet, gateway and MAC are set only when their box is ticked; an unticked field keeps
    // NetworkChange's default, whatever was typed.
    if (m_updateSubnet->isChecked())
        change.subnetMask = m_subnet->text().trimmed();
    if (m_updateGateway->isChecked())
        change.gateway = m_gateway->text().trimmed();
    if (m_updateMac->isChecked())
        change.macAddress = m_mac->text().trimmed();
    return change;
}

void NetworkSettingsDialog::accept()
{
    // checkNetworkChange reports a problem as non-empty text; empty text means the change is
    // accepted and the dialog closes.
    if (const QString problem = fpmanager::checkNetworkChange(change()); !problem.isEmpty()) {
        informWithCaption(this, kOldCaption, problem);
        return;
    }
    QDialog::accept();
}

// --- number and match choices ---------------------------------------------------------

NumberChoiceDialog::NumberChoiceDialog(const QString &caption, const QString &prompt, int preset, int maximum, QWidget *parent)
    : QDialog(parent), m_number(new QSpinBox(this))
{
    setObjectName(QStringLiteral("frmSelectNumber"));
    setWindowTitle(caption);
    m_number->setObjectName(QStringLiteral("edtNumber"));
    // The range keeps the entry to four (or two) characters.
    m_number->setRange(1, maximum);
    // QSpinBox clamps a preset outside 1..maximum to the nearest bound; e.g. preset 0 shows 1.
    m_number->setValue(preset);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(prompt, this));
    layout->addWidget(m_number);
    layout->addWidget(okCancel(this));
}

int NumberChoiceDialog::value() const { return m_number->value(); }

std::optional<int> NumberChoiceDialog::ask(QWidget *parent, const QString &caption, const QString &prompt, int preset, int maximum)
{
    NumberChoiceDialog dialog(caption, prompt, preset, maximum, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.value();
}

MatchQualityDialog::MatchQualityDialog(QWidget *parent) : QDialog(parent), m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("frmSelectMatch"));
    setWindowTitle(QStringLiteral("Select Match Quality"));
    m_list->setObjectName(QStringLiteral("lstMatch"));
    // Rows follow the order of kMatchQualities, and the row index is what quality returns.
    m_list->addItems(fpmanager::kMatchQualities);
    // Preselecting row 0 means pressing OK without a click returns 0.
    m_list->setCurrentRow(0);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Please select a Match Quality"), this));
    layout->addWidget(m_list);
    layout->addWidget(okCancel(this));
}

// currentRow is -1 when no row is current; max turns that into 0.
int MatchQualityDialog::quality() const { return std::max(0, m_list->currentRow()); }

std::optional<int> MatchQualityDialog::ask(QWidget *parent)
{
    MatchQualityDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.quality();
}

// --- the unit report ----------------------------------------------------------------

UnitReportDialog::UnitReportDialog(const QStringList &lines, QWidget *parent) : QDialog(parent), m_report(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("frmUnitReport"));
    setWindowTitle(QStringLiteral("Display Unit Report"));
    m_report->setObjectName(QStringLiteral("memReport"));
    m_report->setReadOnly(true);
    // The lines are joined with newlines into one read-only text.
    m_report->setPlainText(lines.join(QLatin1Char('\n')));
    auto *exit = new QPushButton(QStringLiteral("Exit"), this);
    exit->setObjectName(QStringLiteral("cmdExit"));
    // Exit closes through accept, so exec returns Accepted.
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_report);
    layout->addWidget(exit, 0, Qt::AlignRight);
    resize(420, 460);
}

} // namespace qorid
