#pragma once
// The "Issue Preferences" dialog of a template: the formats of the issue and
// expiry dates, how both are worked out, and the last issue number. OK
// writes every setting to "wissue.ini"; Cancel writes nothing.

#include "frame/settings.h"
#include "printing/issuenumbers.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace qorid {

class Notifier;

class IssuePreferencesDialog : public QDialog {
    Q_OBJECT
public:
    IssuePreferencesDialog(Settings settings, Notifier &notifier, QString idName, QDate today = QDate::currentDate(), QWidget *parent = nullptr);

    QLineEdit *edtIssueFormat() const { return m_edtIssueFormat; }
    QLineEdit *edtExpireFormat() const { return m_edtExpireFormat; }
    QSpinBox *spnExpires() const { return m_spnExpires; }
    QComboBox *cboUnits() const { return m_cboUnits; }
    QSpinBox *spnIssueNo() const { return m_spnIssueNo; }
    QRadioButton *rbIssueToday() const { return m_rbIssueToday; }
    QRadioButton *rbIssueDated() const { return m_rbIssueDated; }
    QRadioButton *rbExpireAfter() const { return m_rbExpireAfter; }
    QRadioButton *rbExpireOn() const { return m_rbExpireOn; }
    QDateEdit *dtpExpire() const { return m_dtpExpire; }
    QDateEdit *dtpIssue() const { return m_dtpIssue; }
    QPushButton *cmdOK() const { return m_cmdOK; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }

    // Writes the settings and closes; a file that cannot be written is
    // reported and the dialog stays open.
    void acceptValues();

private:
    void loadPreferences();

    Settings m_settings;
    Notifier &m_notifier;
    QString m_idName;
    QDate m_today;
    QLineEdit *m_edtIssueFormat;
    QLineEdit *m_edtExpireFormat;
    QSpinBox *m_spnExpires;
    QComboBox *m_cboUnits;
    QSpinBox *m_spnIssueNo;
    QRadioButton *m_rbIssueToday;
    QRadioButton *m_rbIssueDated;
    QRadioButton *m_rbExpireAfter;
    QRadioButton *m_rbExpireOn;
    QDateEdit *m_dtpExpire;
    QDateEdit *m_dtpIssue;
    QPushButton *m_cmdOK;
    QPushButton *m_cmdCancel;
};

} // namespace qorid
