#pragma once
// Small pieces the access editors share: the form texts from the lang
// table, read-only grid cells, and the input box for a new name.

#include <QString>

#include <optional>

class QTableWidgetItem;
class QWidget;

namespace qorid {

class AppContext;

QTableWidgetItem *readOnlyItem(const QString &text);

// The input box of "New": nothing when cancelled or left empty.
std::optional<QString> askNewName(QWidget *parent, const QString &caption, const QString &prompt);

} // namespace qorid

#include <QStringList>
#include <QStyledItemDelegate>

namespace qorid {

// A grid column edited by choosing from a list.
class ChoiceDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ChoiceDelegate(QStringList choices, QObject *parent = nullptr) : QStyledItemDelegate(parent), m_choices(std::move(choices)) {}

    const QStringList &choices() const { return m_choices; }
    void setChoices(QStringList choices) { m_choices = std::move(choices); }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    QStringList m_choices;
};

} // namespace qorid
