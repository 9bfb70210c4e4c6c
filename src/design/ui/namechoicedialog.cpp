/*
 * Builds the "Select Name" dialog: a prompt label over a drop-down that cannot be typed into, with
 * OK and Cancel. The static choose() fills, presets and runs it in one call. setNames replaces the
 * entries and makes the first one current, so selectName must run after it to move to another
 * entry.
 */
#include "design/ui/namechoicedialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qorid {

NameChoiceDialog::NameChoiceDialog(QWidget *parent)
    : QDialog(parent), m_lblPlease(new QLabel(this)), m_cboName(new QComboBox(this)), m_cmdOK(new QPushButton(QStringLiteral("&OK"), this)),
      m_cmdCancel(new QPushButton(QStringLiteral("&Cancel"), this))
{
    setObjectName(QStringLiteral("frmselName"));
    setWindowTitle(QStringLiteral("Select Name"));
    m_lblPlease->setObjectName(QStringLiteral("lblPlease"));
    m_cboName->setObjectName(QStringLiteral("cboName"));
    // Not editable, so the current text is always one of the listed entries, or empty when there
    // are none.
    m_cboName->setEditable(false);
    m_cboName->setMinimumWidth(220);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_lblPlease);
    layout->addWidget(m_cboName);
    layout->addLayout(buttons);

    connect(m_cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void NameChoiceDialog::setNames(const QStringList &names, NameOrder order)
{
    QStringList entries = names;
    // A stable sort keeps entries that differ only in case in their given order, e.g. "abc" then
    // "ABC" stays that way.
    if (order == NameOrder::Sorted)
        std::stable_sort(entries.begin(), entries.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    m_cboName->clear();
    m_cboName->addItems(entries);
    // With no entries the index is -1, so chosenName() returns an empty text, which choose()
    // treats as no choice.
    m_cboName->setCurrentIndex(entries.isEmpty() ? -1 : 0);
}

void NameChoiceDialog::setPrompt(const QString &prompt) { m_lblPlease->setText(prompt); }

void NameChoiceDialog::selectName(const QString &name)
{
    // MatchFixedString compares the whole text without regard to case; with no match the current
    // entry (the first) stays.
    const int index = m_cboName->findText(name, Qt::MatchFixedString);
    if (index >= 0)
        m_cboName->setCurrentIndex(index);
}

QString NameChoiceDialog::chosenName() const { return m_cboName->currentText(); }

std::optional<QString> NameChoiceDialog::choose(QWidget *parent, const QString &caption, const QString &prompt, const QStringList &names,
                                                NameOrder order, const QString &preselected)
{
    NameChoiceDialog dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.setPrompt(prompt);
    dialog.setNames(names, order);
    dialog.selectName(preselected);
    // Even an accepted dialog yields nothing when the list was empty.
    if (dialog.exec() != QDialog::Accepted || dialog.chosenName().isEmpty())
        return std::nullopt;
    return dialog.chosenName();
}

} // namespace qorid
