#pragma once
// Browsing the card-holder list: the current row, moving, searching,
// sorting and filtering by group and classification.
//
// The list is ordered by the sort column, then by StaffNo (see
// cardholderlistsql.h). A short list (up to kShortList rows, a group or a
// rare classification) keeps its ordered staff numbers, as reading them costs
// no more than counting them; a long one keeps only the current row and finds
// each neighbour, each search match and each end with one query from the
// current row's key, so that browsing a million card-holders costs what
// browsing a hundred does. Which of the two a list is, a count that stops
// after kShortList rows tells; the full count of a long list reads every row
// it lists, so a window has it counted in the background (countInBackground)
// while the first card shows, and the number stays unknown until it comes.

#include "cardholders/cardholderdata.h"
#include "cardholders/cardholderlistsql.h"
#include "cardholders/cardholderquery.h"
#include "design/composer.h"
#include "platform/db/backgroundcounter.h"

#include <QHash>
#include <QSqlRecord>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace qorid {

enum class SortColumn {
    Forenames,
    Surname,
    StaffNo
};
QString sortColumnName(SortColumn column);         // "Forenames", "Surname", "StaffNo"
SortColumn sortColumnFromSetting(const QString &); // "surname" in any case -> Surname ...

struct SearchRequest {
    QString field = QStringLiteral("Staffno");
    QString value;
    bool partial = true; // the value may be the start of the field's text
    bool ignoreCase = true;
};

class CardHolderBrowser {
public:
    // Lists up to this many rows are held as their staff numbers.
    static constexpr int kShortList = 5000;

    // `shortList`: the most rows held as staff numbers (tests set it low).
    CardHolderBrowser(AppContext &context, CardHolderData &data, int shortList = kShortList);
    ~CardHolderBrowser();

    // From now on a long list is counted on a connection of its own while
    // browsing goes on; `counted` is called (on this thread) when the count
    // has arrived, or with the failure when it could not be made.
    void countInBackground(std::function<void(const Status &)> counted);

    // Re-reads the list with the current query; the current card-holder
    // stays current when still listed, else the first one is.
    Status reopen();
    void close();
    bool isOpen() const { return m_open; }

    // The number of card-holders listed at the last opening; unknown on a
    // long list until its count has arrived from the background, and for
    // good when that count failed (the failure goes to `counted`). Never
    // counted here: a window must not wait for it.
    std::optional<int> count() const { return m_count; }
    // Counts the list now, on this connection, for a caller that may wait
    // for it (a command-line tool, a test); a window uses count().
    Result<int> countNow() const;
    // The current row's place in the list, -1 when the list is empty. On a
    // long list this counts the rows before it: as slow as the count.
    int position() const;
    QString currentStaffNumber() const;
    // The current card-holder's row (empty when there is none).
    const QSqlRecord &currentRecord() const { return m_record; }
    // The current card-holder as the composer fills a card with it.
    CardRecord currentCardRecord() const;

    // Each lands on a card-holder that is still there: one deleted by another
    // workstation meanwhile is passed over.
    Status first();
    Status prior();
    Status next();
    Status last();
    // The card-holder at `position` (clamped to the list); on a long list one
    // query skipping the rows before it.
    Status moveTo(int position);
    Status moveToStaffNumber(const QString &staffNumber);

    // The first card-holder, in list order, whose field matches; with
    // `fromNext`, the first after the current one. False when none matches.
    Result<bool> search(const SearchRequest &request, bool fromNext);

    // Puts the order clause "order by <column>" in place of any other and
    // writes the choice to Sort of General in QorID.Ini.
    Status sortBy(SortColumn column);
    // Puts the order clause in place for the next opening, without reading
    // or writing anything.
    void setOrder(SortColumn column);
    SortColumn sortColumn() const { return m_sort; }
    // The order of Sort of [General] in QorID.Ini (default "staffno"), and
    // writing it there.
    SortColumn savedOrder() const;
    Status rememberOrder(SortColumn column) const;

    // The filters; each reapplies the card-holder filter and reopens.
    Status showAll();
    Status selectGroup(const QString &group);
    Status selectClassification(const QString &classification);
    const QString &currentGroup() const { return m_group; }

    // Whether the card-holder database is connected at all.
    bool databaseIsOpen() const;

    // The distinct classifications of the card-holder database, in order;
    // card-holders without one (NULL or blank) appear as kNoClassification.
    Result<QStringList> classifications() const;

private:
    CardHolderListSql listSql() const;
    enum class Recount {
        Yes,
        No
    };
    // Opens the list; with Recount::No (the order changed, not the rows) a
    // long list keeps its count.
    Status openList(Recount recount);
    void startCount(const CardHolderListSql &sql);
    void takeBackgroundCount(const Result<int> &counted);
    Status applyFilter();
    bool isShort() const { return m_short; }

    // Short lists.
    Status readStaffNumbers(const CardHolderListSql &sql);
    Status landOn(int position, int step);
    Result<bool> loadRow(const QString &staffNumber);
    Result<bool> searchShortList(const SearchConditions &conditions, bool fromNext);
    static Result<QVariant> nextClassification(const Database &db, const QString &after);

    // Long lists.
    Result<std::optional<QSqlRecord>> seek(ListDirection direction, const std::optional<ListKey> &from, const SqlQuery &extra = {}) const;
    Result<std::optional<QSqlRecord>> firstRowOf(const SqlQuery &query) const;
    Status moveFrom(ListDirection direction);
    Status moveToEnd(ListDirection direction);
    Result<bool> searchLongList(const SearchConditions &conditions, bool fromNext);
    void makeCurrent(std::optional<QSqlRecord> record);
    std::optional<ListKey> currentKey() const;

    const int m_shortList;
    AppContext &m_context;
    CardHolderData &m_data;
    bool m_open = false;
    bool m_short = true;
    std::optional<int> m_count = 0;
    std::unique_ptr<BackgroundCounter> m_counter;
    std::function<void(const Status &)> m_counted;
    QStringList m_keys;
    QHash<QString, int> m_positions;
    int m_position = -1; // in a short list
    QSqlRecord m_record;
    QString m_group;
    SortColumn m_sort = SortColumn::StaffNo;
};

} // namespace qorid
