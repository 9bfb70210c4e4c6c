#pragma once
// "Unit Groups": named sets of controller sides. The group shown is saved
// when another is selected and on Exit.

#include "access/unitgroups.h"

#include <QDialog>

class QListWidget;

namespace qorid {

class AppContext;

class UnitGroupEditor : public QDialog {
    Q_OBJECT
public:
    explicit UnitGroupEditor(AppContext &context, QWidget *parent = nullptr);

    QListWidget *groupList() const { return m_groups; }
    QListWidget *unusedList() const { return m_unused; }
    QListWidget *selectedList() const { return m_selectedList; }
    const QString &shownGroup() const { return m_shown; }

    // The commands of New, ">", "<" and Exit.
    void newGroup();
    void moveToSelected();
    void moveToUnused();
    void exitEditor();
    void reject() override;

private:
    void changeGroup(const QString &name);
    bool saveShownGroup();
    void loadGroup(const QString &name);
    void showLists();

    AppContext &m_context;
    UnitGroups m_groupStore;
    std::vector<UnitCandidate> m_candidates;
    std::vector<UnitCandidate> m_selected;
    std::vector<UnitCandidate> m_unusedUnits;
    QString m_shown;
    QListWidget *m_groups;
    QListWidget *m_unused;
    QListWidget *m_selectedList;
};

} // namespace qorid
