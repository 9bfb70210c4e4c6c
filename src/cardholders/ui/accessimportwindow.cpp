/*
 * Walks the user through an Access import on three tabs. Load opens the chosen Access file, runs
 * the SQL tab's text and lists the result's columns for mapping to card-holder fields. Next checks
 * and saves that mapping, reads the rows into m_model and swaps the first two tabs for the Import
 * tab, where rows are ticked and imported through CardHolderImport. m_source, m_columns and
 * m_settings are shared by these steps, so Load must succeed before Next and Next before Import.
 * While an import runs, m_importing and m_cancelRequested let stepProgress, cancelImport,
 * closeEvent and reject stop it after the current row.
 */
#include "cardholders/ui/accessimportwindow.h"

#include "cardholders/ui/accessimportdialogs.h"
#include "cardholders/ui/importlistmodel.h"
#include "design/captiontable.h"
#include "frame/appcontext.h"
#include "frame/ui/formsupport.h"
#include "frame/ui/namedbutton.h"
#include "frame/ui/waitcursor.h"
#include "frame/userrights.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qorid {

namespace {

// Asked alone before every import, or appended to the Empty Table warning.
const QString kAreYouSure = QStringLiteral("Are you sure you wish to continue?");
// Caps the skipped rows and the notes that outcomeText lists.
constexpr int kListedProblems = 20;

// Column indexes of m_grdTranslations, in the order of its header labels; FieldName is hidden and
// carries the database field of the chosen caption.
enum TranslationColumn {
    ImportTick,
    AccessColumnName,
    Caption,
    FieldName
};

// The default m_chooseFile; an empty result means the dialog was cancelled.
QString chooseAccessFile(QWidget *parent, const QString &start)
{
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Open"), start, QStringLiteral("Access Database (*.mdb *.accdb);;All files (*)"));
}

// The first lines of a list, then how many more there are.
QStringList firstLines(const QStringList &lines)
{
    // For example, 25 lines give the first 20 plus "... and 5 more"; 20 or fewer come back
    // unchanged.
    QStringList shown = lines.mid(0, kListedProblems);
    if (lines.size() > kListedProblems)
        shown << QStringLiteral("... and %1 more").arg(lines.size() - kListedProblems);
    return shown;
}

} // namespace

// Only the remembered path and SQL are shown; nothing is opened, so m_columns stays empty and Next
// refuses until Load succeeds.
AccessImportWindow::AccessImportWindow(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_settings(context.settings()), m_support(nullptr), m_chooseFile(chooseAccessFile),
      m_pages(new QTabWidget(this)), m_model(new ImportListModel(this))
{
    setObjectName(QStringLiteral("frmAccImp"));
    setWindowTitle(QStringLiteral("Import from MSAccess"));
    m_pages->setObjectName(QStringLiteral("pgcImport"));
    m_tbsTranslations = buildTranslationsPage();
    m_tbsSql = buildSqlPage();
    m_tbsImport = buildImportPage();
    m_pages->addTab(m_tbsTranslations, QStringLiteral("Translations"));
    m_pages->addTab(m_tbsSql, QStringLiteral("SQL"));
    m_pages->addTab(m_tbsImport, QStringLiteral("Import"));
    // The Import tab stays hidden until Next has read the rows.
    m_pages->setTabVisible(m_pages->indexOf(m_tbsImport), false);
    m_pages->setCurrentWidget(m_tbsTranslations);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    m_support = new FormSupport(*this, context);

    m_edtPath->setText(m_settings.fileName());
    m_memSQL->setPlainText(m_settings.sqlLines().join(QLatin1Char('\n')));
    resize(760, 560);
}

AccessImportWindow::~AccessImportWindow() = default;

QWidget *AccessImportWindow::buildTranslationsPage()
{
    auto *page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("tbsTranslations"));
    auto *pathLabel = new QLabel(QStringLiteral("Access DB"), page);
    pathLabel->setObjectName(QStringLiteral("lblAccessDB"));
    m_edtPath = new QLineEdit(page);
    m_edtPath->setObjectName(QStringLiteral("edtAccessDB"));
    // Read-only, so only Load changes it; readRows reopens the database from this text when
    // m_source has been closed.
    m_edtPath->setReadOnly(true);
    m_grdTranslations = new QTreeWidget(page);
    m_grdTranslations->setObjectName(QStringLiteral("grdTranslations"));
    m_grdTranslations->setRootIsDecorated(false);
    m_grdTranslations->setHeaderLabels(
        {QStringLiteral("Import"), QStringLiteral("Import Field"), QStringLiteral("QorID Field"), QStringLiteral("Field")});
    m_grdTranslations->setColumnHidden(FieldName, true);
    m_grdTranslations->setColumnWidth(ImportTick, 60);
    m_grdTranslations->setColumnWidth(AccessColumnName, 240);
    auto *hint = new QLabel(QStringLiteral("Hint: Double Click to Set Translations"), page);
    hint->setObjectName(QStringLiteral("lblHint"));
    QPushButton *load = namedButton(page, QStringLiteral("cmdLoad"), QStringLiteral("Load"));
    QPushButton *next = namedButton(page, QStringLiteral("cmdNext"), QStringLiteral("Next"));
    QPushButton *exit = namedButton(page, QStringLiteral("cmdExit"), QStringLiteral("Exit"));

    auto *path = new QHBoxLayout;
    path->addWidget(pathLabel);
    path->addWidget(m_edtPath);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(hint);
    buttons->addStretch();
    buttons->addWidget(load);
    buttons->addWidget(next);
    buttons->addWidget(exit);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(path);
    layout->addWidget(m_grdTranslations);
    layout->addLayout(buttons);
    connect(load, &QPushButton::clicked, this, &AccessImportWindow::load);
    connect(next, &QPushButton::clicked, this, &AccessImportWindow::next);
    connect(exit, &QPushButton::clicked, this, &AccessImportWindow::reject);
    // Double-clicking a row opens the field mapping for that column.
    connect(m_grdTranslations, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { editTranslation(item); });
    return page;
}

QWidget *AccessImportWindow::buildSqlPage()
{
    auto *page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("tbsSQL"));
    m_memSQL = new QPlainTextEdit(page);
    m_memSQL->setObjectName(QStringLiteral("memSQL"));
    m_memSQL->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_memSQL);
    return page;
}

QWidget *AccessImportWindow::buildImportPage()
{
    auto *page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("tbsImport"));
    m_grdImport = new QTableView(page);
    m_grdImport->setObjectName(QStringLiteral("grdImport"));
    m_grdImport->setModel(m_model);
    m_grdImport->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grdImport->verticalHeader()->setDefaultSectionSize(22);
    // The pop-up position arrives in viewport coordinates and is mapped to the screen in the
    // lambda below.
    m_grdImport->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *popup = new QMenu(m_grdImport);
    popup->setObjectName(QStringLiteral("mnuImport"));
    connect(popup->addAction(QStringLiteral("Select All")), &QAction::triggered, this, &AccessImportWindow::selectAll);
    connect(popup->addAction(QStringLiteral("Filter")), &QAction::triggered, this, &AccessImportWindow::filterRows);
    connect(popup->addAction(QStringLiteral("Deselect All")), &QAction::triggered, this, &AccessImportWindow::deselectAll);
    connect(m_grdImport, &QTableView::customContextMenuRequested, this,
            [this, popup](const QPoint &at) { popup->popup(m_grdImport->viewport()->mapToGlobal(at)); });

    m_cbxEmptyTable = new QCheckBox(QStringLiteral("Empty Table"), page);
    m_cbxEmptyTable->setObjectName(QStringLiteral("cbxEmptyTable"));
    // A role that may not empty the card-holder table never sees the box
    // (the import refuses it anyway).
    const bool mayEmpty = roleAllows(m_context, Right::EmptyCardHolderTable);
    // When allowed, Empty Table starts ticked, so runImport asks the Empty Table question by
    // default.
    m_cbxEmptyTable->setChecked(mayEmpty);
    m_cbxEmptyTable->setVisible(mayEmpty);
    m_cbxPhoto = new QCheckBox(QStringLiteral("Import the pictures of"), page);
    m_cbxPhoto->setObjectName(QStringLiteral("cbxPhoto"));
    m_cbxPhoto->setToolTip(QStringLiteral("Each picture becomes the card-holder's current photograph"));
    m_cboPhoto = new QComboBox(page);
    m_cboPhoto->setObjectName(QStringLiteral("cboPhoto"));
    m_cmdImport = namedButton(page, QStringLiteral("cmdImport"), QStringLiteral("Import"));
    m_cmdStop = namedButton(page, QStringLiteral("cmdStop"), QStringLiteral("Cancel"));
    // Cancel and the progress bar show only while setImporting(true) is in force.
    m_cmdStop->setVisible(false);
    m_cmdExitImport = namedButton(page, QStringLiteral("cmdExitImport"), QStringLiteral("Exit"));
    m_prgImport = new QProgressBar(page);
    m_prgImport->setObjectName(QStringLiteral("prgImport"));
    m_prgImport->setVisible(false);
    m_lblProgress = new QLabel(page);
    m_lblProgress->setObjectName(QStringLiteral("lblProgress"));

    auto *options = new QHBoxLayout;
    options->addWidget(m_cbxEmptyTable);
    options->addSpacing(20);
    options->addWidget(m_cbxPhoto);
    options->addWidget(m_cboPhoto);
    options->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_lblProgress);
    buttons->addWidget(m_prgImport, 1);
    buttons->addWidget(m_cmdImport);
    buttons->addWidget(m_cmdStop);
    buttons->addWidget(m_cmdExitImport);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_grdImport);
    layout->addLayout(options);
    layout->addLayout(buttons);
    connect(m_cmdImport, &QPushButton::clicked, this, &AccessImportWindow::runImport);
    connect(m_cmdStop, &QPushButton::clicked, this, &AccessImportWindow::cancelImport);
    connect(m_cmdExitImport, &QPushButton::clicked, this, &AccessImportWindow::reject);
    return page;
}

QString AccessImportWindow::sqlText() const { return m_memSQL->toPlainText(); }

// A cancelled choice changes nothing. The path and SQL are saved before opening, and a failed save
// only informs. The grid and m_columns are cleared first, so a failed open or SQL run leaves
// nothing to map and Next refuses.
void AccessImportWindow::load()
{
    const QString path = m_chooseFile(this, m_edtPath->text());
    if (path.isEmpty())
        return;
    m_edtPath->setText(path);
    const Status saved = m_settings.setFileNameAndSqlLines(path, sqlText().split(QLatin1Char('\n')));
    if (!saved)
        m_context.notifier().inform(saved.error());
    WaitCursor wait;
    m_grdTranslations->clear();
    m_columns.clear();
    Status ran = m_source.open(path);
    // The SQL runs only on a database that opened.
    if (ran)
        ran = runSql();
    if (!ran) {
        m_context.notifier().reportError(ran.error());
        return;
    }
    fillTranslations();
}

// m_columns is replaced only when the SQL succeeds.
Status AccessImportWindow::runSql()
{
    if (Status ran = m_source.execute(sqlText()); !ran)
        return ran;
    m_columns = m_source.columns();
    return Status::success();
}

// Builds one row per translation of the current columns, then a second pass turns every picture
// column into an unticked row without a check box. The missing ItemIsUserCheckable flag is how
// currentTranslations recognises these rows.
void AccessImportWindow::fillTranslations()
{
    m_grdTranslations->clear();
    for (const Translation &translation : translationsFor(m_columns, m_settings)) {
        auto *item = new QTreeWidgetItem(m_grdTranslations);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(ImportTick, translation.import ? Qt::Checked : Qt::Unchecked);
        item->setText(AccessColumnName, translation.column);
        item->setText(Caption, translation.caption);
        item->setText(FieldName, translation.fieldName);
    }
    const QStringList pictures = pictureColumns(m_columns);
    for (int row = 0; row < m_grdTranslations->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = m_grdTranslations->topLevelItem(row);
        if (pictures.contains(item->text(AccessColumnName))) {
            item->setCheckState(ImportTick, Qt::Unchecked);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // A placeholder caption only; currentTranslations blanks it so it is never saved as a
            // caption.
            item->setText(Caption, QStringLiteral("(pictures: see the Import page)"));
            item->setText(FieldName, QString());
        }
    }
}

// Picture columns are refused with a message. The captions are loaded again on every double click.
// The chosen caption is then mapped back to its field name.
void AccessImportWindow::editTranslation(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const QString column = item->text(AccessColumnName);
    if (pictureColumns(m_columns).contains(column)) {
        m_context.notifier().inform(
            QStringLiteral("The column %1 holds pictures. They can be imported as the card-holders' photographs on the Import page.").arg(column));
        return;
    }
    const auto captions = CaptionTable::load(m_context.global().connection(ConnectionId::GlobalIDHR));
    if (!captions) {
        m_context.notifier().inform(captions.error());
        return;
    }
    QStringList names;
    for (const FieldCaption &row : captions->rows())
        names << row.caption;
    AccessMappingDialog dialog(column, names, item->text(Caption), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString caption = dialog.chosenCaption();
    item->setText(Caption, caption);
    QString field;
    for (const FieldCaption &row : captions->rows()) {
        // If two rows share a caption, the last one's field wins; no match leaves the field empty.
        if (row.caption == caption)
            field = row.fieldName;
    }
    item->setText(FieldName, field);
    // Choosing an empty caption unticks the column.
    item->setCheckState(ImportTick, caption.isEmpty() ? Qt::Unchecked : Qt::Checked);
}

// Reads the grid in row order. Picture rows keep their column name and tick, which
// fillTranslations set to unchecked, but give an empty caption.
std::vector<Translation> AccessImportWindow::currentTranslations() const
{
    std::vector<Translation> translations;
    for (int row = 0; row < m_grdTranslations->topLevelItemCount(); ++row) {
        const QTreeWidgetItem *item = m_grdTranslations->topLevelItem(row);
        const bool picture = !(item->flags() & Qt::ItemIsUserCheckable);
        translations.push_back({item->text(AccessColumnName), item->checkState(ImportTick) == Qt::Checked, picture ? QString() : item->text(Caption),
                                item->text(FieldName)});
    }
    return translations;
}

// Refuses before anything is loaded, and refuses any ticked column without a field. A failed save
// of the translations only informs. If the rows cannot be read, the window stays on the
// Translations tab.
void AccessImportWindow::next()
{
    if (m_columns.empty()) {
        m_context.notifier().inform(QStringLiteral("Load an Access database first: its columns are listed here to be mapped."));
        return;
    }
    const std::vector<Translation> translations = currentTranslations();
    for (const Translation &translation : translations) {
        if (translation.import && translation.fieldName.isEmpty()) {
            m_context.notifier().inform(QStringLiteral("The column %1 is ticked but mapped to no card-holder field. Double-click it to choose a "
                                                       "field, or untick it.")
                                            .arg(translation.column));
            return;
        }
    }
    if (Status saved = m_settings.saveTranslations(translations); !saved)
        m_context.notifier().inform(saved.error());
    if (!readRows())
        return;
    // After this, only the Import tab is visible, so the mapping cannot be changed for these rows.
    m_pages->setTabVisible(m_pages->indexOf(m_tbsImport), true);
    m_pages->setCurrentWidget(m_tbsImport);
    m_pages->setTabVisible(m_pages->indexOf(m_tbsTranslations), false);
    m_pages->setTabVisible(m_pages->indexOf(m_tbsSql), false);

    // The photo choice appears only when the result has picture columns. The remembered column is
    // preselected only if it is still among them. For example, pictures {A, B} with B remembered
    // give index 1, ticked; a remembered column that is gone gives -1, unticked.
    const QStringList pictures = pictureColumns(m_columns);
    m_cboPhoto->clear();
    m_cboPhoto->addItems(pictures);
    m_cbxPhoto->setVisible(!pictures.isEmpty());
    m_cboPhoto->setVisible(!pictures.isEmpty());
    const qsizetype remembered = pictures.indexOf(m_settings.photoColumn());
    m_cbxPhoto->setChecked(remembered >= 0);
    if (remembered >= 0)
        m_cboPhoto->setCurrentIndex(int(remembered));
}

// Reopens the database if reject closed it, and always reruns the SQL so the rows come from a
// fresh result. Only the columns of the current translations are read.
bool AccessImportWindow::readRows()
{
    WaitCursor wait;
    Status ran = m_source.isOpen() ? Status::success() : m_source.open(m_edtPath->text());
    if (ran)
        ran = runSql();
    if (!ran) {
        m_context.notifier().reportError(ran.error());
        return false;
    }
    std::vector<ImportColumn> columns = importColumns(currentTranslations(), m_columns);
    // Keeps the window repainting during a long read; returning true means the read never stops
    // early.
    std::vector<ImportRow> rows = readImportRows(m_source, columns, [](int) {
        QCoreApplication::processEvents();
        return true;
    });
    m_model->reset(std::move(columns), std::move(rows));
    // The first column is narrow and each of the others is 150 pixels wide.
    m_grdImport->setColumnWidth(0, 30);
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_grdImport->setColumnWidth(column, 150);
    return true;
}

void AccessImportWindow::selectAll() { m_model->setAllTicked(true); }

void AccessImportWindow::deselectAll() { m_model->setAllTicked(false); }

// Column names come from the model's import columns. The dialog asks for a column's distinct
// values only when it needs them. A cancel, or no chosen column, leaves the ticks as they are.
void AccessImportWindow::filterRows()
{
    QStringList columns;
    for (const ImportColumn &column : m_model->columns())
        columns << column.column;
    AccessFilterDialog dialog(
        columns, [this](int column) { return distinctValues(m_model->rows(), column); }, this);
    if (dialog.exec() != QDialog::Accepted || dialog.chosenColumn() < 0)
        return;
    tickMatching(m_model->rows(), dialog.chosenColumn(), dialog.chosenValue());
    // The ticks were set on the model's rows directly, so the model is told afterwards.
    m_model->ticksChanged();
}

// Clears m_cancelRequested on both entry and exit, so a cancel from one run never stops the next.
// Every control but Cancel is disabled while importing.
void AccessImportWindow::setImporting(bool importing)
{
    m_importing = importing;
    m_cancelRequested = false;
    for (QWidget *widget : std::initializer_list<QWidget *>{m_grdImport, m_cbxEmptyTable, m_cbxPhoto, m_cboPhoto, m_cmdImport, m_cmdExitImport})
        widget->setEnabled(!importing);
    m_cmdStop->setVisible(importing);
    m_prgImport->setVisible(importing);
    m_lblProgress->setText(importing ? QStringLiteral("Importing") : QString());
}

// processEvents lets Cancel, Exit or closing the window set m_cancelRequested; returning false
// asks the import to stop.
bool AccessImportWindow::stepProgress(int done, int total)
{
    m_prgImport->setMaximum(total);
    m_prgImport->setValue(done);
    QCoreApplication::processEvents();
    return !m_cancelRequested;
}

void AccessImportWindow::runImport()
{
    // Ignored while an import runs, even when processEvents delivers another click.
    if (m_importing)
        return;
    CardHolderImport import(m_context);
    QString question = kAreYouSure;
    if (m_cbxEmptyTable->isChecked()) {
        const auto count = import.cardHolderCount();
        // When counting fails, the text reads "all the card-holders" instead of a number.
        question = QStringLiteral("Empty Table is ticked: all %1 card-holders of this database are removed before the import.\n")
                       .arg(count ? QString::number(*count) : QStringLiteral("the"))
            + kAreYouSure;
    }
    // Return alone must not empty the card-holder table: No is the default.
    if (!m_context.notifier().askDefaultNo(question))
        return;

    ImportOptions options;
    options.emptyTable = m_cbxEmptyTable->isChecked();
    // Photographs are imported only if picture columns exist (the box is visible), the box is
    // ticked and a column is chosen.
    const bool photographs = m_cbxPhoto->isVisible() && m_cbxPhoto->isChecked() && m_cboPhoto->currentIndex() >= 0;
    // An empty photo column is remembered when no photographs are imported; a failed save only
    // informs.
    if (Status remembered = m_settings.setPhotoColumn(photographs ? m_cboPhoto->currentText() : QString()); !remembered)
        m_context.notifier().inform(remembered.error());
    // Owned here and used by the pictures callback through a raw pointer, so it must outlive
    // import.run, which it does within this function.
    std::unique_ptr<AccessPictureReader> pictures;
    if (photographs) {
        pictures = std::make_unique<AccessPictureReader>(m_edtPath->text(), sqlText(), m_model->columns(), m_cboPhoto->currentText());
        options.pictures = [reader = pictures.get()](const ImportRow &row) { return reader->pictureOf(row); };
    }

    setImporting(true);
    const auto result = import.run(m_model->columns(), m_model->rows(), options, [this](int done, int total) { return stepProgress(done, total); });
    setImporting(false);
    // On failure the window stays open and m_outcome keeps its earlier value.
    if (!result) {
        m_context.notifier().inform(result.error());
        return;
    }
    // Kept for outcome() after the window is accepted.
    m_outcome = *result;
    m_context.notifier().inform(outcomeText());
    accept();
}

// Example: 3 inserted, 2 updated, nothing emptied, cancelled, skipped or photographed gives "3
// card-holders were added and 2 updated." followed by any notes.
QString AccessImportWindow::outcomeText() const
{
    QStringList lines;
    if (m_outcome.cancelled)
        lines << QStringLiteral("The import was cancelled; the card-holders imported until then stay imported.");
    if (m_outcome.emptied > 0)
        lines << QStringLiteral("%1 card-holders were removed first (Empty Table).").arg(m_outcome.emptied);
    lines << QStringLiteral("%1 card-holders were added and %2 updated.").arg(m_outcome.inserted).arg(m_outcome.updated);
    if (m_outcome.photographs > 0)
        lines << QStringLiteral("%1 photographs were stored.").arg(m_outcome.photographs);
    if (!m_outcome.skipped.empty()) {
        QStringList skipped;
        for (const SkippedRow &row : m_outcome.skipped)
            skipped << QStringLiteral("Row %1: %2").arg(row.row).arg(row.reason);
        lines << QStringLiteral("%1 rows were skipped:").arg(m_outcome.skipped.size());
        lines << firstLines(skipped);
    }
    // Notes are capped like the skipped rows.
    lines << firstLines(m_outcome.notes);
    return lines.join(QLatin1Char('\n'));
}

void AccessImportWindow::closeEvent(QCloseEvent *event)
{
    // A running import stops at the next row; the window closes afterwards.
    if (m_importing) {
        // Ignoring the event keeps the window open while the import finishes its row.
        m_cancelRequested = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Serves both Exit buttons. During an import it only asks the import to stop. Otherwise it closes
// m_source, so a later readRows reopens the database from the path box.
void AccessImportWindow::reject()
{
    if (m_importing) {
        m_cancelRequested = true;
        return;
    }
    m_source.close();
    QDialog::reject();
}

} // namespace qorid
