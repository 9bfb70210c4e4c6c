/*
 * Shows the filtered card-holder list as a table read in the background by m_loader. Each
 * setFilter starts a new generation, and pages or counts from any other generation are dropped.
 * Rows are appended page by page, and fetchMore continues from the last row's key. Column 0 shows
 * thumbnails fetched only for rows that data() is asked to paint. Each staff number that data()
 * finds missing is queued, and one zero-delay timer turns the queue into a single background read.
 * takeThumbnails then stores the images and repaints their rows.
 */
#include "cardholders/ui/cardholderlistmodel.h"

#include "frame/connections.h"
#include "frame/sitedatabases.h"

#include <QTimer>

namespace qorid {

namespace {

// Thumbnails asked for at once: a little more than a screen of rows.
constexpr int kThumbnailBatch = 60;

// Both the list and the thumbnails are read through the EmployeeID connection.
const Database &cardHolderDatabase(AppContext &context) { return context.global().connection(ConnectionId::EmployeeID); }

} // namespace

// The loader's three answers are routed to takePage, takeCount and takeThumbnails.
CardHolderListModel::CardHolderListModel(AppContext &context, QObject *parent)
    : QAbstractTableModel(parent), m_context(context),
      m_loader([this](quint64 generation, const Result<ListPage> &page) { takePage(generation, page); },
               [this](quint64 generation, const Result<int> &count) { takeCount(generation, count); },
               [this](const QHash<QString, QImage> &thumbnails) { takeThumbnails(thumbnails); })
{
}

void CardHolderListModel::setColumns(std::vector<ListColumn> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    endResetModel();
}

// Clears all read state inside one model reset. m_reading stays true until the first page arrives,
// so canFetchMore is false until then. Cached thumbnails are kept.
void CardHolderListModel::setFilter(const CardHolderListSql &list, const QString &typed)
{
    beginResetModel();
    m_list = list;
    m_typed = typed;
    m_rows.clear();
    m_rowOfStaff.clear();
    m_loaded = false;
    m_complete = false;
    m_reading = true;
    m_count.reset();
    const Database &db = cardHolderDatabase(m_context);
    // Answers tagged with any other generation are ignored from now on.
    m_generation = m_loader.open(db.spec(), CardHolderListFilter(list, typed, db.kind()), kPageRows);
    endResetModel();
}

// A failed read ends the list. firstPageArrived is still emitted for a first page, so anything
// waiting on it is released.
void CardHolderListModel::takePage(quint64 generation, const Result<ListPage> &page)
{
    if (generation != m_generation)
        return; // an older filter's page
    m_reading = false;
    const bool first = !m_loaded;
    m_loaded = true;
    if (!page) {
        m_complete = true;
        emit readFailed(QStringLiteral("The card-holder list could not be read: %1").arg(page.error()));
        if (first)
            emit firstPageArrived();
        return;
    }
    m_complete = page->complete;
    if (!page->rows.empty()) {
        const int from = int(m_rows.size());
        // Appends after the rows already read; for example, 100 rows plus a page of 100 insert
        // rows 100 to 199.
        beginInsertRows({}, from, from + int(page->rows.size()) - 1);
        for (const QSqlRecord &row : page->rows) {
            // If a staff number repeats, the later row's index replaces the earlier one.
            m_rowOfStaff.insert(row.value(QStringLiteral("StaffNo")).toString(), int(m_rows.size()));
            m_rows.push_back(row);
        }
        endInsertRows();
    }
    // A complete list is counted by its rows; a background count that arrives later replaces this.
    if (m_complete && !m_count)
        m_count = int(m_rows.size()); // the whole list is read: no need to wait
    if (first)
        emit firstPageArrived();
}

void CardHolderListModel::takeCount(quint64 generation, const Result<int> &count)
{
    if (generation != m_generation)
        return;
    // A failed count leaves m_count unset.
    if (!count) {
        emit readFailed(QStringLiteral("The card-holders of the list could not be counted: %1").arg(count.error()));
        return;
    }
    m_count = *count;
    emit countArrived();
}

// No repaint is asked for; data() finds the thumbnails missing and requests them again on the next
// paint.
void CardHolderListModel::forgetThumbnails() { m_thumbnails.clear(); }

QString CardHolderListModel::staffNumberAt(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return {};
    return m_rows[std::size_t(row)].value(QStringLiteral("StaffNo")).toString();
}

int CardHolderListModel::rowOfStaffNumber(const QString &staffNumber) const { return m_rowOfStaff.value(staffNumber, -1); }

int CardHolderListModel::columnOf(const QString &field) const
{
    for (std::size_t at = 0; at < m_columns.size(); ++at) {
        // Adds 1 for the photo column; for example, columns {Surname, First} give 1 for "surname".
        if (m_columns[at].field.compare(field, Qt::CaseInsensitive) == 0)
            return int(at) + 1;
    }
    return -1;
}

int CardHolderListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int CardHolderListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_columns.size()) + 1; }

QVariant CardHolderListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const QSqlRecord &row = m_rows[std::size_t(index.row())];
    if (index.column() == kPhotoColumn) {
        const QString staff = row.value(QStringLiteral("StaffNo")).toString();
        if (role == Qt::AccessibleTextRole)
            return tr("Photograph of %1").arg(staff);
        if (role != Qt::DecorationRole)
            return {};
        // A missing thumbnail is requested and nothing is shown yet. A cached null image means no
        // photograph, and it is not asked for again.
        const auto found = m_thumbnails.constFind(staff);
        if (found == m_thumbnails.cend()) {
            wantThumbnail(staff);
            return {};
        }
        return found->isNull() ? QVariant() : QVariant(*found);
    }
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    const QVariant value = row.value(m_columns[std::size_t(index.column() - 1)].field);
    // Text values are shown trimmed; null values show nothing.
    return value.isNull() ? QVariant() : QVariant(value.toString().trimmed());
}

QVariant CardHolderListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == kPhotoColumn)
        return role == Qt::DisplayRole ? QVariant() : QVariant(tr("Photograph"));
    if (section - 1 < int(m_columns.size()))
        return m_columns[std::size_t(section - 1)].heading;
    return {};
}

// Allows one page read at a time, and only after the first page of the latest filter.
bool CardHolderListModel::canFetchMore(const QModelIndex &parent) const { return !parent.isValid() && m_loaded && !m_complete && !m_reading; }

void CardHolderListModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent) || m_rows.empty() || !m_list)
        return;
    m_reading = true;
    // The next page is read after the key of the last row already held.
    m_loader.readMore(listKeyOf(m_rows.back(), *m_list));
}

// Painting asks for the thumbnails of the rows in view; they are read
// together once the painting is over.
void CardHolderListModel::wantThumbnail(const QString &staffNumber) const
{
    // Moving a repeated number to the end keeps the most recently painted rows last.
    m_wanted.removeAll(staffNumber);
    m_wanted << staffNumber;
    // One timer per event loop pass gathers every request made while painting.
    if (m_requestQueued)
        return;
    m_requestQueued = true;
    // const_cast is needed because data() is const.
    QTimer::singleShot(0, const_cast<CardHolderListModel *>(this), &CardHolderListModel::requestThumbnails);
}

void CardHolderListModel::requestThumbnails()
{
    m_requestQueued = false;
    // The rows painted last are the ones in view now.
    const QStringList batch = m_wanted.mid(std::max<qsizetype>(0, m_wanted.size() - kThumbnailBatch));
    m_wanted = batch;
    if (batch.isEmpty())
        return;
    const Database &db = cardHolderDatabase(m_context);
    m_loader.readThumbnails(db.spec(), CardHolderPictures(db.kind(), m_context.settings().globalSystemDirectory()), batch,
                            QSize(kThumbnailHeight * 3 / 4, kThumbnailHeight));
}

// Every returned number is cached, including null images, and leaves the wanted list. Only rows
// already read are repainted.
void CardHolderListModel::takeThumbnails(const QHash<QString, QImage> &thumbnails)
{
    for (auto it = thumbnails.cbegin(); it != thumbnails.cend(); ++it) {
        m_thumbnails.insert(it.key(), it.value());
        m_wanted.removeAll(it.key());
        const int row = rowOfStaffNumber(it.key());
        if (row >= 0)
            emit dataChanged(index(row, kPhotoColumn), index(row, kPhotoColumn), {Qt::DecorationRole});
    }
}

} // namespace qorid
