/*
 * Three dialogues over groups. GroupChoiceDialog picks one name from a combo box filled by
 * setGroups. GroupSelectDialog lists the GroupService's group names in a grid, with one-letter
 * type-ahead and a New Group button that runs NewGroupAssistant. GroupMembershipDialog lists the
 * groups of one staff number. Each attaches a FormSupport. Failures to read from the service go to
 * the notifier, and the loading methods return false.
 */
#include "cardholders/ui/groupdialogs.h"

#include "cardholders/groupservice.h"
#include "cardholders/ui/newgroupassistant.h"
#include "frame/appcontext.h"
#include "frame/ui/formsupport.h"
#include "frame/ui/namedbutton.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qorid {

namespace {

// A read-only grid of one column of names, its title translated.
QTableWidget *nameGrid(QWidget *parent, const char *name, const QString &title)
{
    // A single column, read-only and one row at a time; callers pass the title already translated.
    auto *grid = new QTableWidget(0, 1, parent);
    grid->setObjectName(QString::fromUtf8(name));
    grid->setHorizontalHeaderLabels({title});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->hide();
    return grid;
}

void fillGrid(QTableWidget *grid, const QStringList &names)
{
    // Replaces every row; the grid's edit triggers keep the new items read-only.
    grid->setRowCount(int(names.size()));
    for (int row = 0; row < names.size(); ++row)
        grid->setItem(row, 0, new QTableWidgetItem(names.at(row)));
}

} // namespace

// ---------------------------------------------------------------------------

GroupChoiceDialog::GroupChoiceDialog(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_lblPrompt(new QLabel(this)), m_cboGroups(new QComboBox(this)),
      m_cmdOK(namedButton(this, QStringLiteral("cmdOK"), QStringLiteral("&OK")))
{
    setObjectName(QStringLiteral("frmAddEGroup"));
    setWindowTitle(QStringLiteral("Employee Groups"));
    m_lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    m_lblPrompt->setWordWrap(true);
    m_cboGroups->setObjectName(QStringLiteral("cboGroups"));
    QPushButton *cancel = namedButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    m_cmdOK->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_lblPrompt);
    layout->addWidget(m_cboGroups);
    layout->addLayout(buttons);
    connect(m_cmdOK, &QPushButton::clicked, this, &GroupChoiceDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    new FormSupport(*this, context);
    resize(360, 140);
}

void GroupChoiceDialog::setGroups(const QStringList &groups)
{
    m_cboGroups->clear();
    m_cboGroups->addItems(groups);
    // With no groups nothing is current and OK is disabled, so the dialogue can only be cancelled.
    m_cboGroups->setCurrentIndex(groups.isEmpty() ? -1 : 0);
    m_cmdOK->setEnabled(!groups.isEmpty());
}

void GroupChoiceDialog::setPrompt(const QString &prompt) { m_lblPrompt->setText(prompt); }

// An index of -1 gives an empty name, not the combo's text.
QString GroupChoiceDialog::chosenGroup() const { return m_cboGroups->currentIndex() < 0 ? QString() : m_cboGroups->currentText(); }

void GroupChoiceDialog::confirm()
{
    // An empty choice is told message 819 and the dialogue stays open.
    if (chosenGroup().isEmpty()) {
        m_context.notifier().inform(m_context.messages().text(819));
        return;
    }
    accept();
}

// ---------------------------------------------------------------------------

GroupSelectDialog::GroupSelectDialog(AppContext &context, GroupService &groups, QWidget *parent)
    : QDialog(parent), m_context(context), m_groups(groups), m_support(nullptr),
      m_grid(nameGrid(this, "grdGroups", context.messages().translate(QStringLiteral("Group Name")))),
      m_cmdNew(namedButton(this, QStringLiteral("cmdNew"), QStringLiteral("&New Group")))
{
    setObjectName(QStringLiteral("frmGrpSel"));
    setWindowTitle(QStringLiteral("Select Group"));
    auto *caption = new QLabel(QStringLiteral("Available Groups..."), this);
    caption->setObjectName(QStringLiteral("lblAvailable"));
    QPushButton *ok = namedButton(this, QStringLiteral("cmdOK"), QStringLiteral("OK"));
    // Type the first letters, then Enter: the group is chosen.
    ok->setDefault(true);
    QPushButton *cancel = namedButton(this, QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    QPushButton *help = namedButton(this, QStringLiteral("cmdHelp"), QStringLiteral("Help"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_cmdNew);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    m_grid->installEventFilter(this);
    // Kept so that Help can be connected to it.
    m_support = new FormSupport(*this, context);
    // OK with no row chosen does nothing, and the dialogue stays open.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (!chosenGroup().isEmpty())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, m_support, &FormSupport::showHelp);
    // A double-click on a row accepts it, just as OK does.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] {
        if (!chosenGroup().isEmpty())
            accept();
    });
    connect(m_cmdNew, &QPushButton::clicked, this, &GroupSelectDialog::createGroup);
    resize(320, 380);
}

bool GroupSelectDialog::reload()
{
    // Read before the grid is refilled, so the same group can be selected again afterwards.
    const QString keep = chosenGroup();
    const auto names = m_groups.groupNames();
    if (!names) {
        m_context.notifier().inform(names.error());
        return false;
    }
    fillGrid(m_grid, *names);
    // The old choice is found by exact, case-sensitive name. Example: if "Cleaners" was chosen and
    // is now the fourth name, row 3 is selected; if it is gone, row 0 is. An empty list selects
    // nothing.
    const qsizetype row = names->indexOf(keep);
    if (!names->isEmpty())
        m_grid->selectRow(row >= 0 ? int(row) : 0);
    return true;
}

void GroupSelectDialog::setNewGroupVisible(bool visible) { m_cmdNew->setVisible(visible); }

QString GroupSelectDialog::chosenGroup() const
{
    // With no current row, currentRow is -1, item gives null, and the name is empty.
    const QTableWidgetItem *item = m_grid->item(m_grid->currentRow(), 0);
    return item ? item->text() : QString();
}

void GroupSelectDialog::typeAhead(const QString &text)
{
    // Jumps to the first row whose name starts with `text`, ignoring case. When no name matches,
    // the selection stays where it was.
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        if (m_grid->item(row, 0)->text().startsWith(text, Qt::CaseInsensitive)) {
            m_grid->selectRow(row);
            m_grid->scrollToItem(m_grid->item(row, 0));
            return;
        }
    }
}

bool GroupSelectDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only one character at a time is used: typing "B" then "R" goes to the first name
        // starting with R, not "BR".
        const QString text = key->text();
        // Space, Enter and the arrow keys fall through to the grid, so Enter still reaches the
        // default OK button.
        if (text.size() == 1 && text.at(0).isPrint() && !text.at(0).isSpace()) {
            typeAhead(text);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void GroupSelectDialog::createGroup()
{
    NewGroupAssistant assistant(m_context, m_groups, this);
    assistant.exec();
    // The list is reread whether or not the assistant created a group.
    reload();
    if (const QString created = assistant.createdName(); !created.isEmpty())
        typeAhead(created);
}

// ---------------------------------------------------------------------------

GroupMembershipDialog::GroupMembershipDialog(AppContext &context, GroupService &groups, QWidget *parent)
    : QDialog(parent), m_context(context), m_groups(groups), m_lblMember(new QLabel(this)),
      m_grid(nameGrid(this, "grdGroups", context.messages().translate(QStringLiteral("Group Name"))))
{
    setObjectName(QStringLiteral("frmGrpMem"));
    setWindowTitle(QStringLiteral("Group Membership"));
    m_lblMember->setObjectName(QStringLiteral("lblMember"));
    m_lblMember->setWordWrap(true);
    QPushButton *ok = namedButton(this, QStringLiteral("cmdOK"), QStringLiteral("&OK"));
    // Enter closes the list, wherever the focus is.
    ok->setDefault(true);
    QPushButton *help = namedButton(this, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(help);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_lblMember);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    auto *support = new FormSupport(*this, context);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(help, &QPushButton::clicked, support, &FormSupport::showHelp);
    resize(320, 320);
}

bool GroupMembershipDialog::load(const QString &staffNumber, const QString &postName)
{
    // The label is set before the groups are read, so it shows even when reading fails.
    m_lblMember->setText(postName + m_context.messages().text(672));
    const auto groups = m_groups.groupsOf(staffNumber);
    // On failure the notifier is told, the grid keeps its earlier rows and false is returned.
    if (!groups) {
        m_context.notifier().inform(groups.error());
        return false;
    }
    fillGrid(m_grid, *groups);
    return true;
}

} // namespace qorid
