#pragma once
// The small group forms: choosing a group to join or leave ("Employee
// Groups"), selecting the group that filters the main list ("Select
// Group"), and the groups of one card-holder ("Group Membership").

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace qorid {

class AppContext;
class FormSupport;
class GroupService;

// "Employee Groups": a prompt, a drop-down of groups, OK and Cancel.
class GroupChoiceDialog : public QDialog {
    Q_OBJECT
public:
    GroupChoiceDialog(AppContext &context, QWidget *parent = nullptr);

    // Lists the groups, the first preselected; OK only with a group listed.
    void setGroups(const QStringList &groups);
    void setPrompt(const QString &prompt);
    QString chosenGroup() const;

    QComboBox *groupList() const { return m_cboGroups; }
    QPushButton *okButton() const { return m_cmdOK; }
    QLabel *prompt() const { return m_lblPrompt; }

private:
    void confirm();

    AppContext &m_context;
    QLabel *m_lblPrompt;
    QComboBox *m_cboGroups;
    QPushButton *m_cmdOK;
};

// "Select Group": the group names in a grid with type-ahead.
class GroupSelectDialog : public QDialog {
    Q_OBJECT
public:
    GroupSelectDialog(AppContext &context, GroupService &groups, QWidget *parent = nullptr);

    // Reads the group names again, keeping the current one when listed.
    bool reload();
    // "&New Group" is hidden when the main window asks.
    void setNewGroupVisible(bool visible);
    QString chosenGroup() const;
    // Moves to the first group whose name begins with `text`, ignoring case.
    void typeAhead(const QString &text);

    QTableWidget *grid() const { return m_grid; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createGroup();

    AppContext &m_context;
    GroupService &m_groups;
    FormSupport *m_support;
    QTableWidget *m_grid;
    QPushButton *m_cmdNew;
};

// "Group Membership": the groups of one card-holder.
class GroupMembershipDialog : public QDialog {
    Q_OBJECT
public:
    GroupMembershipDialog(AppContext &context, GroupService &groups, QWidget *parent = nullptr);

    // Fills the label and the grid for the card-holder.
    bool load(const QString &staffNumber, const QString &postName);

    QLabel *label() const { return m_lblMember; }
    QTableWidget *grid() const { return m_grid; }

private:
    AppContext &m_context;
    GroupService &m_groups;
    QLabel *m_lblMember;
    QTableWidget *m_grid;
};

} // namespace qorid
