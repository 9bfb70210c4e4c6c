#pragma once
// Browsing the card-holder list: the current row, moving, searching,
// sorting and filtering by group and classification.
//
// The list is kept as the ordered staff numbers of the query (a few bytes
// per card-holder); the current card-holder's whole row is read when it
// becomes current. A list of 100,000 card-holders is therefore cheap to
// hold, re-sort and search.

#include "cardholders/cardholderdata.h"
#include "cardholders/cardholderquery.h"
#include "design/composer.h"

#include <QHash>
#include <QSqlRecord>
#include <QStringList>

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
    CardHolderBrowser(AppContext &context, CardHolderData &data);

    // Re-reads the list with the current query; the current card-holder
    // stays current when still listed, else the first one is.
    Status reopen();
    void close();
    bool isOpen() const { return m_open; }

    int count() const { return int(m_keys.size()); }
    int position() const { return m_position; } // -1 when the list is empty
    QString currentStaffNumber() const;
    // The current card-holder's row (empty when there is none).
    const QSqlRecord &currentRecord() const { return m_record; }
    // The current card-holder as the composer fills a card with it.
    CardRecord currentCardRecord() const;

    Status first();
    Status prior();
    Status next();
    Status last();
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
    Status applyFilter();
    Status loadCurrentRecord();

    AppContext &m_context;
    CardHolderData &m_data;
    QStringList m_keys;
    QHash<QString, int> m_positions;
    int m_position = -1;
    QSqlRecord m_record;
    QString m_group;
    SortColumn m_sort = SortColumn::StaffNo;
    bool m_open = false;
};

} // namespace qorid
