// Reading Access databases through mdbtools: the Northwind sample (Jet 3),
// the date test database (Jet 4) and its copy marked as an Access 2007
// (.accdb) file, the SQL mdbtools takes and the SQL it refuses, and files
// that are no Access databases at all.

#include "platform/accessdatabase.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qorid;

namespace {

// Fixture files are found under QORID_FIXTURES_DIR. If it is unset, the path becomes "/" followed
// by the name.
QString fixture(const char *name) { return qEnvironmentVariable("QORID_FIXTURES_DIR") + QLatin1Char('/') + QString::fromUtf8(name); }

// A copy of a fixture with some bytes of its header replaced.
QString patchedCopy(const QTemporaryDir &dir, const char *fixtureName, const char *copyName, qint64 at, const QByteArray &bytes)
{
    // EXPECT is used instead of ASSERT because the function returns a value. On failure it still
    // returns the path, and the caller's open reports the problem.
    QFile source(fixture(fixtureName));
    EXPECT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray content = source.readAll();
    // The replacement has the same length as the bytes it covers, so the copy keeps the source's
    // size and layout.
    content.replace(at, bytes.size(), bytes);
    const QString path = dir.filePath(QString::fromUtf8(copyName));
    QFile copy(path);
    EXPECT_TRUE(copy.open(QIODevice::WriteOnly));
    // The file is flushed and closed when copy goes out of scope, before the caller opens the
    // path.
    copy.write(content);
    return path;
}

QStringList columnNames(const AccessDatabase &db)
{
    QStringList names;
    for (const AccessColumn &column : db.columns())
        names << column.name;
    return names;
}

// Runs a statement and answers the first column of every row as text.
QStringList firstColumn(AccessDatabase &db, const QString &sql)
{
    // A failed statement is reported, and the loop then yields nothing because fetch returns
    // false.
    const Status ran = db.execute(sql);
    EXPECT_TRUE(ran.ok()) << ran.error().toStdString();
    QStringList values;
    while (db.fetch())
        values << db.value(0).toString();
    return values;
}

// Each test opens the Northwind sample afresh, so no statement state carries over between tests.
class NorthwindTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const Status opened = db.open(fixture("nwind.mdb"));
        ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
    }
    AccessDatabase db;
};

TEST_F(NorthwindTest, ReadsTheEmployeesWithTypedValuesAndPictures)
{
    ASSERT_TRUE(db.execute(QStringLiteral("select EmployeeID, LastName, FirstName, BirthDate, Photo, Notes from Employees")).ok());
    EXPECT_EQ(columnNames(db),
              (QStringList{QStringLiteral("EmployeeID"), QStringLiteral("LastName"), QStringLiteral("FirstName"), QStringLiteral("BirthDate"),
                           QStringLiteral("Photo"), QStringLiteral("Notes")}));
    EXPECT_EQ(db.columns()[0].kind, AccessColumnKind::Number);
    EXPECT_EQ(db.columns()[3].kind, AccessColumnKind::DateTime);
    EXPECT_EQ(db.columns()[4].kind, AccessColumnKind::Picture);
    ASSERT_TRUE(db.fetch());
    EXPECT_EQ(db.value(0).toString(), QStringLiteral("1"));
    EXPECT_EQ(db.value(1).toString(), QStringLiteral("Davolio"));
    EXPECT_EQ(db.value(3).toDateTime(), QDateTime(QDate(1948, 12, 8), QTime(0, 0)));
    // The picture column's value is null; its bytes are read separately through pictureBytes.
    EXPECT_TRUE(db.value(4).isNull());
    const QByteArray photo = db.pictureBytes(4);
    EXPECT_GT(photo.size(), 20000);
    EXPECT_EQ(photo.left(2), QByteArray::fromHex("151c")); // an Access OLE object
    EXPECT_TRUE(db.value(5).toString().startsWith(QStringLiteral("Education includes")));
    // The count starts at 1 for the row already fetched above, so nine employees are expected in
    // all.
    int rows = 1;
    while (db.fetch())
        ++rows;
    EXPECT_EQ(rows, 9);
}

TEST_F(NorthwindTest, TakesBracketsConditionsLimitsAndSeveralLines)
{
    EXPECT_EQ(firstColumn(db, QStringLiteral("select * from [Order Details] where Quantity > 100")).size(), 13);
    // The statement spans several lines, uses a bracketed column name and ends with a semicolon,
    // and still yields six rows.
    EXPECT_EQ(firstColumn(db, QStringLiteral("select [LastName]\n  from Employees\n  where Title like 'Sales%' and not LastName = 'King';")).size(),
              6);
    // "top 2" keeps the table's stored order, since ORDER BY is refused.
    EXPECT_EQ(firstColumn(db, QStringLiteral("select top 2 LastName from Employees")),
              (QStringList{QStringLiteral("Davolio"), QStringLiteral("Fuller")}));
    // A column listed twice shows its value twice.
    ASSERT_TRUE(db.execute(QStringLiteral("select LastName, LastName from Employees")).ok());
    ASSERT_TRUE(db.fetch());
    EXPECT_EQ(db.value(0), db.value(1));
    EXPECT_TRUE(db.tableNames().contains(QStringLiteral("Order Details")));
}

TEST_F(NorthwindTest, RefusedSqlSaysWhatMdbtoolsDoesNotAccept)
{
    // Each refused statement must name the construct mdbtools rejects and the database path.
    // Afterwards fetch returns false, so no rows from an earlier statement leak through.
    const struct {
        const char *sql;
        const char *expected;
    } cases[] = {
        {"select * from Employees order by LastName", "ORDER BY"},
        {"select LastName from Employees, Orders", "more than one table"},
        {"select LastName from Employees where LastName = \"King\"", "texts in double quotes"},
        {"select distinct Title from Employees", "DISTINCT"},
        {"select LastName from Employees where EmployeeID in (1, 2)", "IN (...)"},
        {"select nope from Employees", "Column nope not found"},
        {"select * from Nope", "Nope is not a table"},
        {"select LastName from Employees where BirthDate > '1960-01-01'", "date column BirthDate"},
        {"select LastName from Employees where Region is null", "IS NULL"},
        {"select LastName from Employees where EmployeeID > '3'", "number column EmployeeID compared with a text"},
    };
    for (const auto &c : cases) {
        const Status ran = db.execute(QString::fromUtf8(c.sql));
        ASSERT_FALSE(ran.ok()) << c.sql;
        EXPECT_TRUE(ran.error().contains(QString::fromUtf8(c.expected))) << c.sql << ": " << ran.error().toStdString();
        EXPECT_TRUE(ran.error().contains(fixture("nwind.mdb"))) << c.sql;
        EXPECT_FALSE(db.fetch());
    }
    // A statement mdbtools cannot parse is not quoted back piece by piece.
    const Status twoLines = db.execute(QStringLiteral("select LastName,\n  FirstName from Employees\norder by LastName"));
    ASSERT_FALSE(twoLines.ok());
    // The fragment that spans a line break must not show up in the message.
    EXPECT_FALSE(twoLines.error().contains(QStringLiteral("FirstName from"))) << twoLines.error().toStdString();
    EXPECT_TRUE(twoLines.error().contains(QStringLiteral("ORDER BY")));
    // The database stays usable after a refusal.
    EXPECT_EQ(firstColumn(db, QStringLiteral("select LastName from Employees")).size(), 9);
}

TEST(AccessFiles, Jet4AndAccess2007FilesAreRead)
{
    QTemporaryDir dir;
    // The copy overwrites 17 bytes at offset 4 with the header text and version byte that mark an
    // Access 2007 file. Both files must then read the same values.
    const QString accdb = patchedCopy(dir, "DateTestDatabase.mdb", "dates.accdb", 4, QByteArray("Standard ACE DB\0\x02", 17));
    for (const QString &path : {fixture("DateTestDatabase.mdb"), accdb}) {
        AccessDatabase db;
        const Status opened = db.open(path);
        ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
        ASSERT_TRUE(db.execute(QStringLiteral("select DateTimeCol, ShortTextCol from DateTest")).ok());
        ASSERT_TRUE(db.fetch());
        EXPECT_EQ(db.value(0).toDateTime(), QDateTime(QDate(2021, 12, 2), QTime(0, 0))) << path.toStdString();
        EXPECT_EQ(db.value(1).toString(), QStringLiteral("Hello"));
        // mdbtools cannot show year 9999: its text is no date and stays text.
        ASSERT_TRUE(db.fetch());
        // The year-9999 value comes back as a QString, not as a date.
        EXPECT_EQ(db.value(0).typeId(), QMetaType::QString);
    }
}

TEST(AccessFiles, WhatIsNoReadableAccessDatabaseIsRefusedByName)
{
    QTemporaryDir dir;
    // The helper does not check whether open succeeds; a failure would show up as a wrong error in
    // the case below.
    const auto write = [&dir](const char *name, const QByteArray &content) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    };
    // nwind.mdb is read so that its first 3000 bytes can serve as a truncated, damaged file.
    QFile nwind(fixture("nwind.mdb"));
    ASSERT_TRUE(nwind.open(QIODevice::ReadOnly));
    const struct {
        QString path;
        const char *expected;
    } cases[] = {
        {write("text.mdb", QByteArray(8192, 'x')), "is not an Access database"},
        {write("empty.mdb", QByteArray()), "is not an Access database"},
        {write("encrypted.accdb", QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(8192, '\0')), "encrypted"},
        {patchedCopy(dir, "DateTestDatabase.mdb", "newer.accdb", 4, QByteArray("Standard ACE DB\0\x09", 17)), "version 9"},
        {write("short.mdb", nwind.read(3000)), "damaged"},
        {dir.filePath(QStringLiteral("missing.mdb")), "Cannot open"},
    };
    for (const auto &c : cases) {
        AccessDatabase db;
        const Status opened = db.open(c.path);
        ASSERT_FALSE(opened.ok()) << c.path.toStdString();
        // Every refusal names the file's path, and a refused file leaves the database closed.
        EXPECT_TRUE(opened.error().contains(c.path)) << opened.error().toStdString();
        EXPECT_TRUE(opened.error().contains(QString::fromUtf8(c.expected))) << opened.error().toStdString();
        EXPECT_FALSE(db.isOpen());
    }
}

} // namespace
