#pragma once
// "Choose Stardard Label": a category of the label catalogue and one of its
// sheets, for the page editor to copy the sheet's label measures from.

#include "printing/pagelayout.h"

#include <QDialog>

#include <optional>
#include <vector>

class QComboBox;
class QListWidget;
class QPushButton;

namespace qorid {

class Notifier;

class LabelChoiceDialog : public QDialog {
    Q_OBJECT
public:
    LabelChoiceDialog(const PageDefinitionStore &store, Notifier &notifier, QWidget *parent = nullptr);

    // The sheet chosen with OK.
    const std::optional<LabelSheet> &chosenSheet() const { return m_chosen; }

    QComboBox *cboCategory() const { return m_cboCategory; }
    QListWidget *lstLabels() const { return m_lstLabels; }
    QPushButton *cmdOK() const { return m_cmdOK; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }

    void showCategory(const QString &category);
    void acceptChoice();

private:
    const PageDefinitionStore &m_store;
    Notifier &m_notifier;
    std::vector<LabelSheet> m_sheets;
    std::optional<LabelSheet> m_chosen;
    QComboBox *m_cboCategory;
    QListWidget *m_lstLabels;
    QPushButton *m_cmdOK;
    QPushButton *m_cmdCancel;
};

} // namespace qorid
