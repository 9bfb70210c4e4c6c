#include "cardholders/cardholderlistsql.h"

#include "platform/db/dialect.h"

namespace qorid {

namespace {

const QString kStaffNo = QStringLiteral("StaffNo");

// The columns the browsing indexes let a search narrow by.
bool hasSearchIndex(const QString &column)
{
    for (const char *indexed : {"StaffNo", "Surname", "Forenames"}) {
        if (column.compare(QLatin1String(indexed), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

SqlQuery rowWindow(BackendKind kind, qint64 offset, qint64 rows) { return Dialect::create(kind)->rowWindow(offset, rows); }

// `column` as an expression no index answers, with the same values and
// order: SQLite's unary "+"; Firebird sees through that, not through
// appending an empty text.
QString hiddenFromPlan(const QString &column, BackendKind kind)
{
    switch (kind) {
    case BackendKind::Standard: return QStringLiteral("+") + column;
    case BackendKind::InterBase: return QStringLiteral("%1 || ''").arg(column);
    case BackendKind::MsSql: break;
    }
    return column;
}

} // namespace

CardHolderListSql::CardHolderListSql(const CardHolderQuery &query, QString sortColumn, BackendKind kind)
    : m_selectPart(query.selectPart()), m_conditions(query.conditions()), m_bindings(query.bindings()), m_column(std::move(sortColumn)), m_kind(kind)
{
}

bool CardHolderListSql::sortsByStaffNo() const { return m_column.compare(kStaffNo, Qt::CaseInsensitive) == 0; }

SqlQuery CardHolderListSql::select(const QString &columns, const QStringList &conditions, const QVariantList &bindings, ConditionUse use) const
{
    // The list query selects whole rows of master ("select * from master");
    // other columns are put in place of the star.
    static const QString wholeRows = QStringLiteral("select * ");
    QString text = m_selectPart;
    if (columns != QLatin1String("*") && text.startsWith(wholeRows, Qt::CaseInsensitive))
        text = QStringLiteral("select ") + columns + QLatin1Char(' ') + text.mid(wholeRows.size());
    QStringList all;
    if (!m_conditions.isEmpty()) {
        const bool hidden = use != ConditionUse::AsWritten && m_kind == BackendKind::Standard;
        all << (hidden ? QStringLiteral("+(%1)") : QStringLiteral("(%1)")).arg(m_conditions);
    }
    all << conditions;
    if (!all.isEmpty())
        text += QStringLiteral(" where ") + all.join(QStringLiteral(" and "));
    return {text, m_bindings + bindings};
}

QString CardHolderListSql::orderBy(ListDirection direction, ConditionUse use) const
{
    const QString descending = direction == ListDirection::Backward ? QStringLiteral(" desc") : QString();
    const bool sorted = use == ConditionUse::SortPicked;
    const QString column = sorted ? hiddenFromPlan(m_column, m_kind) : m_column;
    const QString staffNo = sorted ? hiddenFromPlan(kStaffNo, m_kind) : kStaffNo;
    if (sortsByStaffNo())
        return QStringLiteral(" order by %1%2").arg(staffNo, descending);
    return QStringLiteral(" order by %1%3, %2%3").arg(column, staffNo, descending);
}

SqlQuery CardHolderListSql::count(const SqlQuery &extra) const
{
    if (extra.text.isEmpty())
        return select(QStringLiteral("count(*)"), {}, {}, ConditionUse::AsWritten);
    return select(QStringLiteral("count(*)"), {QStringLiteral("(%1)").arg(extra.text)}, extra.bindings, ConditionUse::AsWritten);
}

SqlQuery CardHolderListSql::countUpTo(int limit) const
{
    SqlQuery listed = select(QStringLiteral("1 as listed"), {}, {}, ConditionUse::AsWritten);
    // SQL Server takes a row window only after an order, which would make
    // the count walk the order's index rather than a filter's own.
    if (m_kind == BackendKind::MsSql) {
        listed.text.replace(0, int(qstrlen("select")), QStringLiteral("select top (?)"));
        return {QStringLiteral("select count(*) from (%1) listed").arg(listed.text), QVariantList{limit} + listed.bindings};
    }
    const SqlQuery window = rowWindow(m_kind, 0, limit);
    return {QStringLiteral("select count(*) from (%1%2) listed").arg(listed.text, window.text), listed.bindings + window.bindings};
}

SqlQuery CardHolderListSql::staffNumbers(ConditionUse use) const
{
    SqlQuery query = select(kStaffNo, {}, {}, use);
    query.text += orderBy(ListDirection::Forward);
    return query;
}

SqlQuery CardHolderListSql::listedRow(const QString &staffNo) const
{
    return select(QStringLiteral("*"), {QStringLiteral("StaffNo = ?")}, {staffNo}, ConditionUse::AsWritten);
}

SqlQuery CardHolderListSql::countBefore(const ListKey &key) const
{
    if (sortsByStaffNo())
        return select(QStringLiteral("count(*)"), {QStringLiteral("StaffNo < ?")}, {key.staffNo}, ConditionUse::AsWritten);
    if (key.sortValue.isNull())
        return select(QStringLiteral("count(*)"), {m_column + QStringLiteral(" is null"), QStringLiteral("StaffNo < ?")}, {key.staffNo},
                      ConditionUse::AsWritten);
    return select(QStringLiteral("count(*)"), {QStringLiteral("(%1 is null or %1 < ? or (%1 = ? and StaffNo < ?))").arg(m_column)},
                  {key.sortValue, key.sortValue, key.staffNo}, ConditionUse::AsWritten);
}

SqlQuery CardHolderListSql::staffNumbersWhere(const SqlQuery &condition) const
{
    return select(kStaffNo, {QStringLiteral("(%1)").arg(condition.text)}, condition.bindings, ConditionUse::AsWritten);
}

SqlQuery CardHolderListSql::rowAt(qint64 offset, ConditionUse use) const
{
    SqlQuery query = select(QStringLiteral("*"), {}, {}, use);
    query.text += orderBy(ListDirection::Forward);
    const SqlQuery window = rowWindow(m_kind, offset, 1);
    query.text += window.text;
    query.bindings += window.bindings;
    return query;
}

SqlQuery CardHolderListSql::firstRows(ListDirection direction, QStringList conditions, QVariantList bindings, const SqlQuery &extra, ConditionUse use,
                                      int rows) const
{
    if (!extra.text.isEmpty()) {
        conditions << QStringLiteral("(%1)").arg(extra.text);
        bindings += extra.bindings;
    }
    SqlQuery query = select(QStringLiteral("*"), conditions, bindings, use);
    query.text += orderBy(direction, use);
    const SqlQuery window = rowWindow(m_kind, 0, rows);
    query.text += window.text;
    query.bindings += window.bindings;
    return query;
}

std::vector<SqlQuery> CardHolderListSql::seek(ListDirection direction, const std::optional<ListKey> &from, const SqlQuery &extra, ConditionUse use,
                                              int rows) const
{
    const auto firstRow = [&](QStringList conditions, QVariantList bindings) {
        return firstRows(direction, std::move(conditions), std::move(bindings), extra, use, rows);
    };
    const bool forward = direction == ListDirection::Forward;
    if (!from)
        return {firstRow({}, {})};
    // Rows picked through another index are sorted: the key's bounds must
    // not draw the plan to the order's index either.
    const bool hide = use == ConditionUse::SortPicked;
    const QString column = hide ? hiddenFromPlan(m_column, m_kind) : m_column;
    const QString staffNo = hide ? hiddenFromPlan(kStaffNo, m_kind) : kStaffNo;
    if (sortsByStaffNo())
        return {firstRow({staffNo + (forward ? QStringLiteral(" > ?") : QStringLiteral(" < ?"))}, {from->staffNo})};

    const QString isNull = column + QStringLiteral(" is null");
    if (from->sortValue.isNull()) {
        if (!forward)
            return {firstRow({isNull, staffNo + QStringLiteral(" < ?")}, {from->staffNo})};
        // After the NULLs come the values, the empty text the least of them;
        // a bound, unlike "is not null", lets the index skip the NULLs.
        return {firstRow({isNull, staffNo + QStringLiteral(" > ?")}, {from->staffNo}),
                firstRow({column + QStringLiteral(" >= ?")}, {QStringLiteral("")})};
    }
    // The value is a bound the index starts from; rows with the same value
    // are told apart by their staff numbers. Firebird would read the whole
    // index range for an "or" of the two, but tests a "not" only on the rows
    // it meets.
    const QVariant &value = from->sortValue;
    if (forward) {
        return {firstRow({column + QStringLiteral(" >= ?"), QStringLiteral("not (%1 = ? and %2 <= ?)").arg(column, staffNo)},
                         {value, value, from->staffNo})};
    }
    return {
        firstRow({column + QStringLiteral(" <= ?"), QStringLiteral("not (%1 = ? and %2 >= ?)").arg(column, staffNo)}, {value, value, from->staffNo}),
        firstRow({isNull}, {})};
}

SearchConditions searchConditions(const QString &column, const QString &value, bool partial, bool ignoreCase, BackendKind kind)
{
    QString pattern = value;
    pattern.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    if (partial)
        pattern += QLatin1Char('%');
    SearchConditions conditions;
    // SQLite's like already ignores the case of the letters its upper()
    // folds (ASCII): the same test without upper-casing every row twice.
    const bool foldedByLike = kind == BackendKind::Standard;
    conditions.exact = ignoreCase && !foldedByLike ? SqlQuery(QStringLiteral("upper(%1) like upper(?) escape '\\'").arg(column), {pattern})
                                                   : SqlQuery(QStringLiteral("%1 like ? escape '\\'").arg(column), {pattern});
    if (!hasSearchIndex(column))
        return conditions;
    switch (kind) {
    case BackendKind::Standard:
        // SQLite's like ignores the case of ASCII letters either way, as its
        // upper() folds them: every match lies in this range of the
        // upper-cased index (short of texts continuing with U+10FFFF).
        conditions.indexed = partial
            ? SqlQuery(QStringLiteral("upper(%1) >= upper(?) and upper(%1) < upper(?) || char(1114111)").arg(column), {value, value})
            : SqlQuery(QStringLiteral("upper(%1) = upper(?)").arg(column), {value});
        break;
    case BackendKind::InterBase:
        if (ignoreCase)
            conditions.indexed = partial ? SqlQuery(QStringLiteral("upper(%1) starting with upper(?)").arg(column), {value})
                                         : SqlQuery(QStringLiteral("upper(%1) = upper(?)").arg(column), {value});
        else
            conditions.indexed = partial ? SqlQuery(QStringLiteral("%1 starting with ?").arg(column), {value})
                                         : SqlQuery(QStringLiteral("%1 = ?").arg(column), {value});
        break;
    case BackendKind::MsSql: break;
    }
    return conditions;
}

} // namespace qorid
