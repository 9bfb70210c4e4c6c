#pragma once
// The dialogs of "Employee Access Control": the card dialog "Edit ID and
// Pin numbers" (also "Add New ID card"), the bulk assignment "Edit Group",
// and "Card Access", what a card opens.

#include "access/accessexplain.h"
#include "access/employeeaccess.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace qorid {

class AppContext;

class CardDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode {
        Edit,
        Add
    };
    enum class Outcome {
        Ok,
        Cancel,
        Next,
        Previous
    };

    CardDialog(AppContext &context, EmployeeAccess &access, Mode mode, QWidget *parent = nullptr);

    // The card-holder and card shown; Next and Prev are offered as given.
    void showCard(const EmployeeCard &row, bool hasNext, bool hasPrevious);
    Outcome outcome() const { return m_outcome; }
    QString cardNumber() const;
    QString pin() const;
    QString holderName() const;

    QLineEdit *cardNumberEdit() const { return m_cardNumber; }
    QLineEdit *pinEdit() const { return m_pin; }
    QPushButton *nextButton() const { return m_next; }
    QPushButton *previousButton() const { return m_previous; }

private:
    void finishWith(Outcome outcome);
    void fillRandomPin();

    AppContext &m_context;
    EmployeeAccess &m_access;
    QString m_staffNo;
    QString m_shownCardNumber;
    Outcome m_outcome = Outcome::Cancel;
    QLineEdit *m_employee;
    QLineEdit *m_names;
    QLineEdit *m_cardNumber;
    QLineEdit *m_pin;
    QPushButton *m_next;
    QPushButton *m_previous;
};

// "Edit Group": a template for every card-holder whose field has a value,
// or for all.
class GroupAssignmentDialog : public QDialog {
    Q_OBJECT
public:
    GroupAssignmentDialog(AppContext &context, EmployeeAccess &access, const QStringList &templates, QWidget *parent = nullptr);

    // The staff numbers (upper-cased) the template goes to; nothing for all.
    std::optional<QSet<QString>> chosenStaff() const { return m_staff; }
    QString chosenTemplate() const;
    void accept() override;

    QComboBox *fieldBox() const { return m_field; }
    QComboBox *filterBox() const { return m_filter; }
    QComboBox *templateBox() const { return m_template; }
    QRadioButton *allButton() const { return m_all; }
    QPushButton *okButton() const { return m_ok; }

private:
    void fillFilterValues();

    AppContext &m_context;
    EmployeeAccess &m_access;
    std::optional<QSet<QString>> m_staff;
    QComboBox *m_field;
    QComboBox *m_filter;
    QComboBox *m_template;
    QRadioButton *m_filtered;
    QRadioButton *m_all;
    QPushButton *m_ok;
};

// What a card opens, unit by unit and window by window, and whether the
// controllers' tables are up to date with it.
class CardAccessDialog : public QDialog {
    Q_OBJECT
public:
    CardAccessDialog(AppContext &context, const CardAccess &card, QWidget *parent = nullptr);

    QTableWidget *grid() const { return m_grid; }
    QLabel *stateLabel() const { return m_state; }

private:
    QTableWidget *m_grid;
    QLabel *m_state;
};

} // namespace qorid
