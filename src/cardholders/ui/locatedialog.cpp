/*
 * Builds the Locate Field Value dialog from a map of column names to captions and a previous
 * SearchRequest, and turns the operator's choices back into a SearchRequest. Each combo entry
 * shows the caption, or the column name when the caption is empty. The column name is kept as item
 * data, and request() returns that data.
 */
#include "cardholders/ui/locatedialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qorid {

LocateDialog::LocateDialog(const QMap<QString, QString> &fields, const SearchRequest &request, QWidget *parent)
    : QDialog(parent), m_field(new QComboBox(this)), m_value(new QLineEdit(this)), m_partial(new QCheckBox(QStringLiteral("&Partial match"), this)),
      m_ignoreCase(new QCheckBox(QStringLiteral("&Case insensitive"), this))
{
    setWindowTitle(QStringLiteral("Locate Field Value"));
    for (auto it = fields.begin(); it != fields.end(); ++it)
        m_field->addItem(it.value().isEmpty() ? it.key() : it.value(), it.key());
    // Sorting by the shown text keeps each entry's data, so the lookup below still matches on
    // column names. Without Qt::MatchCaseSensitive, findData matches case-insensitively, and a
    // field that is not found falls back to the first entry.
    m_field->model()->sort(0);
    const int index = m_field->findData(request.field, Qt::UserRole, Qt::MatchFixedString);
    m_field->setCurrentIndex(index >= 0 ? index : 0);
    m_value->setText(request.value);
    m_partial->setChecked(request.partial);
    m_ignoreCase->setChecked(request.ignoreCase);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Field:"), m_field);
    form->addRow(QStringLiteral("&Value:"), m_value);
    form->addRow(QString(), m_partial);
    form->addRow(QString(), m_ignoreCase);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    m_value->setFocus();
}

SearchRequest LocateDialog::request() const
{
    return {m_field->currentData().toString(), m_value->text(), m_partial->isChecked(), m_ignoreCase->isChecked()};
}

} // namespace qorid
