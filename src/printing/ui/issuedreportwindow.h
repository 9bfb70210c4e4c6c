#pragma once
// "Issued Report" (frmRepIss): the issue records of printed cards in a grid,
// filtered by expiry or issue date, printed, previewed or saved as HTML.

#include "printing/issuedreport.h"
#include "printing/issuenumbers.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QDateEdit;
class QTableWidget;
class QToolButton;
class QUrl;

namespace qorid {

class AppContext;
class FormSupport;

class IssuedReportWindow : public QDialog {
    Q_OBJECT
public:
    explicit IssuedReportWindow(AppContext &context, QWidget *parent = nullptr, Clock clock = systemNow);

    // Fills the grid with the records that pass `filter` (the date picker
    // gives the day of the dated filters).
    void runReport(IssuedFilter filter);
    // "Apply Filter": runs the report with the filter chosen in the list.
    void applyFilter();
    // Writes the grid as shown (sorted as it is) to an HTML file.
    [[nodiscard]] Status saveHtml(const QString &path) const;

    QTableWidget *grid() const { return m_grid; }
    QComboBox *filterList() const { return m_filter; }
    QDateEdit *dateEdit() const { return m_date; }
    QToolButton *toolButton(const QString &objectName) const;
    // How a saved file is opened; the desktop's handler unless replaced.
    void setFileOpener(std::function<void(const QUrl &)> opener) { m_openFile = std::move(opener); }

private:
    QWidget *buildToolBar();
    QWidget *buildFilters();
    void addToolButton(QLayout *row, const QString &objectName, const QString &caption, void (IssuedReportWindow::*handler)());
    void fillGrid(const std::vector<IssuedCard> &cards);
    // Header click: sorts by that column, ascending, then descending.
    void sortByColumn(int column);
    void save();
    void editPrintSettings();
    void preview();
    void print();
    void showHelp();
    void exitWindow();

    AppContext &m_context;
    Clock m_clock;
    FormSupport *m_support;
    QComboBox *m_filter = nullptr;
    QDateEdit *m_date = nullptr;
    QTableWidget *m_grid = nullptr;
    std::function<void(const QUrl &)> m_openFile;
};

// The main window's "&Issued report": runs the report with "All" and shows
// the window modally.
void showIssuedReport(AppContext &context, QWidget *parent);

} // namespace qorid
