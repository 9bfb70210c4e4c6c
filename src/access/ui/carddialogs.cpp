/*
 * Three dialogs of employee access control. CardDialog shows one card-holder's card and pin, has
 * EmployeeAccess check the entry before it closes, and records which button closed it so the
 * caller can step to the next or previous card. GroupAssignmentDialog takes a template and either
 * every card-holder or those whose chosen field has the filter value, resolving those staff
 * numbers when OK is pressed. CardAccessDialog is read-only: it lists a card's windows with unit
 * labels from the global production connection and states whether the controllers' tables are
 * current.
 */
#include "access/ui/carddialogs.h"

#include "access/accessreports.h"
#include "access/ui/editorsupport.h"
#include "frame/appcontext.h"
#include "frame/recordservices.h"
#include "frame/ui/formtranslator.h"
#include "frame/ui/waitcursor.h"
#include "platform/textflag.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qorid {

namespace {

// Creates a push button owned by parent, names it and appends it to layout, returning it so the
// caller can connect or keep it.
QPushButton *button(QWidget *parent, QLayout *layout, const char *caption, const char *name)
{
    auto *created = new QPushButton(QString::fromUtf8(caption), parent);
    created->setObjectName(QString::fromUtf8(name));
    layout->addWidget(created);
    return created;
}

// 32767 is QLineEdit's own default limit, so only the card number and pin edits get a tighter one.
QLineEdit *edit(QWidget *parent, const char *name, int maxLength = 32767)
{
    auto *created = new QLineEdit(parent);
    created->setObjectName(QString::fromUtf8(name));
    created->setMaxLength(maxLength);
    return created;
}

} // namespace

// ---------------------------------------------------------------------------
// Card dialog

CardDialog::CardDialog(AppContext &context, EmployeeAccess &access, Mode mode, QWidget *parent)
    : QDialog(parent), m_context(context), m_access(access), m_employee(edit(this, "edtEmpNo")), m_names(edit(this, "edtNames")),
      m_cardNumber(edit(this, "edtIDNo", kCardNumberLength)), m_pin(edit(this, "edtPin", kPinLength))
{
    setObjectName(QStringLiteral("frmEdtCard"));
    setWindowTitle(mode == Mode::Add ? QStringLiteral("Add New ID card") : QStringLiteral("Edit ID and Pin numbers"));
    // Employee number and names are display only; just the ID number and pin can be edited.
    m_employee->setReadOnly(true);
    m_names->setReadOnly(true);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Employee Number"), m_employee);
    form->addRow(QStringLiteral("Names"), m_names);
    form->addRow(QStringLiteral("ID Number"), m_cardNumber);
    auto *pinRow = new QHBoxLayout;
    pinRow->addWidget(m_pin);
    QPushButton *random = button(this, pinRow, "Random", "cmdRandom");
    form->addRow(QStringLiteral("Pin"), pinRow);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    m_previous = button(this, buttons, "< Prev", "cmdPrev");
    m_next = button(this, buttons, "Next >", "cmdNext");
    buttons->addStretch();
    QPushButton *ok = button(this, buttons, "OK", "cmdOK");
    QPushButton *cancel = button(this, buttons, "Cancel", "cmdCancel");
    ok->setDefault(true);
    layout->addLayout(buttons);
    // Adding has no neighbouring record to step to, so Prev and Next are hidden; showCard still
    // sets their enabled state.
    if (mode == Mode::Add) {
        m_previous->hide();
        m_next->hide();
    }
    connect(random, &QPushButton::clicked, this, &CardDialog::fillRandomPin);
    // OK, Next and Prev all go through finishWith, so the card is checked before the dialog closes
    // by any of them; Cancel rejects without a check and without setting the outcome.
    connect(ok, &QPushButton::clicked, this, [this] { finishWith(Outcome::Ok); });
    connect(m_next, &QPushButton::clicked, this, [this] { finishWith(Outcome::Next); });
    connect(m_previous, &QPushButton::clicked, this, [this] { finishWith(Outcome::Previous); });
    connect(cancel, &QPushButton::clicked, this, &CardDialog::reject);
    translateForm(*this, context, UntranslatedForm::KeepTexts);
}

void CardDialog::showCard(const EmployeeCard &row, bool hasNext, bool hasPrevious)
{
    // The card number as loaded is kept apart from the edit so checkCard receives both the old and
    // the typed number.
    m_staffNo = row.staffNo;
    m_shownCardNumber = row.cardNumber;
    m_employee->setText(row.staffNo);
    // Forenames and surname joined by one space; holderName returns this text as it is, untrimmed.
    m_names->setText(row.forenames + QLatin1Char(' ') + row.surname);
    m_cardNumber->setText(row.cardNumber);
    m_pin->setText(row.pin);
    m_next->setEnabled(hasNext);
    m_previous->setEnabled(hasPrevious);
    m_cardNumber->setFocus();
}

// The card number and pin are trimmed both for the check and for callers; the fields keep what was
// typed.
QString CardDialog::cardNumber() const { return m_cardNumber->text().trimmed(); }
QString CardDialog::pin() const { return m_pin->text().trimmed(); }
QString CardDialog::holderName() const { return m_names->text(); }

void CardDialog::fillRandomPin() { m_pin->setText(randomPin()); }

void CardDialog::finishWith(Outcome outcome)
{
    // The result has two layers: an outer failure is an error to report, while an inner value is a
    // refusal message shown as information. Either way the dialog stays open with the entry as
    // typed; only when both are clear is the outcome stored and the dialog accepted.
    const auto refusal = m_access.checkCard({m_staffNo, m_shownCardNumber, cardNumber(), pin()});
    if (!refusal) {
        m_context.notifier().reportError(refusal.error());
        return;
    }
    if (*refusal) {
        m_context.notifier().inform(**refusal);
        return;
    }
    m_outcome = outcome;
    accept();
}

// ---------------------------------------------------------------------------
// Edit Group

GroupAssignmentDialog::GroupAssignmentDialog(AppContext &context, EmployeeAccess &access, const QStringList &templates, QWidget *parent)
    : QDialog(parent), m_context(context), m_access(access), m_field(new QComboBox(this)), m_filter(new QComboBox(this)),
      m_template(new QComboBox(this)), m_filtered(new QRadioButton(QStringLiteral("Filter Employees"), this)),
      m_all(new QRadioButton(QStringLiteral("All Employees"), this))
{
    setObjectName(QStringLiteral("frmEdtGrp"));
    setWindowTitle(QStringLiteral("Edit Group"));
    m_field->setObjectName(QStringLiteral("cboField"));
    m_filter->setObjectName(QStringLiteral("cboFilter"));
    // The filter box is editable, so a value not in the list can be typed.
    m_filter->setEditable(true);
    m_template->setObjectName(QStringLiteral("cboTemplate"));
    m_filtered->setObjectName(QStringLiteral("rbFilter"));
    m_all->setObjectName(QStringLiteral("rbAll"));
    m_filtered->setChecked(true);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Field"), m_field);
    form->addRow(QStringLiteral("Filter"), m_filter);
    form->addRow(QStringLiteral("Template"), m_template);
    layout->addLayout(form);
    layout->addWidget(m_filtered);
    layout->addWidget(m_all);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = button(this, buttons, "OK", "cmdOK");
    m_ok->setDefault(true);
    QPushButton *cancel = button(this, buttons, "Cancel", "cmdCancel");
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &GroupAssignmentDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &GroupAssignmentDialog::reject);

    // Templates are listed with none selected, so OK stays disabled until the user picks one.
    m_template->addItems(templates);
    m_template->setCurrentIndex(-1);
    m_ok->setEnabled(false);
    connect(m_template, &QComboBox::currentIndexChanged, this, [this](int index) { m_ok->setEnabled(index >= 0); });
    // If the fields cannot be read, the error is reported and the field box stays empty.
    const auto fields = m_access.groupFields();
    if (!fields)
        m_context.notifier().reportError(fields.error());
    else
        m_field->addItems(*fields);
    // Department is preselected ignoring case; when absent, findText gives -1 and no field is
    // selected, which fillFilterValues treats as nothing to fill.
    m_field->setCurrentIndex(m_field->findText(QStringLiteral("Department"), Qt::MatchFixedString));
    // The connection is made after the preselection and the list is then filled once by hand, so
    // the filter values match the starting field.
    connect(m_field, &QComboBox::currentTextChanged, this, &GroupAssignmentDialog::fillFilterValues);
    fillFilterValues();
    translateForm(*this, context, UntranslatedForm::KeepTexts);
}

QString GroupAssignmentDialog::chosenTemplate() const { return m_template->currentText(); }

void GroupAssignmentDialog::fillFilterValues()
{
    // Clearing first means a failed lookup leaves an empty list rather than the previous field's
    // values.
    m_filter->clear();
    if (m_field->currentIndex() < 0)
        return;
    // A field without a column is only reported as information, while a failure reading its values
    // is reported as an error.
    const auto column = m_access.columnOfField(m_field->currentText());
    if (!column) {
        m_context.notifier().inform(column.error());
        return;
    }
    const auto values = m_access.filterValues(*column);
    if (!values) {
        m_context.notifier().reportError(values.error());
        return;
    }
    m_filter->addItems(*values);
}

void GroupAssignmentDialog::accept()
{
    // Without a template nothing is accepted and the dialog stays open.
    if (m_template->currentIndex() < 0)
        return;
    // All Employees leaves the staff set empty (no value), meaning every card-holder.
    if (m_all->isChecked()) {
        m_staff.reset();
        QDialog::accept();
        return;
    }
    const auto column = m_access.columnOfField(m_field->currentText());
    if (!column) {
        m_context.notifier().inform(column.error());
        return;
    }
    WaitCursor wait;
    // The filter text is used as shown, whether picked from the list or typed.
    auto staff = m_access.staffWithValue(*column, m_filter->currentText());
    if (!staff) {
        m_context.notifier().reportError(staff.error());
        return;
    }
    // Only a successful lookup stores the staff set and closes the dialog; a failure keeps it
    // open.
    m_staff = std::move(staff).value();
    QDialog::accept();
}

// ---------------------------------------------------------------------------
// Card Access

namespace {

// The grid's column order; AccessColumnCount sizes the table and bounds the per-row fill loop.
enum AccessColumn {
    UnitColumn,
    UnitNameColumn,
    SideColumn,
    AccessColumn,
    DayColumn,
    FromColumn,
    ToColumn,
    PinColumn,
    AccessColumnCount
};

// The access name of the first right whose unit and rights both equal the window's; an empty
// string when none matches.
QString accessNameOf(const CardAccess &card, const ExplainedWindow &window)
{
    for (const ExplainedRight &right : card.rights) {
        if (right.unit == window.unit && right.rights == window.rights)
            return right.accessName;
    }
    return {};
}

} // namespace

CardAccessDialog::CardAccessDialog(AppContext &context, const CardAccess &card, QWidget *parent)
    : QDialog(parent), m_grid(new QTableWidget(0, AccessColumnCount, this)), m_state(new QLabel(this))
{
    setObjectName(QStringLiteral("frmCardAccess"));
    setWindowTitle(QStringLiteral("Card Access"));
    auto *layout = new QVBoxLayout(this);
    // A card without a template shows "(none)" in the caption.
    const QString templateName = card.templateName.isEmpty() ? QStringLiteral("(none)") : card.templateName;
    auto *caption = new QLabel(QStringLiteral("ID No. %1, Emp. No. %2, access template %3").arg(card.cardNumber, card.staffNo, templateName), this);
    caption->setObjectName(QStringLiteral("lblCard"));
    layout->addWidget(caption);
    m_grid->setObjectName(QStringLiteral("grdAccess"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Unit"), QStringLiteral("Name"), QStringLiteral("Side"), QStringLiteral("Access"),
                                       QStringLiteral("Day"), QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("Pin Required")});
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_grid);
    m_state->setObjectName(QStringLiteral("lblState"));
    layout->addWidget(m_state);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton *close = button(this, buttons, "Close", "cmdClose");
    connect(close, &QPushButton::clicked, this, &CardAccessDialog::accept);
    layout->addLayout(buttons);

    // Labels are read once; if that read fails, every row gets a default UnitLabel with an empty
    // name.
    const auto labels = readUnitLabels(context.global().connection(ConnectionId::GlobalProd));
    // Rows follow the order windowsByWeek returns, not the card's own order.
    const std::vector<ExplainedWindow> windows = windowsByWeek(card.windows);
    m_grid->setRowCount(int(windows.size()));
    for (int row = 0; row < int(windows.size()); ++row) {
        const ExplainedWindow &window = windows[size_t(row)];
        const UnitLabel label = labels ? labels->value(window.unit) : UnitLabel{};
        // Cells in AccessColumn order; the side text depends on whether the unit's label marks it
        // multi-access.
        const QStringList cells{QString::number(window.unit),
                                label.name,
                                rightsText(window.rights, label.multiAccess),
                                accessNameOf(card, window),
                                window.day,
                                window.start,
                                window.end,
                                readFlag(window.pinRequired) ? QStringLiteral("Yes") : QStringLiteral("No")};
        // Cells are read-only items in a grid with editing switched off.
        for (int column = 0; column < AccessColumnCount; ++column)
            m_grid->setItem(row, column, readOnlyItem(cells[column]));
    }
    m_grid->resizeColumnsToContents();
    // An empty card gets "opens no unit"; the stale-tables warning below replaces it when the card
    // is not compiled.
    if (card.windows.empty())
        m_state->setText(QStringLiteral("This card opens no unit."));
    // Not compiled in step gives a red bold warning whatever the windows; otherwise the up-to-date
    // line appears only when the card has windows, so an empty, current card keeps "opens no
    // unit".
    if (!card.compiledInStep) {
        m_state->setText(QStringLiteral("Update needed: the controllers' tables are older than the access configuration."));
        m_state->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
    } else if (!card.windows.empty()) {
        m_state->setText(QStringLiteral("The controllers' tables are up to date."));
    }
    resize(820, 360);
    translateForm(*this, context, UntranslatedForm::KeepTexts);
}

} // namespace qorid
