#pragma once
// The logged save of the controller tables' data sets: the row changes of
// one standing query applied in one transaction on Global-Prod. The access
// tables add no audit lines, but they are saved the same way as every other
// data set, so a failure leaves nothing half-written.

#include "access/standingqueries.h"
#include "frame/cachedupdates.h"

#include <QSqlRecord>

#include <utility>
#include <vector>

namespace qorid {

class AppContext;
class Database;

// The controller database (Global-Prod) that holds the access configuration.
const Database &controllerDatabase(AppContext &context);
// The first column of every row `statement` returns, as text: the name
// lists of the access editors.
Result<QStringList> readTexts(const Database &db, const SqlQuery &statement);

// The data module that holds the standing queries.
inline const QString kAccessDataModule = QStringLiteral("dmglobal");

using FieldValues = std::vector<std::pair<QString, QVariant>>;

// A new row of the query's table.
RowChange insertRow(const StandingQuery &query, const FieldValues &values);
// The stored row `row` (every column of it), found again by the query's row
// key, set to `values` for the named columns. Saving it writes only the named
// columns whose value differs from `row`'s, so what another workstation or
// the controller service changed in the other columns since `row` was read
// stays.
RowChange modifyRow(const StandingQuery &query, const QSqlRecord &row, const FieldValues &values);
// The stored row `row`, found again by the query's row key.
RowChange deleteRow(const StandingQuery &query, const QSqlRecord &row);
// The stored rows, one deletion per distinct row key: rows that share a key
// go with one statement.
std::vector<RowChange> deleteRows(const StandingQuery &query, const std::vector<QSqlRecord> &rows);

// Applies `changes` of the query's data set in one transaction on the
// controller database.
Status saveAccessChanges(AppContext &context, const StandingQuery &query, std::vector<RowChange> changes);

} // namespace qorid
