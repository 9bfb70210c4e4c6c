/*
 * A widget that puts a filter line, a table over CardHolderListModel and a count label in one
 * column. Text typed in the filter queries the model again, using the list last given to setList;
 * the model's page and count signals then reselect the current row and rewrite the label. The
 * columns come from the [ListPanel] Columns setting. Only fields that master columns has are kept,
 * and applyColumns gives them headings before handing them to the model. A row the operator picks
 * emits cardHolderChosen. showCurrent selects rows under a signal blocker, so the window's own
 * answer is not sent back to it.
 */
#include "cardholders/ui/cardholderlistpanel.h"

#include "cardholders/fieldselection.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace qorid {

namespace {

const QString kSection = QStringLiteral("ListPanel");
const QString kColumnsKey = QStringLiteral("Columns");
// Shown when the setting is empty or names no column that master columns has; these are not
// checked against master.
const QStringList kDefaultFields = {QStringLiteral("StaffNo"), QStringLiteral("Surname"), QStringLiteral("Forenames"), QStringLiteral("Department"),
                                    QStringLiteral("absClass")};

// Matches `field` case-insensitively against the names of the three list orders. Any other field,
// such as Department, gives nullopt, so its heading cannot sort the list.
std::optional<SortColumn> sortColumnOf(const QString &field)
{
    for (const SortColumn column : {SortColumn::StaffNo, SortColumn::Surname, SortColumn::Forenames}) {
        if (sortColumnName(column).compare(field, Qt::CaseInsensitive) == 0)
            return column;
    }
    return std::nullopt;
}

// Only these keys leave the filter for the table; Left, Right, Home and End stay with the line
// edit for editing the text.
bool isMoveKey(int key) { return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown; }

} // namespace

CardHolderListPanel::CardHolderListPanel(AppContext &context, CardHolderData &data, QWidget *parent)
    : QWidget(parent), m_context(context), m_data(data), m_model(new CardHolderListModel(context, this)), m_filter(new QLineEdit(this)),
      m_table(new QTableView(this)), m_count(new QLabel(this))
{
    setObjectName(QStringLiteral("pnlCardHolderList"));
    setAccessibleName(tr("Card-holder list"));
    m_filter->setObjectName(QStringLiteral("edtListFilter"));
    m_filter->setAccessibleName(tr("Filter card-holders"));
    m_filter->setAccessibleDescription(tr("Each word is the start of a staff number, surname or forenames"));
    m_filter->setPlaceholderText(tr("Find: name or staff number"));
    m_filter->setClearButtonEnabled(true);
    // Lets eventFilter see keys typed in the filter before the line edit does.
    m_filter->installEventFilter(this);

    m_table->setObjectName(QStringLiteral("grdCardHolders"));
    m_table->setAccessibleName(tr("Card-holders"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table instead of stepping through its cells, so the keyboard can move on to
    // the rest of the window.
    m_table->setTabKeyNavigation(false);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    // Each row is as tall as a thumbnail plus a small margin, so the photo is not clipped.
    m_table->verticalHeader()->setDefaultSectionSize(CardHolderListModel::kThumbnailHeight + 4);
    m_table->horizontalHeader()->setSectionsClickable(true);
    m_table->horizontalHeader()->setHighlightSections(false);
    // A right-click on a heading emits customContextMenuRequested, which opens showHeadingMenu.
    m_table->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    m_table->setIconSize(QSize(CardHolderListModel::kThumbnailHeight, CardHolderListModel::kThumbnailHeight));

    m_count->setObjectName(QStringLiteral("lblListCount"));
    m_count->setAccessibleName(tr("Card-holders found"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_filter);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_count);
    // Focusing the panel puts the caret in the filter.
    setFocusProxy(m_filter);

    connect(m_filter, &QLineEdit::textChanged, this, &CardHolderListPanel::refilter);
    // The lambda drops the previous index, which rowChanged has no use for.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) { rowChanged(current); });
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, &CardHolderListPanel::headingClicked);
    connect(m_table->horizontalHeader(), &QHeaderView::customContextMenuRequested, this, &CardHolderListPanel::showHeadingMenu);
    connect(m_model, &CardHolderListModel::firstPageArrived, this, [this] {
        // Widths are fitted once per applyColumns, and only when rows exist. An empty first result
        // leaves the flag set, so the next page with rows is measured instead. The loop starts at
        // column 1, so column 0 keeps the fixed width applyColumns gave it.
        if (m_fitColumns && m_model->rowCount() > 0) {
            m_fitColumns = false;
            for (int column = 1; column < m_model->columnCount(); ++column)
                m_table->resizeColumnToContents(column);
        }
        // The rows were replaced, so the current card-holder is looked up again in the new page.
        selectCurrentRow();
        updateCountLabel();
    });
    connect(m_model, &CardHolderListModel::countArrived, this, &CardHolderListPanel::updateCountLabel);
    connect(m_model, &CardHolderListModel::readFailed, this, &CardHolderListPanel::problem);
    // Runs last, so the model has its columns before the first setList.
    applyColumns();
}

QStringList CardHolderListPanel::columnFields() const
{
    // Example: a stored value of "surname, StaffNo,Foo,SURNAME" with master columns {StaffNo,
    // Surname} gives {Surname, StaffNo}. Each entry is trimmed and matched without case, spelled
    // as master spells it, and kept in the stored order. Unknown names and repeats are dropped.
    const QString stored = m_context.settings().qorWorkIni().readString(kSection, kColumnsKey);
    const QStringList master = m_data.masterColumns();
    QStringList fields;
    // Only columns master has: the setting names columns of a statement.
    for (const QString &field : stored.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const auto column =
            std::find_if(master.begin(), master.end(), [&](const QString &c) { return c.compare(field.trimmed(), Qt::CaseInsensitive) == 0; });
        if (column != master.end() && !fields.contains(*column))
            fields << *column;
    }
    return fields.isEmpty() ? kDefaultFields : fields;
}

Status CardHolderListPanel::setColumnFields(const QStringList &fields)
{
    // The setting is written before the columns are rebuilt, because applyColumns reads it back
    // through columnFields. If the write fails, the columns shown are whatever the setting still
    // holds.
    const Status written = m_context.settings().qorWorkIni().writeString(kSection, kColumnsKey, fields.join(QLatin1Char(',')));
    applyColumns();
    // Queries the list again so its rows carry the new fields; before any setList there is nothing
    // to query.
    if (m_list)
        setList(*m_list);
    return written;
}

void CardHolderListPanel::applyColumns()
{
    // A heading is the caption whose key matches the field without case; if several keys match,
    // the last one wins. A field with no caption is headed by its own name.
    const auto captions = m_data.displayCaptions();
    std::vector<ListColumn> columns;
    for (const QString &field : columnFields()) {
        QString heading = field;
        if (captions) {
            for (auto it = captions->cbegin(); it != captions->cend(); ++it) {
                if (it.key().compare(field, Qt::CaseInsensitive) == 0)
                    heading = it.value();
            }
        }
        // absClass has a readable heading even when no caption names it.
        if (field.compare(QLatin1String("absClass"), Qt::CaseInsensitive) == 0 && heading == field)
            heading = tr("Classification");
        columns.push_back({field, heading});
    }
    m_model->setColumns(std::move(columns));
    // Makes the next first page fit the widths of the new columns.
    m_fitColumns = true;
    m_table->horizontalHeader()->setSectionResizeMode(CardHolderListModel::kPhotoColumn, QHeaderView::Fixed);
    // The photo column keeps the thumbnail's width plus 8 and is not resized by the user or by the
    // fitting of the first page.
    m_table->setColumnWidth(CardHolderListModel::kPhotoColumn, CardHolderListModel::kThumbnailHeight + 8);
}

void CardHolderListPanel::setList(const CardHolderListSql &list)
{
    // Keeps a copy, so refilter and headingClicked can use it later.
    m_list = list;
    m_model->forgetThumbnails();
    refilter();
    // The heading of the order shows it.
    const int sorted = m_model->columnOf(list.sortColumn());
    m_table->horizontalHeader()->setSortIndicatorShown(sorted >= 0);
    if (sorted >= 0)
        m_table->horizontalHeader()->setSortIndicator(sorted, Qt::AscendingOrder);
}

void CardHolderListPanel::refilter()
{
    // Typing before the first setList queries nothing.
    if (!m_list)
        return;
    m_model->setFilter(*m_list, m_filter->text());
    // Stays until firstPageArrived or countArrived calls updateCountLabel.
    m_count->setText(tr("Searching…"));
}

void CardHolderListPanel::updateCountLabel()
{
    const std::optional<int> count = m_model->count();
    // Before the model knows the full count, the label gives the rows read so far. Example: with
    // 200 rows read and no count yet, it reads "200 card-holders or more".
    m_count->setText(count ? tr("%n card-holder(s)", nullptr, *count) : tr("%1 card-holders or more").arg(m_model->rowCount()));
}

void CardHolderListPanel::showCurrent(const QString &staffNumber)
{
    // Kept even when the card-holder is not listed, so a later page or filter that lists it
    // selects it through firstPageArrived.
    m_current = staffNumber;
    selectCurrentRow();
}

void CardHolderListPanel::selectCurrentRow()
{
    const int row = m_model->rowOfStaffNumber(m_current);
    // Without the blocker, currentRowChanged would run rowChanged and ask again for the
    // card-holder the window has just shown.
    const QSignalBlocker blocker(m_table->selectionModel());
    if (row < 0) {
        // With no valid current index, the first move key typed in the filter selects row 0 (see
        // eventFilter).
        m_table->selectionModel()->clearSelection();
        m_table->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else {
        const QModelIndex index = m_model->index(row, 1);
        m_table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_table->scrollTo(index);
    }
    // The view's own repaint on selection changes is blocked along with the signals, so it is
    // asked for here.
    m_table->viewport()->update();
}

void CardHolderListPanel::rowChanged(const QModelIndex &current)
{
    const QString staff = m_model->staffNumberAt(current.row());
    // An empty staff number (an invalid index, or a row that gives none) and the card-holder
    // already current emit nothing.
    if (staff.isEmpty() || staff == m_current)
        return;
    m_current = staff;
    emit cardHolderChosen(staff);
}

void CardHolderListPanel::headingClicked(int section)
{
    // Sections up to the photo column and beyond the last field are ignored. Section n is field n
    // - 1 of the model's columns.
    if (section <= CardHolderListModel::kPhotoColumn || section > int(m_model->columns().size()))
        return;
    // A sortable heading only asks; the indicator moves when the window answers with setList.
    if (const auto column = sortColumnOf(m_model->columns()[std::size_t(section - 1)].field))
        emit sortRequested(*column);
    else if (m_list) // not an order of the list: the indicator stays where it was
        m_table->horizontalHeader()->setSortIndicator(m_model->columnOf(m_list->sortColumn()), Qt::AscendingOrder);
}

void CardHolderListPanel::showHeadingMenu(const QPoint &at)
{
    // The menu offers the fields the field selection marks as offered. A failure to read them is
    // reported through problem and no menu appears.
    const auto fields = FieldSelection(m_context).fields();
    if (!fields) {
        emit problem(fields.error());
        return;
    }
    QStringList shown = columnFields();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuListColumns"));
    for (const SelectableField &field : *fields) {
        if (!field.offered || field.caption.fieldName.isEmpty())
            continue;
        // Each entry is ticked when its field is shown, matched without case, and carries the
        // field name in its data.
        QAction *entry = menu.addAction(field.caption.caption);
        entry->setCheckable(true);
        entry->setChecked(shown.contains(field.caption.fieldName, Qt::CaseInsensitive));
        entry->setData(field.caption.fieldName);
    }
    QAction *chosen = menu.exec(m_table->horizontalHeader()->mapToGlobal(at));
    if (!chosen)
        return;
    const QString field = chosen->data().toString();
    // The trigger has already toggled the action, so checked means it was just ticked: the field
    // goes to the end of the columns. Unticking removes every case-insensitive match. Removing the
    // last column leaves an empty setting, which columnFields answers with the default fields.
    if (chosen->isChecked())
        shown << field;
    else
        shown.removeIf([&](const QString &f) { return f.compare(field, Qt::CaseInsensitive) == 0; });
    if (Status saved = setColumnFields(shown); !saved)
        emit problem(saved.error());
}

// Up, Down, PageUp and PageDown typed in the filter move through the list,
// so that a name is found and chosen without leaving the keyboard's row.
bool CardHolderListPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_filter && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // With an empty model, move keys stay with the line edit.
        if (isMoveKey(key->key()) && m_model->rowCount() > 0) {
            if (!m_table->currentIndex().isValid()) {
                // With nothing current, the first key of any of the four selects the first row and
                // goes no further.
                m_table->setCurrentIndex(m_model->index(0, 1));
                return true;
            }
            // The table gets a copy of the key, so its own navigation moves the current row;
            // currentRowChanged then reaches rowChanged and cardHolderChosen. Returning true keeps
            // the key from the line edit.
            QKeyEvent forwarded(QEvent::KeyPress, key->key(), key->modifiers());
            QCoreApplication::sendEvent(m_table, &forwarded);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qorid
