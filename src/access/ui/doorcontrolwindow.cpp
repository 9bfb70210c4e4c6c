/*
 * Edits the timed door modes of the controllers in a grid and adds new ones through a dialog. Rows
 * come from DoorModes::load. A row is stored when the selection leaves it, and the selected row is
 * stored when the editor exits, which includes Escape and closing the window through reject.
 * Hidden columns carry the unit id and key, so gridRows can rebuild DoorModeRow values; each save
 * and add passes the whole grid so that a row can be checked against the others. While the grid is
 * filled in code, its signals are blocked so that those changes do not trigger the save on
 * selection change.
 */
#include "access/ui/doorcontrolwindow.h"

#include "access/emergencydoors.h"
#include "access/ui/editorsupport.h"
#include "frame/appcontext.h"
#include "frame/ui/formtranslator.h"
#include "frame/ui/waitcursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace qorid {

namespace {

// The order matches the header labels, and ColumnCount sizes the table; UnitId and Key are hidden.
enum Column {
    UnitName,
    Start,
    End,
    WeekDay,
    Type,
    UnitId,
    Key,
    ColumnCount
};

// A cell that was never set reads as an empty string, and toLongLong turns that into 0.
QString cellText(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

// The button is returned so that the caller can connect its clicked signal.
QPushButton *addButton(QWidget *parent, QBoxLayout *layout, const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    layout->addWidget(button);
    return button;
}

} // namespace

// Restricted users get a message and no window. The editor is built under the wait cursor because
// its constructor loads the rows, and the cursor comes back before exec.
void openDoorControl(AppContext &context, QWidget *parent)
{
    if (isRestrictedUser(context)) {
        context.notifier().inform(kRestrictedFunction.arg(QStringLiteral("Door Control")));
        return;
    }
    std::unique_ptr<DoorControlEditor> editor;
    {
        WaitCursor wait;
        editor = std::make_unique<DoorControlEditor>(context, parent);
    }
    editor->setWindowTitle(QStringLiteral("Door Control"));
    editor->exec();
}

// m_modes is built from the context. Rows are loaded last, after the form is set up and
// translated.
DoorControlEditor::DoorControlEditor(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_modes(context), m_grid(new QTableWidget(0, ColumnCount, this))
{
    setObjectName(QStringLiteral("frmOpenDoor"));
    setWindowTitle(QStringLiteral("Door Control"));
    auto *layout = new QVBoxLayout(this);
    auto *caption = new QLabel(QStringLiteral("Select the Doors you wish to have automatically opened and closed."), this);
    caption->setObjectName(QStringLiteral("lblCaption"));
    layout->addWidget(caption);

    m_grid->setObjectName(QStringLiteral("grdDoors"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Unit Name"), QStringLiteral("Start"), QStringLiteral("End"), QStringLiteral("Week Day"),
                                       QStringLiteral("Type"), QStringLiteral("ICLOCKID"), QStringLiteral("IKEY")});
    // These columns are never shown, but gridRows, revertRow and deleteDoorMode read them.
    m_grid->setColumnHidden(UnitId, true);
    m_grid->setColumnHidden(Key, true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(UnitName, 200);
    m_grid->setColumnWidth(Start, 70);
    m_grid->setColumnWidth(End, 70);
    m_grid->setColumnWidth(WeekDay, 110);
    // Week day and type are edited through combo boxes of fixed choices.
    m_grid->setItemDelegateForColumn(WeekDay, new ChoiceDelegate(doorModeWeekDays(), m_grid));
    m_grid->setItemDelegateForColumn(Type, new ChoiceDelegate(doorModeTypeNames(), m_grid));
    // Only the row that was left is saved; the new current row is not touched.
    connect(m_grid, &QTableWidget::currentCellChanged, this,
            [this](int currentRow, int, int previousRow, int) { selectionMoved(currentRow, previousRow); });
    layout->addWidget(m_grid);

    auto *buttons = new QHBoxLayout;
    connect(addButton(this, buttons, QStringLiteral("cmdAdd"), QStringLiteral("Add")), &QPushButton::clicked, this, &DoorControlEditor::addDoorModes);
    connect(addButton(this, buttons, QStringLiteral("cmdDelete"), QStringLiteral("Delete")), &QPushButton::clicked, this,
            &DoorControlEditor::deleteDoorMode);
    buttons->addStretch();
    connect(addButton(this, buttons, QStringLiteral("cmdExit"), QStringLiteral("Exit")), &QPushButton::clicked, this, &DoorControlEditor::exitEditor);
    layout->addLayout(buttons);
    resize(680, 420);
    translateForm(*this, context, UntranslatedForm::KeepTexts);
    loadRows();
}

// On a load failure the error is reported and the grid keeps the zero rows it was created with.
void DoorControlEditor::loadRows()
{
    auto rows = m_modes.load();
    if (!rows) {
        m_context.notifier().reportError(rows.error());
        return;
    }
    const QSignalBlocker block(m_grid);
    m_grid->setRowCount(int(rows->size()));
    for (int row = 0; row < int(rows->size()); ++row)
        showRow(row, rows->at(size_t(row)));
}

// Every cell of the row is replaced. Name, unit id and key are read-only, while start, end, day
// and type can be edited. Blocking signals keeps setItem from firing the grid's handlers.
void DoorControlEditor::showRow(int row, const DoorModeRow &mode)
{
    const QSignalBlocker block(m_grid);
    m_grid->setItem(row, UnitName, readOnlyItem(mode.unitName));
    m_grid->setItem(row, Start, new QTableWidgetItem(mode.start));
    m_grid->setItem(row, End, new QTableWidgetItem(mode.end));
    m_grid->setItem(row, WeekDay, new QTableWidgetItem(mode.weekDay));
    m_grid->setItem(row, Type, new QTableWidgetItem(mode.type));
    m_grid->setItem(row, UnitId, readOnlyItem(QString::number(mode.unitId)));
    m_grid->setItem(row, Key, readOnlyItem(QString::number(mode.key)));
}

// Values go in brace-initializer order: name, unit id, key, start, end, day, type. Ids read from
// empty cells become 0.
std::vector<DoorModeRow> DoorControlEditor::gridRows() const
{
    std::vector<DoorModeRow> rows;
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        rows.push_back({cellText(m_grid, row, UnitName), cellText(m_grid, row, UnitId).toLongLong(), cellText(m_grid, row, Key).toLongLong(),
                        cellText(m_grid, row, Start), cellText(m_grid, row, End), cellText(m_grid, row, WeekDay), cellText(m_grid, row, Type)});
    }
    return rows;
}

// previousRow is -1 when no row was selected before. An equal row means only the column changed.
// The bound skips a row that no longer exists.
void DoorControlEditor::selectionMoved(int currentRow, int previousRow)
{
    if (previousRow >= 0 && previousRow != currentRow && previousRow < m_grid->rowCount())
        saveRow(previousRow);
}

// The whole grid and the row's index are passed so that the row can be checked against the others.
// An error is reported; Overlap shows the message and restores the stored row; Saved redraws the
// row from what was stored. Any other outcome leaves the grid as it is.
void DoorControlEditor::saveRow(int row)
{
    const auto saved = m_modes.saveRow(gridRows(), size_t(row));
    if (!saved) {
        m_context.notifier().reportError(saved.error());
        return;
    }
    if (saved->outcome == RowSaveOutcome::Overlap) {
        m_context.notifier().inform(saved->message);
        revertRow(row);
    } else if (saved->outcome == RowSaveOutcome::Saved) {
        showRow(row, saved->row);
    }
}

// The row shows what is stored again, so that the grid never shows a
// period that was not saved (and that later rows would be checked against).
void DoorControlEditor::revertRow(int row)
{
    // The stored row is found by key. If no stored row has that key, for example a key of 0, the
    // grid row stays as it is.
    const qint64 key = cellText(m_grid, row, Key).toLongLong();
    const auto stored = m_modes.load();
    if (!stored) {
        m_context.notifier().reportError(stored.error());
        return;
    }
    for (const DoorModeRow &mode : *stored) {
        if (mode.key == key)
            showRow(row, mode);
    }
}

// If the controllers cannot be read, the error is reported and no dialog opens.
void DoorControlEditor::addDoorModes()
{
    const auto controllers = m_modes.controllers();
    if (!controllers) {
        m_context.notifier().reportError(controllers.error());
        return;
    }
    AddDoorModeDialog dialog(m_context, *controllers, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The current grid rows go along so that the new modes can be checked against them. Several
    // rows may come back, one per day or rule.
    const auto added = m_modes.add(dialog.mode(), gridRows());
    if (!added) {
        m_context.notifier().reportError(added.error());
        return;
    }
    // Each returned row is appended at the end. The insertion is blocked on its own, and showRow
    // blocks again while it fills the cells.
    for (const DoorModeRow &mode : added->rows) {
        const int row = m_grid->rowCount();
        {
            const QSignalBlocker block(m_grid);
            m_grid->insertRow(row);
        }
        showRow(row, mode);
    }
    // Overlap messages are shown together, one per line, after every added row is on screen.
    if (!added->overlaps.isEmpty())
        m_context.notifier().inform(added->overlaps.join(QLatin1Char('\n')));
}

// A key of 0, from no selection or an unkeyed row, returns before any question is asked. The
// stored row is removed first, and the grid row goes only if that succeeds. The blocker keeps the
// removal from saving a row through the selection-change handler.
void DoorControlEditor::deleteDoorMode()
{
    const int row = m_grid->currentRow();
    const qint64 key = row >= 0 ? cellText(m_grid, row, Key).toLongLong() : 0;
    if (key == 0 || !m_context.notifier().ask(QStringLiteral("Are you sure wish to delete this item?")))
        return;
    if (Status removed = m_modes.remove(key); !removed) {
        m_context.notifier().reportError(removed.error());
        return;
    }
    const QSignalBlocker block(m_grid);
    m_grid->removeRow(row);
}

void DoorControlEditor::exitEditor()
{
    // A cell still being edited counts.
    if (QWidget *editor = m_grid->focusWidget(); editor && editor != m_grid)
        m_grid->setFocus();
    // The current row is saved even if it was not changed.
    if (const int row = m_grid->currentRow(); row >= 0)
        saveRow(row);
    accept();
}

// Escape and the close button go through exitEditor, so the open row is saved and the dialog ends
// accepted rather than rejected.
void DoorControlEditor::reject() { exitEditor(); }

// Both times start at 09:00.
AddDoorModeDialog::AddDoorModeDialog(AppContext &context, const std::vector<DoorController> &controllers, QWidget *parent)
    : QDialog(parent), m_context(context), m_unit(new QComboBox(this)), m_start(new QTimeEdit(QTime(9, 0), this)),
      m_end(new QTimeEdit(QTime(9, 0), this)), m_type(new QComboBox(this))
{
    setObjectName(QStringLiteral("frmAddDoor"));
    setWindowTitle(QStringLiteral("Add Door Mode"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_unit->setObjectName(QStringLiteral("cboUnit"));
    for (const DoorController &controller : controllers)
        m_unit->addItem(controller.name, controller.number);
    m_start->setObjectName(QStringLiteral("dtpStart"));
    m_end->setObjectName(QStringLiteral("dtpEnd"));
    m_start->setDisplayFormat(QStringLiteral("HH:mm"));
    m_end->setDisplayFormat(QStringLiteral("HH:mm"));
    m_type->setObjectName(QStringLiteral("cboType"));
    m_type->addItems(doorModeTypeNames());
    form->addRow(QStringLiteral("Unit"), m_unit);
    form->addRow(QStringLiteral("Start"), m_start);
    form->addRow(QStringLiteral("End"), m_end);
    form->addRow(QStringLiteral("Type"), m_type);
    layout->addLayout(form);
    auto *daysCaption = new QLabel(QStringLiteral("Please Select the Days you wish to Apply the Rule to"), this);
    daysCaption->setObjectName(QStringLiteral("lblDays"));
    layout->addWidget(daysCaption);
    auto *days = new QGridLayout;
    // The check boxes go four to a grid row: the sixth box, at index 5, lands in row 1, column 1.
    for (const QString &day : doorModeWeekDays()) {
        auto *box = new QCheckBox(day, this);
        box->setObjectName(QStringLiteral("cbx") + day);
        days->addWidget(box, int(m_days.size()) / 4, int(m_days.size()) % 4);
        m_days.push_back(box);
    }
    layout->addLayout(days);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &AddDoorModeDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &AddDoorModeDialog::reject);
    layout->addWidget(buttons);
    translateForm(*this, context, UntranslatedForm::KeepTexts);
}

// If no unit or type is selected, that field keeps NewDoorMode's default. The controller is the
// number stored as item data, not the shown name.
NewDoorMode AddDoorModeDialog::mode() const
{
    NewDoorMode mode;
    if (m_unit->currentIndex() >= 0)
        mode.controller = m_unit->currentData().toLongLong();
    mode.start = m_start->time();
    mode.end = m_end->time();
    if (m_type->currentIndex() >= 0)
        mode.type = doorModeTypeNames().at(m_type->currentIndex());
    // The stored day names, whatever the translated captions say.
    for (size_t i = 0; i < m_days.size(); ++i) {
        if (m_days[i]->isChecked())
            mode.days << doorModeWeekDays().at(qsizetype(i));
    }
    return mode;
}

// checkNewDoorMode runs first and the day check second; on either problem the dialog stays open.
void AddDoorModeDialog::accept()
{
    const NewDoorMode chosen = mode();
    if (const auto problem = checkNewDoorMode(chosen)) {
        m_context.notifier().inform(*problem);
        return;
    }
    if (chosen.days.isEmpty()) {
        m_context.notifier().inform(QStringLiteral("Please Select the Days you wish to Apply the Rule to"));
        return;
    }
    QDialog::accept();
}

} // namespace qorid
