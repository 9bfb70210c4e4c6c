#pragma once
// "New Visitors Database": the name and location of a new visitor
// card-holder database, which is then created and listed.

#include "frame/settings.h"

#include <QDialog>

class QLineEdit;

namespace qorid {

class AppContext;

class NewVisitorDatabaseDialog : public QDialog {
    Q_OBJECT
public:
    NewVisitorDatabaseDialog(AppContext &context, QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *locationEdit() const { return m_location; }
    // Creates the database; the dialogue closes when it worked.
    void create();

private:
    AppContext &m_context;
    QLineEdit *m_name;
    QLineEdit *m_location;
};

} // namespace qorid
