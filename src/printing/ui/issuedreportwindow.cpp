/*
 * Shows the issued report: a grid of issued cards read through the GlobalIDHR connection for a
 * chosen filter and date. Tool buttons save the grid as HTML, set up, preview and print it, show
 * help and close. runReport reads under a wait cursor and hands the rows to fillGrid, which clears
 * any sorting so each run shows the order it was read in. Clicking a header then sorts through
 * SortedByValueItem, by the value behind each cell. The default date and the query take the moment
 * from the injected clock, and save opens the written file through the stored opener.
 */
#include "printing/ui/issuedreportwindow.h"

#include "frame/appcontext.h"
#include "frame/ui/formsupport.h"
#include "frame/ui/gridprinting.h"
#include "frame/ui/waitcursor.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace qorid {

namespace {

// The grid's name: the section of printset.ini that keeps its print settings.
const QString kGridName = QStringLiteral("grdStaff");
const GridPrintLayout kPrintLayout{QString(), true, false};

// A cell that sorts by the value behind its text: a moment for the date
// columns (so 02/01 comes after 31/12 of the year before), a number for the
// issue number. Empty dates sort first.
class SortedByValueItem : public QTableWidgetItem {
public:
    // The value is kept under Qt::UserRole beside the shown text, and it is what operator<
    // compares.
    SortedByValueItem(const QString &text, const QVariant &value) : QTableWidgetItem(text) { setData(Qt::UserRole, value); }

    bool operator<(const QTableWidgetItem &other) const override
    {
        const QVariant mine = data(Qt::UserRole);
        const QVariant theirs = other.data(Qt::UserRole);
        if (mine.typeId() == QMetaType::QDateTime && theirs.typeId() == QMetaType::QDateTime) {
            const QDateTime a = mine.toDateTime();
            const QDateTime b = theirs.toDateTime();
            // An invalid moment is less than a valid one and not less than another invalid one.
            // For example, empty < 31/12, while of two empties neither is less, so the ordering
            // stays consistent for sorting.
            if (!a.isValid() || !b.isValid())
                return !a.isValid() && b.isValid();
            return a < b;
        }
        // Issue numbers compare as integers, so 9 comes before 10, where text order would put 10
        // first.
        if (mine.typeId() == QMetaType::Int && theirs.typeId() == QMetaType::Int)
            return mine.toInt() < theirs.toInt();
        // Mixed or other value types fall back to the base comparison of the cell text.
        return QTableWidgetItem::operator<(other);
    }
};

// Only the issued, expiry and issue-number columns get a value-backed cell; every other column
// sorts as text.
QTableWidgetItem *cellItem(const IssuedCard &card, int column, const QString &text)
{
    switch (column) {
    case kIssuedOnColumn: return new SortedByValueItem(text, card.issued);
    case kIssuedExpiresColumn: return new SortedByValueItem(text, card.expires);
    case kIssuedNumberColumn: return new SortedByValueItem(text, card.issueNumber);
    default: return new QTableWidgetItem(text);
    }
}

} // namespace

IssuedReportWindow::IssuedReportWindow(AppContext &context, QWidget *parent, Clock clock)
    : QDialog(parent), m_context(context), m_clock(std::move(clock)), m_openFile([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("frmRepIss"));
    setWindowTitle(QStringLiteral("Issued Report"));
    m_support = new FormSupport(*this, context);

    // The grid starts with one row, in line with fillGrid's rule for an empty report.
    m_grid = new QTableWidget(1, kIssuedColumnCount, this);
    m_grid->setObjectName(kGridName);
    m_grid->setHorizontalHeaderLabels(issuedReportHeaders());
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    // Sorted only when the operator clicks a header: a run lists the records
    // in expiry order.
    m_grid->horizontalHeader()->setSectionsClickable(true);
    // Sorting is driven from this signal instead of setSortingEnabled, which would re-sort rows
    // while fillGrid inserts items.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &IssuedReportWindow::sortByColumn);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildToolBar());
    layout->addWidget(buildFilters());
    layout->addWidget(m_grid, 1);
    resize(760, 480);
    // Filling with no cards shows the headers and one blank row until a report runs.
    fillGrid({});
}

QWidget *IssuedReportWindow::buildToolBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    addToolButton(row, QStringLiteral("tbSave"), QStringLiteral("Save"), &IssuedReportWindow::save);
    toolButton(QStringLiteral("tbSave"))->setToolTip(QStringLiteral("Save as Html"));
    addToolButton(row, QStringLiteral("tbSettings"), QStringLiteral("Settings"), &IssuedReportWindow::editPrintSettings);
    addToolButton(row, QStringLiteral("tbPreview"), QStringLiteral("Preview"), &IssuedReportWindow::preview);
    addToolButton(row, QStringLiteral("tbPrint"), QStringLiteral("Print"), &IssuedReportWindow::print);
    addToolButton(row, QStringLiteral("tbHelp"), QStringLiteral("Help"), &IssuedReportWindow::showHelp);
    addToolButton(row, QStringLiteral("tbExit"), QStringLiteral("Exit"), &IssuedReportWindow::exitWindow);
    row->addStretch();
    return bar;
}

void IssuedReportWindow::addToolButton(QLayout *row, const QString &objectName, const QString &caption, void (IssuedReportWindow::*handler)())
{
    auto *button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setAutoRaise(true);
    // The handler is a member-function pointer, so this one helper wires every tool button to its
    // command on this window.
    connect(button, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
    row->addWidget(button);
}

QWidget *IssuedReportWindow::buildFilters()
{
    auto *group = new QGroupBox(QStringLiteral("Filters"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *row = new QHBoxLayout(group);
    m_filter = new QComboBox(group);
    m_filter->setObjectName(QStringLiteral("cbFilter"));
    m_filter->addItems(issuedFilterCaptions());
    // The combo's indexes are taken as IssuedFilter values by applyFilter's cast, so
    // issuedFilterCaptions has to list the captions in enum order.
    m_filter->setCurrentIndex(int(IssuedFilter::All));
    auto *dateLabel = new QLabel(QStringLiteral("Date"), group);
    dateLabel->setObjectName(QStringLiteral("Label1"));
    // The date defaults to today by the injected clock.
    m_date = new QDateEdit(m_clock().date(), group);
    m_date->setObjectName(QStringLiteral("dtpDate"));
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_date->setCalendarPopup(true);
    dateLabel->setBuddy(m_date);
    auto *apply = new QPushButton(QStringLiteral("Apply Filter"), group);
    apply->setObjectName(QStringLiteral("btnApply"));
    connect(apply, &QPushButton::clicked, this, &IssuedReportWindow::applyFilter);
    row->addWidget(m_filter);
    row->addWidget(dateLabel);
    row->addWidget(m_date);
    row->addWidget(apply);
    row->addStretch();
    return group;
}

// Searches all descendants by object name and returns null when there is no match.
QToolButton *IssuedReportWindow::toolButton(const QString &objectName) const { return findChild<QToolButton *>(objectName); }

void IssuedReportWindow::applyFilter() { runReport(static_cast<IssuedFilter>(m_filter->currentIndex())); }

void IssuedReportWindow::runReport(IssuedFilter filter)
{
    WaitCursor wait;
    const auto cards = readIssuedCards(m_context.global().connection(ConnectionId::GlobalIDHR), filter, m_date->date(), m_clock());
    // On failure the grid is emptied before the error shows, so rows from an earlier run are not
    // mistaken for this filter's result.
    if (!cards) {
        fillGrid({});
        m_context.notifier().reportError(cards.error());
        return;
    }
    fillGrid(*cards);
}

void IssuedReportWindow::sortByColumn(int column)
{
    // The header has already turned its indicator: to this column ascending
    // on the first click, the other way round on the next one.
    QHeaderView *header = m_grid->horizontalHeader();
    // The indicator stays hidden until the first header click.
    header->setSortIndicatorShown(true);
    m_grid->sortItems(column, header->sortIndicatorOrder());
}

void IssuedReportWindow::fillGrid(const std::vector<IssuedCard> &cards)
{
    // A new run is in expiry order again, with no column marked sorted.
    m_grid->horizontalHeader()->setSortIndicatorShown(false);
    m_grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // clearContents deletes the items but keeps the headers. setRowCount then grows or trims the
    // rows, so two cards give two rows and none gives one blank row.
    m_grid->clearContents();
    // Nothing listed: the header and one empty row.
    m_grid->setRowCount(std::max<int>(1, int(cards.size())));
    for (int row = 0; row < int(cards.size()); ++row) {
        const IssuedCard &card = cards[std::size_t(row)];
        const QStringList cells = issuedCells(card);
        // issuedCells has to return at least kIssuedColumnCount texts, because cells is indexed by
        // column.
        for (int column = 0; column < kIssuedColumnCount; ++column)
            m_grid->setItem(row, column, cellItem(card, column, cells[column]));
    }
    m_grid->resizeColumnsToContents();
}

Status IssuedReportWindow::saveHtml(const QString &path) const
{
    std::vector<QStringList> rows;
    // Rows are read in their current on-screen order, so a sorted grid saves sorted, and an empty
    // report saves its one blank row.
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < m_grid->columnCount(); ++column) {
            const QTableWidgetItem *item = m_grid->item(row, column);
            // A missing item becomes an empty cell, so every row stays as wide as the header.
            cells << (item ? item->text() : QString());
        }
        rows.push_back(cells);
    }
    return writeHtmlFile(path, htmlTable(windowTitle(), issuedReportHeaders(), rows));
}

void IssuedReportWindow::save()
{
    QFileDialog dialog(this, QStringLiteral("Save as Html"));
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("html"));
    dialog.setNameFilter(QStringLiteral("Html Files (*.html);;All files (*)"));
    // A cancelled dialog, or one with no selected file, ends here with nothing written.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    // A write failure is reported and nothing is opened; the file opens only once it has been
    // written.
    if (Status saved = saveHtml(path); !saved) {
        m_context.notifier().reportError(saved.error());
        return;
    }
    m_openFile(QUrl::fromLocalFile(path));
}

void IssuedReportWindow::editPrintSettings()
{
    // Print settings are kept under the grid's name, which preview and print below read as well.
    if (Status edited = editGridPrintSettings(m_context.settings(), kGridName, this); !edited)
        m_context.notifier().reportError(edited.error());
}

void IssuedReportWindow::preview() { previewGrid(m_context.settings(), kGridName, kPrintLayout, *m_grid, this); }

void IssuedReportWindow::print() { printGrid(m_context.settings(), kGridName, kPrintLayout, *m_grid, this); }

void IssuedReportWindow::showHelp() { m_support->showHelp(); }

void IssuedReportWindow::exitWindow() { close(); }

void showIssuedReport(AppContext &context, QWidget *parent)
{
    // The window lives on the stack and is destroyed when exec returns. The All report runs first,
    // so the modal window opens already filled.
    IssuedReportWindow window(context, parent);
    window.runReport(IssuedFilter::All);
    window.exec();
}

} // namespace qorid
