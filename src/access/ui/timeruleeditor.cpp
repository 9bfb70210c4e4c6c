/*
 * Provides two dialogs for editing access time rules. TimeRuleLineDialog collects one line's days,
 * time span and pin flag, and on OK hands them to validateRuleLine: a refused input keeps the
 * dialog open and shows the message, while an accepted one is stored as the request that callers
 * read after exec. TimeRuleEditor lists rule names and, whenever the current name changes, reloads
 * that rule's lines into a grid. Hidden columns in that grid keep the rule number and line key
 * that deletion needs. New, Add and Delete each run a line dialog or a confirmation, call the
 * time-rule store, then rebuild the grid (and the name list when needed) from the store instead of
 * editing it in place.
 */
#include "access/ui/timeruleeditor.h"

#include "access/ui/editorsupport.h"
#include "frame/appcontext.h"
#include "frame/ui/formtranslator.h"
#include "frame/ui/waitcursor.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace qorid {

namespace {

// Column order of the line grid. LineColumnCount sizes the table, and the hidden RuleNumber and
// LineKey cells are read back by deleteLine.
enum LineColumn {
    Day,
    Start,
    Finish,
    AllDay,
    PinRequired,
    RuleNumber,
    LineKey,
    LineColumnCount
};

// Text for the All Day and Pin Required cells.
QString yesNo(bool value) { return value ? QStringLiteral("Yes") : QStringLiteral("No"); }

// "MONDAY" as the check box says it: "Monday".
QString dayCaption(const QString &day) { return day.left(1) + day.mid(1).toLower(); }

// Creates a button with the given caption and object name, adds it to the layout and returns it,
// so the caller can connect its clicked signal in the same expression.
QPushButton *addButton(QWidget *parent, QLayout *layout, const char *caption, const char *name)
{
    auto *button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromUtf8(name));
    layout->addWidget(button);
    return button;
}

} // namespace

// ---------------------------------------------------------------------------
// Line dialog

TimeRuleLineDialog::TimeRuleLineDialog(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_allDays(new QRadioButton(QStringLiteral("All Days"), this)),
      m_selectedDays(new QRadioButton(QStringLiteral("Selected Day(s)"), this)), m_allDay(new QRadioButton(QStringLiteral("All Day"), this)),
      m_period(new QRadioButton(QStringLiteral("Select a Time Period"), this)), m_from(new QTimeEdit(QTime(9, 0), this)),
      m_to(new QTimeEdit(QTime(17, 0), this)), m_pin(new QCheckBox(QStringLiteral("Pin Required"), this))
{
    setObjectName(QStringLiteral("frmAccTRules"));
    setWindowTitle(QStringLiteral("Access Time Rules"));
    auto *layout = new QVBoxLayout(this);

    auto *days = new QGroupBox(QStringLiteral("Week Days"), this);
    days->setObjectName(QStringLiteral("grpDays"));
    auto *daysLayout = new QVBoxLayout(days);
    m_allDays->setObjectName(QStringLiteral("rbAllDays"));
    m_selectedDays->setObjectName(QStringLiteral("rbSelectedDays"));
    // All Days starts checked, so the enableChoices call at the end of the constructor leaves the
    // day boxes disabled until Selected Day(s) is picked.
    m_allDays->setChecked(true);
    daysLayout->addWidget(m_allDays);
    daysLayout->addWidget(m_selectedDays);
    auto *dayBoxes = new QHBoxLayout;
    // Each entry of kWeekDays gets one box. The raw day string is kept in the "day" property, and
    // accept and dayBox match on that property, not on the caption. For example, property "MONDAY"
    // gives caption "Monday" and object name "cbxMonday".
    for (const QString &day : kWeekDays) {
        auto *box = new QCheckBox(dayCaption(day), days);
        box->setObjectName(QStringLiteral("cbx") + dayCaption(day));
        box->setProperty("day", day);
        m_days.push_back(box);
        dayBoxes->addWidget(box);
    }
    daysLayout->addLayout(dayBoxes);
    layout->addWidget(days);

    auto *time = new QGroupBox(QStringLiteral("Time"), this);
    time->setObjectName(QStringLiteral("grpTime"));
    auto *timeLayout = new QFormLayout(time);
    m_allDay->setObjectName(QStringLiteral("rbAllDay"));
    m_period->setObjectName(QStringLiteral("rbPeriod"));
    // All Day starts checked, so the From and To pickers start disabled.
    m_allDay->setChecked(true);
    timeLayout->addRow(m_allDay);
    timeLayout->addRow(m_period);
    m_from->setObjectName(QStringLiteral("dtpFrom"));
    m_to->setObjectName(QStringLiteral("dtpTo"));
    m_from->setDisplayFormat(QStringLiteral("HH:mm"));
    m_to->setDisplayFormat(QStringLiteral("HH:mm"));
    // The picker stops at 23:59; 00:00 ends the period at midnight.
    m_to->setToolTip(QStringLiteral("00:00 ends the period at midnight (24:00)"));
    timeLayout->addRow(QStringLiteral("From"), m_from);
    timeLayout->addRow(QStringLiteral("To"), m_to);
    layout->addWidget(time);

    m_pin->setObjectName(QStringLiteral("cbxPin"));
    layout->addWidget(m_pin);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("btnsLine"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TimeRuleLineDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TimeRuleLineDialog::reject);
    layout->addWidget(buttons);

    // toggled fires on both checking and unchecking, so watching one button of each pair also
    // catches a click on its partner.
    connect(m_selectedDays, &QRadioButton::toggled, this, &TimeRuleLineDialog::enableChoices);
    connect(m_period, &QRadioButton::toggled, this, &TimeRuleLineDialog::enableChoices);
    // Sets the starting enabled state, since no toggled signal has fired yet.
    enableChoices();
    translateForm(*this, context, UntranslatedForm::KeepTexts);
}

// Linear search by the stored day string. Returns null when no box carries that day.
QCheckBox *TimeRuleLineDialog::dayBox(const QString &day) const
{
    for (QCheckBox *box : m_days) {
        if (box->property("day").toString() == day)
            return box;
    }
    return nullptr;
}

// Disabling a box keeps its check mark. accept therefore still reads ticked days and times
// whatever mode is chosen, and validateRuleLine decides what counts.
void TimeRuleLineDialog::enableChoices()
{
    for (QCheckBox *box : m_days)
        box->setEnabled(m_selectedDays->isChecked());
    m_from->setEnabled(m_period->isChecked());
    m_to->setEnabled(m_period->isChecked());
}

// m_request is set only after validation succeeds. On failure the message is shown and the dialog
// stays open, so request() after an Accepted exec always holds a validated value.
void TimeRuleLineDialog::accept()
{
    LineDialogInput input;
    input.allDays = m_allDays->isChecked();
    for (const QCheckBox *box : m_days) {
        if (box->isChecked())
            input.tickedDays.insert(box->property("day").toString());
    }
    input.allDay = m_allDay->isChecked();
    input.from = m_from->time();
    input.to = m_to->time();
    input.pinRequired = m_pin->isChecked();
    const auto request = validateRuleLine(input);
    if (!request) {
        m_context.notifier().inform(request.error());
        return;
    }
    m_request = *request;
    QDialog::accept();
}

// ---------------------------------------------------------------------------
// Rule editor

TimeRuleEditor::TimeRuleEditor(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_timeRules(context), m_rules(new QListWidget(this)), m_lines(new QTableWidget(0, LineColumnCount, this))
{
    setObjectName(QStringLiteral("frmAccTRuleEntry"));
    setWindowTitle(QStringLiteral("Access Time Rule Entry"));
    auto *layout = new QHBoxLayout(this);
    m_rules->setObjectName(QStringLiteral("lstRules"));
    // With sorting on, a newly added name lands in sorted position, so rows are found by name
    // through selectRule rather than by index.
    m_rules->setSortingEnabled(true);
    m_rules->setMaximumWidth(220);
    layout->addWidget(m_rules);

    auto *right = new QVBoxLayout;
    m_lines->setObjectName(QStringLiteral("grdRules"));
    m_lines->setHorizontalHeaderLabels({QStringLiteral("Day"), QStringLiteral("Start"), QStringLiteral("Finish"), QStringLiteral("All Day"),
                                        QStringLiteral("Pin Required"), QStringLiteral("IRULENUM"), QStringLiteral("IKEY")});
    // Hidden from the user but kept per row as the identifiers deleteLine passes to the store.
    m_lines->setColumnHidden(RuleNumber, true);
    m_lines->setColumnHidden(LineKey, true);
    m_lines->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lines->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lines->verticalHeader()->hide();
    right->addWidget(m_lines);
    auto *buttons = new QHBoxLayout;
    connect(addButton(this, buttons, "New", "cmdNew"), &QPushButton::clicked, this, &TimeRuleEditor::newRule);
    connect(addButton(this, buttons, "Add", "cmdAdd"), &QPushButton::clicked, this, &TimeRuleEditor::addLines);
    connect(addButton(this, buttons, "Delete", "cmdDelete"), &QPushButton::clicked, this, &TimeRuleEditor::deleteLine);
    buttons->addStretch();
    // Exit simply accepts, because each action below has already written its change to the store.
    connect(addButton(this, buttons, "Exit", "cmdExit"), &QPushButton::clicked, this, &TimeRuleEditor::accept);
    right->addLayout(buttons);
    layout->addLayout(right);
    resize(760, 400);
    translateForm(*this, context, UntranslatedForm::KeepTexts);

    // Connected before the list is filled, so setCurrentRow(0) below loads the first rule's lines.
    connect(m_rules, &QListWidget::currentTextChanged, this, &TimeRuleEditor::showLines);
    const auto names = m_timeRules.open();
    // If opening fails, the error is reported and the dialog stays up with an empty list and grid.
    if (!names) {
        m_context.notifier().reportError(names.error());
        return;
    }
    m_rules->addItems(*names);
    if (m_rules->count() > 0)
        m_rules->setCurrentRow(0);
}

// An empty string means nothing is selected, and the callers treat it as "no rule".
QString TimeRuleEditor::selectedRule() const
{
    const QListWidgetItem *item = m_rules->currentItem();
    return item ? item->text() : QString();
}

void TimeRuleEditor::selectRule(const QString &name)
{
    // MatchFixedString compares without regard to case. When nothing matches, the current item is
    // left as it is.
    const auto found = m_rules->findItems(name, Qt::MatchFixedString);
    if (!found.isEmpty())
        m_rules->setCurrentItem(found.front());
}

// Reloads the names from the store and reselects the previous rule by name. If that rule is gone,
// for instance removed along with its last line, no name is selected afterwards.
void TimeRuleEditor::fillRuleList()
{
    const auto names = m_timeRules.ruleNames();
    if (!names) {
        m_context.notifier().reportError(names.error());
        return;
    }
    const QString current = selectedRule();
    m_rules->clear();
    m_rules->addItems(*names);
    selectRule(current);
}

void TimeRuleEditor::showLines()
{
    // The grid is cleared first, so that an empty selection or a load error leaves it empty
    // instead of showing the previous rule's lines.
    m_lines->setRowCount(0);
    const QString rule = selectedRule();
    if (rule.isEmpty())
        return;
    const auto lines = m_timeRules.lines(rule);
    if (!lines) {
        m_context.notifier().reportError(lines.error());
        return;
    }
    m_lines->setRowCount(int(lines->size()));
    for (int row = 0; row < int(lines->size()); ++row) {
        const RuleLine &line = (*lines)[size_t(row)];
        m_lines->setItem(row, Day, readOnlyItem(line.day));
        m_lines->setItem(row, Start, readOnlyItem(minutesText(line.startMinutes)));
        m_lines->setItem(row, Finish, readOnlyItem(minutesText(line.endMinutes)));
        m_lines->setItem(row, AllDay, readOnlyItem(yesNo(line.allDay)));
        m_lines->setItem(row, PinRequired, readOnlyItem(yesNo(line.pinRequired)));
        m_lines->setItem(row, RuleNumber, readOnlyItem(QString::number(line.ruleNumber)));
        m_lines->setItem(row, LineKey, readOnlyItem(QString::number(line.key)));
    }
    // Selecting the first row gives Delete a target without a click.
    if (m_lines->rowCount() > 0)
        m_lines->selectRow(0);
}

void TimeRuleEditor::newRule()
{
    const auto name = askNewName(this, QStringLiteral("New Rule Name"), QStringLiteral("Please Enter the Name of the New Rule"));
    // No name means the prompt was cancelled.
    if (!name)
        return;
    // Checks the list without regard to case before opening the line dialog, so "Day shift" is
    // refused when "DAY SHIFT" exists. The store can still answer kNameInUse, which is handled the
    // same way below.
    for (int row = 0; row < m_rules->count(); ++row) {
        if (m_rules->item(row)->text().compare(*name, Qt::CaseInsensitive) == 0) {
            m_context.notifier().inform(kNameInUse);
            return;
        }
    }
    TimeRuleLineDialog dialog(m_context, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Shows the wait cursor only while the store call runs, until this scope ends.
    WaitCursor wait;
    const Status created = m_timeRules.createRule(*name, dialog.request());
    if (!created) {
        if (created.error() == kNameInUse)
            m_context.notifier().inform(kNameInUse);
        else
            m_context.notifier().reportError(created.error());
        return;
    }
    // A new rule is added to the list locally rather than reloading all names. showLines is then
    // called directly, so the grid follows the new selection.
    m_rules->addItem(*name);
    selectRule(*name);
    showLines();
}

void TimeRuleEditor::addLines()
{
    const QString rule = selectedRule();
    if (rule.isEmpty())
        return;
    TimeRuleLineDialog dialog(m_context, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    WaitCursor wait;
    // The grid is reloaded before reporting, so it shows what was actually stored even when the
    // call fails. Lines the store left out are listed in one message, one per text line.
    const auto added = m_timeRules.addLines(rule, dialog.request());
    showLines();
    if (!added)
        m_context.notifier().reportError(added.error());
    else if (!added->leftOut.isEmpty())
        m_context.notifier().inform(added->leftOut.join(QLatin1Char('\n')));
}

void TimeRuleEditor::deleteLine()
{
    const int row = m_lines->currentRow();
    if (row < 0)
        return;
    if (!m_context.notifier().ask(QStringLiteral("Are you sure you wish to remove this rule")))
        return;
    // The line's identifiers come from the hidden columns filled in by showLines.
    const qint64 ruleNumber = m_lines->item(row, RuleNumber)->text().toLongLong();
    const qint64 key = m_lines->item(row, LineKey)->text().toLongLong();
    if (Status deleted = m_timeRules.deleteLine(ruleNumber, key); !deleted) {
        m_context.notifier().reportError(deleted.error());
        return;
    }
    // The rule's last line takes the rule with it.
    if (m_lines->rowCount() == 1)
        fillRuleList();
    showLines();
}

} // namespace qorid
