/*
 * Builds the Employee Access Control dialog: three tabs (current card holders with an editable
 * template column, leavers, and template counts) above a row of action buttons. m_rows mirrors the
 * current grid row for row and holds the template last saved, while the grid's template cell holds
 * the choice on screen. A choice is written when the current cell leaves its row, and all changed
 * rows are written by saveChangedTemplates before templates are edited, employees are checked,
 * access is shown, or the window closes. Card and group dialogs write through m_access and then
 * patch m_rows and the grid in place, whereas loadList rebuilds both from scratch.
 */
#include "access/ui/employeeaccesswindow.h"

#include "access/accessexplain.h"
#include "access/accesstemplates.h"
#include "access/accessvalues.h"
#include "access/ui/accesstemplateeditor.h"
#include "access/ui/carddialogs.h"
#include "access/ui/editorsupport.h"
#include "access/ui/progresswindow.h"
#include "frame/appcontext.h"
#include "frame/ui/formtranslator.h"
#include "frame/ui/waitcursor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qorid {

namespace {

// Column indices of the current grid; only TemplateColumn is editable, through the ChoiceDelegate.
enum CurrentColumn {
    StaffColumn,
    CardColumn,
    ForenamesColumn,
    SurnameColumn,
    PinColumn,
    TemplateColumn,
    CurrentColumnCount
};

QPushButton *button(QWidget *parent, QLayout *layout, const char *caption, const char *name)
{
    auto *created = new QPushButton(QString::fromUtf8(caption), parent);
    created->setObjectName(QString::fromUtf8(name));
    layout->addWidget(created);
    return created;
}

// A PIN as the grid shows it while PINs are hidden: as many stars.
QString maskedPin(const QString &pin) { return QString(pin.size(), QLatin1Char('*')); }

// One whole row is selected at a time.
QTableWidget *grid(QWidget *parent, const char *name, const QStringList &headers)
{
    auto *created = new QTableWidget(0, int(headers.size()), parent);
    created->setObjectName(QString::fromUtf8(name));
    created->setHorizontalHeaderLabels(headers);
    created->setSelectionBehavior(QAbstractItemView::SelectRows);
    created->setSelectionMode(QAbstractItemView::SingleSelection);
    created->verticalHeader()->hide();
    created->horizontalHeader()->setStretchLastSection(true);
    return created;
}

} // namespace

// The template delegate starts with no choices; loadList fills them.
EmployeeAccessWindow::EmployeeAccessWindow(AppContext &context, SqlQuery cardHolderSet, QWidget *parent)
    : QDialog(parent), m_context(context), m_access(context, std::move(cardHolderSet)), m_tabs(new QTabWidget(this)),
      m_current(grid(this, "grdCurrent",
                     {QStringLiteral("Emp. No."), QStringLiteral("ID No."), QStringLiteral("Forenames"), QStringLiteral("Surname"),
                      QStringLiteral("Pin Code"), QStringLiteral("Access Template")})),
      m_leavers(grid(this, "grdEx", {QStringLiteral("Emp. No."), QStringLiteral("Forenames"), QStringLiteral("Surname"), QStringLiteral("Reason")})),
      m_counts(grid(this, "grdCount", {QStringLiteral("Template"), QStringLiteral("Count")})), m_templateDelegate(new ChoiceDelegate({}, this))
{
    setObjectName(QStringLiteral("frmAccEmp"));
    setWindowTitle(QStringLiteral("Employee Access Control"));
    auto *layout = new QVBoxLayout(this);
    auto *caption = new QLabel(QStringLiteral("Please enter the access template you wish each employee to use. "), this);
    caption->setObjectName(QStringLiteral("lblCaption"));
    layout->addWidget(caption);

    m_tabs->setObjectName(QStringLiteral("pgcEmployees"));
    m_current->setItemDelegateForColumn(TemplateColumn, m_templateDelegate);
    m_current->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    m_leavers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_counts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The Current and Ex Employees tabs are the grids themselves; the count tab wraps its grid and
    // button in a plain widget.
    auto *currentTab = m_current;
    auto *exTab = m_leavers;
    auto *countTab = new QWidget(this);
    countTab->setObjectName(QStringLiteral("tbsCount"));
    auto *countLayout = new QVBoxLayout(countTab);
    countLayout->addWidget(m_counts);
    QPushButton *count = button(countTab, countLayout, "Count Employees", "cmdCount");
    m_tabs->addTab(currentTab, QStringLiteral("Current"));
    m_tabs->addTab(exTab, QStringLiteral("Ex Employees"));
    m_tabs->addTab(countTab, QStringLiteral("Template Count"));
    layout->addWidget(m_tabs);

    auto *buttons = new QHBoxLayout;
    connect(button(this, buttons, "Edit Person", "cmdEditPerson"), &QPushButton::clicked, this, &EmployeeAccessWindow::editPerson);
    connect(button(this, buttons, "Edit Group", "cmdEditGroup"), &QPushButton::clicked, this, &EmployeeAccessWindow::editGroup);
    connect(button(this, buttons, "Find Employee", "cmdFind"), &QPushButton::clicked, this, &EmployeeAccessWindow::findEmployee);
    connect(button(this, buttons, "Access Templates", "cmdTemplates"), &QPushButton::clicked, this, &EmployeeAccessWindow::openAccessTemplates);
    connect(button(this, buttons, "Check Employees", "cmdCheck"), &QPushButton::clicked, this, &EmployeeAccessWindow::checkEmployees);
    connect(button(this, buttons, "Add Card", "cmdAddCard"), &QPushButton::clicked, this, &EmployeeAccessWindow::addCard);
    connect(button(this, buttons, "Access", "cmdCardAccess"), &QPushButton::clicked, this, &EmployeeAccessWindow::showCardAccess);
    m_showPins = button(this, buttons, "Show PINs", "cmdShowPins");
    // Only administrators can press it, and showPins checks again.
    m_showPins->setEnabled(context.user().administrator);
    m_showPins->setAutoDefault(false);
    // pressed and released show the PINs only while the button is held down.
    connect(m_showPins, &QPushButton::pressed, this, [this] { showPins(true); });
    connect(m_showPins, &QPushButton::released, this, [this] { showPins(false); });
    buttons->addStretch();
    connect(button(this, buttons, "Exit", "cmdExit"), &QPushButton::clicked, this, &EmployeeAccessWindow::exitWindow);
    layout->addLayout(buttons);
    connect(count, &QPushButton::clicked, this, &EmployeeAccessWindow::countEmployees);
    // Leaving a row saves that row's template choice; the loaders block this signal so filling the
    // grid triggers no saves.
    connect(m_current, &QTableWidget::currentCellChanged, this, [this](int row, int, int previousRow, int) { saveRowOnLeaving(row, previousRow); });
    resize(900, 560);
    translateForm(*this, context, UntranslatedForm::KeepTexts);
    loadList();
}

QStringList EmployeeAccessWindow::templateChoices() const { return m_templateDelegate->choices(); }

// On failure the delegate keeps the choices it had.
void EmployeeAccessWindow::fillTemplateChoices()
{
    const auto choices = m_access.templateChoices();
    if (!choices) {
        m_context.notifier().reportError(choices.error());
        return;
    }
    m_templateDelegate->setChoices(*choices);
}

void EmployeeAccessWindow::loadList()
{
    fillTemplateChoices();
    // The result is assigned inside the block so the progress window and wait cursor are gone
    // before any error is shown.
    Result<EmployeeAccessList> list = EmployeeAccessList{};
    {
        ProgressWindow progress(m_context.messages(), this);
        WaitCursor wait;
        list = m_access.load(progress);
    }
    if (!list) {
        m_context.notifier().reportError(list.error());
        return;
    }
    m_rows = list->current;
    {
        // Without the blocker, setting rows and items would fire currentCellChanged and save
        // against rows that are being replaced.
        const QSignalBlocker blocker(m_current);
        m_current->setRowCount(int(m_rows.size()));
        for (int row = 0; row < int(m_rows.size()); ++row)
            showRow(row, m_rows[size_t(row)]);
    }
    m_leavers->setRowCount(int(list->leavers.size()));
    for (int row = 0; row < int(list->leavers.size()); ++row) {
        const LeaverRow &leaver = list->leavers[size_t(row)];
        const QStringList cells{leaver.staffNo, leaver.forenames, leaver.surname, leaver.reason};
        for (int column = 0; column < int(cells.size()); ++column)
            m_leavers->setItem(row, column, readOnlyItem(cells[column]));
    }
    m_current->resizeColumnsToContents();
    // The blocker has ended, so this may fire saveRowOnLeaving; the items were just built from
    // m_rows, so it finds no change to save.
    if (!m_rows.empty())
        m_current->setCurrentCell(0, TemplateColumn);
}

void EmployeeAccessWindow::showRow(int row, const EmployeeCard &card)
{
    // The PIN is shown as stars of the same length unless PINs are shown.
    const QStringList cells{card.staffNo, card.cardNumber, card.forenames, card.surname, m_pinsShown ? card.pin : maskedPin(card.pin)};
    for (int column = 0; column < int(cells.size()); ++column)
        m_current->setItem(row, column, readOnlyItem(cells[column]));
    m_current->setItem(row, TemplateColumn, new QTableWidgetItem(card.templateName));
}

void EmployeeAccessWindow::showPins(bool shown)
{
    // Only administrators see PIN codes, whatever calls this.
    m_pinsShown = shown && m_context.user().administrator;
    const QSignalBlocker blocker(m_current);
    // Only the PIN cells change, from m_rows, so a template choice not yet saved stays in its
    // cell.
    for (int row = 0; row < int(m_rows.size()) && row < m_current->rowCount(); ++row) {
        const QString &pin = m_rows[size_t(row)].pin;
        m_current->item(row, PinColumn)->setText(m_pinsShown ? pin : maskedPin(pin));
    }
}

// The stored row with the template as the grid shows it, which may not be saved yet.
EmployeeCard EmployeeAccessWindow::gridRow(int row) const
{
    EmployeeCard card = m_rows[size_t(row)];
    card.templateName = m_current->item(row, TemplateColumn)->text();
    return card;
}

void EmployeeAccessWindow::saveRowOnLeaving(int currentRow, int previousRow)
{
    // Nothing to save when there was no previous row, when only the column changed, or when the
    // row is out of range.
    if (previousRow < 0 || previousRow == currentRow || previousRow >= int(m_rows.size()))
        return;
    const QString chosen = m_current->item(previousRow, TemplateColumn)->text();
    EmployeeCard &stored = m_rows[size_t(previousRow)];
    if (chosen == stored.templateName)
        return;
    if (Status saved = m_access.saveTemplate(stored.cardNumber, chosen); !saved) {
        // The stored name stays the old one, so the next leave or saveChangedTemplates tries
        // again.
        m_context.notifier().inform(saved.error());
        return;
    }
    stored.templateName = chosen;
}

// Stops at the first failure and returns false; rows already written stay saved.
bool EmployeeAccessWindow::saveChangedTemplates()
{
    for (int row = 0; row < int(m_rows.size()); ++row) {
        const QString chosen = m_current->item(row, TemplateColumn)->text();
        if (chosen == m_rows[size_t(row)].templateName)
            continue;
        if (Status saved = m_access.saveTemplate(m_rows[size_t(row)].cardNumber, chosen); !saved) {
            m_context.notifier().inform(saved.error());
            return false;
        }
        m_rows[size_t(row)].templateName = chosen;
    }
    return true;
}

void EmployeeAccessWindow::editPerson()
{
    int row = m_current->currentRow();
    // One dialog per row, stepping on Next or Previous. E.g. on row 0 of 3, Next is offered and
    // Previous is not; a Previous there keeps row 0 through std::max.
    while (row >= 0 && row < int(m_rows.size())) {
        CardDialog dialog(m_context, m_access, CardDialog::Mode::Edit, this);
        dialog.showCard(gridRow(row), row + 1 < int(m_rows.size()), row > 0);
        if (dialog.exec() != QDialog::Accepted)
            return;
        EmployeeCard &card = m_rows[size_t(row)];
        // The old card number is the key; the new number and PIN are stored only after the update
        // succeeds.
        if (Status saved = m_access.updateCard(card.cardNumber, dialog.cardNumber(), dialog.pin()); !saved) {
            m_context.notifier().inform(saved.error());
            return;
        }
        card.cardNumber = dialog.cardNumber();
        card.pin = dialog.pin();
        m_current->item(row, CardColumn)->setText(card.cardNumber);
        m_current->item(row, PinColumn)->setText(m_pinsShown ? card.pin : maskedPin(card.pin));
        switch (dialog.outcome()) {
        case CardDialog::Outcome::Next: ++row; break;
        case CardDialog::Outcome::Previous: row = std::max(row - 1, 0); break;
        default: return;
        }
        // Moving the current cell is not blocked, so the template chosen on the row just left is
        // saved too.
        m_current->setCurrentCell(row, m_current->currentColumn());
    }
}

void EmployeeAccessWindow::addCard()
{
    const int row = m_current->currentRow();
    if (row < 0)
        return;
    // The new card is taken from the current row's holder, with the card number cleared for the
    // dialog.
    EmployeeCard card = gridRow(row);
    card.cardNumber.clear();
    CardDialog dialog(m_context, m_access, CardDialog::Mode::Add, this);
    dialog.showCard(card, false, false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (Status added = m_access.addCard(card.staffNo, dialog.holderName(), dialog.cardNumber(), dialog.pin()); !added) {
        m_context.notifier().inform(added.error());
        return;
    }
    card.cardNumber = dialog.cardNumber();
    card.pin = dialog.pin();
    card.templateName.clear();
    // The blocker keeps the shifting rows from being saved while the new row is inserted above the
    // current one.
    const QSignalBlocker blocker(m_current);
    m_rows.insert(m_rows.begin() + row, card);
    m_current->insertRow(row);
    showRow(row, card);
    m_current->setCurrentCell(row, m_current->currentColumn());
}

void EmployeeAccessWindow::editGroup()
{
    GroupAssignmentDialog dialog(m_context, m_access, templateChoices(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const auto staff = dialog.chosenStaff();
    std::vector<int> rows;
    for (int row = 0; row < int(m_rows.size()); ++row) {
        // An empty chosenStaff means every row; otherwise only rows whose nameKey of the staff
        // number is in the set.
        if (!staff || staff->contains(nameKey(m_rows[size_t(row)].staffNo)))
            rows.push_back(row);
    }
    assignToRows(rows, dialog.chosenTemplate());
}

void EmployeeAccessWindow::assignToRows(const std::vector<int> &rows, const QString &templateName)
{
    QStringList cards;
    for (const int row : rows)
        cards << m_rows[size_t(row)].cardNumber;
    Status assigned;
    {
        // The window is disabled while the write runs, so no other action can start.
        setEnabled(false);
        ProgressWindow progress(m_context.messages(), this);
        progress.setLabel(QStringLiteral("Updating"));
        progress.restart(0);
        WaitCursor wait;
        assigned = m_access.assignTemplate(cards, templateName);
        setEnabled(true);
    }
    if (!assigned) {
        m_context.notifier().inform(assigned.error());
        return;
    }
    // The cards were written together, so all the rows change together and none are saved one by
    // one.
    const QSignalBlocker blocker(m_current);
    for (const int row : rows) {
        m_rows[size_t(row)].templateName = templateName;
        m_current->item(row, TemplateColumn)->setText(templateName);
    }
}

void EmployeeAccessWindow::openAccessTemplates()
{
    // Pending choices are saved first, because the rows may be reset below.
    if (!saveChangedTemplates())
        return;
    {
        AccessTemplateEditor editor(m_context, this);
        editor.exec();
    }
    fillTemplateChoices();
    const QStringList offered = templateChoices();
    const QSignalBlocker blocker(m_current);
    for (int row = 0; row < int(m_rows.size()); ++row) {
        const QString shown = m_current->item(row, TemplateColumn)->text();
        const bool isOffered = std::any_of(offered.begin(), offered.end(), [&](const QString &name) { return sameName(name, shown); });
        // A choice no longer offered (compared with sameName) becomes kNoAccess in the grid and in
        // m_rows; nothing is written to the database here.
        if (!isOffered) {
            m_current->item(row, TemplateColumn)->setText(kNoAccess);
            m_rows[size_t(row)].templateName = kNoAccess;
        }
    }
}

void EmployeeAccessWindow::checkEmployees()
{
    if (!saveChangedTemplates())
        return;
    {
        WaitCursor wait;
        // A failure is shown, but the list is reloaded all the same.
        if (const auto added = m_access.createMissingCards(); !added)
            m_context.notifier().inform(added.error());
    }
    loadList();
}

void EmployeeAccessWindow::countEmployees()
{
    // gridRow is used so that choices not yet saved are counted.
    std::vector<EmployeeCard> rows;
    for (int row = 0; row < int(m_rows.size()); ++row)
        rows.push_back(gridRow(row));
    const auto counts = countTemplates(rows);
    // Clearing to zero first drops the items of the previous count.
    m_counts->setRowCount(0);
    m_counts->setRowCount(int(counts.size()));
    for (int row = 0; row < int(counts.size()); ++row) {
        m_counts->setItem(row, 0, readOnlyItem(counts[size_t(row)].first));
        m_counts->setItem(row, 1, readOnlyItem(QString::number(counts[size_t(row)].second)));
    }
}

void EmployeeAccessWindow::findEmployee()
{
    bool ok = false;
    const QString text = QInputDialog::getText(this, QStringLiteral("Find Employee"), QStringLiteral("Find what:"), QLineEdit::Normal, {}, &ok);
    // Cancel or empty text does nothing.
    if (ok && !text.isEmpty())
        findText(text);
}

// The next row, after the current one and round to the start, with a cell
// holding the text (letter case ignored).
void EmployeeAccessWindow::findText(const QString &text)
{
    const int count = m_current->rowCount();
    const int start = m_current->currentRow();
    for (int step = 1; step <= count; ++step) {
        // E.g. with 5 rows and row 3 current, rows 4, 0, 1, 2, 3 are tried, so the current row
        // comes last; with no current row (-1) the search starts at row 0. With no rows the loop
        // does not run and "not found" is shown.
        const int row = (start + step + count) % count;
        for (int column = 0; column < CurrentColumnCount; ++column) {
            // The text is matched as shown, so a hidden PIN is seen as stars.
            if (m_current->item(row, column)->text().contains(text, Qt::CaseInsensitive)) {
                m_tabs->setCurrentWidget(m_current);
                m_current->setCurrentCell(row, column);
                return;
            }
        }
    }
    m_context.notifier().inform(QStringLiteral("Search string '%1' not found").arg(text));
}

void EmployeeAccessWindow::showCardAccess()
{
    const int row = m_current->currentRow();
    // Saved first, so the explanation sees the template on screen.
    if (row < 0 || !saveChangedTemplates())
        return;
    Result<CardAccess> card = CardAccess{};
    {
        WaitCursor wait;
        // Explained on the GlobalProd connection, keyed by the row's card number.
        card = AccessExplainer(m_context.global().connection(ConnectionId::GlobalProd)).explainCard(m_rows[size_t(row)].cardNumber);
    }
    if (!card) {
        m_context.notifier().inform(card.error());
        return;
    }
    CardAccessDialog dialog(m_context, *card, this);
    dialog.exec();
}

void EmployeeAccessWindow::exitWindow()
{
    // A failed save has been shown; the window closes all the same.
    (void)saveChangedTemplates();
    accept();
}

// Escape or closing the window also saves pending choices, as Exit does.
void EmployeeAccessWindow::reject()
{
    (void)saveChangedTemplates();
    QDialog::reject();
}

} // namespace qorid
