#pragma once
// "Multiple ID number found": the card-holder has several cards and the
// operator picks the one to write.

#include <QDialog>
#include <QStringList>

#include <optional>

class QButtonGroup;

namespace qorid {

class CardChoiceDialog : public QDialog {
    Q_OBJECT
public:
    explicit CardChoiceDialog(const QStringList &cardNumbers, QWidget *parent = nullptr);

    // The selected card number (the first one until another is chosen).
    QString selectedCardNumber() const;
    void selectCardNumber(const QString &cardNumber);
    QStringList listedCardNumbers() const;

    // Shows the dialog; the chosen number, or nothing on Cancel.
    static std::optional<QString> choose(QWidget *parent, const QStringList &cardNumbers);

private:
    QButtonGroup *m_choices;
};

} // namespace qorid
