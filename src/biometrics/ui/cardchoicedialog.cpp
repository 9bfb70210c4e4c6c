/*
 * Lets the operator pick one card number from several, shown as a group of radio buttons with one
 * button per number, plus OK and Cancel. choose() runs the dialog and returns the checked button's
 * text, or nothing when the dialog is not accepted. The button group is the only state, and the
 * accessors read and set its checked button by its text.
 */
#include "biometrics/ui/cardchoicedialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qorid {

CardChoiceDialog::CardChoiceDialog(const QStringList &cardNumbers, QWidget *parent) : QDialog(parent), m_choices(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("frmSelectCard"));
    setWindowTitle(QStringLiteral("Multiple ID number found"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Please select the card you wish to write."), this));
    auto *group = new QGroupBox(QStringLiteral("ID Numbers"), this);
    group->setObjectName(QStringLiteral("rgpIDNumbers"));
    auto *groupLayout = new QVBoxLayout(group);
    for (const QString &cardNumber : cardNumbers) {
        auto *choice = new QRadioButton(cardNumber, group);
        m_choices->addButton(choice);
        groupLayout->addWidget(choice);
    }
    // An empty list leaves no button checked, so selectedCardNumber then returns an empty string.
    // Otherwise the first number starts selected.
    if (!m_choices->buttons().isEmpty())
        m_choices->buttons().front()->setChecked(true);
    layout->addWidget(group);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString CardChoiceDialog::selectedCardNumber() const
{
    const QAbstractButton *checked = m_choices->checkedButton();
    return checked ? checked->text() : QString();
}

// Every button with matching text is checked in turn. The group is exclusive, so with duplicate
// numbers the last match stays checked, and an unknown number leaves the choice as it was.
void CardChoiceDialog::selectCardNumber(const QString &cardNumber)
{
    for (QAbstractButton *choice : m_choices->buttons()) {
        if (choice->text() == cardNumber)
            choice->setChecked(true);
    }
}

QStringList CardChoiceDialog::listedCardNumbers() const
{
    QStringList numbers;
    for (const QAbstractButton *choice : m_choices->buttons())
        numbers << choice->text();
    return numbers;
}

std::optional<QString> CardChoiceDialog::choose(QWidget *parent, const QStringList &cardNumbers)
{
    CardChoiceDialog dialog(cardNumbers, parent);
    // Anything but OK, including closing the window, counts as Cancel.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedCardNumber();
}

} // namespace qorid
