/*
 * Edits access templates: a list of template names, the candidate units not yet in the shown
 * template, the units in it with a time rule and an access type each, and an hour-by-hour
 * breakdown coloured by access type. The shown template is named by m_shown and its entries are
 * held in m_selected. Switching templates, Exit and closing all save m_shown through m_store
 * first, and a failed save keeps the old template on screen. Every move between the two grids
 * rebuilds the unused list, redraws both grids and recomputes the breakdown from the unsaved
 * entries.
 */
#include "access/ui/accesstemplateeditor.h"

#include "access/ui/editorsupport.h"
#include "access/ui/timeruleeditor.h"
#include "frame/appcontext.h"
#include "frame/ui/formtranslator.h"
#include "frame/ui/waitcursor.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

#include <algorithm>

namespace qorid {

namespace {

// Column indices of m_selectedGrid, used by showSelected to fill it and by takeGridEdit to tell
// which field an edit belongs to.
enum SelectedColumn {
    TypeColumn,
    NameColumn,
    AccessTimeColumn,
    AccessTypeColumn
};

// The breakdown's first three columns are Name, Day and Rule, so hour h sits in column 3 + h: hour
// 0 in column 3 and hour 23 in column 26, which makes 27 columns in all.
constexpr int kBreakdownHourColumn = 3;

// The front entry, "Access Only", is the access type a newly added unit gets in moveToSelected.
const QStringList kAccessTypes{QStringLiteral("Access Only"), QStringLiteral("Time Only"), QStringLiteral("Time & Access")};

// Creates a named push button owned by `parent` and appends it to `layout`.
QPushButton *button(QWidget *parent, QLayout *layout, const char *caption, const char *name)
{
    auto *created = new QPushButton(QString::fromUtf8(caption), parent);
    created->setObjectName(QString::fromUtf8(name));
    layout->addWidget(created);
    return created;
}

// A legend panel filled with the access type's colour. The text is white only on the Time Only
// colour, which is blue, and black otherwise.
QLabel *legend(QWidget *parent, const char *caption, const char *name, AccessType type)
{
    auto *panel = new QLabel(QString::fromUtf8(caption), parent);
    panel->setObjectName(QString::fromUtf8(name));
    panel->setAlignment(Qt::AlignCenter);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, accessTypeColour(type));
    palette.setColor(QPalette::WindowText, type == AccessType::TimeOnly ? Qt::white : Qt::black);
    panel->setPalette(palette);
    panel->setMinimumWidth(110);
    return panel;
}

// Orders entries by unit type and then by display name. The sort is stable, so entries with the
// same type and name keep their relative order.
void sortEntries(std::vector<TemplateEntry> &entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const TemplateEntry &a, const TemplateEntry &b) {
        return std::pair(a.unit.type, a.unit.displayName) < std::pair(b.unit.type, b.unit.displayName);
    });
}

} // namespace

// The single source of the access-type colours, shared by the legend panels and the breakdown
// cells. A value outside the three cases yields an invalid QColor.
QColor accessTypeColour(AccessType type)
{
    switch (type) {
    case AccessType::AccessOnly: return QColor(0x00, 0xFF, 0x00); // lime
    case AccessType::TimeOnly: return QColor(0x00, 0x00, 0xFF);   // blue
    case AccessType::TimeAndAccess: return QColor(0xFF, 0xFF, 0x00);
    }
    return {};
}

// The rule delegate starts with no choices; fillRuleChoices supplies them once the rule names have
// been read.
AccessTemplateEditor::AccessTemplateEditor(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_store(context), m_templates(new QListWidget(this)), m_unusedGrid(new QTableWidget(0, 2, this)),
      m_selectedGrid(new QTableWidget(0, 4, this)), m_breakdown(new QTableWidget(0, kBreakdownHourColumn + 24, this)),
      m_ruleDelegate(new ChoiceDelegate({}, this)), m_typeDelegate(new ChoiceDelegate(kAccessTypes, this))
{
    setObjectName(QStringLiteral("frmAccGrp"));
    setWindowTitle(QStringLiteral("Access Template Rules"));
    auto *layout = new QGridLayout(this);

    m_templates->setObjectName(QStringLiteral("lstTemplates"));
    m_templates->setSortingEnabled(true);
    m_templates->setMaximumWidth(200);
    m_unusedGrid->setObjectName(QStringLiteral("grdUnused"));
    m_unusedGrid->setHorizontalHeaderLabels({QStringLiteral("Type"), QStringLiteral("Name")});
    m_selectedGrid->setObjectName(QStringLiteral("grdSelected"));
    m_selectedGrid->setHorizontalHeaderLabels(
        {QStringLiteral("Type"), QStringLiteral("Name"), QStringLiteral("Access Time"), QStringLiteral("Access Type")});
    // Both editable columns offer a fixed list of choices through their delegates, so an edit can
    // only pick a known rule or access type.
    m_selectedGrid->setItemDelegateForColumn(AccessTimeColumn, m_ruleDelegate);
    m_selectedGrid->setItemDelegateForColumn(AccessTypeColumn, m_typeDelegate);
    for (QTableWidget *grid : {m_unusedGrid, m_selectedGrid}) {
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->verticalHeader()->hide();
        grid->horizontalHeader()->setStretchLastSection(true);
    }
    m_breakdown->setObjectName(QStringLiteral("grdBreakdown"));
    QStringList hours{QStringLiteral("Name"), QStringLiteral("Day"), QStringLiteral("Rule")};
    for (int hour = 0; hour < 24; ++hour)
        hours << QString::number(hour);
    m_breakdown->setHorizontalHeaderLabels(hours);
    m_breakdown->verticalHeader()->hide();
    // The breakdown is display only; it changes only through refreshBreakdown.
    m_breakdown->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int hour = 0; hour < 24; ++hour)
        m_breakdown->setColumnWidth(kBreakdownHourColumn + hour, 24);

    layout->addWidget(new QLabel(QStringLiteral("Access Templates"), this), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Unused Units"), this), 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Selected Units"), this), 0, 3);
    layout->addWidget(m_templates, 1, 0, 2, 1);
    layout->addWidget(m_unusedGrid, 1, 1, 2, 1);
    auto *moves = new QVBoxLayout;
    QPushButton *add = button(this, moves, ">", "cmdAdd");
    QPushButton *remove = button(this, moves, "<", "cmdRemove");
    moves->addStretch();
    layout->addLayout(moves, 1, 2);
    layout->addWidget(m_selectedGrid, 1, 3, 2, 1);
    auto *breakdownCaption = new QLabel(QStringLiteral("Detailed Breakdown of Template"), this);
    breakdownCaption->setObjectName(QStringLiteral("lblBreakdown"));
    layout->addWidget(breakdownCaption, 3, 0, 1, 4);
    layout->addWidget(m_breakdown, 4, 0, 1, 4);
    auto *legends = new QHBoxLayout;
    legends->addWidget(legend(this, "Access", "pnlAccess", AccessType::AccessOnly));
    legends->addWidget(legend(this, "Time & Access", "pnlTimeAccess", AccessType::TimeAndAccess));
    legends->addWidget(legend(this, "Time Only", "pnlTime", AccessType::TimeOnly));
    legends->addStretch();
    auto *buttons = new QHBoxLayout;
    QPushButton *newTemplate = button(this, buttons, "New", "cmdNew");
    QPushButton *refresh = button(this, buttons, "Refresh", "cmdRefresh");
    QPushButton *timeRules = button(this, buttons, "Time Rules", "cmdTimeRules");
    QPushButton *deleteButton = button(this, buttons, "Delete", "cmdDelete");
    buttons->addStretch();
    QPushButton *exit = button(this, buttons, "Exit", "cmdExit");
    layout->addLayout(legends, 5, 0, 1, 4);
    layout->addLayout(buttons, 6, 0, 1, 4);
    layout->setRowStretch(1, 2);
    layout->setRowStretch(4, 3);

    connect(add, &QPushButton::clicked, this, &AccessTemplateEditor::moveToSelected);
    connect(remove, &QPushButton::clicked, this, &AccessTemplateEditor::moveToUnused);
    connect(newTemplate, &QPushButton::clicked, this, &AccessTemplateEditor::newTemplate);
    connect(refresh, &QPushButton::clicked, this, &AccessTemplateEditor::refreshBreakdown);
    connect(timeRules, &QPushButton::clicked, this, &AccessTemplateEditor::openTimeRules);
    connect(deleteButton, &QPushButton::clicked, this, &AccessTemplateEditor::deleteTemplate);
    connect(exit, &QPushButton::clicked, this, &AccessTemplateEditor::exitEditor);
    // Edits made in the selected grid are copied into m_selected at once. showSelected blocks this
    // signal while it fills the grid itself.
    connect(m_selectedGrid, &QTableWidget::cellChanged, this, &AccessTemplateEditor::takeGridEdit);
    resize(1100, 720);
    translateForm(*this, context, UntranslatedForm::KeepTexts);

    WaitCursor wait;
    // If the candidates or the template names cannot be read, the error is shown and the editor
    // stays empty, with currentTextChanged never connected.
    auto candidates = readUnitCandidates(context.global().connection(ConnectionId::GlobalProd), CandidateScope::Templates);
    const auto names = m_store.names();
    if (!candidates || !names) {
        m_context.notifier().reportError(!candidates ? candidates.error() : names.error());
        return;
    }
    m_candidates = std::move(candidates).value();
    fillRuleChoices();
    m_templates->addItems(*names);
    // The signal is connected only after the names are added, so the selection made below is the
    // first thing to load a template.
    connect(m_templates, &QListWidget::currentTextChanged, this, &AccessTemplateEditor::changeTemplate);
    // With at least one template, selecting row 0 goes through changeTemplate, where the empty
    // m_shown saves nothing. With none, loadTemplate({}) lists every candidate as unused.
    if (m_templates->count() > 0)
        m_templates->setCurrentRow(0);
    else
        loadTemplate({});
}

QStringList AccessTemplateEditor::ruleChoices() const { return m_ruleDelegate->choices(); }

// Merges the store's rule names into the current choices without duplicates and never removes any.
// For example, choices {A, B} and stored {B, C} become {A, B, C}. If reading fails, the choices
// stay as they were.
void AccessTemplateEditor::fillRuleChoices()
{
    const auto rules = m_store.ruleNames();
    if (!rules) {
        m_context.notifier().reportError(rules.error());
        return;
    }
    QStringList choices = m_ruleDelegate->choices();
    for (const QString &rule : *rules) {
        if (!choices.contains(rule))
            choices << rule;
    }
    m_ruleDelegate->setChoices(choices);
}

// If the shown template cannot be saved, its name is reselected with signals blocked, so this slot
// does not run again. MatchFixedString compares without regard to case.
void AccessTemplateEditor::changeTemplate(const QString &name)
{
    if (!saveShownTemplate()) {
        // The entries shown stay, so that the operator loses nothing.
        const QSignalBlocker blocker(m_templates);
        const auto shown = m_templates->findItems(m_shown, Qt::MatchFixedString);
        if (!shown.isEmpty())
            m_templates->setCurrentItem(shown.front());
        return;
    }
    loadTemplate(name);
}

bool AccessTemplateEditor::saveShownTemplate()
{
    // An empty m_shown means no template is shown, either because none exists or because it was
    // just deleted, so there is nothing to save.
    if (m_shown.isEmpty())
        return true;
    WaitCursor wait;
    if (Status saved = m_store.save(m_shown, m_selected); !saved) {
        m_context.notifier().reportError(saved.error());
        return false;
    }
    return true;
}

void AccessTemplateEditor::loadTemplate(const QString &name)
{
    m_shown = name;
    m_selected.clear();
    // When loading fails, the error is shown and the template appears with no entries.
    if (!name.isEmpty()) {
        auto entries = m_store.load(name, m_candidates);
        if (!entries)
            m_context.notifier().reportError(entries.error());
        else
            m_selected = std::move(entries).value();
    }
    // Rebuilt from every candidate, leaving out those that unusedByTemplate finds in the loaded
    // entries.
    m_unusedUnits = unusedByTemplate(m_candidates, m_selected);
    showUnused();
    showSelected();
    refreshBreakdown();
}

void AccessTemplateEditor::showUnused()
{
    m_unusedGrid->setRowCount(int(m_unusedUnits.size()));
    for (int row = 0; row < int(m_unusedUnits.size()); ++row) {
        m_unusedGrid->setItem(row, 0, readOnlyItem(m_unusedUnits[size_t(row)].type));
        m_unusedGrid->setItem(row, 1, readOnlyItem(m_unusedUnits[size_t(row)].displayName));
    }
}

void AccessTemplateEditor::showSelected()
{
    // Without the blocker, each setItem would fire cellChanged and write the text back into
    // m_selected.
    const QSignalBlocker blocker(m_selectedGrid);
    m_selectedGrid->setRowCount(int(m_selected.size()));
    for (int row = 0; row < int(m_selected.size()); ++row) {
        const TemplateEntry &entry = m_selected[size_t(row)];
        m_selectedGrid->setItem(row, TypeColumn, readOnlyItem(entry.unit.type));
        m_selectedGrid->setItem(row, NameColumn, readOnlyItem(entry.unit.displayName));
        m_selectedGrid->setItem(row, AccessTimeColumn, new QTableWidgetItem(entry.accessTime));
        m_selectedGrid->setItem(row, AccessTypeColumn, new QTableWidgetItem(entry.accessType));
    }
}

void AccessTemplateEditor::takeGridEdit(int row, int column)
{
    // Rows outside m_selected are ignored. Only the Access Time and Access Type columns are
    // stored; type and name are read-only items.
    if (row < 0 || row >= int(m_selected.size()))
        return;
    const QString text = m_selectedGrid->item(row, column)->text();
    if (column == AccessTimeColumn)
        m_selected[size_t(row)].accessTime = text;
    else if (column == AccessTypeColumn)
        m_selected[size_t(row)].accessType = text;
}

void AccessTemplateEditor::refreshBreakdown()
{
    // Clearing the grid first means a failed computation leaves it empty rather than showing a
    // stale template.
    m_breakdown->setRowCount(0);
    const auto rows = m_store.breakdown(m_selected);
    if (!rows) {
        m_context.notifier().reportError(rows.error());
        return;
    }
    m_breakdown->setRowCount(int(rows->size()));
    for (int row = 0; row < int(rows->size()); ++row) {
        const BreakdownRow &line = (*rows)[size_t(row)];
        m_breakdown->setItem(row, 0, new QTableWidgetItem(line.name));
        m_breakdown->setItem(row, 1, new QTableWidgetItem(line.day));
        // The Rule column shows the numeric entry of the breakdown line.
        m_breakdown->setItem(row, 2, new QTableWidgetItem(QString::number(line.entry)));
        for (int hour = 0; hour < 24; ++hour) {
            auto *cell = new QTableWidgetItem;
            // Each of the 24 hour flags that is set colours its cell with the line's access type;
            // unset hours keep the default background.
            if (line.hours[size_t(hour)])
                cell->setBackground(accessTypeColour(line.accessType));
            m_breakdown->setItem(row, kBreakdownHourColumn + hour, cell);
        }
    }
}

void AccessTemplateEditor::newTemplate()
{
    const auto name = askNewName(this, QStringLiteral("New Rule Name"), QStringLiteral("Please Enter the Name of the New Rule"));
    if (!name)
        return;
    for (int row = 0; row < m_templates->count(); ++row) {
        // The new name is checked against every listed name with sameName before it is added.
        if (sameName(m_templates->item(row)->text(), *name)) {
            m_context.notifier().inform(QStringLiteral("Name is already in use"));
            return;
        }
    }
    // The list sorts itself, so the new item is found by name. Making it current runs
    // changeTemplate, which saves the shown template and then loads the new, empty one.
    m_templates->addItem(*name);
    m_templates->setCurrentItem(m_templates->findItems(*name, Qt::MatchExactly).front());
}

void AccessTemplateEditor::moveToSelected()
{
    const int row = m_unusedGrid->currentRow();
    // Nothing happens without a chosen unused row or a shown template.
    if (row < 0 || m_shown.isEmpty())
        return;
    const UnitCandidate unit = m_unusedUnits[size_t(row)];
    if (const auto conflict = templateConflict(m_selected, unit)) {
        m_context.notifier().inform(*conflict);
        return;
    }
    const QStringList rules = ruleChoices();
    // A new entry takes the first rule choice, or an empty rule when none exists, and the first
    // access type.
    m_selected.push_back({unit, rules.isEmpty() ? QString() : rules.front(), kAccessTypes.front()});
    // A unit of kMultiAccessType leaves only its own row. Any other unit removes every unused row
    // with the same unitId.
    if (unit.type == kMultiAccessType)
        m_unusedUnits.erase(m_unusedUnits.begin() + row);
    else
        std::erase_if(m_unusedUnits, [&](const UnitCandidate &other) { return other.unitId == unit.unitId; });
    sortEntries(m_selected);
    showUnused();
    showSelected();
    refreshBreakdown();
}

void AccessTemplateEditor::moveToUnused()
{
    const int row = m_selectedGrid->currentRow();
    if (row < 0)
        return;
    // After removing the entry, the unused list is rebuilt from all candidates, so the unit
    // reappears in its sorted place.
    m_selected.erase(m_selected.begin() + row);
    m_unusedUnits = unusedByTemplate(m_candidates, m_selected);
    showUnused();
    showSelected();
    refreshBreakdown();
}

void AccessTemplateEditor::openTimeRules()
{
    // Runs modally; once it closes, any rule names added there become choices in the Access Time
    // column.
    TimeRuleEditor editor(m_context, this);
    editor.exec();
    fillRuleChoices();
}

void AccessTemplateEditor::deleteTemplate()
{
    // Only a shown template can be deleted, and only after the operator confirms.
    if (m_shown.isEmpty() || !m_context.notifier().ask(QStringLiteral("Are you sure you wish to delete this group?")))
        return;
    const QString name = m_shown;
    {
        WaitCursor wait;
        if (Status removed = m_store.remove(name); !removed) {
            m_context.notifier().reportError(removed.error());
            return;
        }
    }
    // Gone: nothing of it is saved when the first template is selected.
    m_shown.clear();
    const QSignalBlocker blocker(m_templates);
    // takeItem hands over ownership of the item, so it is deleted here.
    delete m_templates->takeItem(m_templates->currentRow());
    m_templates->setCurrentRow(m_templates->count() > 0 ? 0 : -1);
    // The signals are blocked above, so the first remaining template, or none, is loaded directly.
    loadTemplate(m_templates->count() > 0 ? m_templates->item(0)->text() : QString());
}

void AccessTemplateEditor::exitEditor()
{
    // The dialog closes only when the save succeeds; otherwise it stays open with the entries
    // intact.
    if (saveShownTemplate())
        accept();
}

void AccessTemplateEditor::reject()
{
    // Closing the window saves like Exit; a failure has been shown.
    (void)saveShownTemplate();
    // The dialog closes even when saving failed.
    QDialog::reject();
}

} // namespace qorid
