/*
 * Modal log-in dialog. OK runs checkLogin with the typed user code and password. A success stores
 * the user and accepts. A refusal clears the password, shows the reason and disables OK for the
 * throttle's delay. Any other error is kept in failure and the dialog rejects.
 */
#include "frame/ui/logindialog.h"

#include "frame/ui/waitcursor.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qorid {

// m_settings is a reference, so the Settings must outlive the dialog; the child widgets are owned
// by the dialog.
LoginDialog::LoginDialog(const Settings &settings, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_userEdit(new QLineEdit(this)), m_passwordEdit(new QLineEdit(this)), m_problem(new QLabel(this)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setWindowTitle(QStringLiteral("QorID - Log in"));
    setObjectName(QStringLiteral("frmLogin"));
    m_userEdit->setObjectName(QStringLiteral("edtUser"));
    m_passwordEdit->setObjectName(QStringLiteral("edtPassword"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_problem->setObjectName(QStringLiteral("lblProblem"));
    m_problem->setStyleSheet(QStringLiteral("color: #b00020"));
    m_problem->setWordWrap(true);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&User code:"), m_userEdit);
    form->addRow(QStringLiteral("&Password:"), m_passwordEdit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_problem);
    layout->addWidget(m_buttons);
    // accepted goes to attemptLogin rather than accept, so OK closes the dialog only after a
    // successful check.
    connect(m_buttons, &QDialogButtonBox::accepted, this, &LoginDialog::attemptLogin);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(360, sizeHint().height());
}

void LoginDialog::attemptLogin()
{
    // The immediately called lambda limits the wait cursor to the check, so it is gone before any
    // message, close or hold-off.
    const auto result = [this] {
        WaitCursor wait;
        return checkLogin(m_settings, m_userEdit->text(), m_passwordEdit->text());
    }();
    if (result) {
        m_throttle.recordSuccess();
        m_user = *result;
        accept();
        return;
    }
    // Only a refusal of the credentials keeps the dialog open for another try.
    if (!isLoginRefusal(result.error())) {
        m_failure = result.error();
        reject();
        return;
    }
    // The refusal is recorded before the delay is read, so the delay already counts this attempt.
    m_throttle.recordRefusal();
    m_passwordEdit->clear();
    m_passwordEdit->setFocus();
    m_problem->setText(result.error());
    holdOff(m_throttle.delayMilliseconds());
}

void LoginDialog::holdOff(int milliseconds)
{
    QPushButton *ok = m_buttons->button(QDialogButtonBox::Ok);
    ok->setEnabled(false);
    // The dialog is the timer's context, so the timer does not fire after the dialog is gone.
    QTimer::singleShot(milliseconds, this, [ok] { ok->setEnabled(true); });
}

} // namespace qorid
