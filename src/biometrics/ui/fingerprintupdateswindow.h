#pragma once
// The "FP Updates" window (form frmFPUpdates): the fingerprint change log of
// the card-holders listed (or of everyone), for every date or a date range
// whose end day is included.

#include "platform/db/sqlquery.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

namespace qorid {

class AppContext;

class FingerprintUpdatesWindow : public QDialog {
    Q_OBJECT

public:
    FingerprintUpdatesWindow(AppContext &context, SqlQuery cardHolders, QWidget *parent = nullptr);

    QTabWidget *pages() const { return m_pages; }
    QTableWidget *reportGrid() const { return m_report; }
    QRadioButton *betweenButton() const { return m_between; }
    QDateEdit *startDate() const { return m_start; }
    QDateEdit *endDate() const { return m_end; }
    QCheckBox *showAllBox() const { return m_showAll; }
    QPushButton *button(const QString &objectName) const;

    void runReport();

private:
    QWidget *buildSettingsPage();
    QWidget *buildReportPage();
    QPushButton *addButton(QWidget *page, const QString &objectName, const QString &caption, void (FingerprintUpdatesWindow::*handler)());
    void exportToExcel();
    void editPrintSettings();
    void print();

    AppContext &m_context;
    SqlQuery m_cardHolders;
    QTabWidget *m_pages;
    QRadioButton *m_all = nullptr;
    QRadioButton *m_between = nullptr;
    QDateEdit *m_start = nullptr;
    QDateEdit *m_end = nullptr;
    QCheckBox *m_showAll = nullptr;
    QTableWidget *m_report = nullptr;
};

} // namespace qorid
