/*
 * Asks for an administrator code and a password twice, then creates a demonstration site in the
 * given settings and data folders. Each problem, whether a missing code, passwords that differ or
 * a failure from createSite, is written to the red label, and the dialog stays open. It is
 * accepted only after the site has been created.
 */
#include "app/firstrundialog.h"

#include "frame/site/sitecreator.h"
#include "frame/ui/waitcursor.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace qorid {

// Appends "/QorID" to Qt's generic writable data location.
QString defaultDataDir() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/QorID"); }

FirstRunDialog::FirstRunDialog(QString configDir, QString dataDir, QWidget *parent)
    : QDialog(parent), m_configDir(std::move(configDir)), m_dataDir(std::move(dataDir)), m_user(new QLineEdit(QStringLiteral("ADMIN"), this)),
      m_password(new QLineEdit(this)), m_repeated(new QLineEdit(this)), m_problem(new QLabel(this))
{
    setObjectName(QStringLiteral("frmFirstRun"));
    setWindowTitle(QStringLiteral("QorID"));
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(QStringLiteral("There is no QorID site in %1 yet.\n\n"
                                            "Create a demonstration site: sample card-holders with photographs and cards, "
                                            "an access-control set-up and the default card template, its data in %2. "
                                            "You log in to it as its administrator.\n\n"
                                            "(A site of your own: qoridctl site create, see \"man qoridctl\".)")
                                 .arg(m_configDir, m_dataDir),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto *form = new QFormLayout;
    m_password->setEchoMode(QLineEdit::Password);
    m_repeated->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Administrator:"), m_user);
    form->addRow(QStringLiteral("Password:"), m_password);
    form->addRow(QStringLiteral("Password again:"), m_repeated);
    layout->addLayout(form);
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color: #a00000"));
    layout->addWidget(m_problem);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    // The box's accepted signal, which this button also raises, is left unconnected. The dialog
    // therefore closes only through createSite's accept(), after the checks.
    QPushButton *create = buttons->addButton(QStringLiteral("Create the site"), QDialogButtonBox::AcceptRole);
    create->setDefault(true);
    connect(create, &QPushButton::clicked, this, &FirstRunDialog::createSite);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The code is filled in with "ADMIN", so the cursor starts at the password.
    m_password->setFocus();
}

// Trimmed, so a code of spaces only counts as empty.
QString FirstRunDialog::adminUser() const { return m_user->text().trimmed(); }

void FirstRunDialog::createSite()
{
    if (adminUser().isEmpty()) {
        m_problem->setText(QStringLiteral("Give the administrator a code."));
        return;
    }
    // The password must not be empty, and both entries must match exactly, without trimming.
    if (m_password->text().isEmpty() || m_password->text() != m_repeated->text()) {
        m_problem->setText(QStringLiteral("Type the same password twice."));
        return;
    }
    SiteOptions options;
    options.configDir = m_configDir;
    options.dataDir = m_dataDir;
    options.adminUser = adminUser();
    options.adminPassword = m_password->text();
    options.demo = true;
    // createSite may take a while, so the cursor shows waiting until this method returns.
    WaitCursor wait;
    const auto created = qorid::createSite(options);
    if (!created) {
        m_problem->setText(created.error());
        return;
    }
    accept();
}

} // namespace qorid
