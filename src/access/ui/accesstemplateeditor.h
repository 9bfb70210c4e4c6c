#pragma once
// "Access Template Rules": the units, unit groups, multi-access readers and
// biometric units of each access template, with their time rules and access
// types, and a breakdown of the hours each unit is open. The template shown
// is saved when another is selected and on Exit.

#include "access/accesstemplates.h"

#include <QColor>
#include <QDialog>

class QListWidget;
class QTableWidget;

namespace qorid {

class AppContext;
class ChoiceDelegate;

class AccessTemplateEditor : public QDialog {
    Q_OBJECT
public:
    explicit AccessTemplateEditor(AppContext &context, QWidget *parent = nullptr);

    QListWidget *templateList() const { return m_templates; }
    QTableWidget *unusedGrid() const { return m_unusedGrid; }
    QTableWidget *selectedGrid() const { return m_selectedGrid; }
    QTableWidget *breakdownGrid() const { return m_breakdown; }
    const QString &shownTemplate() const { return m_shown; }
    const std::vector<TemplateEntry> &entries() const { return m_selected; }
    QStringList ruleChoices() const;

    // The commands of the buttons.
    void newTemplate();
    void moveToSelected();
    void moveToUnused();
    void refreshBreakdown();
    void openTimeRules();
    void deleteTemplate();
    void exitEditor();
    void reject() override;

private:
    void changeTemplate(const QString &name);
    bool saveShownTemplate();
    void loadTemplate(const QString &name);
    void showUnused();
    void showSelected();
    void takeGridEdit(int row, int column);
    void fillRuleChoices();

    AppContext &m_context;
    AccessTemplates m_store;
    std::vector<UnitCandidate> m_candidates;
    std::vector<TemplateEntry> m_selected;
    std::vector<UnitCandidate> m_unusedUnits;
    QString m_shown;
    QListWidget *m_templates;
    QTableWidget *m_unusedGrid;
    QTableWidget *m_selectedGrid;
    QTableWidget *m_breakdown;
    ChoiceDelegate *m_ruleDelegate;
    ChoiceDelegate *m_typeDelegate;
};

// The colour of an access type in the breakdown and the legend: lime for
// Access Only, blue for Time Only, yellow for Time & Access.
QColor accessTypeColour(AccessType type);

} // namespace qorid
