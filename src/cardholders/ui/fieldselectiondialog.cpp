/*
 * A dialogue that lists the fields of a FieldSelection as rows of a tick and a caption. reload has
 * to run before use: it fills both m_fields and the table, and changeCaption and saveTicks index
 * m_fields by table row. Change renames one caption through the selection at once. Save stores
 * every tick and closes the dialogue. Cancel closes without storing the ticks, but captions
 * already changed stay changed.
 */
#include "cardholders/ui/fieldselectiondialog.h"

#include "design/prompter.h"
#include "frame/notifier.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qorid {

FieldSelectionDialog::FieldSelectionDialog(FieldSelection &selection, Notifier &notifier, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_selection(selection), m_notifier(notifier), m_prompter(prompter), m_table(new QTableWidget(0, 2, this)),
      m_change(new QPushButton(QStringLiteral("Change"), this)), m_save(new QPushButton(QStringLiteral("Save"), this))
{
    setWindowTitle(QStringLiteral("Please select fields"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Visible"), QStringLiteral("Name")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_change);
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(buttons);
    connect(m_change, &QPushButton::clicked, this, &FieldSelectionDialog::changeCaption);
    connect(m_save, &QPushButton::clicked, this, &FieldSelectionDialog::saveTicks);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 520);
}

// On a read failure the notifier is told, the table is left as it was and false is returned.
bool FieldSelectionDialog::reload()
{
    auto fields = m_selection.fields();
    if (!fields) {
        m_notifier.inform(fields.error());
        return false;
    }
    m_fields = std::move(fields).value();
    m_table->setRowCount(int(m_fields.size()));
    for (int row = 0; row < int(m_fields.size()); ++row) {
        auto *tick = new QTableWidgetItem;
        // The tick cell can be checked but not edited as text, and the caption cell is read-only;
        // captions change only through Change.
        tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        tick->setCheckState(m_fields[row].offered ? Qt::Checked : Qt::Unchecked);
        m_table->setItem(row, 0, tick);
        auto *name = new QTableWidgetItem(m_fields[row].caption.caption);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_table->setItem(row, 1, name);
    }
    return true;
}

void FieldSelectionDialog::changeCaption()
{
    // With no current row there is nothing to rename.
    const int row = m_table->currentRow();
    if (row < 0)
        return;
    const QString old = m_fields[row].caption.caption;
    const auto renamed = m_prompter.askText(QStringLiteral("New Caption"), QStringLiteral("Please enter a new title for this caption."), old);
    // A cancelled prompt or an unchanged caption asks the selection for nothing.
    if (!renamed || *renamed == old)
        return;
    // The table and m_fields change only after the selection accepts the new caption, so a failure
    // leaves them showing the old one.
    if (const Status changed = m_selection.changeCaption(m_fields[row].caption.field, old, *renamed); !changed) {
        m_notifier.inform(changed.error());
        return;
    }
    m_fields[row].caption.caption = *renamed;
    m_table->item(row, 1)->setText(*renamed);
}

void FieldSelectionDialog::saveTicks()
{
    // Each tick is copied into m_fields before saving, in the order the rows were filled by
    // reload.
    for (int row = 0; row < int(m_fields.size()); ++row)
        m_fields[row].offered = m_table->item(row, 0)->checkState() == Qt::Checked;
    // A failed save is reported and the dialogue stays open, with the ticks as the operator left
    // them.
    if (const Status saved = m_selection.save(m_fields); !saved) {
        m_notifier.inform(saved.error());
        return;
    }
    accept();
}

} // namespace qorid
