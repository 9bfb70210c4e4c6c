#pragma once
// "Access Time Rule Entry": the time rules and their day lines, with the
// line dialog "Access Time Rules".

#include "access/timerules.h"

#include <QDialog>

class QCheckBox;
class QListWidget;
class QRadioButton;
class QTableWidget;
class QTimeEdit;

namespace qorid {

class AppContext;

// The line dialog: days, period or all day, PIN. OK checks the entry and
// stays open with the operator told why when it is refused.
class TimeRuleLineDialog : public QDialog {
    Q_OBJECT
public:
    TimeRuleLineDialog(AppContext &context, QWidget *parent = nullptr);

    const RuleLineRequest &request() const { return m_request; }
    void accept() override;

    QRadioButton *allDaysButton() const { return m_allDays; }
    QRadioButton *selectedDaysButton() const { return m_selectedDays; }
    QCheckBox *dayBox(const QString &day) const;
    QRadioButton *allDayButton() const { return m_allDay; }
    QRadioButton *periodButton() const { return m_period; }
    QTimeEdit *fromEdit() const { return m_from; }
    QTimeEdit *toEdit() const { return m_to; }
    QCheckBox *pinBox() const { return m_pin; }

private:
    void enableChoices();

    AppContext &m_context;
    RuleLineRequest m_request;
    QRadioButton *m_allDays;
    QRadioButton *m_selectedDays;
    std::vector<QCheckBox *> m_days;
    QRadioButton *m_allDay;
    QRadioButton *m_period;
    QTimeEdit *m_from;
    QTimeEdit *m_to;
    QCheckBox *m_pin;
};

class TimeRuleEditor : public QDialog {
    Q_OBJECT
public:
    explicit TimeRuleEditor(AppContext &context, QWidget *parent = nullptr);

    QListWidget *ruleList() const { return m_rules; }
    QTableWidget *lineGrid() const { return m_lines; }

    // The commands of the buttons New, Add and Delete.
    void newRule();
    void addLines();
    void deleteLine();
    void selectRule(const QString &name);

private:
    void fillRuleList();
    void showLines();
    QString selectedRule() const;

    AppContext &m_context;
    TimeRules m_timeRules;
    QListWidget *m_rules;
    QTableWidget *m_lines;
};

} // namespace qorid
