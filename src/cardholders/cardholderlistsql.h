#pragma once
// The statements the card-holder browser reads the list with, built from the
// list query's conditions and bindings.
//
// The list's order is the sort column, then StaffNo (master's key), so that
// it is total: rows with the same value, or with none, follow their staff
// numbers. NULLs come first, as both back ends order them ascending (and last
// descending). A neighbour of the current row is found from the row's key
// alone (keyset paging): the first row after (value, staff number) in list
// order, or before it in reverse order, which the browsing indexes answer
// without reading the rest of the list. A NULL value cannot be compared, so
// the NULL part of the list and the rest are sought separately.

#include "cardholders/cardholderquery.h"
#include "platform/db/backend.h"
#include "platform/db/sqlquery.h"

#include <optional>
#include <vector>

namespace qorid {

// Where a row stands in the list.
struct ListKey {
    QVariant sortValue; // NULL where the row has none
    QString staffNo;
};

enum class ListDirection {
    Forward,  // list order
    Backward, // reverse order
};

// How the list's conditions may steer the database's choice of plan.
enum class ConditionUse {
    // As written: a selective condition (a group, a rare classification) may
    // pick the rows through its own index.
    AsWritten,
    // Only as a test of each row met in list order: the list is long and its
    // conditions match much of master, so walking the order's index is the
    // quick way. SQLite cannot see an index through the unary "+"; Firebird
    // already walks the order's index where one exists.
    RowTestOnly,
    // The extra condition picks a few rows through an index of its own (a
    // filter's words): the list's conditions only test those rows, and the
    // order sorts them rather than walking the order's index, which a
    // database may prefer when a row window follows. The order's columns are
    // written as expressions no index answers.
    SortPicked,
};

class CardHolderListSql {
public:
    // `sortColumn` is one of the names sortColumnName() gives.
    CardHolderListSql(const CardHolderQuery &query, QString sortColumn, BackendKind kind);

    const QString &sortColumn() const { return m_column; }
    bool sortsByStaffNo() const;

    // The rows listed (that also meet `extra`, when given).
    SqlQuery count(const SqlQuery &extra = {}) const;
    // The rows listed, counted up to `limit`: whether the list is longer than
    // that is known without reading the rest of it.
    SqlQuery countUpTo(int limit) const;
    // The staff numbers of the whole list in order.
    SqlQuery staffNumbers(ConditionUse use) const;
    // The row of `staffNo` if the list holds it.
    SqlQuery listedRow(const QString &staffNo) const;
    // The rows before `key` in list order, counted.
    SqlQuery countBefore(const ListKey &key) const;
    // The staff numbers of the listed rows that meet `condition`.
    SqlQuery staffNumbersWhere(const SqlQuery &condition) const;
    // The row `offset` rows from the start of the list.
    SqlQuery rowAt(qint64 offset, ConditionUse use) const;

    // The statements to try in turn, each answering at most one row, for the
    // first row after `from` (or the first of the list without it) in
    // `direction` that also meets `extra` (empty: no further condition); with
    // `rows`, each answers up to that many rows in list order, the later
    // ones following the earlier ones' rows.
    std::vector<SqlQuery> seek(ListDirection direction, const std::optional<ListKey> &from, const SqlQuery &extra, ConditionUse use,
                               int rows = 1) const;

private:
    SqlQuery select(const QString &columns, const QStringList &conditions, const QVariantList &bindings, ConditionUse use) const;
    SqlQuery firstRows(ListDirection direction, QStringList conditions, QVariantList bindings, const SqlQuery &extra, ConditionUse use,
                       int rows) const;
    QString orderBy(ListDirection direction, ConditionUse use = ConditionUse::AsWritten) const;

    QString m_selectPart;
    QString m_conditions;
    QVariantList m_bindings;
    QString m_column;
    BackendKind m_kind;
};

// The search condition of the locate dialogue on `column` (checked against
// master's columns by the caller): the value taken literally ("%" and "_"
// match only themselves), the start of the field's text when `partial`, with
// or without regard to case. Answers the exact condition, and a wider one
// that an index can answer (empty where none can) for narrowing the rows the
// exact one is tested on.
struct SearchConditions {
    SqlQuery exact;
    SqlQuery indexed;
};
SearchConditions searchConditions(const QString &column, const QString &value, bool partial, bool ignoreCase, BackendKind kind);

} // namespace qorid
