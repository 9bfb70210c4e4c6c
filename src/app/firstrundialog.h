#pragma once
// The first start without a site (the program started from the desktop's
// menu just after installing it): the settings folder holds no QorID.Ini, so
// there is nothing to log in to. The dialogue offers to create a
// demonstration site there, as "qoridctl site create --demo" does, with the
// administrator's code and password the operator chooses.

#include <QDialog>

class QLineEdit;
class QLabel;

namespace qorid {

class FirstRunDialog : public QDialog {
    Q_OBJECT
public:
    FirstRunDialog(QString configDir, QString dataDir, QWidget *parent = nullptr);

    QString adminUser() const;

private:
    void createSite();

    QString m_configDir;
    QString m_dataDir;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QLineEdit *m_repeated;
    QLabel *m_problem;
};

// Where a site created at the first start keeps its data:
// $XDG_DATA_HOME/QorID, normally ~/.local/share/QorID.
QString defaultDataDir();

} // namespace qorid
