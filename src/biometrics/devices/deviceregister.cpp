/*
 * Reads and writes one device register table whose table and column names come from RegisterTable,
 * so the same code serves any table laid out alike. Every statement is built from m_table's names.
 * detailColumns and detailValues give address, port, name and the extra columns in one shared
 * order, and add, update and rows rely on that order to match placeholders with values. remove and
 * makeMaster touch several rows and run inside m_db.inTransaction; add hands numbering and
 * insertion to storeFreshNumber.
 */
#include "biometrics/devices/deviceregister.h"

#include <QSqlQuery>

namespace qorid::devices {

int nextNumberAbove(int base, int highestPresent)
{
    // With base 1000: highest 0 (empty table) gives 1 + 1000 = 1001, and highest 1005 gives 1006.
    // A highest below the base, such as 500, gives 501 + 1000 = 1501.
    const int next = highestPresent + 1;
    return next < base ? next + base : next;
}

QStringList DeviceRegister::detailColumns() const
{
    // This order is the one detailValues fills and rows reads back from index 2 on.
    QStringList columns = {m_table.addressColumn, m_table.portColumn, m_table.nameColumn};
    for (const QString &extra : m_table.extraColumns)
        columns << extra;
    return columns;
}

QVariantList DeviceRegister::detailValues(const RegisterDetails &details) const
{
    // Address and port are trimmed here and on reading, so stored and compared values agree.
    QVariantList values = {details.address.trimmed(), details.port.trimmed(), details.name};
    for (std::size_t i = 0; i < m_table.extraColumns.size(); ++i)
        values << (i < details.extras.size() ? details.extras[i] : QString());
    return values;
}

Result<std::vector<RegisterRow>> DeviceRegister::rows() const
{
    // Number and state lead the list, so rows reads them at indexes 0 and 1, the details at 2 to 4
    // and the extras from 5.
    const QStringList columns = QStringList{m_table.numberColumn, m_table.stateColumn} + detailColumns();
    auto rows = m_db.query(
        SqlQuery(QStringLiteral("select %1 from %2 order by %3").arg(columns.join(QStringLiteral(", ")), m_table.table, m_table.numberColumn)));
    if (!rows)
        return makeError(rows.error());
    std::vector<RegisterRow> list;
    while (rows->next()) {
        RegisterRow row;
        row.number = rows->value(0).toInt();
        row.state = rows->value(1).toString();
        row.details.address = rows->value(2).toString().trimmed();
        row.details.port = rows->value(3).toString().trimmed();
        row.details.name = rows->value(4).toString();
        for (std::size_t i = 0; i < m_table.extraColumns.size(); ++i)
            row.details.extras.push_back(rows->value(5 + int(i)).toString());
        list.push_back(std::move(row));
    }
    return list;
}

Result<int> DeviceRegister::add(const RegisterDetails &details, const AfterNumberChosen &afterChosen) const
{
    // The number is the highest + 1 read in the inserting transaction; the
    // unique index on the number refuses one another workstation stored
    // meanwhile, and the insert is tried again with the next one.
    const QStringList columns = QStringList{m_table.numberColumn, m_table.stateColumn} + detailColumns();
    // Built once, outside the lambdas, so every retry reuses the same text with one "?" per
    // column.
    const QString insert =
        QStringLiteral("insert into %1 (%2) values (%3)")
            .arg(m_table.table, columns.join(QStringLiteral(", ")), QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    const auto stored = storeFreshNumber(
        m_db,
        [&]() -> Result<qint64> {
            const auto highest = m_db.scalar(SqlQuery(QStringLiteral("select max(%1) from %2").arg(m_table.numberColumn, m_table.table)));
            if (!highest)
                return makeError(highest.error());
            // max() on an empty table is NULL and counts as 0, which gives the first number, base
            // + 1.
            return nextNumberAbove(m_table.numberBase, highest->isNull() ? 0 : highest->toInt());
        },
        [&](qint64 number) {
            // Parameters follow the column list: number, the added state, then the details.
            return m_db.execute(SqlQuery(insert, QVariantList{static_cast<int>(number), m_table.addedState} + detailValues(details)));
        },
        afterChosen);
    if (!stored)
        return makeError(stored.error());
    return static_cast<int>(*stored);
}

Status DeviceRegister::update(int number, const RegisterDetails &details) const
{
    QStringList assignments;
    for (const QString &column : detailColumns())
        assignments << column + QStringLiteral(" = ?");
    // Values are the details in assignment order followed by the number for the where clause.
    return m_db.execute(
        SqlQuery(QStringLiteral("update %1 set %2 where %3 = ?").arg(m_table.table, assignments.join(QStringLiteral(", ")), m_table.numberColumn),
                 detailValues(details) + QVariantList{number}));
}

Status DeviceRegister::remove(int number) const
{
    return m_db.inTransaction([&]() -> Status {
        // Dependent rows go first. The first failing delete is returned to inTransaction and the
        // device row is not touched.
        for (const QString &dependent : m_table.dependentTables) {
            const SqlQuery clear(QStringLiteral("delete from %1 where %2 = ?").arg(dependent, m_table.dependentNumberColumn), {number});
            if (Status cleared = m_db.execute(clear); !cleared)
                return cleared;
        }
        return m_db.execute(SqlQuery(QStringLiteral("delete from %1 where %2 = ?").arg(m_table.table, m_table.numberColumn), {number}));
    });
}

Status DeviceRegister::setState(int number, const QString &state) const
{
    return m_db.execute(
        SqlQuery(QStringLiteral("update %1 set %2 = ? where %3 = ?").arg(m_table.table, m_table.stateColumn, m_table.numberColumn), {state, number}));
}

Status DeviceRegister::makeMaster(int number) const
{
    return m_db.inTransaction([&]() -> Status {
        // upper() on both sides finds the master whatever case it was stored in. Demoting before
        // the promotion keeps the new master from being demoted in the same step.
        const SqlQuery demote(QStringLiteral("update %1 set %2 = ? where upper(%2) = ?").arg(m_table.table, m_table.stateColumn),
                              {m_table.demotedState, m_table.masterState.toUpper()});
        if (Status demoted = m_db.execute(demote); !demoted)
            return demoted;
        return setState(number, m_table.masterState);
    });
}

Status DeviceRegister::storeAddress(int number, const QString &address) const
{
    // Trimmed as in detailValues, so rows reads the address back unchanged.
    return m_db.execute(SqlQuery(QStringLiteral("update %1 set %2 = ? where %3 = ?").arg(m_table.table, m_table.addressColumn, m_table.numberColumn),
                                 {address.trimmed(), number}));
}

} // namespace qorid::devices
