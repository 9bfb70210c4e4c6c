/*
 * Reads a RestrictionTable from RestrictedUsers when constructed and shows one row per user. Each
 * row has the user, a hidden code column, and one check column per reader side. Save copies the
 * ticks into a copy of the table and writes it. The grid is built in the order of m_table's users
 * and sides, and save relies on that order to map the cells back.
 */
#include "access/ui/restrictedusersdialog.h"

#include "access/ui/editorsupport.h"
#include "frame/appcontext.h"
#include "frame/ui/formtranslator.h"
#include "frame/ui/waitcursor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qorid {

namespace {

// Fixed columns: the user code, then the hidden security code, then one column per side starting
// at kFirstSideColumn. With three sides the grid has five columns.
constexpr int kUserColumn = 0;
constexpr int kCodeColumn = 1;
constexpr int kFirstSideColumn = 2;

} // namespace

RestrictedUsersDialog::RestrictedUsersDialog(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_store(context), m_grid(new QTableWidget(this))
{
    setObjectName(QStringLiteral("frmAccSec"));
    setWindowTitle(QStringLiteral("Restricted Users"));
    auto *layout = new QVBoxLayout(this);
    m_grid->setObjectName(QStringLiteral("grdUsers"));
    m_grid->verticalHeader()->hide();
    layout->addWidget(m_grid);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *saveButton = new QPushButton(QStringLiteral("Save"), this);
    saveButton->setObjectName(QStringLiteral("cmdSave"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(saveButton);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(saveButton, &QPushButton::clicked, this, &RestrictedUsersDialog::save);
    connect(cancel, &QPushButton::clicked, this, &RestrictedUsersDialog::reject);
    resize(720, 400);
    translateForm(*this, context, UntranslatedForm::KeepTexts);

    auto table = m_store.read();
    if (!table) {
        m_context.notifier().reportError(table.error());
        // On a failed read the error is shown and the grid gets no rows.
        return;
    }
    m_table = std::move(table).value();
    showTable();
}

void RestrictedUsersDialog::showTable()
{
    QStringList headers{QStringLiteral("User"), QStringLiteral("Code")};
    for (const RestrictedSide &side : m_table.sides)
        headers << side.name;
    m_grid->setColumnCount(int(headers.size()));
    m_grid->setHorizontalHeaderLabels(headers);
    m_grid->setColumnHidden(kCodeColumn, true);
    m_grid->setRowCount(int(m_table.users.size()));
    for (int row = 0; row < int(m_table.users.size()); ++row) {
        const RestrictedUser &user = m_table.users[size_t(row)];
        m_grid->setItem(row, kUserColumn, readOnlyItem(user.userCode));
        m_grid->setItem(row, kCodeColumn, readOnlyItem(user.securityCode));
        for (int side = 0; side < int(m_table.sides.size()); ++side) {
            auto *cell = new QTableWidgetItem;
            cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            // Each user's allowed list is indexed by side position and is expected to hold one
            // entry per side.
            cell->setCheckState(user.allowed[size_t(side)] ? Qt::Checked : Qt::Unchecked);
            m_grid->setItem(row, kFirstSideColumn + side, cell);
        }
    }
    m_grid->resizeColumnsToContents();
}

void RestrictedUsersDialog::save()
{
    // Working on a copy leaves m_table as read if the save fails, and the ticks stay in the grid
    // for another try.
    RestrictionTable table = m_table;
    for (int row = 0; row < int(table.users.size()); ++row) {
        for (int side = 0; side < int(table.sides.size()); ++side)
            table.users[size_t(row)].allowed[size_t(side)] = m_grid->item(row, kFirstSideColumn + side)->checkState() == Qt::Checked;
    }
    WaitCursor wait;
    if (Status saved = m_store.save(table); !saved) {
        m_context.notifier().reportError(saved.error());
        return;
    }
    // The dialog closes only after a successful save.
    accept();
}

} // namespace qorid
