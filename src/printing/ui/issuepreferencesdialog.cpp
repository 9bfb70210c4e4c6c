/*
 * Edits one template's issue settings. The constructor creates every widget with the dialog as
 * parent, lays them into an "Issue" and an "Expiry" group, and only then calls loadPreferences,
 * which fills them from readIssueSettings for m_idName and m_today. OK goes to acceptValues, which
 * reads each widget back into a new IssueSettings and hands it to writeIssueSettings. The dialog
 * is accepted only when that write succeeds; Cancel rejects and writes nothing.
 */
#include "printing/ui/issuepreferencesdialog.h"

#include "frame/notifier.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace qorid {

namespace {

// Both date fields come from here, so the issue and expiry dates share one day/month/year display
// and a calendar popup; the object name lets the two be found by name.
QDateEdit *datePicker(QWidget *parent, const QString &name)
{
    auto *picker = new QDateEdit(parent);
    picker->setObjectName(name);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return picker;
}

} // namespace

IssuePreferencesDialog::IssuePreferencesDialog(Settings settings, Notifier &notifier, QString idName, QDate today, QWidget *parent)
    : QDialog(parent), m_settings(std::move(settings)), m_notifier(notifier), m_idName(std::move(idName)), m_today(today),
      m_edtIssueFormat(new QLineEdit(this)), m_edtExpireFormat(new QLineEdit(this)), m_spnExpires(new QSpinBox(this)),
      m_cboUnits(new QComboBox(this)), m_spnIssueNo(new QSpinBox(this)),
      m_rbIssueToday(new QRadioButton(QStringLiteral("Issue Card Dated Today"), this)),
      m_rbIssueDated(new QRadioButton(QStringLiteral("Issue Card Dated"), this)),
      m_rbExpireAfter(new QRadioButton(QStringLiteral("Expire Card After"), this)),
      m_rbExpireOn(new QRadioButton(QStringLiteral("Expire Card On"), this)), m_dtpExpire(datePicker(this, QStringLiteral("dtpExpire"))),
      m_dtpIssue(datePicker(this, QStringLiteral("dtpIssue"))), m_cmdOK(new QPushButton(QStringLiteral("&OK"), this)),
      m_cmdCancel(new QPushButton(QStringLiteral("&Cancel"), this))
{
    setObjectName(QStringLiteral("frmIssuePref"));
    setWindowTitle(QStringLiteral("Issue Preferences"));
    m_edtIssueFormat->setObjectName(QStringLiteral("edtIssueFormat"));
    m_edtExpireFormat->setObjectName(QStringLiteral("edtExpireFormat"));
    m_spnExpires->setObjectName(QStringLiteral("spnExpires"));
    // QSpinBox clamps to its range, so a stored period of 0 shows as 1, and OK then writes 1.
    m_spnExpires->setRange(1, 10000);
    m_cboUnits->setObjectName(QStringLiteral("cboUnits"));
    // The item order is a contract: loadPreferences uses int(unit) as the index, and acceptValues
    // maps index 0 to Days and any other index to Months.
    m_cboUnits->addItems({QStringLiteral("Days"), QStringLiteral("Months")});
    m_spnIssueNo->setObjectName(QStringLiteral("spnIssueNo"));
    // The full int range lets any stored last issue number show without being clamped, negative
    // ones included.
    m_spnIssueNo->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    // The two pairs of choices exclude each other within their pair only.
    auto *issueChoice = new QButtonGroup(this);
    issueChoice->addButton(m_rbIssueToday);
    issueChoice->addButton(m_rbIssueDated);
    auto *expiryChoice = new QButtonGroup(this);
    expiryChoice->addButton(m_rbExpireAfter);
    expiryChoice->addButton(m_rbExpireOn);

    auto *issue = new QGroupBox(QStringLiteral("Issue"), this);
    auto *issueForm = new QFormLayout(issue);
    issueForm->addRow(QStringLiteral("Issue Date Format"), m_edtIssueFormat);
    issueForm->addRow(m_rbIssueToday);
    // The issue date picker stays editable whichever issue choice is checked, and acceptValues
    // writes its date either way.
    issueForm->addRow(m_rbIssueDated, m_dtpIssue);
    issueForm->addRow(QStringLiteral("Last Issue No."), m_spnIssueNo);

    auto *expiry = new QGroupBox(QStringLiteral("Expiry"), this);
    auto *expiryForm = new QFormLayout(expiry);
    expiryForm->addRow(QStringLiteral("Expires Date Format"), m_edtExpireFormat);
    auto *period = new QHBoxLayout;
    period->addWidget(m_spnExpires);
    period->addWidget(m_cboUnits);
    expiryForm->addRow(m_rbExpireAfter, period);
    // As with the issue date, the expiry date is kept and written even when "Expire Card After" is
    // chosen.
    expiryForm->addRow(m_rbExpireOn, m_dtpExpire);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(issue);
    layout->addWidget(expiry);
    layout->addLayout(buttons);

    // OK is not wired to accept directly, so the dialog closes only after acceptValues has written
    // the settings.
    connect(m_cmdOK, &QPushButton::clicked, this, &IssuePreferencesDialog::acceptValues);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Loading comes last so that the ranges and the unit items already exist when values are set
    // into them.
    loadPreferences();
}

void IssuePreferencesDialog::loadPreferences()
{
    // m_today comes from the constructor and defaults to the current date; passing a fixed day
    // makes the loaded values repeatable.
    const IssueSettings values = readIssueSettings(m_settings, m_idName, m_today);
    m_edtIssueFormat->setText(values.issueFormat);
    m_edtExpireFormat->setText(values.expireFormat);
    m_spnExpires->setValue(values.expires);
    // Days must be index 0 and Months index 1 for this cast to pick the right item.
    m_cboUnits->setCurrentIndex(int(values.unit));
    m_spnIssueNo->setValue(values.issueNo);
    m_rbIssueToday->setChecked(values.issueDatedToday);
    m_rbIssueDated->setChecked(!values.issueDatedToday);
    m_rbExpireAfter->setChecked(values.expiryComputed);
    m_rbExpireOn->setChecked(!values.expiryComputed);
    m_dtpExpire->setDate(values.expireDate);
    m_dtpIssue->setDate(values.issueDate);
}

void IssuePreferencesDialog::acceptValues()
{
    // Each field that loadPreferences shows is read back from its widget here.
    IssueSettings values;
    values.issueFormat = m_edtIssueFormat->text();
    values.expireFormat = m_edtExpireFormat->text();
    values.expires = m_spnExpires->value();
    values.issueNo = m_spnIssueNo->value();
    // The combo always holds two items, so the index is 0 or 1.
    values.unit = m_cboUnits->currentIndex() == 0 ? ExpiryUnit::Days : ExpiryUnit::Months;
    values.issueDatedToday = m_rbIssueToday->isChecked();
    values.expiryComputed = m_rbExpireAfter->isChecked();
    values.expireDate = m_dtpExpire->date();
    values.issueDate = m_dtpIssue->date();
    // On failure the dialog stays open with the operator's edits intact so the save can be
    // retried.
    if (Status written = writeIssueSettings(m_settings, m_idName, values); !written) {
        m_notifier.inform(written.error());
        return;
    }
    accept();
}

} // namespace qorid
