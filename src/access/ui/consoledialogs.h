#pragma once
// The console's small windows: the password box (frmSelText, "Enter
// Password"), the access-unit choice of report 17 ("Set Acc Units"), and the
// report grid's printing with its settings kept in printset.ini [grdRep].

#include "access/accessreports.h"
#include "platform/inifile.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QListWidget;
class QPrinter;

namespace qorid {

class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit PasswordDialog(QWidget *parent = nullptr);
    QLineEdit *edit() const { return m_edit; }
    QString password() const;

private:
    QLineEdit *m_edit;
};

// Asks for the password; nullopt when cancelled.
std::optional<QString> askPassword(QWidget *parent);

class ReportUnitsDialog : public QDialog {
    Q_OBJECT
public:
    ReportUnitsDialog(std::vector<ReportUnitChoice> units, QWidget *parent = nullptr);
    std::vector<ReportUnitChoice> choices() const;
    QListWidget *list() const { return m_list; }

private:
    std::vector<ReportUnitChoice> m_units;
    QListWidget *m_list;
};

// The print settings of the report grid: printer, orientation and paper.
void loadPrintSettings(QPrinter &printer, const IniFile &file, const QString &section);
Status savePrintSettings(const QPrinter &printer, const IniFile &file, const QString &section);
// Paints the report as a table across as many pages as it needs, the column
// titles repeated on each page.
void paintReport(const ReportTable &table, const QString &title, QPrinter &printer);

} // namespace qorid
