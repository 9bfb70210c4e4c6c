/*
 * Implements the New Group assistant and its card-holder filter dialog. The assistant is a
 * four-page stack (welcome, selection, members, name) driven by next() and back(). Leaving the
 * selection page fills the member grid from GroupService, using the filter only when Filter By is
 * chosen, and Next on the last page calls create(). create() checks the trimmed name, creates the
 * group, records it in m_created and then adds the grid's staff numbers, so a retry after a failed
 * member add reuses the group instead of refusing its name. CardHolderFilterDialog edits its own
 * copy of the conditions, which the assistant takes back only on OK.
 */
#include "cardholders/ui/newgroupassistant.h"

#include "design/captiontable.h"
#include "frame/appcontext.h"
#include "frame/ui/formsupport.h"
#include "frame/ui/namedbutton.h"
#include "frame/ui/waitcursor.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>

namespace qorid {

namespace {

// Creates a word-wrapped label with the given object name; both strings are read as UTF-8.
QLabel *label(QWidget *parent, const char *name, const char *caption)
{
    auto *created = new QLabel(QString::fromUtf8(caption), parent);
    created->setObjectName(QString::fromUtf8(name));
    created->setWordWrap(true);
    return created;
}

// Gives the text shown for a match kind in the match box and in the condition list. The empty
// string is returned only for a value outside the three enumerators.
const char *matchName(FieldCondition::Match match)
{
    switch (match) {
    case FieldCondition::Match::Equals: return "equals";
    case FieldCondition::Match::BeginsWith: return "begins with";
    case FieldCondition::Match::Contains: return "contains";
    }
    return "";
}

// The text fields the filter offers, with their captions where the caption
// table has one.
QList<QPair<QString, QString>> filterFields(AppContext &context, const GroupService &groups)
{
    // Captions come from the caption table of the GlobalIDHR connection, and if that table cannot
    // be loaded, every field is shown under its own name. The inner loop does not stop at the
    // first hit, so when several rows match a field case-insensitively, the last row's caption
    // wins.
    const auto captions = CaptionTable::load(context.global().connection(ConnectionId::GlobalIDHR));
    QList<QPair<QString, QString>> fields;
    for (const QString &field : groups.filterableFields()) {
        QString caption = field;
        if (captions) {
            for (const FieldCaption &row : captions->rows()) {
                if (row.fieldName.compare(field, Qt::CaseInsensitive) == 0)
                    caption = row.caption;
            }
        }
        fields.append({field, caption});
    }
    return fields;
}

} // namespace

// ---------------------------------------------------------------------------

CardHolderFilterDialog::CardHolderFilterDialog(const QList<QPair<QString, QString>> &fields, std::vector<FieldCondition> conditions, QWidget *parent)
    : QDialog(parent), m_fields(fields), m_conditions(std::move(conditions)), m_cboField(new QComboBox(this)), m_cboMatch(new QComboBox(this)),
      m_edtValue(new QLineEdit(this)), m_lstConditions(new QListWidget(this))
{
    setObjectName(QStringLiteral("frmEmpFilter"));
    setWindowTitle(QStringLiteral("Filter Employees"));
    m_cboField->setObjectName(QStringLiteral("cboField"));
    m_cboMatch->setObjectName(QStringLiteral("cboMatch"));
    m_edtValue->setObjectName(QStringLiteral("edtValue"));
    m_lstConditions->setObjectName(QStringLiteral("lstConditions"));
    // Each entry shows the caption and holds the field name as data, which addFromBoxes reads
    // back.
    for (const auto &[field, caption] : m_fields)
        m_cboField->addItem(caption, field);
    for (auto match : {FieldCondition::Match::Equals, FieldCondition::Match::BeginsWith, FieldCondition::Match::Contains})
        m_cboMatch->addItem(QString::fromUtf8(matchName(match)), static_cast<int>(match));
    QPushButton *add = namedButton(this, QStringLiteral("cmdAdd"), QStringLiteral("&Add"));
    QPushButton *remove = namedButton(this, QStringLiteral("cmdRemove"), QStringLiteral("&Remove"));
    QPushButton *ok = namedButton(this, QStringLiteral("cmdOK"), QStringLiteral("&OK"));
    QPushButton *cancel = namedButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    auto *condition = new QHBoxLayout;
    condition->addWidget(m_cboField, 2);
    condition->addWidget(m_cboMatch, 1);
    condition->addWidget(m_edtValue, 2);
    condition->addWidget(add);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label(this, "lblConditions", "Card-holders meeting all these conditions:"));
    layout->addWidget(m_lstConditions);
    layout->addLayout(condition);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &CardHolderFilterDialog::addFromBoxes);
    connect(m_edtValue, &QLineEdit::returnPressed, this, &CardHolderFilterDialog::addFromBoxes);
    connect(remove, &QPushButton::clicked, this, &CardHolderFilterDialog::removeSelected);
    connect(ok, &QPushButton::clicked, this, [this] {
        // A condition typed but not added yet counts too.
        if (!m_edtValue->text().isEmpty())
            addFromBoxes();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    refreshList();
    resize(520, 300);
}

QString CardHolderFilterDialog::captionOf(const QString &field) const
{
    // The comparison ignores case, so a condition whose field name differs in case from the
    // offered list still shows its caption. A field that is not offered shows its bare name.
    for (const auto &[name, caption] : m_fields) {
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return caption;
    }
    return field;
}

void CardHolderFilterDialog::addCondition(const QString &field, FieldCondition::Match match, const QString &value)
{
    m_conditions.push_back({field, match, value});
    refreshList();
}

void CardHolderFilterDialog::addFromBoxes()
{
    // The index is -1 only when no fields were offered, and then nothing is added. An empty value
    // is still added as a condition.
    if (m_cboField->currentIndex() < 0)
        return;
    addCondition(m_cboField->currentData().toString(), static_cast<FieldCondition::Match>(m_cboMatch->currentData().toInt()), m_edtValue->text());
    m_edtValue->clear();
}

void CardHolderFilterDialog::removeSelected()
{
    // The list rows match m_conditions one to one because refreshList rebuilds the list from the
    // vector after every change, so the current row is the vector index. A row of -1 means nothing
    // is selected.
    const int row = m_lstConditions->currentRow();
    if (row < 0 || row >= int(m_conditions.size()))
        return;
    m_conditions.erase(m_conditions.begin() + row);
    refreshList();
}

void CardHolderFilterDialog::refreshList()
{
    m_lstConditions->clear();
    for (const FieldCondition &condition : m_conditions)
        m_lstConditions->addItem(
            QStringLiteral("%1 %2 \"%3\"").arg(captionOf(condition.field), QString::fromUtf8(matchName(condition.match)), condition.value));
}

// ---------------------------------------------------------------------------

NewGroupAssistant::NewGroupAssistant(AppContext &context, GroupService &groups, QWidget *parent)
    : QDialog(parent), m_context(context), m_groups(groups), m_support(nullptr), m_pages(new QStackedWidget(this)),
      m_rbAll(new QRadioButton(QStringLiteral("All Employees"), this)), m_rbFilter(new QRadioButton(QStringLiteral("Filter By"), this)),
      m_cmdFilter(namedButton(this, QStringLiteral("cmdFilter"), QStringLiteral("Filter Option"))), m_grdMembers(new QTableWidget(0, 3, this)),
      m_edtName(new QLineEdit(this)), m_cmdBack(namedButton(this, QStringLiteral("cmdBack"), QStringLiteral("< &Back"))),
      m_cmdNext(namedButton(this, QStringLiteral("cmdNext"), QStringLiteral("&Next >"))),
      m_cmdCancel(namedButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"))),
      m_cmdHelp(namedButton(this, QStringLiteral("cmdHelp"), QStringLiteral("&Help")))
{
    setObjectName(QStringLiteral("frmGrpNew"));
    setWindowTitle(QStringLiteral("New Group"));
    m_pages->setObjectName(QStringLiteral("pgcAssistant"));

    auto *welcome = new QWidget(m_pages);
    welcome->setObjectName(QStringLiteral("tbsWelcome"));
    auto *welcomeLayout = new QVBoxLayout(welcome);
    welcomeLayout->addWidget(label(welcome, "lblWelcome",
                                   "This assistant creates a new group of card-holders. Choose the card-holders, strike off any you do not "
                                   "want, then name the group."));
    welcomeLayout->addStretch();

    auto *selection = new QWidget(m_pages);
    selection->setObjectName(QStringLiteral("tbsSelection"));
    m_rbAll->setObjectName(QStringLiteral("rbAll"));
    m_rbFilter->setObjectName(QStringLiteral("rbFilter"));
    m_rbAll->setChecked(true);
    m_cmdFilter->setEnabled(false);
    auto *choice = new QButtonGroup(selection);
    choice->addButton(m_rbAll);
    choice->addButton(m_rbFilter);
    auto *selectionLayout = new QVBoxLayout(selection);
    selectionLayout->addWidget(m_rbAll);
    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(m_rbFilter);
    filterRow->addWidget(m_cmdFilter);
    filterRow->addStretch();
    selectionLayout->addLayout(filterRow);
    selectionLayout->addStretch();

    auto *members = new QWidget(m_pages);
    members->setObjectName(QStringLiteral("tbsMembers"));
    m_grdMembers->setObjectName(QStringLiteral("grdMembers"));
    m_grdMembers->setHorizontalHeaderLabels({QStringLiteral("Staff Number"), QStringLiteral("Forenames"), QStringLiteral("Surname")});
    // Cells are not editable, so members are struck off only through the pop-up's Delete, and
    // several rows can be selected for one deletion.
    m_grdMembers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grdMembers->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grdMembers->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grdMembers->horizontalHeader()->setStretchLastSection(true);
    m_grdMembers->verticalHeader()->hide();
    m_grdMembers->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *popup = new QMenu(m_grdMembers);
    QAction *remove = popup->addAction(QStringLiteral("&Delete"));
    remove->setObjectName(QStringLiteral("mnuDelete"));
    connect(remove, &QAction::triggered, this, &NewGroupAssistant::deleteSelectedMembers);
    connect(m_grdMembers, &QTableWidget::customContextMenuRequested, this,
            [this, popup](const QPoint &at) { popup->popup(m_grdMembers->viewport()->mapToGlobal(at)); });
    auto *membersLayout = new QVBoxLayout(members);
    membersLayout->addWidget(m_grdMembers);

    auto *name = new QWidget(m_pages);
    name->setObjectName(QStringLiteral("tbsName"));
    m_edtName->setObjectName(QStringLiteral("edtName"));
    // The box caps input at kMaxNameLength characters, and create() still handles
    // GroupNameProblem::TooLong.
    m_edtName->setMaxLength(GroupService::kMaxNameLength);
    auto *nameLayout = new QVBoxLayout(name);
    nameLayout->addWidget(label(name, "lblName", "Please Select a Name for your Group"));
    nameLayout->addWidget(m_edtName);
    nameLayout->addStretch();

    // Pages are added in the order of the Page enum, so each Page value is its stack index.
    // showPage, page() and back() rely on that.
    for (QWidget *page : {welcome, selection, members, name})
        m_pages->addWidget(page);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {m_cmdBack, m_cmdNext, m_cmdCancel, m_cmdHelp})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);

    m_support = new FormSupport(*this, context);
    connect(m_cmdNext, &QPushButton::clicked, this, &NewGroupAssistant::next);
    connect(m_cmdBack, &QPushButton::clicked, this, &NewGroupAssistant::back);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cmdHelp, &QPushButton::clicked, m_support, &FormSupport::showHelp);
    // Choosing All Employees again discards the filter, so switching back to Filter By starts with
    // no conditions.
    connect(m_rbAll, &QRadioButton::toggled, this, [this](bool all) {
        if (all)
            m_filter.clear();
        m_cmdFilter->setEnabled(!all);
    });
    connect(m_cmdFilter, &QPushButton::clicked, this, &NewGroupAssistant::chooseFilter);
    connect(m_edtName, &QLineEdit::textChanged, this, &NewGroupAssistant::updateNextForName);
    showPage(Welcome);
    resize(520, 420);
}

// Closing the assistant forgets its filter.
NewGroupAssistant::~NewGroupAssistant() = default;

int NewGroupAssistant::page() const { return m_pages->currentIndex(); }

QString NewGroupAssistant::typedName() const { return m_edtName->text(); }

void NewGroupAssistant::setFilter(std::vector<FieldCondition> conditions) { m_filter = std::move(conditions); }

QStringList NewGroupAssistant::memberStaffNumbers() const
{
    QStringList staffNumbers;
    for (int row = 0; row < m_grdMembers->rowCount(); ++row)
        staffNumbers << m_grdMembers->item(row, 0)->text();
    return staffNumbers;
}

void NewGroupAssistant::showPage(Page page)
{
    m_pages->setCurrentIndex(page);
    // The welcome page is only shown once: "< &Back" stops at the selection.
    m_cmdBack->setEnabled(page != Welcome && page != Selection);
    if (page == Name) {
        // On the name page, Next shows message 241 and is enabled only while the name box has
        // text. Every other page shows message 242 with Next always enabled.
        m_cmdNext->setText(m_context.messages().text(241));
        updateNextForName();
        m_edtName->setFocus();
    } else {
        m_cmdNext->setText(m_context.messages().text(242));
        m_cmdNext->setEnabled(true);
    }
}

void NewGroupAssistant::updateNextForName()
{
    // This is also connected to textChanged, hence the page check. A name made only of spaces
    // still enables Next; create() trims it and checkNewName judges the result.
    if (page() == Name)
        m_cmdNext->setEnabled(!m_edtName->text().isEmpty());
}

void NewGroupAssistant::next()
{
    switch (page()) {
    case Welcome: showPage(Selection); break;
    case Selection:
        // The grid is refilled every time Selection is left, so going back and pressing Next again
        // rebuilds the list and restores rows that were struck off. If the query fails, its
        // message is shown and the Members page opens with the previous rows.
        fillMembers();
        showPage(Members);
        break;
    case Members: showPage(Name); break;
    default: create(); break;
    }
}

void NewGroupAssistant::back()
{
    if (page() > Welcome)
        showPage(static_cast<Page>(page() - 1));
}

void NewGroupAssistant::chooseFilter()
{
    // The dialog gets a copy of m_filter, so Cancel leaves the assistant's filter unchanged.
    CardHolderFilterDialog dialog(filterFields(m_context, m_groups), m_filter, this);
    if (dialog.exec() == QDialog::Accepted)
        m_filter = dialog.conditions();
}

void NewGroupAssistant::fillMembers()
{
    WaitCursor wait;
    // All Employees passes an empty condition list instead of the stored filter.
    const auto entries = m_groups.cardHolders(m_rbFilter->isChecked() ? m_filter : std::vector<FieldCondition>{});
    if (!entries) {
        m_context.notifier().inform(entries.error());
        return;
    }
    m_grdMembers->setRowCount(0);
    m_grdMembers->setRowCount(int(entries->size()));
    for (int row = 0; row < int(entries->size()); ++row) {
        const CardHolderEntry &entry = (*entries)[size_t(row)];
        m_grdMembers->setItem(row, 0, new QTableWidgetItem(entry.staffNumber));
        m_grdMembers->setItem(row, 1, new QTableWidgetItem(entry.forenames));
        m_grdMembers->setItem(row, 2, new QTableWidgetItem(entry.surname));
    }
}

void NewGroupAssistant::deleteSelectedMembers()
{
    // The set keeps each row once and orders rows from highest to lowest, so removing one row
    // never shifts a row still to be removed. For example, selecting rows 2 and 5 removes 5 first,
    // then 2.
    std::set<int, std::greater<>> rows;
    for (const QModelIndex &index : m_grdMembers->selectionModel()->selectedRows())
        rows.insert(index.row());
    for (int row : rows)
        m_grdMembers->removeRow(row);
}

void NewGroupAssistant::setButtonsEnabled(bool enabled)
{
    for (QPushButton *b : {m_cmdBack, m_cmdNext, m_cmdCancel, m_cmdHelp})
        b->setEnabled(enabled);
    // Re-enabling runs the name check again so that Next is not left enabled with an empty name
    // box.
    if (enabled)
        updateNextForName();
}

// A name that cannot be used: the message, then back to the name box with
// the buttons usable again.
void NewGroupAssistant::refuseName(const QString &message)
{
    m_context.notifier().inform(message);
    setButtonsEnabled(true);
    m_edtName->setFocus();
}

void NewGroupAssistant::create()
{
    // The buttons stay disabled while the group is created and filled. Each refusal turns them
    // back on through refuseName, a failed member add turns them on in addMembersTo, and success
    // closes the dialog.
    setButtonsEnabled(false);
    // The wait cursor is held in an optional so it can be dropped before refuseName shows its
    // message while still covering the database calls.
    std::optional<WaitCursor> wait(std::in_place);
    const QString name = m_edtName->text().trimmed();
    // The group was created here but not all members were added: add the
    // rest rather than refuse the name.
    if (!m_created.isEmpty() && name == m_created) {
        addMembersTo(name);
        return;
    }
    // There are two levels of failure here. An error result means the check itself could not run,
    // and its text is shown; otherwise the problem value chooses the message.
    const auto problem = m_groups.checkNewName(name);
    if (!problem) {
        wait.reset();
        refuseName(problem.error());
        return;
    }
    const MessageCatalog &messages = m_context.messages();
    switch (*problem) {
    case GroupNameProblem::Empty:
        wait.reset();
        refuseName(messages.text(202));
        return;
    case GroupNameProblem::Apostrophe:
        wait.reset();
        refuseName(messages.text(851));
        return;
    case GroupNameProblem::TooLong:
        wait.reset();
        refuseName(QStringLiteral("A group name can have at most %1 characters.").arg(GroupService::kMaxNameLength));
        return;
    case GroupNameProblem::Exists:
        wait.reset();
        refuseName(messages.header(203) + messages.text(203));
        return;
    case GroupNameProblem::None: break;
    }
    // When creation fails, m_created stays unset, so the next Next checks the name again from
    // scratch.
    if (Status created = m_groups.createGroup(name); !created) {
        wait.reset();
        refuseName(messages.errorText(203, created.error()));
        return;
    }
    // The name is recorded before members are added, so if adding fails, Next with the same name
    // goes straight back to adding members.
    m_created = name;
    wait.reset();
    addMembersTo(name);
}

void NewGroupAssistant::addMembersTo(const QString &group)
{
    WaitCursor wait;
    QStringList staffNumbers = memberStaffNumbers();
    // Staff numbers already in the group are dropped before adding. For example, with grid rows A,
    // B and C, where A was added by an earlier partial run, only B and C are sent. If the member
    // lookup fails or finds none, the whole list is sent.
    if (const auto already = m_groups.members(group); already && !already->empty()) {
        QSet<QString> members;
        for (const CardHolderEntry &entry : *already)
            members.insert(entry.staffNumber);
        staffNumbers.removeIf([&members](const QString &staffNumber) { return members.contains(staffNumber); });
    }
    // On failure the dialog stays open with the buttons usable and m_created kept, so the next try
    // adds the remaining members.
    if (Status added = m_groups.addMembers(group, staffNumbers); !added) {
        m_context.notifier().inform(added.error());
        setButtonsEnabled(true);
        return;
    }
    accept();
}

} // namespace qorid
