/*
 * Provides helpers shared by the editor grids: read-only cells, a prompt for a new name, and a
 * combo-box delegate that writes the chosen text back to the cell.
 */
#include "access/ui/editorsupport.h"

#include "frame/appcontext.h"
#include "frame/formtranslations.h"
#include "frame/ui/formtranslator.h"

#include <QInputDialog>
#include <QTableWidgetItem>

namespace qorid {

// Only the editable flag is cleared, so the cell can still be selected.
QTableWidgetItem *readOnlyItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// Surrounding whitespace is trimmed. Cancel and a blank name both give nullopt, so the caller
// cannot tell them apart.
std::optional<QString> askNewName(QWidget *parent, const QString &caption, const QString &prompt)
{
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgNewName"));
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QString name = dialog.textValue().trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

} // namespace qorid

#include <QComboBox>

namespace qorid {

// createEditor is const, but commitData has to be emitted from the delegate, hence the const_cast.
QWidget *ChoiceDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("cboChoice"));
    combo->addItems(m_choices);
    // A choice counts as soon as it is made, not only when the cell is left.
    auto *self = const_cast<ChoiceDelegate *>(this);
    connect(combo, &QComboBox::activated, self, [self, combo] { emit self->commitData(combo); });
    return combo;
}

void ChoiceDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = static_cast<QComboBox *>(editor);
    // MatchFixedString compares without case. Text that is not in the list gives index -1, so
    // nothing is selected.
    combo->setCurrentIndex(combo->findText(index.data().toString(), Qt::MatchFixedString));
}

void ChoiceDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // The cell stores the displayed choice text, not its index.
    model->setData(index, static_cast<QComboBox *>(editor)->currentText());
}

} // namespace qorid
