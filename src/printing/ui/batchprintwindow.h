#pragma once
// "Print Employee": prints the cards of many card-holders at once, on the
// card printer one card a sheet ("Print IDs") or on label sheets laid out by
// a page definition ("Print Page"), previews single cards, and exports cards
// to a portable card folder ("Export IDs"). In database mode the list holds
// the card-holders of a card-holder database; in folder mode the cards of a
// card folder.

#include "printing/batchjournal.h"
#include "printing/batchlist.h"
#include "printing/batchprint.h"
#include "printing/printeracquisition.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <set>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeView;

namespace qorid {

class AppContext;
class BatchListModel;

enum class BatchWindowMode {
    Database, // "&Print Group"
    Folder    // "&Load Import"
};

class BatchPrintWindow : public QDialog {
    Q_OBJECT
public:
    BatchPrintWindow(AppContext &context, BatchWindowMode mode, const QString &currentTemplate, QWidget *parent = nullptr,
                     const PrinterCatalogue &printers = installedPrinters());
    ~BatchPrintWindow() override;

    // Offers, one after the other, the batches of this workstation that did
    // not finish, each for resuming from its first card not printed in the
    // card-holder database it printed from.
    void offerUnfinishedBatches();

    // The commands, as the buttons and menus run them.
    void changeDatabase(const QString &name);
    void changeTemplate(const QString &name);
    void selectGroup();
    // Ticks exactly the members of `group` (the group dialog's answer).
    void tickGroup(const QString &group);
    void sortByColumn(int column);
    void previewCard();
    void selectAll();
    void deselectAll();
    void selectHighlighted();
    void chooseFolder();
    void loadFolder();
    void printIds();
    void printPage();
    void previewPage();
    void editIndent();
    void setUpPrinter();
    void exportIds();

    // How Export IDs shows the new folder; tests replace it.
    void setFolderOpener(std::function<void(const QString &)> opener) { m_openFolder = std::move(opener); }
    // The folder of the last export.
    const QString &lastExportFolder() const { return m_lastExportFolder; }

    BatchListModel &model() const { return *m_model; }
    QTreeView *list() const { return m_list; }
    QComboBox *databaseBox() const { return m_cboDatabase; }
    QComboBox *templateBox() const { return m_cboTemplate; }
    QCheckBox *magneticBox() const { return m_chkMagStripe; }
    QGroupBox *importBox() const { return m_grpImport; }
    QLineEdit *folderEdit() const { return m_edtFolder; }
    QMenu *listMenu() const { return m_listMenu; }
    // A button by its caption, e.g. "Print IDs".
    QPushButton *button(const QString &caption) const;
    const QString &currentTemplate() const { return m_template; }

private:
    void buildControls();
    QWidget *buildTopPanel();
    QWidget *buildSidePanel();
    void buildListMenu();
    void openDatabases();
    void fillTemplates();
    void presetMagneticBox();
    bool databaseMode() const { return m_mode == BatchWindowMode::Database; }
    std::optional<PageDefinition> choosePage();
    std::optional<BatchRequest> tickedRequest();
    // The database the list shows; empty when there is none.
    BatchDatabase shownDatabase() const;
    // Runs the request, with the progress window when `progressWindow`,
    // then shows what printed and offers to reprint what failed. The run
    // takes over the `earlier` journals. Returns the run whose journal is
    // left for resuming, if any.
    QString runBatch(BatchRequest request, bool progressWindow, std::vector<HeldJournal> earlier = {});
    // Resumes `batch` in the database it printed from; returns the run whose
    // journal is left, if any.
    QString resumeBatch(HeldJournal batch);
    // The next unfinished batch not yet offered, held.
    std::optional<HeldJournal> nextUnfinishedBatch(const std::set<QString> &offered);
    bool leaveOutPrintedCards(BatchRequest &request, std::vector<HeldJournal> &earlier);
    void tell(const QString &text);

    AppContext &m_context;
    const PrinterCatalogue &m_printers;
    BatchWindowMode m_mode;
    QString m_template;
    QString m_folder;
    QString m_lastExportFolder;
    std::vector<BatchDatabase> m_databases;
    // Unfinished batches the operator chose not to resume: the next batch
    // run in this window takes their place.
    std::set<QString> m_declined;
    BatchSort m_sort;
    std::function<void(const QString &)> m_openFolder;

    BatchListModel *m_model;
    QTreeView *m_list = nullptr;
    QGroupBox *m_grpDatabase = nullptr;
    QComboBox *m_cboDatabase = nullptr;
    QComboBox *m_cboTemplate = nullptr;
    QGroupBox *m_grpImport = nullptr;
    QLineEdit *m_edtFolder = nullptr;
    QCheckBox *m_chkMagStripe = nullptr;
    QMenu *m_listMenu = nullptr;
    QList<QPushButton *> m_buttons;
};

// Opens the window modally as the main window's "&Print Group" (database
// mode) or "&Load Import" (folder mode) does.
void runBatchPrintWindow(AppContext &context, QWidget *parent, BatchWindowMode mode, const QString &currentTemplate);

} // namespace qorid
