#pragma once
// "Import from MSAccess": choose an Access database and an SQL text, map the
// result's columns to card-holder fields, tick the rows and import them.

#include "cardholders/accessimport.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace qorid {

class FormSupport;
class ImportListModel;

class AccessImportWindow : public QDialog {
    Q_OBJECT
public:
    explicit AccessImportWindow(AppContext &context, QWidget *parent = nullptr);
    ~AccessImportWindow() override;

    // Asks for the Access file, starting at the given path; empty when
    // cancelled. The file dialogue unless replaced (tests).
    using FileChooser = std::function<QString(QWidget *parent, const QString &start)>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    // "Load", "Next", "Import" and the import list's pop-up entries.
    void load();
    void next();
    void runImport();
    void selectAll();
    void deselectAll();
    void filterRows();
    // Double click on a translation row.
    void editTranslation(QTreeWidgetItem *item);
    // Stops a running import after the row in hand.
    void cancelImport() { m_cancelRequested = true; }

    const ImportOutcome &outcome() const { return m_outcome; }
    bool importing() const { return m_importing; }

    QTabWidget *pages() const { return m_pages; }
    QLineEdit *pathBox() const { return m_edtPath; }
    QPlainTextEdit *sqlBox() const { return m_memSQL; }
    QTreeWidget *translations() const { return m_grdTranslations; }
    QTableView *importList() const { return m_grdImport; }
    ImportListModel *importModel() const { return m_model; }
    QCheckBox *emptyTableBox() const { return m_cbxEmptyTable; }
    QCheckBox *photoBox() const { return m_cbxPhoto; }
    QComboBox *photoColumnBox() const { return m_cboPhoto; }
    QPushButton *importButton() const { return m_cmdImport; }
    QPushButton *stopButton() const { return m_cmdStop; }
    QProgressBar *progressBar() const { return m_prgImport; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    QWidget *buildTranslationsPage();
    QWidget *buildSqlPage();
    QWidget *buildImportPage();
    QString sqlText() const;
    Status runSql();
    void fillTranslations();
    std::vector<Translation> currentTranslations() const;
    bool readRows();
    void setImporting(bool importing);
    bool stepProgress(int done, int total);
    QString outcomeText() const;

    AppContext &m_context;
    AccessImportSettings m_settings;
    FormSupport *m_support;
    FileChooser m_chooseFile;
    AccessDatabase m_source;
    std::vector<AccessColumn> m_columns;
    ImportOutcome m_outcome;
    bool m_importing = false;
    bool m_cancelRequested = false;

    QTabWidget *m_pages;
    QWidget *m_tbsTranslations;
    QWidget *m_tbsSql;
    QWidget *m_tbsImport;
    QLineEdit *m_edtPath;
    QTreeWidget *m_grdTranslations;
    QPlainTextEdit *m_memSQL;
    QTableView *m_grdImport;
    ImportListModel *m_model;
    QCheckBox *m_cbxEmptyTable;
    QCheckBox *m_cbxPhoto;
    QComboBox *m_cboPhoto;
    QPushButton *m_cmdImport;
    QPushButton *m_cmdStop;
    QPushButton *m_cmdExitImport;
    QProgressBar *m_prgImport;
    QLabel *m_lblProgress;
};

} // namespace qorid
