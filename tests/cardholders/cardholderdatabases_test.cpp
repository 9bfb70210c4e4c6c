// The card-holder databases the switch offers, and making one current.

#include "cardholders/cardholderdatabases.h"

#include "support/loggedinsite.h"

#include <QFile>

#include <tuple>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Returns the raw bytes, or an empty array when the file can't be opened. Comparing these before
// and after a call catches any rewrite of the settings file, even one that leaves every value
// equal.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Logs into a fresh site, then adds a Visitor database and an Employee one to dblist. The
// expectations below show the list already holds an EMPLOYEES entry ahead of these.
class CardHolderDatabasesTest : public ::testing::Test, protected LoggedInSite {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ok()) << error().toStdString();
        auto list = openDatabaseList(site.settings());
        ASSERT_TRUE(list.ok()) << list.error().toStdString();
        // The types are spelled "Visitor" and "EMPLOYEE" so that the tests show type matching
        // ignores case. Each location is made absolute under the site root.
        for (const auto &[name, type, location] :
             {std::tuple{"Visitors 2026", "Visitor", "/visitors"}, std::tuple{"Archive", "EMPLOYEE", "/archive"}}) {
            ASSERT_TRUE(list.value()
                            ->execute(SqlQuery(QStringLiteral("insert into dblist (Name, Type, Location) values (?, ?, ?)"),
                                               {QString::fromUtf8(name), QString::fromUtf8(type), site.root() + QString::fromUtf8(location)}))
                            .ok());
        }
    }
    // Reads one key of the CURRENTEmployeeDATABASE section, which is where makeCurrent records the
    // chosen database.
    QString current(const char *key) const
    {
        return site.settings().qoridIni().readString(QStringLiteral("CURRENTEmployeeDATABASE"), QString::fromUtf8(key));
    }
};

TEST_F(CardHolderDatabasesTest, OffersTheDatabasesOfTheSessionsTypeUpperCased)
{
    // The session type is Employee. Names of that type come back upper-cased and in list order;
    // the Visitor row is left out, and "EMPLOYEE" still matches despite its case.
    const CardHolderDatabases employees(*context);
    EXPECT_EQ(employees.currentType(), QStringLiteral("Employee"));
    EXPECT_EQ(employees.switchableNames().value(), (QStringList{QStringLiteral("EMPLOYEES"), QStringLiteral("ARCHIVE")}));

    // The type is the session's: read once, when the object is made.
    ASSERT_TRUE(
        site.settings().qoridIni().writeString(QStringLiteral("CURRENTEmployeeDATABASE"), QStringLiteral("Type"), QStringLiteral("visitor")).ok());
    // The existing object keeps the type it read at construction. A new object reads the
    // lower-case "visitor" and offers only "VISITORS 2026".
    EXPECT_EQ(employees.switchableNames().value(), (QStringList{QStringLiteral("EMPLOYEES"), QStringLiteral("ARCHIVE")}));
    EXPECT_EQ(CardHolderDatabases(*context).switchableNames().value(), QStringList{QStringLiteral("VISITORS 2026")});
}

TEST_F(CardHolderDatabasesTest, MakingCurrentWritesTheThreeKeysOrNothing)
{
    const CardHolderDatabases databases(*context);
    const QString settingsFile = site.settings().qoridIni().resolvedPath();
    const QByteArray before = fileBytes(settingsFile);
    // An unknown name is not an error, but nothing may be written: the file's bytes must stay
    // identical.
    ASSERT_TRUE(databases.makeCurrent(QStringLiteral("No such database")).ok());
    EXPECT_EQ(fileBytes(settingsFile), before);

    ASSERT_TRUE(databases.makeCurrent(QStringLiteral("ARCHIVE")).ok());
    // The name is stored as passed. The type is the session's "Employee", not the row's
    // "EMPLOYEE", and the location is the row's absolute path.
    EXPECT_EQ(current("Name"), QStringLiteral("ARCHIVE"));
    EXPECT_EQ(current("Type"), QStringLiteral("Employee"));
    EXPECT_EQ(current("Location"), site.root() + QStringLiteral("/archive"));
    // The same object reports the new current name, so the change does not require a new object.
    EXPECT_EQ(databases.currentName(), QStringLiteral("ARCHIVE"));
}

} // namespace
