/*
 * Lists every role in a read-only table and makes new roles from a name and the ticked rights
 * through UserMaintenance, which decides whether a role may be added. Each right's list item
 * carries its Right value, tickedRights turns the ticks into a RightSet, and addRole sends that
 * set with the name. On success the form is cleared and the table reloaded. Any refusal or failed
 * read reaches the operator through Notifier::inform.
 */
#include "frame/ui/roledialog.h"

#include "frame/notifier.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qorid {

// users and notifier are held by reference and must outlive the dialog.
RoleDialog::RoleDialog(UserMaintenance &users, Notifier &notifier, QWidget *parent)
    : QDialog(parent), m_users(users), m_notifier(notifier), m_roles(new QTableWidget(0, 2, this)), m_name(new QLineEdit(this)),
      m_rights(new QListWidget(this)), m_add(new QPushButton(QStringLiteral("&Add Role"), this))
{
    setWindowTitle(QStringLiteral("Roles"));
    setObjectName(QStringLiteral("frmRoles"));
    m_roles->setObjectName(QStringLiteral("roleTable"));
    m_name->setObjectName(QStringLiteral("roleName"));
    m_rights->setObjectName(QStringLiteral("roleRights"));
    m_add->setObjectName(QStringLiteral("addRole"));
    m_roles->setHorizontalHeaderLabels({QStringLiteral("Role"), QStringLiteral("Rights")});
    m_roles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_roles->horizontalHeader()->setStretchLastSection(true);
    m_roles->verticalHeader()->hide();
    // Role names are limited to 40 characters while typed.
    m_name->setMaxLength(40);
    for (const Right right : allRights()) {
        auto *item = new QListWidgetItem(rightKey(right), m_rights);
        // The Right is stored as its integer, so tickedRights rebuilds the set from the data and
        // not from the shown key text.
        item->setData(Qt::UserRole, int(right));
        item->setToolTip(rightDescription(right));
        item->setCheckState(Qt::Unchecked);
    }

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("New role &name:"), m_name);
    form->addRow(QStringLiteral("Its &rights:"), m_rights);
    auto *close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close emits rejected, and that is wired to accept, so closing counts as an accepted dialog.
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::accept);
    connect(m_add, &QPushButton::clicked, this, &RoleDialog::addRole);
    auto *right = new QVBoxLayout;
    right->addLayout(form);
    right->addWidget(m_add);
    auto *columns = new QHBoxLayout;
    columns->addWidget(m_roles, 3);
    columns->addLayout(right, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(close);
    resize(820, 420);
}

bool RoleDialog::reload()
{
    const auto roles = m_users.roles();
    if (!roles) {
        m_notifier.inform(roles.error());
        return false;
    }
    // Rows are cleared only after the roles were read, so a failed read leaves the previous rows
    // in place.
    m_roles->setRowCount(0);
    for (const Role &role : *roles) {
        const int row = m_roles->rowCount();
        m_roles->insertRow(row);
        m_roles->setItem(row, 0, new QTableWidgetItem(role.name));
        m_roles->setItem(row, 1, new QTableWidgetItem(role.rightsText()));
    }
    return true;
}

RightSet RoleDialog::tickedRights() const
{
    RightSet rights;
    for (int row = 0; row < m_rights->count(); ++row) {
        const QListWidgetItem *item = m_rights->item(row);
        if (item->checkState() == Qt::Checked)
            rights.set(size_t(item->data(Qt::UserRole).toInt()));
    }
    return rights;
}

void RoleDialog::addRole()
{
    // On refusal the name and ticks are kept, so the operator can correct them.
    if (Status added = m_users.addRole(m_name->text(), tickedRights()); !added) {
        m_notifier.inform(added.error());
        return;
    }
    m_name->clear();
    for (int row = 0; row < m_rights->count(); ++row)
        m_rights->item(row)->setCheckState(Qt::Unchecked);
    // The result of reload is not used; a failure has already been told to the operator by reload.
    reload();
}

} // namespace qorid
