#pragma once
// The filtered card-holder list as a table: one row per card-holder, read a
// page at a time as the view scrolls (canFetchMore / fetchMore), a small
// photograph in the first column read only for the rows painted, and the
// chosen fields after it. Every read runs in the background
// (CardHolderListLoader); the model only takes the answers of its latest
// filter.

#include "cardholders/cardholderlistloader.h"
#include "frame/appcontext.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <optional>
#include <vector>

namespace qorid {

// A field shown as a column: master's column and its heading.
struct ListColumn {
    QString field;
    QString heading;
};

class CardHolderListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPageRows = 100;
    static constexpr int kPhotoColumn = 0;
    static constexpr int kThumbnailHeight = 32;

    explicit CardHolderListModel(AppContext &context, QObject *parent = nullptr);

    // The fields after the photograph column.
    void setColumns(std::vector<ListColumn> columns);
    const std::vector<ListColumn> &columns() const { return m_columns; }
    // Lists `list` narrowed by `typed`, from its first page; what an older
    // filter still reads is dropped.
    void setFilter(const CardHolderListSql &list, const QString &typed);
    const QString &typed() const { return m_typed; }
    // The generation of the list shown (see CardHolderListLoader).
    quint64 generation() const { return m_generation; }
    // Whether the first page of the latest filter has arrived.
    bool isLoaded() const { return m_loaded; }
    // The number listed, once counted in the background.
    std::optional<int> count() const { return m_count; }

    // Photographs may have changed: the thumbnails are read again.
    void forgetThumbnails();

    QString staffNumberAt(int row) const;
    int rowOfStaffNumber(const QString &staffNumber) const; // -1 if not read
    // The column of `field`, -1 when it is not shown.
    int columnOf(const QString &field) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    // The first page of the latest filter has arrived.
    void firstPageArrived();
    void countArrived();
    void readFailed(const QString &message);

private:
    void takePage(quint64 generation, const Result<ListPage> &page);
    void takeCount(quint64 generation, const Result<int> &count);
    void takeThumbnails(const QHash<QString, QImage> &thumbnails);
    void wantThumbnail(const QString &staffNumber) const;
    void requestThumbnails();

    AppContext &m_context;
    CardHolderListLoader m_loader;
    std::vector<ListColumn> m_columns;
    std::optional<CardHolderListSql> m_list;
    QString m_typed;
    quint64 m_generation = 0;
    std::vector<QSqlRecord> m_rows;
    QHash<QString, int> m_rowOfStaff;
    bool m_loaded = false;
    bool m_complete = true;
    bool m_reading = false;
    std::optional<int> m_count;
    // Thumbnails read, or null for none; those asked for by painting.
    QHash<QString, QImage> m_thumbnails;
    mutable QStringList m_wanted;
    mutable bool m_requestQueued = false;
};

} // namespace qorid
