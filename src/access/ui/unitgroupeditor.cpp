/*
 * Edits unit groups in three lists: the group names, the candidates the shown group leaves unused,
 * and the shown group's members. The constructor reads every candidate once from the global
 * production database and the group names from the store. Choosing a group in the name list first
 * saves the group shown, then loads the new group's members and derives the unused list from the
 * candidates. The ">" and "<" buttons only move entries between m_unusedUnits and m_selected in
 * memory; the store is written when another group is chosen, on Exit or when the window closes.
 * m_shown names the group the lists hold, and is empty until a group is loaded.
 */
#include "access/ui/unitgroupeditor.h"

#include "access/accessvalues.h"
#include "access/ui/editorsupport.h"
#include "frame/appcontext.h"
#include "frame/ui/formtranslator.h"
#include "frame/ui/waitcursor.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace qorid {

namespace {

// Creates a push button owned by `parent` and gives it the object name; both texts are read as
// UTF-8.
QPushButton *button(QWidget *parent, const char *caption, const char *name)
{
    auto *created = new QPushButton(QString::fromUtf8(caption), parent);
    created->setObjectName(QString::fromUtf8(name));
    return created;
}

// The sort is stable, so candidates with equal display names keep the order readUnitCandidates
// gave them: controller number, then side.
void sortByDisplayName(std::vector<UnitCandidate> &units)
{
    std::stable_sort(units.begin(), units.end(), [](const UnitCandidate &a, const UnitCandidate &b) { return a.displayName < b.displayName; });
}

} // namespace

UnitGroupEditor::UnitGroupEditor(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_groupStore(context), m_groups(new QListWidget(this)), m_unused(new QListWidget(this)),
      m_selectedList(new QListWidget(this))
{
    setObjectName(QStringLiteral("frmClkGrp"));
    setWindowTitle(QStringLiteral("Unit Groups"));
    auto *layout = new QGridLayout(this);
    m_groups->setObjectName(QStringLiteral("lstGroups"));
    m_groups->setSortingEnabled(true);
    m_unused->setObjectName(QStringLiteral("lstUnused"));
    m_selectedList->setObjectName(QStringLiteral("lstSelected"));
    layout->addWidget(new QLabel(QStringLiteral("Unit Groups"), this), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Unused Units"), this), 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Selected Units"), this), 0, 3);
    layout->addWidget(m_groups, 1, 0, 3, 1);
    layout->addWidget(m_unused, 1, 1, 3, 1);
    QPushButton *add = button(this, ">", "cmdAdd");
    QPushButton *remove = button(this, "<", "cmdRemove");
    layout->addWidget(add, 1, 2);
    layout->addWidget(remove, 2, 2);
    layout->addWidget(m_selectedList, 1, 3, 3, 1);
    // The lists take the height; the captions and arrows keep theirs.
    layout->setRowStretch(3, 1);
    QPushButton *newGroup = button(this, "New", "cmdNew");
    QPushButton *exit = button(this, "Exit", "cmdExit");
    layout->addWidget(newGroup, 4, 0);
    layout->addWidget(exit, 4, 3, Qt::AlignRight);
    connect(add, &QPushButton::clicked, this, &UnitGroupEditor::moveToSelected);
    connect(remove, &QPushButton::clicked, this, &UnitGroupEditor::moveToUnused);
    connect(newGroup, &QPushButton::clicked, this, &UnitGroupEditor::newGroup);
    connect(exit, &QPushButton::clicked, this, &UnitGroupEditor::exitEditor);
    resize(720, 420);
    translateForm(*this, context, UntranslatedForm::KeepTexts);

    // The cursor shows waiting while both reads run and until the constructor returns.
    WaitCursor wait;
    auto candidates = readUnitCandidates(context.global().connection(ConnectionId::GlobalProd), CandidateScope::UnitGroups);
    const auto names = m_groupStore.names();
    // If either read fails, only the first failure is reported (candidates before names), and the
    // editor stays empty: the name list is never connected, so selecting a group does nothing.
    if (!candidates || !names) {
        m_context.notifier().reportError(!candidates ? candidates.error() : names.error());
        return;
    }
    m_candidates = std::move(candidates).value();
    m_groups->addItems(*names);
    // Connected only after the names are added, so filling the list cannot reach changeGroup.
    // setCurrentRow(0) then loads the first name in sorted order through changeGroup, with m_shown
    // still empty, so nothing is saved first.
    connect(m_groups, &QListWidget::currentTextChanged, this, &UnitGroupEditor::changeGroup);
    // With no groups, showLists clears both lists; no group has been loaded, so m_unusedUnits is
    // still empty as well.
    if (m_groups->count() > 0)
        m_groups->setCurrentRow(0);
    else
        showLists();
}

// Runs on every change of the current name. The shown group is saved before the next one is
// loaded, so a failed save must keep the old group's members on screen.
void UnitGroupEditor::changeGroup(const QString &name)
{
    if (!saveShownGroup()) {
        // The members shown stay, so that the operator loses nothing.
        const QSignalBlocker blocker(m_groups);
        // Qt::MatchFixedString compares without case. The signal blocker keeps this change of the
        // current item from calling changeGroup again.
        const auto shown = m_groups->findItems(m_shown, Qt::MatchFixedString);
        if (!shown.isEmpty())
            m_groups->setCurrentItem(shown.front());
        return;
    }
    loadGroup(name);
}

// When no group has been loaded, there is nothing to write, and the switch goes ahead.
bool UnitGroupEditor::saveShownGroup()
{
    if (m_shown.isEmpty())
        return true;
    WaitCursor wait;
    // The store replaces all of the group's stored members with m_selected. A refusal or a
    // database error is reported, and the caller keeps the editor as it is.
    if (Status saved = m_groupStore.save(m_shown, m_selected); !saved) {
        m_context.notifier().reportError(saved.error());
        return false;
    }
    return true;
}

// m_shown is set before the read, so the group counts as shown even when reading its members
// fails. It is then shown with no members, and every candidate is listed as unused.
void UnitGroupEditor::loadGroup(const QString &name)
{
    m_shown = name;
    m_selected.clear();
    // An empty name, which currentTextChanged gives when the list has no current item, loads no
    // members.
    if (!name.isEmpty()) {
        auto members = m_groupStore.members(name, m_candidates);
        if (!members)
            m_context.notifier().reportError(members.error());
        else
            m_selected = std::move(members).value();
    }
    // Every candidate that shares a unit id with a member is dropped, whatever its side.
    m_unusedUnits = unusedByGroup(m_candidates, m_selected);
    sortByDisplayName(m_unusedUnits);
    showLists();
}

void UnitGroupEditor::showLists()
{
    m_unused->clear();
    for (const UnitCandidate &unit : m_unusedUnits)
        m_unused->addItem(unit.displayName);
    m_selectedList->clear();
    for (const UnitCandidate &unit : m_selected)
        m_selectedList->addItem(unit.displayName);
}

void UnitGroupEditor::newGroup()
{
    const auto name = askNewName(this, QStringLiteral("New Rule Name"), QStringLiteral("Please enter the name of the new rule"));
    if (!name)
        return;
    for (int row = 0; row < m_groups->count(); ++row) {
        if (sameName(m_groups->item(row)->text(), *name)) {
            m_context.notifier().inform(QStringLiteral("Name is already in use"));
            return;
        }
    }
    m_groups->addItem(*name);
    const auto added = m_groups->findItems(*name, Qt::MatchExactly);
    m_groups->setCurrentItem(added.front());
}

void UnitGroupEditor::moveToSelected()
{
    // The row is an index into m_unusedUnits, because showLists fills m_unused from it in the same
    // order.
    const int row = m_unused->currentRow();
    // With no group loaded there is nowhere to add the unit, so the click is ignored.
    if (row < 0 || m_shown.isEmpty())
        return;
    const UnitCandidate unit = m_unusedUnits[size_t(row)];
    // There are three outcomes: an error, which is reported; a refusal text, which is shown to the
    // operator; or no conflict, in which case the unit joins the group.
    const auto conflict = m_groupStore.conflictOnJoining(m_shown, unit);
    if (!conflict) {
        m_context.notifier().reportError(conflict.error());
        return;
    }
    if (*conflict) {
        m_context.notifier().inform(**conflict);
        return;
    }
    // The member is held in memory only, and the store sees it at the next save. For example,
    // adding side A of controller 12 leaves no entry for 12 in the unused list: not A, B or Both.
    m_selected.push_back(unit);
    // A whole controller takes its sides out of the list, and a side the
    // whole controller.
    std::erase_if(m_unusedUnits, [&](const UnitCandidate &other) { return other.unitId == unit.unitId; });
    showLists();
}

void UnitGroupEditor::moveToUnused()
{
    // The row indexes m_selected directly, because showLists fills the selected list in the same
    // order.
    const int row = m_selectedList->currentRow();
    if (row < 0)
        return;
    m_selected.erase(m_selected.begin() + row);
    // The unused list is rebuilt from all the candidates, not by putting one entry back. This way,
    // removing a controller's last member brings back every one of its sides, in sorted order.
    m_unusedUnits = unusedByGroup(m_candidates, m_selected);
    sortByDisplayName(m_unusedUnits);
    showLists();
}

void UnitGroupEditor::exitEditor()
{
    // A failed save keeps the editor open, with the members still shown.
    if (saveShownGroup())
        accept();
}

void UnitGroupEditor::reject()
{
    // Closing the window saves like Exit; a failure has been shown.
    (void)saveShownGroup();
    // Unlike Exit, the dialog closes even when the save failed.
    QDialog::reject();
}

} // namespace qorid
