#pragma once
// "New Group": the assistant that picks card-holders (all, or those a filter
// lets through), lets the operator strike some off, asks for the group's
// name and creates the group with its members.

#include "cardholders/groupservice.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;

namespace qorid {

class FormSupport;

// The filter of the assistant's card-holder list: conditions on text fields
// of master, all of which must hold.
class CardHolderFilterDialog : public QDialog {
    Q_OBJECT
public:
    // `fields`: field name -> caption, the fields offered.
    CardHolderFilterDialog(const QList<QPair<QString, QString>> &fields, std::vector<FieldCondition> conditions, QWidget *parent = nullptr);

    const std::vector<FieldCondition> &conditions() const { return m_conditions; }
    // Adds the condition the three boxes describe (what "&Add" does).
    void addCondition(const QString &field, FieldCondition::Match match, const QString &value);

private:
    void addFromBoxes();
    void removeSelected();
    void refreshList();
    QString captionOf(const QString &field) const;

    QList<QPair<QString, QString>> m_fields;
    std::vector<FieldCondition> m_conditions;
    QComboBox *m_cboField;
    QComboBox *m_cboMatch;
    QLineEdit *m_edtValue;
    QListWidget *m_lstConditions;
};

class NewGroupAssistant : public QDialog {
    Q_OBJECT
public:
    enum Page {
        Welcome,
        Selection,
        Members,
        Name
    };

    NewGroupAssistant(AppContext &context, GroupService &groups, QWidget *parent = nullptr);
    ~NewGroupAssistant() override;

    int page() const;
    // The name of the group created, empty when none was.
    const QString &createdName() const { return m_created; }
    // What the name box holds.
    QString typedName() const;
    // The staff numbers of the member list, in order.
    QStringList memberStaffNumbers() const;
    // Sets the filter without the dialogue (as its OK does).
    void setFilter(std::vector<FieldCondition> conditions);

    QPushButton *backButton() const { return m_cmdBack; }
    QPushButton *nextButton() const { return m_cmdNext; }
    QPushButton *cancelButton() const { return m_cmdCancel; }
    QTableWidget *memberList() const { return m_grdMembers; }
    QLineEdit *nameBox() const { return m_edtName; }
    QRadioButton *allButton() const { return m_rbAll; }
    QRadioButton *filterButton() const { return m_rbFilter; }
    QPushButton *filterOptionButton() const { return m_cmdFilter; }
    // "&Delete" of the member list's pop-up menu.
    void deleteSelectedMembers();

private:
    void next();
    void back();
    void showPage(Page page);
    void chooseFilter();
    void fillMembers();
    void create();
    void addMembersTo(const QString &group);
    void refuseName(const QString &message);
    void setButtonsEnabled(bool enabled);
    void updateNextForName();

    AppContext &m_context;
    GroupService &m_groups;
    FormSupport *m_support;
    std::vector<FieldCondition> m_filter;
    QString m_created;
    QStackedWidget *m_pages;
    QRadioButton *m_rbAll;
    QRadioButton *m_rbFilter;
    QPushButton *m_cmdFilter;
    QTableWidget *m_grdMembers;
    QLineEdit *m_edtName;
    QPushButton *m_cmdBack;
    QPushButton *m_cmdNext;
    QPushButton *m_cmdCancel;
    QPushButton *m_cmdHelp;
};

} // namespace qorid
