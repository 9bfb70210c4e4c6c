/*
 * A modal window for printing, previewing and exporting the cards of many employees at once, taken
 * from an "Employee" database or from a card folder, as the mode decides. The constructor builds
 * the widgets, fills the database and template boxes and presets the magnetic strip box; the list
 * lives in a BatchListModel. Print IDs, Print Page, Preview Page and the resuming of unfinished
 * batches all go through runBatch. It first leaves out cards an unfinished batch already printed,
 * then gets the card printer and runs BatchPrinter, again while the operator asks for the failed
 * cards. Run ids the operator declined to resume are kept in m_declined so a later run can take
 * those journals over.
 */
#include "printing/ui/batchprintwindow.h"

#include "design/templatestore.h"
#include "design/templatetables.h"
#include "design/ui/namechoicedialog.h"
#include "frame/appcontext.h"
#include "frame/groupmembership.h"
#include "frame/ui/formsupport.h"
#include "frame/ui/waitcursor.h"
#include "printing/batchpreview.h"
#include "printing/cardexport.h"
#include "printing/issuecaptions.h"
#include "printing/printeracquisition.h"
#include "printing/ui/batchlistmodel.h"
#include "printing/ui/batchprogressdialog.h"
#include "printing/ui/cardpreviewdialog.h"
#include "printing/ui/printersetup.h"
#include "printing/ui/printindentdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace qorid {

namespace {

// Prompt of the group choice in selectGroup.
const QString kPickGroup = QStringLiteral("Please select a group");
// Prompt of the page choice in choosePage.
const QString kPickPage = QStringLiteral("Please select a Page Type");

QPushButton *namedButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

// Tells the batch nothing and never cancels: "Preview Page" runs without a
// progress window, the window is still kept painted.
class QuietProgress : public BatchProgress {
public:
    // Handles everything but user input, so the window keeps repainting while no click can reach
    // it; returning true lets the batch go on for every card.
    bool cardStarting(int, int, const QString &) override
    {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    }
};

} // namespace

BatchPrintWindow::BatchPrintWindow(AppContext &context, BatchWindowMode mode, const QString &currentTemplate, QWidget *parent,
                                   const PrinterCatalogue &printers)
    : QDialog(parent), m_context(context), m_printers(printers), m_mode(mode), m_template(currentTemplate), m_model(new BatchListModel(this))
{
    setObjectName(QStringLiteral("frmPrintEmployees"));
    setWindowTitle(QStringLiteral("Print Employee"));
    // exportIds opens the export folder through this function object, not through the desktop
    // services directly.
    m_openFolder = [](const QString &folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    buildControls();
    new FormSupport(*this, context);
    // Runs in both modes: it connects to the chosen database and loads its rows into the list.
    openDatabases();
    fillTemplates();
    presetMagneticBox();
    m_grpDatabase->setVisible(databaseMode());
    m_grpImport->setVisible(!databaseMode());
    button(QStringLiteral("Export IDs"))->setVisible(databaseMode());
    // In folder mode the rows openDatabases loaded are cleared; the list fills only through Load.
    if (!databaseMode())
        m_model->setRows({});
    resize(820, 560);
}

BatchPrintWindow::~BatchPrintWindow() = default;

// ---------------------------------------------------------------------------
// Building

void BatchPrintWindow::buildControls()
{
    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("lvEmployees"));
    m_list->setModel(m_model);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setMouseTracking(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setSortIndicatorShown(true);
    // A section of -1 shows no sort arrow.
    m_list->header()->setSortIndicator(-1, Qt::AscendingOrder); // unsorted until a header is clicked
    // Column 2 stays in the model; only the view hides it.
    m_list->setColumnHidden(2, true);                           // "Name" has no width
    // The view does not sort; sortByColumn reorders the model's vector itself.
    connect(m_list->header(), &QHeaderView::sectionClicked, this, &BatchPrintWindow::sortByColumn);
    buildListMenu();
    // The menu position arrives in viewport coordinates and is mapped to the screen.
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](QPoint at) { m_listMenu->exec(m_list->viewport()->mapToGlobal(at)); });

    auto *centre = new QVBoxLayout;
    centre->addWidget(buildTopPanel());
    centre->addWidget(m_list, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(centre, 1);
    layout->addWidget(buildSidePanel());
}

QWidget *BatchPrintWindow::buildTopPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlTop"));
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);

    m_grpDatabase = new QGroupBox(QStringLiteral("Database"), panel);
    m_grpDatabase->setObjectName(QStringLiteral("grpDatabase"));
    m_cboDatabase = new QComboBox(m_grpDatabase);
    m_cboDatabase->setObjectName(QStringLiteral("cboDatabase"));
    (new QVBoxLayout(m_grpDatabase))->addWidget(m_cboDatabase);
    // textActivated fires only on the user's choice, not on setCurrentIndex, so openDatabases
    // calls changeDatabase itself.
    connect(m_cboDatabase, &QComboBox::textActivated, this, &BatchPrintWindow::changeDatabase);

    m_grpImport = new QGroupBox(QStringLiteral("Import"), panel);
    m_grpImport->setObjectName(QStringLiteral("grpImport"));
    m_edtFolder = new QLineEdit(m_grpImport);
    m_edtFolder->setObjectName(QStringLiteral("edtImportDir"));
    auto *importRow = new QHBoxLayout(m_grpImport);
    importRow->addWidget(m_edtFolder, 1);
    QPushButton *select = namedButton(QStringLiteral("cmdSelect"), QStringLiteral("Select"), m_grpImport);
    QPushButton *load = namedButton(QStringLiteral("cmdLoad"), QStringLiteral("Load"), m_grpImport);
    importRow->addWidget(select);
    importRow->addWidget(load);
    // Every button goes into m_buttons so button() can find it by its caption.
    m_buttons << select << load;
    connect(select, &QPushButton::clicked, this, &BatchPrintWindow::chooseFolder);
    connect(load, &QPushButton::clicked, this, &BatchPrintWindow::loadFolder);

    auto *idType = new QGroupBox(QStringLiteral("ID Type"), panel);
    idType->setObjectName(QStringLiteral("grpIDType"));
    m_cboTemplate = new QComboBox(idType);
    m_cboTemplate->setObjectName(QStringLiteral("cboIDType"));
    (new QVBoxLayout(idType))->addWidget(m_cboTemplate);
    connect(m_cboTemplate, &QComboBox::textActivated, this, &BatchPrintWindow::changeTemplate);

    QPushButton *group = namedButton(QStringLiteral("cmdSelectGroup"), QStringLiteral("Select a Group"), panel);
    m_buttons << group;
    connect(group, &QPushButton::clicked, this, &BatchPrintWindow::selectGroup);
    m_chkMagStripe = new QCheckBox(QStringLiteral("Print Magnetic strip"), panel);
    m_chkMagStripe->setObjectName(QStringLiteral("chkMagStripe"));

    layout->addWidget(m_grpDatabase, 1);
    layout->addWidget(m_grpImport, 2);
    layout->addWidget(idType, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(group);
    right->addWidget(m_chkMagStripe);
    layout->addLayout(right);
    return panel;
}

QWidget *BatchPrintWindow::buildSidePanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlSide"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // One row per side-panel button; a null handler ("Exit") closes the dialog through accept.
    const struct {
        const char *name;
        const char *caption;
        void (BatchPrintWindow::*handler)();
    } commands[] = {
        {"cmdPreviewPage", "Preview Page", &BatchPrintWindow::previewPage},
        {"cmdIndent", "Indent", &BatchPrintWindow::editIndent},
        {"cmdPrintIDs", "Print IDs", &BatchPrintWindow::printIds},
        {"cmdPrintPage", "Print Page", &BatchPrintWindow::printPage},
        {"cmdPrinterSetup", "Printer Setup", &BatchPrintWindow::setUpPrinter},
        {"cmdExportIDs", "Export IDs", &BatchPrintWindow::exportIds},
        {"cmdExit", "Exit", nullptr},
    };
    for (const auto &command : commands) {
        QPushButton *button = namedButton(QString::fromUtf8(command.name), QString::fromUtf8(command.caption), panel);
        // Keeps a focused button from becoming the dialog's default, so Enter does not press it.
        button->setAutoDefault(false);
        m_buttons << button;
        layout->addWidget(button);
        // The member pointers stay valid here because every handler is a member of this class
        // taking no arguments.
        if (command.handler)
            connect(button, &QPushButton::clicked, this, command.handler);
        else
            connect(button, &QPushButton::clicked, this, &QDialog::accept);
    }
    layout->addStretch();
    return panel;
}

void BatchPrintWindow::buildListMenu()
{
    m_listMenu = new QMenu(this);
    m_listMenu->setObjectName(QStringLiteral("popList"));
    const struct {
        const char *name;
        const char *caption;
        void (BatchPrintWindow::*handler)();
    } entries[] = {
        {"mnuPreview", "&Preview", &BatchPrintWindow::previewCard},
        {"mnuSelectAll", "&Select all", &BatchPrintWindow::selectAll},
        {"mnuDeselectAll", "&Deselect all", &BatchPrintWindow::deselectAll},
        {"mnuSelectHighlighted", "Select &Highlighted", &BatchPrintWindow::selectHighlighted},
    };
    for (const auto &entry : entries) {
        QAction *action = m_listMenu->addAction(QString::fromUtf8(entry.caption));
        action->setObjectName(QString::fromUtf8(entry.name));
        connect(action, &QAction::triggered, this, entry.handler);
    }
}

// Looks a button up by its visible text, so a caption change here must also be made where it is
// looked up, as for "Export IDs" in the constructor; nullptr when no button has that caption.
QPushButton *BatchPrintWindow::button(const QString &caption) const
{
    for (QPushButton *button : m_buttons) {
        if (button->text() == caption)
            return button;
    }
    return nullptr;
}

void BatchPrintWindow::tell(const QString &text) { m_context.notifier().inform(text); }

// ---------------------------------------------------------------------------
// Opening

// The "Employee" databases of the list; the current one (of QorID.Ini) is
// chosen when listed, else the first.
void BatchPrintWindow::openDatabases()
{
    auto databases = readBatchDatabases(m_context.settings());
    // On a read error or an empty list the database box stays empty and no rows are loaded.
    if (!databases) {
        tell(m_context.messages().errorText(837, databases.error()));
        return;
    }
    m_databases = std::move(databases).value();
    if (m_databases.empty()) {
        tell(m_context.messages().text(940));
        return;
    }
    for (const BatchDatabase &database : m_databases)
        m_cboDatabase->addItem(database.name);
    const QString current = m_context.settings().currentDatabaseName();
    // MatchFixedString matches regardless of case; a current database that is not listed falls
    // back to the first.
    const int index = m_cboDatabase->findText(current, Qt::MatchFixedString);
    m_cboDatabase->setCurrentIndex(index < 0 ? 0 : index);
    // Loads the rows of whichever database the box now shows.
    changeDatabase(m_cboDatabase->currentText());
}

void BatchPrintWindow::fillTemplates()
{
    const auto names = TemplateStore(m_context).templateNames();
    if (!names) {
        tell(names.error());
        return;
    }
    m_cboTemplate->addItems(*names);
    // A template not listed gives way to the first name, which the box shows at index 0; with no
    // names m_template stays as passed in.
    const int index = m_cboTemplate->findText(m_template, Qt::MatchFixedString);
    if (index >= 0)
        m_cboTemplate->setCurrentIndex(index);
    else if (!names->isEmpty())
        m_template = names->front();
}

// "Print Magnetic strip" is offered when MagStripeVis of global.ini says so,
// preset to MagStripe.
void BatchPrintWindow::presetMagneticBox()
{
    const IniFile global = m_context.settings().globalFile(QStringLiteral("global.ini"));
    // Both keys count as true when missing.
    const bool visible = global.readBool(QStringLiteral("Settings"), QStringLiteral("MagStripeVis"), true);
    m_chkMagStripe->setVisible(visible);
    // A hidden box is never left ticked, so its value cannot reach a request unseen.
    m_chkMagStripe->setChecked(visible && global.readBool(QStringLiteral("Settings"), QStringLiteral("MagStripe"), true));
}

void BatchPrintWindow::offerUnfinishedBatches()
{
    std::set<QString> offered;
    // Each round inserts the run id it took, so every batch is taken at most once and the loop
    // ends when none outside offered is left.
    while (auto held = nextUnfinishedBatch(offered)) {
        const PendingBatch &batch = held->batch();
        offered.insert(batch.runId);
        // A journal with no cards left is discarded without asking.
        if (batch.remainingCards().empty()) {
            held->discard();
            continue;
        }
        if (!m_context.notifier().ask(resumeQuestion(batch))) {
            // The older journal is offered once; a declined journal of a
            // run gives way to the next batch run here.
            if (batch.olderJournal)
                held->discard();
            else
                m_declined.insert(batch.runId);
            continue;
        }
        // A resumed batch that leaves cards again is not offered twice now.
        offered.insert(resumeBatch(std::move(*held)));
    }
}

std::optional<HeldJournal> BatchPrintWindow::nextUnfinishedBatch(const std::set<QString> &offered)
{
    // Claimed afresh each time: a batch resumed meanwhile may have taken
    // others over. The ones not chosen are let go at once.
    std::vector<HeldJournal> unfinished = claimUnfinishedBatches(m_context.settings());
    // Returns the first claimed journal whose run id is not yet in offered; nullopt once all are.
    for (HeldJournal &journal : unfinished) {
        if (!offered.contains(journal.batch().runId))
            return std::move(journal);
    }
    return std::nullopt;
}

QString BatchPrintWindow::resumeBatch(HeldJournal held)
{
    // The request the journal saved, cut down to the cards it has not finished.
    BatchRequest request = held.batch().request;
    request.cards = held.batch().remainingCards();
    const BatchDatabase shown = shownDatabase();
    // The older journal does not say which database it printed from.
    if (held.batch().olderJournal)
        request.database = shown;
    const QString listed = m_context.global().connection(ConnectionId::EmployeeID).location();
    // A database batch counts as printed elsewhere only when its saved location is not empty and
    // differs from the connection the list uses.
    const bool elsewhere = request.source == BatchSource::Database && !request.database.location.isEmpty() && request.database.location != listed;
    if (!elsewhere) {
        std::vector<HeldJournal> earlier;
        earlier.push_back(std::move(held));
        return runBatch(std::move(request), true, std::move(earlier));
    }
    QString left;
    // A database that cannot be reached has been reported; the journal
    // stays for later.
    if (m_context.global().connectCardHolderTo(request.database.location)) {
        std::vector<HeldJournal> earlier;
        earlier.push_back(std::move(held));
        left = runBatch(std::move(request), true, std::move(earlier));
    }
    // Back to the database the list shows.
    if (!shown.location.isEmpty())
        changeDatabase(shown.name);
    else
        m_context.global().connectCardHolderTo(listed);
    // Empty when the database could not be reached or the run left no journal.
    return left;
}

// ---------------------------------------------------------------------------
// The list

void BatchPrintWindow::changeDatabase(const QString &name)
{
    const BatchDatabase *database = findBatchDatabase(m_databases, name);
    // Names not in m_databases are ignored and leave the list as it is.
    if (!database)
        return;
    WaitCursor wait;
    // The list is cleared before connecting, so a failed connection or read leaves it empty rather
    // than showing the previous database's rows.
    m_model->setRows({});
    if (!m_context.global().connectCardHolderTo(database->location))
        return;
    auto rows = readDatabaseRows(m_context.global().connection(ConnectionId::EmployeeID));
    if (!rows) {
        tell(m_context.messages().errorText(837, rows.error()));
        return;
    }
    m_model->setRows(std::move(rows).value());
}

void BatchPrintWindow::changeTemplate(const QString &name)
{
    const auto found = TemplateStore(m_context).locate(name);
    // locate gives a result holding an optional name; only a template that was found replaces
    // m_template.
    if (found && found->has_value())
        m_template = **found;
}

void BatchPrintWindow::selectGroup()
{
    const auto names = readGroupNames(m_context.global().connection(ConnectionId::EmployeeID));
    if (!names) {
        tell(names.error());
        return;
    }
    const auto group = NameChoiceDialog::choose(this, QStringLiteral("Select a Group"), kPickGroup, *names, NameOrder::AsGiven, {});
    if (group)
        tickGroup(*group);
}

void BatchPrintWindow::tickGroup(const QString &group)
{
    // The rows are ticked in place, and rowsChanged runs even on error so any ticks already made
    // are shown.
    if (Status ticked = tickGroupMembers(m_model->rowsForChange(), m_context.global().connection(ConnectionId::EmployeeID), group); !ticked)
        tell(ticked.error());
    m_model->rowsChanged();
}

void BatchPrintWindow::sortByColumn(int column)
{
    // m_sort reorders the rows and reports the order it used, which the header then shows.
    const Qt::SortOrder order = m_sort.sort(m_model->rowsForChange(), column);
    m_model->rowsChanged();
    m_list->header()->setSortIndicator(column, order);
}

void BatchPrintWindow::selectAll() { m_model->setAllTicked(true); }

void BatchPrintWindow::deselectAll() { m_model->setAllTicked(false); }

void BatchPrintWindow::selectHighlighted()
{
    // selectedRows gives one column-0 index per fully selected row; highlighted rows are ticked
    // and never unticked here.
    for (const QModelIndex &index : m_list->selectionModel()->selectedRows())
        m_model->setTicked(index.row(), true);
}

void BatchPrintWindow::chooseFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("please select a Directory"), m_edtFolder->text());
    if (!folder.isEmpty())
        m_edtFolder->setText(folder);
}

void BatchPrintWindow::loadFolder()
{
    const QString folder = m_edtFolder->text().trimmed();
    // An empty text or a path that is not a folder is ignored without a message.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    auto rows = readFolderRows(folder);
    if (!rows) {
        tell(rows.error());
        return;
    }
    // m_folder changes only after a folder has been read, so print requests use the loaded folder,
    // not whatever is typed in the box.
    m_folder = folder;
    m_model->setRows(std::move(rows).value());
}

// ---------------------------------------------------------------------------
// Preview

void BatchPrintWindow::previewCard()
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return;
    // A valid current index lies within the rows, so the lookup is in range.
    const BatchRow row = m_model->rows()[size_t(current.row())];
    const TemplateIssueCaptions issues(m_context.settings());
    CardComposer composer(m_context, issues);
    std::optional<PrintCanvas> canvas;
    if (databaseMode()) {
        // Database mode composes the card from the current database's record for the row.
        auto records = currentDatabaseRecords(m_context);
        auto made = databasePreviewCanvas(m_context, composer, *records, m_template, row, m_chkMagStripe->isChecked());
        if (!made) {
            tell(made.error());
            return;
        }
        canvas = std::move(made).value();
    } else {
        auto made = folderPreviewCanvas(composer, m_folder, row, m_chkMagStripe->isChecked());
        if (!made) {
            tell(made.error());
            return;
        }
        canvas = std::move(made).value();
        // The folder canvas gets the template name from the window's choice.
        canvas->idName = m_template;
    }
    if (!canvas)
        return;
    CardPreviewDialog preview(m_context, std::move(*canvas), this);
    preview.exec();
}

// ---------------------------------------------------------------------------
// Printing

BatchDatabase BatchPrintWindow::shownDatabase() const
{
    const BatchDatabase *shown = findBatchDatabase(m_databases, m_cboDatabase->currentText());
    return shown ? *shown : BatchDatabase{};
}

std::optional<BatchRequest> BatchPrintWindow::tickedRequest()
{
    BatchRequest request;
    // In folder mode the database stays empty; the folder is set in both modes.
    request.source = databaseMode() ? BatchSource::Database : BatchSource::Folder;
    if (databaseMode())
        request.database = shownDatabase();
    request.folder = m_folder;
    request.templateName = m_template;
    request.magneticStripe = m_chkMagStripe->isChecked();
    // Cards follow the list's current order, so a sort changes the order they print in.
    for (const BatchRow &row : m_model->tickedRows())
        request.cards.push_back({row.staffNumber, row.name});
    // No ticked rows gives nullopt, and every print command then does nothing.
    if (request.cards.empty())
        return std::nullopt;
    return request;
}

void BatchPrintWindow::printIds()
{
    if (auto request = tickedRequest())
        runBatch(std::move(*request), true);
}

std::optional<PageDefinition> BatchPrintWindow::choosePage()
{
    const PageDefinitionStore store(m_context);
    const auto pages = store.pages();
    if (!pages) {
        tell(pages.error());
        return std::nullopt;
    }
    QStringList names;
    for (const PageDefinition &page : *pages)
        names << page.name;
    // Chosen by name from the list, then read again by that name; a cancel or either error gives
    // nullopt.
    const auto chosen = NameChoiceDialog::choose(this, QStringLiteral("Select Name"), kPickPage, names, NameOrder::AsGiven, {});
    if (!chosen)
        return std::nullopt;
    const auto page = store.page(*chosen);
    if (!page) {
        tell(page.error());
        return std::nullopt;
    }
    return *page;
}

void BatchPrintWindow::printPage()
{
    auto request = tickedRequest();
    if (!request)
        return;
    const auto page = choosePage();
    if (!page)
        return;
    // The batch makes the fit check and says when the card does not fit.
    request->page = *page;
    runBatch(std::move(*request), true);
}

// Despite its caption it prints: the older fit check, no progress window.
void BatchPrintWindow::previewPage()
{
    // Folder mode does nothing here.
    if (!databaseMode())
        return;
    auto request = tickedRequest();
    if (!request)
        return;
    const auto page = choosePage();
    if (!page)
        return;
    const auto tmpl = readCardTemplate(TemplateStore(m_context), m_template);
    if (!tmpl) {
        tell(tmpl.error());
        return;
    }
    // The fit check uses the template's photo size and this window's logical dots per inch.
    const QSize photo(tmpl->row.integer(tid::IEMPWIDTH), tmpl->row.integer(tid::IEMPHEIGHT));
    const auto problem = previewPageFitProblem(*page, photo, logicalDpiX());
    // problem holds either an error or an optional problem text; an error or any text stops before
    // printing.
    if (!problem || problem->has_value()) {
        tell(problem ? **problem : problem.error());
        return;
    }
    request->page = *page;
    // false runs the batch with QuietProgress instead of a progress window.
    runBatch(std::move(*request), false);
}

namespace {

// Whether two batches print the same cards: the same database or card
// folder. The older journal names neither and is taken to be the same.
bool sameCards(const PendingBatch &earlier, const BatchRequest &request)
{
    // An older journal names no source, so it is always taken to match.
    if (earlier.olderJournal)
        return true;
    if (earlier.request.source != request.source)
        return false;
    if (request.source == BatchSource::Folder)
        return earlier.request.folder == request.folder;
    return earlier.request.database.location == request.database.location;
}

} // namespace

// A new run over cards that an unfinished batch of this workstation printed
// asks first. The batches the operator chose not to resume give way to it.
bool BatchPrintWindow::leaveOutPrintedCards(BatchRequest &request, std::vector<HeldJournal> &earlier)
{
    QSet<QString> printed;
    // Every unfinished journal of this workstation is claimed; the printed cards of those with the
    // same cards are gathered.
    for (HeldJournal &journal : claimUnfinishedBatches(m_context.settings())) {
        const PendingBatch &batch = journal.batch();
        if (sameCards(batch, request)) {
            for (const BatchCardResult &done : batch.done) {
                if (done.outcome == CardOutcome::Printed)
                    printed.insert(done.staffNumber.toUpper());
            }
        }
        // Declined and older journals go into earlier, for this run to take over; the other
        // claimed journals are dropped with the vector when the loop ends.
        if (m_declined.contains(batch.runId) || batch.olderJournal)
            earlier.push_back(std::move(journal));
    }
    const auto isPrinted = [&](const BatchCard &card) { return printed.contains(card.staffNumber.toUpper()); };
    const auto again = std::count_if(request.cards.begin(), request.cards.end(), isPrinted);
    // Answering No removes the printed ones: 10 ticked cards with 3 printed before leave 7; Yes
    // keeps all 10.
    if (again > 0
        && !m_context.notifier().ask(
            QStringLiteral("%1 of these cards were printed by a batch that did not finish. Do you wish to print them again?").arg(again)))
        std::erase_if(request.cards, isPrinted);
    // False when no card is left, and runBatch then stops before getting a printer.
    return !request.cards.empty();
}

// Returns the journal of the last run, or an empty text when it stopped before printing.
QString BatchPrintWindow::runBatch(BatchRequest request, bool progressWindow, std::vector<HeldJournal> earlier)
{
    if (!leaveOutPrintedCards(request, earlier))
        return {};
    // An empty printer name means the saved or the default printer.
    auto printer = acquireCardPrinter(m_context.settings(), {}, m_printers);
    if (!printer) {
        tell(printer.error());
        return {};
    }
    const TemplateIssueCaptions issues(m_context.settings());
    QString left;
    for (;;) {
        // Composer, output, records and progress window are made afresh for each pass.
        CardComposer composer(m_context, issues);
        const auto output = printerBatchOutput(**printer);
        const auto records = currentDatabaseRecords(m_context);
        BatchProgressDialog progress(this);
        QuietProgress quiet;
        // The cast gives both branches the same reference type.
        BatchProgress &told = progressWindow ? static_cast<BatchProgress &>(progress) : quiet;
        const BatchReport report = BatchPrinter(m_context, composer, *output, *records).run(request, told, std::move(earlier));
        // The taken-over journals belong to the first pass only.
        earlier.clear();
        progress.hide();
        left = report.journal;
        if (!report.problem.isEmpty()) {
            // Nothing printed: the page does not suit the card, or the like.
            tell(report.problem);
            // A problem ends the batch without the finished message and without the result dialog.
            return left;
        }
        if (report.cardsToRetry().empty())
            break;
        BatchResultDialog result(report, this);
        // Any answer but ReprintFailed ends the loop and the finished message follows.
        if (result.exec() != BatchResultDialog::ReprintFailed)
            break;
        // The failed cards' second run takes this run's journal over.
        request.cards = report.cardsToRetry();
        // Claiming this run's journal lets the next pass continue it rather than start another.
        if (auto journal = claimJournal(m_context.settings(), report.journal))
            earlier.push_back(std::move(*journal));
    }
    tell(kFinishedPrintingText);
    return left;
}

// ---------------------------------------------------------------------------
// The side panel's other commands

void BatchPrintWindow::editIndent()
{
    // The dialog is given the card printer's page size in millimetres.
    PrintIndentDialog dialog(m_context.settings(), m_context.notifier(), cardPrinterPageSizeMm(m_context.settings()), this);
    dialog.exec();
}

void BatchPrintWindow::setUpPrinter()
{
    // A returned text is shown; nothing when Print Setup gives none.
    if (const auto choice = runPrintSetup(this, m_context))
        tell(*choice);
}

void BatchPrintWindow::exportIds()
{
    ExportRequest request;
    request.templateName = m_template;
    request.rows = m_model->tickedRows();
    // isHidden follows the box's own setVisible, unlike isVisible, which is also false while the
    // window is hidden.
    request.magneticVisible = !m_chkMagStripe->isHidden();
    request.magneticTicked = m_chkMagStripe->isChecked();
    // With no ticked rows nothing is created or exported.
    if (request.rows.empty())
        return;
    // A new folder named after today's date is made under the export base folder.
    auto folder = createExportFolder(exportBaseFolder(m_context.settings()), QDate::currentDate());
    if (!folder) {
        tell(folder.error());
        return;
    }
    const TemplateIssueCaptions issues(m_context.settings());
    CardComposer composer(m_context, issues);
    const auto records = currentDatabaseRecords(m_context);
    BatchProgressDialog progress(this);
    progress.setWindowTitle(QStringLiteral("Exporting"));
    const auto report = CardExporter(m_context, composer, *records).run(*folder, request, progress);
    progress.hide();
    if (!report) {
        tell(report.error());
        return;
    }
    // Failed cards are listed, but the folder is still kept, opened and reported.
    if (!report->failed.isEmpty())
        tell(QStringLiteral("These cards could not be exported:\n") + report->failed.join(QLatin1Char('\n')));
    m_lastExportFolder = *folder;
    m_openFolder(*folder);
    tell(exportFinishedText(*folder, readExportContacts(m_context.settings())));
}

void runBatchPrintWindow(AppContext &context, QWidget *parent, BatchWindowMode mode, const QString &currentTemplate)
{
    // The window uses its default printer catalogue.
    BatchPrintWindow window(context, mode, currentTemplate, parent);
    // Offered once the window is up; a window shown before exec would not
    // become modal.
    QTimer::singleShot(0, &window, &BatchPrintWindow::offerUnfinishedBatches);
    window.exec();
}

} // namespace qorid
