#pragma once
// "Restricted Users": which installed reader sides each user who is no
// administrator may see in the access console.

#include "access/restrictedusers.h"

#include <QDialog>

class QTableWidget;

namespace qorid {

class AppContext;

class RestrictedUsersDialog : public QDialog {
    Q_OBJECT
public:
    explicit RestrictedUsersDialog(AppContext &context, QWidget *parent = nullptr);

    QTableWidget *grid() const { return m_grid; }
    // Save: writes wsres.ini and closes; a failure keeps the dialog open.
    void save();

private:
    void showTable();

    AppContext &m_context;
    RestrictedUsers m_store;
    RestrictionTable m_table;
    QTableWidget *m_grid;
};

} // namespace qorid
