#pragma once
// "Maintain Group": a group chosen from the drop-down, its members on the
// right, every other card-holder on the left, and the buttons that move
// card-holders between the two (each move is saved at once).

#include "cardholders/groupservice.h"

#include <QDialog>

class QComboBox;
class QListWidget;
class QPushButton;

namespace qorid {

class FormSupport;

class GroupMaintenanceDialog : public QDialog {
    Q_OBJECT
public:
    GroupMaintenanceDialog(AppContext &context, GroupService &groups, QWidget *parent = nullptr);

    // Refills the drop-down; both lists are emptied.
    bool reloadGroups();
    // Chooses a group and loads its two lists.
    void chooseGroup(const QString &group);
    QString currentGroup() const;

    // The staff numbers behind the two lists, in list order.
    const std::vector<CardHolderEntry> &others() const { return m_others; }
    const std::vector<CardHolderEntry> &members() const { return m_members; }

    // ">", ">>", "<", "<<", "&Delete Group" and "&New Group".
    void addSelected();
    void addAll();
    void removeSelected();
    void removeAll();
    void deleteGroup();
    void newGroup();

    QComboBox *groupBox() const { return m_cboGroup; }
    QListWidget *othersList() const { return m_lstEmployees; }
    QListWidget *membersList() const { return m_lstInGroup; }
    QPushButton *moveButton(const QString &caption) const;

private:
    void loadLists();
    void showLists();
    void updateButtons();
    // A failed save: the message, and the lists as the database now has them.
    void reportAndReload(const Status &status);
    static void moveSelection(QListWidget *list, int firstSelected);

    AppContext &m_context;
    GroupService &m_groups;
    FormSupport *m_support;
    std::vector<CardHolderEntry> m_others;
    std::vector<CardHolderEntry> m_members;
    QComboBox *m_cboGroup;
    QListWidget *m_lstEmployees;
    QListWidget *m_lstInGroup;
    QPushButton *m_cmdAdd;
    QPushButton *m_cmdAddAll;
    QPushButton *m_cmdRemove;
    QPushButton *m_cmdRemoveAll;
    QPushButton *m_cmdDelete;
};

} // namespace qorid
