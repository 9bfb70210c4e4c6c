/*
 * Lets the operator pick one label sheet from the catalogue. The constructor fills the category
 * list from the store. Because showCategory is connected first, the first category to arrive loads
 * its sheets at once into both m_sheets and the list. acceptChoice maps the selected row back to a
 * sheet in m_sheets, keeps it in m_chosen and accepts. The store and notifier are held by
 * reference and must outlive the dialog.
 */
#include "printing/ui/labelchoicedialog.h"

#include "frame/notifier.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qorid {

LabelChoiceDialog::LabelChoiceDialog(const PageDefinitionStore &store, Notifier &notifier, QWidget *parent)
    : QDialog(parent), m_store(store), m_notifier(notifier), m_cboCategory(new QComboBox(this)), m_lstLabels(new QListWidget(this)),
      m_cmdOK(new QPushButton(QStringLiteral("&OK"), this)), m_cmdCancel(new QPushButton(QStringLiteral("&Cancel"), this))
{
    setObjectName(QStringLiteral("frmStdLabel"));
    setWindowTitle(QStringLiteral("Choose Stardard Label"));
    m_cboCategory->setObjectName(QStringLiteral("cboPaper"));
    m_lstLabels->setObjectName(QStringLiteral("lstLabels"));
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Enter in the dialog presses OK.
    m_cmdOK->setDefault(true);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(m_cmdOK, QDialogButtonBox::AcceptRole);
    buttons->addButton(m_cmdCancel, QDialogButtonBox::RejectRole);
    auto *layout = new QVBoxLayout(this);
    auto *lblPaper = new QLabel(QStringLiteral("Paper"), this);
    lblPaper->setObjectName(QStringLiteral("lblPaper"));
    auto *lblLabels = new QLabel(QStringLiteral("Labels"), this);
    lblLabels->setObjectName(QStringLiteral("lblLabels"));
    layout->addWidget(lblPaper);
    layout->addWidget(m_cboCategory);
    layout->addWidget(lblLabels);
    layout->addWidget(m_lstLabels, 1);
    layout->addWidget(buttons);
    resize(420, 360);

    // Connected before the items are added: the first item added becomes current, and the signal
    // that raises loads its sheets.
    connect(m_cboCategory, &QComboBox::currentTextChanged, this, &LabelChoiceDialog::showCategory);
    connect(m_lstLabels, &QListWidget::itemDoubleClicked, this, &LabelChoiceDialog::acceptChoice);
    connect(m_cmdOK, &QPushButton::clicked, this, &LabelChoiceDialog::acceptChoice);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    const auto categories = m_store.labelCategories();
    // On failure the category list stays empty, so OK only reports that no label is selected.
    if (!categories) {
        m_notifier.inform(categories.error());
        return;
    }
    m_cboCategory->addItems(*categories);
}

void LabelChoiceDialog::showCategory(const QString &category)
{
    // The list and m_sheets are both cleared first so that they stay in step, even when the load
    // fails.
    m_lstLabels->clear();
    m_sheets.clear();
    auto sheets = m_store.labelSheets(category);
    if (!sheets) {
        m_notifier.inform(sheets.error());
        return;
    }
    m_sheets = std::move(*sheets);
    // The rows follow the order of m_sheets.
    for (const LabelSheet &sheet : m_sheets)
        m_lstLabels->addItem(sheet.description);
}

void LabelChoiceDialog::acceptChoice()
{
    const QListWidgetItem *item = m_lstLabels->currentItem();
    // A current item can exist without being selected, so both conditions are checked.
    if (!item || !item->isSelected()) {
        m_notifier.inform(QStringLiteral("Please Select a label."));
        return;
    }
    const QString description = item->text();
    // The row is matched back by description, ignoring case, and the first match wins when
    // descriptions repeat.
    const auto found = std::find_if(m_sheets.begin(), m_sheets.end(),
                                    [&](const LabelSheet &sheet) { return sheet.description.compare(description, Qt::CaseInsensitive) == 0; });
    // With no matching sheet the dialog simply stays open.
    if (found == m_sheets.end())
        return;
    m_chosen = *found;
    accept();
}

} // namespace qorid
