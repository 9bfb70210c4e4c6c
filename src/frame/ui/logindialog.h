#pragma once
// The log-in dialogue: user code and password, checked against the users of
// this product in the central database.

#include "frame/login.h"
#include "frame/settings.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QDialogButtonBox;

namespace qorid {

class LoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit LoginDialog(const Settings &settings, QWidget *parent = nullptr);

    // The user, once a log-in has succeeded.
    const std::optional<LoggedInUser> &user() const { return m_user; }
    // Set when the users database could not be reached (the dialogue then
    // closes as rejected).
    const QString &failure() const { return m_failure; }

    QLineEdit *userEdit() const { return m_userEdit; }
    QLineEdit *passwordEdit() const { return m_passwordEdit; }
    QLabel *problemLabel() const { return m_problem; }

private:
    void attemptLogin();
    void holdOff(int milliseconds);

    const Settings &m_settings;
    QLineEdit *m_userEdit;
    QLineEdit *m_passwordEdit;
    QLabel *m_problem;
    QDialogButtonBox *m_buttons;
    LoginThrottle m_throttle;
    std::optional<LoggedInUser> m_user;
    QString m_failure;
};

} // namespace qorid
