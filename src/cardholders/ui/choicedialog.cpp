/*
 * A modal dialogue with a caption, a prompt label, a combo box of choices and OK and Cancel
 * buttons. choose runs it and returns the text chosen, or nothing.
 */
#include "cardholders/ui/choicedialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace qorid {

ChoiceDialog::ChoiceDialog(const QString &caption, const QString &prompt, const QStringList &choices, const QString &preselected,
                           QWidget *parent)
    : QDialog(parent), m_choices(new QComboBox(this))
{
    setWindowTitle(caption);
    m_choices->addItems(choices);
    // MatchFixedString matches the preselection without case. When it is not found, the combo
    // keeps the entry it already made current.
    const int index = m_choices->findText(preselected, Qt::MatchFixedString);
    if (index >= 0)
        m_choices->setCurrentIndex(index);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(prompt, this));
    layout->addWidget(m_choices);
    layout->addWidget(buttons);
}

QString ChoiceDialog::choice() const { return m_choices->currentText(); }

std::optional<QString> ChoiceDialog::choose(QWidget *parent, const QString &caption, const QString &prompt, const QStringList &choices,
                                            const QString &preselected)
{
    ChoiceDialog dialog(caption, prompt, choices, preselected, parent);
    // An empty list of choices gives empty text, so OK then returns nothing, just as Cancel does.
    if (dialog.exec() != QDialog::Accepted || dialog.choice().isEmpty())
        return std::nullopt;
    return dialog.choice();
}

} // namespace qorid
