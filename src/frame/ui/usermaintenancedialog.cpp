/*
 * Shows the users of this product in a read-only table beside an editing form, and on a second tab
 * the card-holders hidden from a chosen security code. Every read and change goes through
 * UserMaintenance, and every failure reaches the operator through Notifier. m_records holds the
 * users in table order, so table row n is m_records[n]. The form shows the current row unless
 * m_creating marks it as a new, unsaved user. The constructor loads nothing, so the table stays
 * empty until reload rebuilds the records, roles, rows and security-code choices; each successful
 * change then calls reload or reloadHidden so the screen matches the database.
 */
#include "frame/ui/usermaintenancedialog.h"

#include "frame/notifier.h"
#include "frame/ui/roledialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace qorid {

// Every widget is created with this dialog as parent, so Qt deletes them together with it; the
// layouts built later only place them.
UserMaintenanceDialog::UserMaintenanceDialog(UserMaintenance &users, Notifier &notifier, const QStringList &viewFields, QWidget *parent)
    : QDialog(parent), m_users(users), m_notifier(notifier), m_table(new QTableWidget(0, 3, this)), m_code(new QLineEdit(this)),
      m_administrator(new QCheckBox(QStringLiteral("&Administrator"), this)), m_role(new QComboBox(this)), m_securityCode(new QLineEdit(this)),
      m_viewField(new QComboBox(this)), m_viewValue(new QLineEdit(this)), m_password(new QLineEdit(this)),
      m_new(new QPushButton(QStringLiteral("&New"), this)), m_save(new QPushButton(QStringLiteral("&Save"), this)),
      m_delete(new QPushButton(QStringLiteral("&Delete"), this)), m_setPassword(new QPushButton(QStringLiteral("Set &Password"), this)),
      m_rolesButton(new QPushButton(QStringLiteral("&Roles..."), this)), m_hiddenCode(new QComboBox(this)), m_hiddenStaff(new QLineEdit(this)),
      m_hidden(new QListWidget(this)), m_hide(new QPushButton(QStringLiteral("&Hide"), this)),
      m_unhide(new QPushButton(QStringLiteral("&Show again"), this))
{
    setWindowTitle(QStringLiteral("User Maintenance"));
    setObjectName(QStringLiteral("frmUserMaintenance"));
    // 20 is the same limit UserMaintenance's checkCode enforces through kMaxCodeLength.
    m_code->setMaxLength(20);
    m_role->setObjectName(QStringLiteral("roleBox"));
    m_password->setEchoMode(QLineEdit::Password);
    // The blank first entry stands for no view restriction; startNewUser selects it as index 0.
    m_viewField->addItem(QString());
    m_viewField->addItems(viewFields);

    auto *tabs = new QTabWidget(this);
    tabs->addTab(buildUserPage(), QStringLiteral("Users"));
    tabs->addTab(buildHiddenPage(), QStringLiteral("Hidden card-holders"));
    auto *close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The button box's Close emits rejected, which is routed to accept, so leaving through that
    // button ends the dialog as accepted.
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(close);
    resize(760, 440);
}

QWidget *UserMaintenanceDialog::buildUserPage()
{
    auto *page = new QWidget(this);
    m_table->setHorizontalHeaderLabels({QStringLiteral("User code"), QStringLiteral("Administrator"), QStringLiteral("Security code")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // The table only displays users; edits go through the form, and Save writes them.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    // Moving to another row shows that user's fields; reload and startNewUser block this signal
    // while they move the current cell themselves.
    connect(m_table, &QTableWidget::currentCellChanged, this, &UserMaintenanceDialog::showCurrentUser);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("User &code:"), m_code);
    form->addRow(QString(), m_administrator);
    form->addRow(QStringLiteral("&Role:"), m_role);
    form->addRow(QStringLiteral("Se&curity code:"), m_securityCode);
    form->addRow(QStringLiteral("&View restricted to field:"), m_viewField);
    form->addRow(QStringLiteral("... having the &value:"), m_viewValue);
    form->addRow(QStringLiteral("Pass&word:"), m_password);
    auto *buttons = new QHBoxLayout;
    m_rolesButton->setObjectName(QStringLiteral("rolesButton"));
    for (QPushButton *button : {m_new, m_save, m_delete, m_setPassword, m_rolesButton})
        buttons->addWidget(button);
    auto *right = new QVBoxLayout;
    right->addLayout(form);
    right->addLayout(buttons);
    right->addStretch();
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(m_table, 1);
    layout->addLayout(right, 1);

    connect(m_new, &QPushButton::clicked, this, &UserMaintenanceDialog::startNewUser);
    connect(m_save, &QPushButton::clicked, this, &UserMaintenanceDialog::saveUser);
    connect(m_delete, &QPushButton::clicked, this, &UserMaintenanceDialog::deleteUser);
    connect(m_setPassword, &QPushButton::clicked, this, &UserMaintenanceDialog::setPassword);
    connect(m_rolesButton, &QPushButton::clicked, this, &UserMaintenanceDialog::openRoles);
    return page;
}

QWidget *UserMaintenanceDialog::buildHiddenPage()
{
    auto *page = new QWidget(this);
    // Editable so that a security code no listed user has yet can be typed; each change of its
    // text, typed or chosen, reloads the list through the connection below.
    m_hiddenCode->setEditable(true);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Security code:"), m_hiddenCode);
    form->addRow(QStringLiteral("Staff number:"), m_hiddenStaff);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_hide);
    buttons->addWidget(m_unhide);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Card-holders that users with this security code do not see:"), page));
    layout->addLayout(form);
    layout->addWidget(m_hidden);
    layout->addLayout(buttons);
    connect(m_hiddenCode, &QComboBox::currentTextChanged, this, &UserMaintenanceDialog::reloadHidden);
    connect(m_hide, &QPushButton::clicked, this, &UserMaintenanceDialog::hideCardHolder);
    connect(m_unhide, &QPushButton::clicked, this, &UserMaintenanceDialog::unhideCardHolder);
    return page;
}

bool UserMaintenanceDialog::report(const Status &status)
{
    // Tells the operator about a failure and returns whether the call succeeded, so callers act
    // only inside if (report(...)).
    if (!status)
        m_notifier.inform(status.error());
    return status.ok();
}

bool UserMaintenanceDialog::reload()
{
    auto list = m_users.users();
    if (!list) {
        m_notifier.inform(list.error());
        return false;
    }
    // Captured before m_records and the fields are replaced, so the same user can be shown again;
    // while a new user is being typed no code is sought and the first row is shown. saveUser
    // clears m_creating before calling reload, so after it adds "ann" shownCode is "ann" and her
    // new row becomes current.
    const QString shownCode = m_creating ? QString() : m_code->text().trimmed();
    // Runs before showUser so the role box already holds the current roles; clearing it also drops
    // any role added earlier for a user whose role no longer exists.
    reloadRoles();
    m_records = std::move(list).value();
    int shownRow = m_records.empty() ? -1 : 0;
    QStringList codes;
    {
        // Blocked so that showCurrentUser does not run on a half-built table; the chosen user is
        // shown explicitly below.
        const QSignalBlocker blocker(m_table);
        m_table->setRowCount(0);
        for (const UserRecord &user : m_records) {
            const int row = m_table->rowCount();
            m_table->insertRow(row);
            m_table->setItem(row, 0, new QTableWidgetItem(user.code));
            m_table->setItem(row, 1, new QTableWidgetItem(user.administrator ? QStringLiteral("Yes") : QStringLiteral("No")));
            m_table->setItem(row, 2, new QTableWidgetItem(user.securityCode));
            if (user.code == shownCode)
                shownRow = row;
            // Collects each non-empty security code once, in table order: codes A, empty, A, B
            // give the list A, B.
            if (!user.securityCode.isEmpty() && !codes.contains(user.securityCode))
                codes << user.securityCode;
        }
        m_table->setCurrentCell(shownRow, 0);
    }
    // The current row is the one whose fields are shown (and saved).
    if (shownRow >= 0)
        showUser(m_records[static_cast<size_t>(shownRow)]);
    else
        startNewUser();

    const QString currentCode = m_hiddenCode->currentText();
    {
        const QSignalBlocker codeBlocker(m_hiddenCode);
        m_hiddenCode->clear();
        m_hiddenCode->addItems(codes);
        // Keeps the code the operator was looking at, even one no user has; when there is none it
        // takes the first collected code, and codes.value(0) yields an empty string if the list is
        // empty.
        m_hiddenCode->setCurrentText(currentCode.isEmpty() ? codes.value(0) : currentCode);
    }
    // Called directly because the signal from m_hiddenCode was blocked while its entries were
    // replaced.
    reloadHidden();
    return true;
}

void UserMaintenanceDialog::reloadRoles()
{
    const auto roles = m_users.roles();
    if (!roles) {
        m_notifier.inform(roles.error());
        // On failure the box keeps its previous entries.
        return;
    }
    m_role->clear();
    // Its data is an empty string, so choosing it saves no role; each role's name serves as both
    // its text and its data.
    m_role->addItem(QStringLiteral("(Administrator or Operator, by the box above)"), QString());
    for (const Role &role : *roles)
        m_role->addItem(role.name, role.name);
}

void UserMaintenanceDialog::showCurrentUser()
{
    const int row = m_table->currentRow();
    // The current row can be -1, for an empty table, or lie outside m_records; either case is
    // ignored.
    if (row < 0 || static_cast<size_t>(row) >= m_records.size())
        return;
    showUser(m_records[static_cast<size_t>(row)]);
}

void UserMaintenanceDialog::showUser(const UserRecord &user)
{
    m_creating = false;
    m_code->setText(user.code);
    // An existing user's code is the key the updates match on, so it cannot be edited.
    m_code->setReadOnly(true);
    m_administrator->setChecked(user.administrator);
    // MatchFixedString compares without regard to case, so a stored role "operator" selects an
    // entry "Operator".
    const int roleIndex = m_role->findData(user.role, Qt::UserRole, Qt::MatchFixedString);
    if (roleIndex < 0 && !user.role.isEmpty())
        m_role->addItem(user.role, user.role); // a role that no longer exists: shown as stored
    // After a stale role has been appended, the exact lookup finds that new entry.
    m_role->setCurrentIndex(roleIndex < 0 ? m_role->findData(user.role) : roleIndex);
    m_securityCode->setText(user.securityCode);
    m_viewField->setCurrentText(user.restrictViewField);
    m_viewValue->setText(user.restrictViewValue);
    // The password field is only input, for Save on a new user or for Set Password; it never shows
    // a stored value.
    m_password->clear();
}

void UserMaintenanceDialog::startNewUser()
{
    {
        // No row stays current: the fields belong to the new user alone,
        // and leaving the row must not show it again.
        const QSignalBlocker blocker(m_table);
        m_table->setCurrentCell(-1, -1);
        m_table->clearSelection();
    }
    m_creating = true;
    m_code->setReadOnly(false);
    m_code->clear();
    m_administrator->setChecked(false);
    // Index 0 is the no-role entry here, and in the view-field box below it is the blank,
    // unrestricted entry.
    m_role->setCurrentIndex(0);
    m_securityCode->clear();
    m_viewField->setCurrentIndex(0);
    m_viewValue->clear();
    m_password->clear();
    m_code->setFocus();
}

UserRecord UserMaintenanceDialog::editedUser() const
{
    // The braced values follow UserRecord's member order, as in UserMaintenance::users. The role
    // is taken from the item data, so the first entry yields an empty string. The code and
    // security code are trimmed; the view value is not.
    return {m_code->text().trimmed(),   m_administrator->isChecked(), m_securityCode->text().trimmed(),
            m_viewField->currentText(), m_viewValue->text(),          m_role->currentData().toString()};
}

void UserMaintenanceDialog::saveUser()
{
    const UserRecord user = editedUser();
    // A new user is stored with the typed password; an existing one is updated, which leaves the
    // role and password untouched.
    Status status = m_creating ? m_users.addUser(user, m_password->text()) : m_users.updateUser(user);
    // The role is written by a separate setRole call, only after the update has succeeded and only
    // when the role differs from the one loaded into m_records.
    if (status && !m_creating) {
        const auto shown = std::find_if(m_records.begin(), m_records.end(), [&](const UserRecord &r) { return r.code == user.code; });
        if (shown != m_records.end() && shown->role != user.role)
            status = m_users.setRole(user.code, user.role);
    }
    // Cleared whether or not the save succeeded; on failure the other fields stay for correction
    // and m_creating keeps its value.
    m_password->clear();
    if (report(status)) {
        m_creating = false;
        m_code->setReadOnly(true);
        reload();
    }
}

void UserMaintenanceDialog::openRoles()
{
    RoleDialog dialog(m_users, m_notifier, this);
    // If the role dialog cannot load, it is not shown and this dialog is not reloaded.
    if (!dialog.reload())
        return;
    dialog.exec();
    // A new role is offered at once; the user shown stays shown.
    reload();
}

void UserMaintenanceDialog::deleteUser()
{
    const QString code = m_code->text().trimmed();
    // While m_creating is set, the code field holds a user not yet saved, so there is nothing to
    // delete.
    if (code.isEmpty() || m_creating)
        return;
    if (!m_notifier.ask(QStringLiteral("Delete the user %1?").arg(code)))
        return;
    if (report(m_users.deleteUser(code)))
        reload();
}

void UserMaintenanceDialog::setPassword()
{
    const QString code = m_code->text().trimmed();
    if (code.isEmpty() || m_creating)
        return;
    // An empty password is passed on; UserMaintenance refuses it, and report shows why.
    const Status status = m_users.setPassword(code, m_password->text());
    m_password->clear();
    if (report(status))
        m_notifier.inform(QStringLiteral("The password of %1 has been changed").arg(code));
}

void UserMaintenanceDialog::reloadHidden()
{
    m_hidden->clear();
    // Clearing first leaves the list empty when no code is chosen or the lookup fails.
    const QString code = m_hiddenCode->currentText().trimmed();
    if (code.isEmpty())
        return;
    const auto staff = m_users.hiddenCardHolders(code);
    if (staff)
        m_hidden->addItems(*staff);
}

void UserMaintenanceDialog::hideCardHolder()
{
    if (report(m_users.hideCardHolder(m_hiddenCode->currentText().trimmed(), m_hiddenStaff->text().trimmed()))) {
        // The staff number is cleared only on success, so a refused entry can be corrected.
        m_hiddenStaff->clear();
        reloadHidden();
    }
}

void UserMaintenanceDialog::unhideCardHolder()
{
    // Needs a selected entry in the list; without one the button does nothing.
    const QListWidgetItem *item = m_hidden->currentItem();
    if (item && report(m_users.showCardHolder(m_hiddenCode->currentText().trimmed(), item->text())))
        reloadHidden();
}

} // namespace qorid
