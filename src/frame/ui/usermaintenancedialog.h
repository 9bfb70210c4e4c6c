#pragma once
// User maintenance: the users of this product, their passwords, flags,
// security codes and view restrictions, and the card-holders hidden from
// each security code. Administrators only: the logic checks again at every
// change.

#include "frame/usermaintenance.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace qorid {

class Notifier;

class UserMaintenanceDialog : public QDialog {
    Q_OBJECT
public:
    // `viewFields` are the card-holder columns a view restriction may name.
    UserMaintenanceDialog(UserMaintenance &users, Notifier &notifier, const QStringList &viewFields, QWidget *parent = nullptr);

    // Reloads the list and shows the user that was shown before, else the
    // first; false (after telling the operator) when it cannot.
    bool reload();

    QTableWidget *userTable() const { return m_table; }
    QLineEdit *codeEdit() const { return m_code; }
    QCheckBox *administratorBox() const { return m_administrator; }
    // The user's role; the first entry (no role) follows the Administrator box.
    QComboBox *roleBox() const { return m_role; }
    QLineEdit *securityCodeEdit() const { return m_securityCode; }
    QComboBox *viewFieldBox() const { return m_viewField; }
    QLineEdit *viewValueEdit() const { return m_viewValue; }
    QLineEdit *passwordEdit() const { return m_password; }
    QPushButton *newButton() const { return m_new; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *passwordButton() const { return m_setPassword; }
    QPushButton *rolesButton() const { return m_rolesButton; }
    QLineEdit *hiddenStaffEdit() const { return m_hiddenStaff; }
    QListWidget *hiddenList() const { return m_hidden; }
    QPushButton *hideButton() const { return m_hide; }
    QPushButton *unhideButton() const { return m_unhide; }

private:
    QWidget *buildUserPage();
    QWidget *buildHiddenPage();
    void showCurrentUser();
    void showUser(const UserRecord &user);
    void reloadRoles();
    void startNewUser();
    void saveUser();
    void deleteUser();
    void setPassword();
    void openRoles();
    void reloadHidden();
    void hideCardHolder();
    void unhideCardHolder();
    UserRecord editedUser() const;
    bool report(const Status &status);

    UserMaintenance &m_users;
    Notifier &m_notifier;
    bool m_creating = false;
    // The users as listed, row by row.
    std::vector<UserRecord> m_records;
    QTableWidget *m_table;
    QLineEdit *m_code;
    QCheckBox *m_administrator;
    QComboBox *m_role;
    QLineEdit *m_securityCode;
    QComboBox *m_viewField;
    QLineEdit *m_viewValue;
    QLineEdit *m_password;
    QPushButton *m_new;
    QPushButton *m_save;
    QPushButton *m_delete;
    QPushButton *m_setPassword;
    QPushButton *m_rolesButton;
    QComboBox *m_hiddenCode;
    QLineEdit *m_hiddenStaff;
    QListWidget *m_hidden;
    QPushButton *m_hide;
    QPushButton *m_unhide;
};

} // namespace qorid
