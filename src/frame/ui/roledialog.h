#pragma once
// The roles of the site, opened from User Maintenance: every role with its
// rights, and a new role made from a name and the rights ticked. The logic
// (UserMaintenance) checks the right to manage users and refuses a taken
// name or an empty set of rights.

#include "frame/usermaintenance.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace qorid {

class Notifier;

class RoleDialog : public QDialog {
    Q_OBJECT
public:
    RoleDialog(UserMaintenance &users, Notifier &notifier, QWidget *parent = nullptr);

    // Lists the roles again; false (after telling the operator) when it cannot.
    bool reload();

    QTableWidget *roleTable() const { return m_roles; }
    QLineEdit *nameEdit() const { return m_name; }
    // One checkable row per right, in the rights' order.
    QListWidget *rightList() const { return m_rights; }
    QPushButton *addButton() const { return m_add; }

private:
    void addRole();
    RightSet tickedRights() const;

    UserMaintenance &m_users;
    Notifier &m_notifier;
    QTableWidget *m_roles;
    QLineEdit *m_name;
    QListWidget *m_rights;
    QPushButton *m_add;
};

} // namespace qorid
