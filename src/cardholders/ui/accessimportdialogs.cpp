/*
 * Two small dialogs for an Access import. The first pairs an Access column with a card-holder
 * field caption, and the second picks a column and a value to filter by. Both use the OK and
 * Cancel buttons from okCancel, and the choice is read back through their chosen… accessors.
 */
#include "cardholders/ui/accessimportdialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qorid {

namespace {

QDialogButtonBox *okCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(dialog);
    // The buttons carry the accept and reject roles, which are wired below to close the dialog
    // with the matching result.
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

AccessMappingDialog::AccessMappingDialog(const QString &accessColumn, const QStringList &captions, const QString &current, QWidget *parent)
    : QDialog(parent), m_cboField(new QComboBox(this))
{
    setObjectName(QStringLiteral("frmAccHR"));
    setWindowTitle(QStringLiteral("Access to QorHR"));
    auto *column = new QLineEdit(accessColumn, this);
    column->setObjectName(QStringLiteral("edtAccessField"));
    column->setReadOnly(true);
    m_cboField->setObjectName(QStringLiteral("cboHRField"));
    // The blank first entry stands for no field, and it is what chosenCaption answers while it
    // stays selected.
    m_cboField->addItem(QString());
    m_cboField->addItems(captions);
    // findText gives -1 for a caption not in the list, which std::max turns into 0, the blank
    // entry.
    m_cboField->setCurrentIndex(std::max(0, m_cboField->findText(current)));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Access Field"), column);
    form->addRow(QStringLiteral("HR Field"), m_cboField);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
}

QString AccessMappingDialog::chosenCaption() const { return m_cboField->currentText(); }

AccessFilterDialog::AccessFilterDialog(const QStringList &columns, std::function<QStringList(int)> valuesOf, QWidget *parent)
    : QDialog(parent), m_valuesOf(std::move(valuesOf)), m_cboColumn(new QComboBox(this)), m_cboValue(new QComboBox(this))
{
    setObjectName(QStringLiteral("frmAccFil"));
    setWindowTitle(QStringLiteral("Filter By ..."));
    m_cboColumn->setObjectName(QStringLiteral("cboField"));
    m_cboValue->setObjectName(QStringLiteral("cboFilter"));
    // A value may also be typed; it is compared ignoring case.
    m_cboValue->setEditable(true);
    m_cboColumn->addItems(columns);
    // No column starts chosen, so the value list stays empty until one is picked.
    m_cboColumn->setCurrentIndex(-1);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Field"), m_cboColumn);
    form->addRow(QStringLiteral("Filter"), m_cboValue);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
    connect(m_cboColumn, &QComboBox::currentIndexChanged, this, &AccessFilterDialog::fillValues);
    resize(360, 120);
}

void AccessFilterDialog::fillValues()
{
    // Clearing first means the values of the previous column never remain; valuesOf is asked only
    // when a column is chosen, with that column's index, and its strings become the list.
    m_cboValue->clear();
    if (m_cboColumn->currentIndex() >= 0)
        m_cboValue->addItems(m_valuesOf(m_cboColumn->currentIndex()));
}

// This is -1 while no column has been chosen.
int AccessFilterDialog::chosenColumn() const { return m_cboColumn->currentIndex(); }

// This is the text shown, which may have been typed rather than picked from the list.
QString AccessFilterDialog::chosenValue() const { return m_cboValue->currentText(); }

} // namespace qorid
