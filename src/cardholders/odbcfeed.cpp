/*
 * Runs one SQL statement over a temporary, uniquely named QODBC connection and turns the result
 * into a CsvTable. The record's trimmed field names become the header and each row's values become
 * text cells. readOdbcFeed creates and removes the connection, while readAll fills the table and
 * numbers the rows as a CSV file would.
 */
#include "cardholders/odbcfeed.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace qorid {

namespace {

QString cellText(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime when = value.toDateTime();
        // A date-time at midnight is taken as a plain date and printed as yyyy-MM-dd only; any
        // other time adds HH:mm:ss.
        return when.time() == QTime(0, 0) ? when.date().toString(Qt::ISODate) : when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    return value.toString();
}

Result<CsvTable> readAll(QSqlDatabase &db, const QString &dsn, const QString &sql)
{
    if (!db.open())
        return makeError(QStringLiteral("The ODBC data source %1 cannot be opened: %2").arg(dsn, db.lastError().text()));
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(sql))
        return makeError(QStringLiteral("The statement failed on %1: %2").arg(dsn, query.lastError().text()));
    CsvTable table;
    table.fileName = dsn;
    table.separator = QLatin1Char(',');
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        table.header << record.fieldName(i).trimmed();
    // Row 1 stands for the header, so the first data row is numbered 2, the line it would have in
    // a CSV file.
    int row = 1;
    while (query.next()) {
        CsvRow csvRow{++row, {}};
        for (int i = 0; i < record.count(); ++i)
            csvRow.cells << cellText(query.value(i));
        table.rows.push_back(std::move(csvRow));
    }
    if (query.lastError().isValid())
        return makeError(QStringLiteral("Reading %1 stopped at row %2: %3").arg(dsn).arg(row + 1).arg(query.lastError().text()));
    return table;
}

} // namespace

Result<CsvTable> readOdbcFeed(const QString &dsn, const QString &sql)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        return makeError(QStringLiteral("Qt's ODBC driver is not installed (package libqt6sql6-odbc)"));
    // A fresh name per call keeps this connection apart from any other connection already
    // registered.
    const QString name = QStringLiteral("hrfeed-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    Result<CsvTable> table = makeError(QString());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        db.setDatabaseName(dsn);
        table = readAll(db, dsn, sql);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return table;
}

} // namespace qorid
