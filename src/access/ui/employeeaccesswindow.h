#pragma once
// "Employee Access Control": the cards of the card-holders with their
// access templates, the leavers, and the template counts.

#include "access/employeeaccess.h"

#include <QDialog>

class QPushButton;
class QTabWidget;
class QTableWidget;

namespace qorid {

class AppContext;
class ChoiceDelegate;

class EmployeeAccessWindow : public QDialog {
    Q_OBJECT
public:
    // `cardHolderSet` is the main window's card-holder query: the card-holders
    // listed for a user who is no administrator.
    EmployeeAccessWindow(AppContext &context, SqlQuery cardHolderSet, QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    QTableWidget *currentGrid() const { return m_current; }
    QTableWidget *leaverGrid() const { return m_leavers; }
    QTableWidget *countGrid() const { return m_counts; }
    QStringList templateChoices() const;

    // The commands of the buttons.
    void editPerson();
    void editGroup();
    void findEmployee();
    void findText(const QString &text);
    void openAccessTemplates();
    void checkEmployees();
    void addCard();
    void countEmployees();
    void showCardAccess();
    void exitWindow();
    void reject() override;
    // PIN codes are shown as "****" except while an administrator holds
    // "Show PINs" down.
    void showPins(bool shown);
    QPushButton *showPinsButton() const { return m_showPins; }

private:
    void loadList();
    void showRow(int row, const EmployeeCard &card);
    void fillTemplateChoices();
    void saveRowOnLeaving(int currentRow, int previousRow);
    bool saveChangedTemplates();
    EmployeeCard gridRow(int row) const;
    void assignToRows(const std::vector<int> &rows, const QString &templateName);

    AppContext &m_context;
    EmployeeAccess m_access;
    // The rows as stored, beside the grid's rows.
    std::vector<EmployeeCard> m_rows;
    QTabWidget *m_tabs;
    QTableWidget *m_current;
    QTableWidget *m_leavers;
    QTableWidget *m_counts;
    ChoiceDelegate *m_templateDelegate;
    QPushButton *m_showPins = nullptr;
    bool m_pinsShown = false;
};

} // namespace qorid
