/*
 * A dialogue that offers the fields of a FieldSelection with ticks. Change renames a caption and
 * Save stores the ticks. reload fills the table, and it returns false, after telling the notifier,
 * when the fields cannot be read.
 */
#pragma once
// "Please select fields": which card-holder fields data labels may show,
// and their captions.

#include "cardholders/fieldselection.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace qorid {

class Prompter;

class FieldSelectionDialog : public QDialog {
    Q_OBJECT
public:
    FieldSelectionDialog(FieldSelection &selection, Notifier &notifier, Prompter &prompter, QWidget *parent = nullptr);

    bool reload();
    QTableWidget *table() const { return m_table; }
    QPushButton *changeButton() const { return m_change; }
    QPushButton *saveButton() const { return m_save; }

private:
    void changeCaption();
    void saveTicks();

    FieldSelection &m_selection;
    Notifier &m_notifier;
    Prompter &m_prompter;
    std::vector<SelectableField> m_fields;
    QTableWidget *m_table;
    QPushButton *m_change;
    QPushButton *m_save;
};

} // namespace qorid
