/*
 * Asks for the name and location of a new visitors database and, on OK, creates it through
 * createVisitorDatabase with both entries trimmed. The dialog closes only when creation succeeds;
 * on failure the error is shown and the entries stay for another try.
 */
#include "cardholders/ui/newvisitordialog.h"

#include "cardholders/visitordatabase.h"
#include "frame/appcontext.h"
#include "frame/notifier.h"
#include "frame/ui/waitcursor.h"
#include "platform/db/backend.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qorid {

NewVisitorDatabaseDialog::NewVisitorDatabaseDialog(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_name(new QLineEdit(this)), m_location(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("New Visitors Database"));
    // When the configured database type maps to the Standard backend, the location is a folder
    // that Browse can fill. For any other backend kind, Browse is disabled and the placeholder
    // asks for a server and a file path typed by hand.
    const bool localTables = backendKindFromType(context.settings().databaseType()) == BackendKind::Standard;
    m_location->setPlaceholderText(localTables ? QStringLiteral("a new folder") : QStringLiteral("server - /path/visitors.fdb"));
    auto *browse = new QPushButton(QStringLiteral("&Browse..."), this);
    browse->setEnabled(localTables);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Folder of the new database"));
        if (!folder.isEmpty())
            m_location->setText(folder);
    });
    auto *where = new QHBoxLayout;
    where->addWidget(m_location);
    where->addWidget(browse);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Name:"), m_name);
    form->addRow(QStringLiteral("&Location:"), where);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK runs create() instead of accept(), so the dialog stays open when creation fails.
    connect(buttons, &QDialogButtonBox::accepted, this, &NewVisitorDatabaseDialog::create);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(460, sizeHint().height());
}

void NewVisitorDatabaseDialog::create()
{
    // The lambda limits the wait cursor to the creation call, so the cursor is restored before any
    // error message is shown.
    const Status created = [this] {
        WaitCursor wait;
        return createVisitorDatabase(m_context, m_name->text().trimmed(), m_location->text().trimmed());
    }();
    if (!created) {
        m_context.notifier().inform(created.error());
        return;
    }
    accept();
}

} // namespace qorid
