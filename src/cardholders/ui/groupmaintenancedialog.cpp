/*
 * Edits group membership: the user picks a group in the drop-down, its members fill the right list
 * and all other card-holders fill the left, and each move is saved through GroupService before it
 * is mirrored locally. The vectors m_members and m_others hold the entries behind the two list
 * widgets, row for row. showLists rebuilds the widgets from them, and the single-row moves edit
 * both together so the rows keep matching. A failed save reloads both lists from the service, and
 * updateButtons runs after every change.
 */
#include "cardholders/ui/groupmaintenancedialog.h"

#include "cardholders/ui/newgroupassistant.h"
#include "frame/appcontext.h"
#include "frame/ui/formsupport.h"
#include "frame/ui/namedbutton.h"
#include "frame/ui/waitcursor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <set>

namespace qorid {

namespace {

QListWidget *entryList(QWidget *parent, const char *name)
{
    // Extended selection lets several card-holders be moved in one click, and uniform sizes spare
    // the list from measuring each row.
    auto *list = new QListWidget(parent);
    list->setObjectName(QString::fromUtf8(name));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setUniformItemSizes(true);
    return list;
}

// Selected rows, last first.
std::set<int, std::greater<>> selectedRows(const QListWidget *list)
{
    // Descending order matters to addSelected and removeSelected, which erase rows one at a time:
    // erasing the highest first leaves the lower indices valid. With rows 1 and 3 selected, 3 goes
    // first, then 1; ascending order would erase 1 and shift the old row 3 to row 2. The set also
    // drops duplicate rows.
    std::set<int, std::greater<>> rows;
    for (const QListWidgetItem *item : list->selectedItems())
        rows.insert(list->row(item));
    return rows;
}

QStringList staffNumbersOf(const std::vector<CardHolderEntry> &entries, const std::set<int, std::greater<>> &rows)
{
    QStringList staffNumbers;
    // Rows index the vector directly, so the widget and the vector must hold the same entries in
    // the same order; the staff numbers come out in descending row order.
    for (int row : rows)
        staffNumbers << entries[size_t(row)].staffNumber;
    return staffNumbers;
}

} // namespace

GroupMaintenanceDialog::GroupMaintenanceDialog(AppContext &context, GroupService &groups, QWidget *parent)
    : QDialog(parent), m_context(context), m_groups(groups), m_support(nullptr), m_cboGroup(new QComboBox(this)),
      m_lstEmployees(entryList(this, "lstEmployees")), m_lstInGroup(entryList(this, "lstInGroup")),
      m_cmdAdd(namedButton(this, QStringLiteral("cmdAdd"), QStringLiteral(">"))),
      m_cmdAddAll(namedButton(this, QStringLiteral("cmdAddAll"), QStringLiteral(">>"))),
      m_cmdRemove(namedButton(this, QStringLiteral("cmdRemove"), QStringLiteral("<"))),
      m_cmdRemoveAll(namedButton(this, QStringLiteral("cmdRemoveAll"), QStringLiteral("<<"))),
      m_cmdDelete(namedButton(this, QStringLiteral("cmdDelete"), QStringLiteral("&Delete Group")))
{
    setObjectName(QStringLiteral("frmGrpMnt"));
    setWindowTitle(QStringLiteral("Maintain Group"));
    m_cboGroup->setObjectName(QStringLiteral("cboGroup"));
    auto *employees = new QLabel(QStringLiteral("Employees:"), this);
    employees->setObjectName(QStringLiteral("lblEmployees"));
    auto *inGroup = new QLabel(QStringLiteral("Employees in Group:"), this);
    inGroup->setObjectName(QStringLiteral("lblInGroup"));
    QPushButton *newGroup = namedButton(this, QStringLiteral("cmdNew"), QStringLiteral("&New Group"));
    QPushButton *ok = namedButton(this, QStringLiteral("cmdOK"), QStringLiteral("&OK"));
    QPushButton *help = namedButton(this, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));

    auto *moves = new QVBoxLayout;
    moves->addStretch();
    for (QPushButton *b : {m_cmdAdd, m_cmdAddAll, m_cmdRemove, m_cmdRemoveAll})
        moves->addWidget(b);
    moves->addStretch();
    auto *lists = new QGridLayout;
    lists->addWidget(employees, 0, 0);
    lists->addWidget(inGroup, 0, 2);
    lists->addWidget(m_lstEmployees, 1, 0);
    lists->addLayout(moves, 1, 1);
    lists->addWidget(m_lstInGroup, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_cmdDelete);
    buttons->addWidget(newGroup);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(help);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_cboGroup);
    layout->addLayout(lists);
    layout->addLayout(buttons);

    m_support = new FormSupport(*this, context);
    // activated fires only for a choice the user makes, not for setCurrentIndex, so chooseGroup
    // loads the lists itself.
    connect(m_cboGroup, &QComboBox::activated, this, [this] { loadLists(); });
    connect(m_cmdAdd, &QPushButton::clicked, this, &GroupMaintenanceDialog::addSelected);
    connect(m_cmdAddAll, &QPushButton::clicked, this, &GroupMaintenanceDialog::addAll);
    connect(m_cmdRemove, &QPushButton::clicked, this, &GroupMaintenanceDialog::removeSelected);
    connect(m_cmdRemoveAll, &QPushButton::clicked, this, &GroupMaintenanceDialog::removeAll);
    connect(m_cmdDelete, &QPushButton::clicked, this, &GroupMaintenanceDialog::deleteGroup);
    connect(newGroup, &QPushButton::clicked, this, &GroupMaintenanceDialog::newGroup);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(help, &QPushButton::clicked, m_support, &FormSupport::showHelp);
    reloadGroups();
    resize(720, 480);
}

QPushButton *GroupMaintenanceDialog::moveButton(const QString &caption) const
{
    // The caption must match exactly, ampersand included. Any other caption gives nullptr,
    // including the New Group button's, which is not one of these members.
    for (QPushButton *b : {m_cmdAdd, m_cmdAddAll, m_cmdRemove, m_cmdRemoveAll, m_cmdDelete}) {
        if (b->text() == caption)
            return b;
    }
    return nullptr;
}

// An index of -1 means no group and yields an empty string, which every action treats as no group
// chosen.
QString GroupMaintenanceDialog::currentGroup() const { return m_cboGroup->currentIndex() < 0 ? QString() : m_cboGroup->currentText(); }

bool GroupMaintenanceDialog::reloadGroups()
{
    // The lists are emptied before the query, so a failed query leaves nothing to move.
    m_cboGroup->clear();
    m_others.clear();
    m_members.clear();
    showLists();
    const auto names = m_groups.groupNames();
    if (!names) {
        m_context.notifier().inform(names.error());
        return false;
    }
    m_cboGroup->addItems(*names);
    // Adding items to an empty combo box selects the first one; clearing the choice keeps a group
    // from showing whose lists were never loaded.
    m_cboGroup->setCurrentIndex(-1);
    updateButtons();
    return true;
}

void GroupMaintenanceDialog::chooseGroup(const QString &group)
{
    // A name not in the drop-down gives -1, so no group is chosen and both lists come out empty.
    const int index = m_cboGroup->findText(group);
    m_cboGroup->setCurrentIndex(index);
    loadLists();
}

void GroupMaintenanceDialog::loadLists()
{
    // These are cleared first, so a failed query leaves both lists empty instead of showing
    // another group's card-holders.
    m_others.clear();
    m_members.clear();
    if (!currentGroup().isEmpty()) {
        WaitCursor wait;
        auto lists = m_groups.listsFor(currentGroup());
        if (!lists)
            m_context.notifier().inform(lists.error());
        else {
            m_members = std::move(lists->members);
            m_others = std::move(lists->others);
        }
    }
    showLists();
}

void GroupMaintenanceDialog::showLists()
{
    // Row i of each widget is entry i of its vector, which is the pairing that selectedRows and
    // staffNumbersOf rely on.
    const auto fill = [](QListWidget *list, const std::vector<CardHolderEntry> &entries) {
        list->clear();
        QStringList texts;
        texts.reserve(qsizetype(entries.size()));
        for (const CardHolderEntry &entry : entries)
            texts << entry.text();
        list->addItems(texts);
    };
    fill(m_lstEmployees, m_others);
    fill(m_lstInGroup, m_members);
    updateButtons();
}

void GroupMaintenanceDialog::updateButtons()
{
    const bool chosen = !currentGroup().isEmpty();
    // A move needs a chosen group and something on its source side; Delete needs only the group.
    m_cmdAdd->setEnabled(chosen && !m_others.empty());
    m_cmdAddAll->setEnabled(chosen && !m_others.empty());
    m_cmdRemove->setEnabled(chosen && !m_members.empty());
    m_cmdRemoveAll->setEnabled(chosen && !m_members.empty());
    m_cmdDelete->setEnabled(chosen);
}

void GroupMaintenanceDialog::reportAndReload(const Status &status)
{
    // Reading the lists again, instead of patching them, makes the dialog show what the service
    // holds after the failed save.
    m_context.notifier().inform(status.error());
    loadLists();
}

// The entry now where the first selected one was, or the last one.
void GroupMaintenanceDialog::moveSelection(QListWidget *list, int firstSelected)
{
    list->clearSelection();
    if (list->count() == 0)
        return;
    // For example, with rows 2 and 4 selected in a list of six, four rows remain and row 2 now
    // holds the old row 3. With only row 5 selected, five rows remain and min picks row 4, the
    // last.
    const int row = std::min(firstSelected, list->count() - 1);
    list->setCurrentRow(row);
}

void GroupMaintenanceDialog::addSelected()
{
    const auto rows = selectedRows(m_lstEmployees);
    if (rows.empty() || currentGroup().isEmpty())
        return;
    WaitCursor wait;
    // The save comes first; the vectors and widgets change only after it succeeds.
    if (Status added = m_groups.addMembers(currentGroup(), staffNumbersOf(m_others, rows)); !added) {
        reportAndReload(added);
        return;
    }
    // Rows arrive highest first, so each erase and takeItem leaves the remaining rows in place.
    // The moved entries are appended to m_members and to the right-hand list in that same order,
    // which keeps the two in step without a rebuild.
    for (int row : rows) {
        m_members.push_back(m_others[size_t(row)]);
        m_lstInGroup->addItem(m_others[size_t(row)].text());
        m_others.erase(m_others.begin() + row);
        delete m_lstEmployees->takeItem(row);
    }
    // rbegin of a descending set is the smallest selected row, the topmost one in the list.
    moveSelection(m_lstEmployees, *rows.rbegin());
    updateButtons();
}

void GroupMaintenanceDialog::removeSelected()
{
    const auto rows = selectedRows(m_lstInGroup);
    if (rows.empty() || currentGroup().isEmpty())
        return;
    WaitCursor wait;
    if (Status removed = m_groups.removeMembers(currentGroup(), staffNumbersOf(m_members, rows)); !removed) {
        reportAndReload(removed);
        return;
    }
    // This mirrors addSelected in the other direction: the highest rows go first and are appended
    // to m_others and the left-hand list in that order.
    for (int row : rows) {
        m_others.push_back(m_members[size_t(row)]);
        m_lstEmployees->addItem(m_members[size_t(row)].text());
        m_members.erase(m_members.begin() + row);
        delete m_lstInGroup->takeItem(row);
    }
    moveSelection(m_lstInGroup, *rows.rbegin());
    updateButtons();
}

void GroupMaintenanceDialog::addAll()
{
    if (m_others.empty() || currentGroup().isEmpty())
        return;
    WaitCursor wait;
    QStringList staffNumbers;
    for (const CardHolderEntry &entry : m_others)
        staffNumbers << entry.staffNumber;
    // All left-hand staff numbers go in one call; on success both lists are rebuilt from the
    // vectors.
    if (Status added = m_groups.addMembers(currentGroup(), staffNumbers); !added) {
        reportAndReload(added);
        return;
    }
    m_members.insert(m_members.end(), m_others.begin(), m_others.end());
    m_others.clear();
    showLists();
}

void GroupMaintenanceDialog::removeAll()
{
    if (m_members.empty() || currentGroup().isEmpty())
        return;
    WaitCursor wait;
    // The service clears the whole group by name, not by the staff numbers shown here.
    if (Status removed = m_groups.removeAllMembers(currentGroup()); !removed) {
        reportAndReload(removed);
        return;
    }
    m_others.insert(m_others.end(), m_members.begin(), m_members.end());
    m_members.clear();
    showLists();
}

void GroupMaintenanceDialog::deleteGroup()
{
    const QString group = currentGroup();
    // Nothing happens without a chosen group, or when the user declines the confirmation taken
    // from the messages table.
    if (group.isEmpty() || !m_context.notifier().ask(m_context.messages().text(201)))
        return;
    WaitCursor wait;
    if (Status deleted = m_groups.deleteGroup(group); !deleted)
        m_context.notifier().inform(deleted.error());
    // The groups are reloaded whether or not the delete succeeded, leaving the drop-down with no
    // group chosen.
    reloadGroups();
}

void GroupMaintenanceDialog::newGroup()
{
    NewGroupAssistant assistant(m_context, m_groups, this);
    assistant.exec();
    // The created name is preferred, and the trimmed typed name is the fallback; an empty result
    // leaves the dialog untouched.
    const QString name = assistant.createdName().isEmpty() ? assistant.typedName().trimmed() : assistant.createdName();
    if (name.isEmpty())
        return;
    reloadGroups();
    // If the reloaded drop-down does not list the name, the dialog stays with no group chosen.
    if (m_cboGroup->findText(name) >= 0)
        chooseGroup(name);
}

} // namespace qorid
