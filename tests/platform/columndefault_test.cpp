// Giving a column a default in a stored table definition (SQLite keeps its
// definitions as text).

#include "platform/db/columndefault.h"

#include <gtest/gtest.h>

using namespace qorid;

namespace {

struct DefinitionCase {
    const char *statement;
    const char *column;
    const char *expected; // nullptr: left alone
};

TEST(ColumnDefault, AddsTheDefaultToTheNamedColumnOnly)
{
    const DefinitionCase cases[] = {
        {"CREATE TABLE master (StaffNo varchar(20), absClass varchar(50), ikey integer, PRIMARY KEY (StaffNo))", "ABSCLASS",
         "CREATE TABLE master (StaffNo varchar(20), absClass varchar(50) DEFAULT 'Current', ikey integer, PRIMARY KEY (StaffNo))"},
        // The last column, quoted names, a column whose name starts the same.
        {"CREATE TABLE \"master\" (\"absClassOld\" text, \"absClass\" varchar(50) )", "absClass",
         "CREATE TABLE \"master\" (\"absClassOld\" text, \"absClass\" varchar(50) DEFAULT 'Current' )"},
        // A comma inside a quoted text is not a column boundary.
        {"CREATE TABLE t (a varchar(5) DEFAULT 'x,y', absClass varchar(50))", "absClass",
         "CREATE TABLE t (a varchar(5) DEFAULT 'x,y', absClass varchar(50) DEFAULT 'Current')"},
        // A site's own default stays.
        {"CREATE TABLE master (absClass varchar(50) default 'Active', ikey integer)", "absClass", nullptr},
        // No such column; the key constraint is not a column.
        {"CREATE TABLE master (StaffNo varchar(20), PRIMARY KEY (StaffNo))", "absClass", nullptr},
        {"CREATE TABLE master (StaffNo varchar(20), PRIMARY KEY (StaffNo))", "PRIMARY", nullptr},
    };
    for (const DefinitionCase &c : cases) {
        const auto changed = withColumnDefault(QString::fromUtf8(c.statement), QString::fromUtf8(c.column), QStringLiteral("Current"));
        if (c.expected) {
            ASSERT_TRUE(changed.has_value()) << c.statement;
            EXPECT_EQ(*changed, QString::fromUtf8(c.expected));
        } else {
            EXPECT_FALSE(changed.has_value()) << c.statement << " -> " << changed.value_or(QString()).toStdString();
        }
    }
}

TEST(ColumnDefault, QuotesTheValueAsATextConstant)
{
    EXPECT_EQ(withColumnDefault(QStringLiteral("CREATE TABLE t (c text)"), QStringLiteral("c"), QStringLiteral("it's")),
              QStringLiteral("CREATE TABLE t (c text DEFAULT 'it''s')"));
}

} // namespace
