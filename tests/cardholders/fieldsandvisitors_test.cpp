// Field selection and new visitor databases.

#include "cardholders/fieldselection.h"
#include "cardholders/visitordatabase.h"

#include "support/loggedinsite.h"

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Each test runs on a fresh logged-in site. The label tables are reached through the GlobalIDHR
// connection.
class FieldSelectionTest : public ::testing::Test, protected LoggedInSite {
protected:
    void SetUp() override { ASSERT_TRUE(ok()) << error().toStdString(); }
    // Counts labels whose caption matches ignoring case. Data labels carry a field's caption in
    // square brackets, such as "[Department]".
    int labelsCaptioned(const QString &caption)
    {
        return system()
            .scalar(SqlQuery(QStringLiteral("select count(*) from tidLabels where upper(acaption) = upper(?)"), {caption}))
            .value()
            .toInt();
    }
    const Database &system() { return connection(ConnectionId::GlobalIDHR); }
};

TEST_F(FieldSelectionTest, RenamingACaptionCarriesTheTemplatesDataLabels)
{
    FieldSelection selection(*context);
    auto fields = selection.fields().value();
    // A new site offers 78 selectable fields.
    ASSERT_EQ(fields.size(), 78u);
    const auto department =
        std::find_if(fields.begin(), fields.end(), [](const SelectableField &f) { return f.caption.caption == QStringLiteral("Department"); });
    ASSERT_NE(department, fields.end());
    const int before = labelsCaptioned(QStringLiteral("[Department]"));
    ASSERT_GT(before, 0);
    // The arguments are the field, its old caption and the new one. The quotes in the new caption
    // check that it is stored verbatim.
    ASSERT_TRUE(selection.changeCaption(department->caption.field, QStringLiteral("Department"), QStringLiteral("Team \"A\"")).ok());
    EXPECT_EQ(labelsCaptioned(QStringLiteral("[Department]")), 0);
    // Every bracketed label is renamed, none is lost, and the label table gets the new caption.
    EXPECT_EQ(labelsCaptioned(QStringLiteral("[Team \"A\"]")), before);
    EXPECT_EQ(system().scalar(SqlQuery(QStringLiteral("select CAPTION from label where AFIELD = ?"), {department->caption.field})).value().toString(),
              QStringLiteral("Team \"A\""));
}

TEST_F(FieldSelectionTest, UntickedFieldsLoseTheirDataLabelsAndAreRemembered)
{
    FieldSelection selection(*context);
    auto fields = selection.fields().value();
    // Unticks only Department; every other field stays offered.
    for (SelectableField &field : fields)
        field.offered = field.caption.caption != QStringLiteral("Department");
    ASSERT_TRUE(selection.save(fields).ok());
    EXPECT_EQ(labelsCaptioned(QStringLiteral("[Department]")), 0);
    const auto reread = selection.fields().value();
    // Exactly one field is unticked after re-reading, so save kept the choice rather than only
    // deleting the labels.
    EXPECT_EQ(std::count_if(reread.begin(), reread.end(), [](const SelectableField &f) { return !f.offered; }), 1);
}

// A bare TestSite is used because creating a visitor database needs no login.
class VisitorDatabaseTest : public ::testing::TestWithParam<TestBackend> {
protected:
    TestSite site{GetParam()};
};

TEST_P(VisitorDatabaseTest, CreatesAndListsANewVisitorDatabaseOnce)
{
    ASSERT_TRUE(site.ok()) << site.error().toStdString();
    // SQLite and Firebird each get a location in their own form under the site root.
    const QString location =
        GetParam() == TestBackend::Sqlite ? site.root() + QStringLiteral("/visitors") : site.root() + QStringLiteral("/visitors.fdb");
    const Status created = createVisitorDatabase(site.settings(), QStringLiteral("Visitors 2027"), location);
    ASSERT_TRUE(created.ok()) << created.error().toStdString();
    auto list = openDatabaseList(site.settings());
    ASSERT_TRUE(list.ok());
    // The new database is registered in dblist with the type "Visitor".
    EXPECT_EQ(list.value()
                  ->scalar(SqlQuery(QStringLiteral("select Type from dblist where Name = ?"), {QStringLiteral("Visitors 2027")}))
                  .value()
                  .toString(),
              QStringLiteral("Visitor"));
    // The new file is opened with a card-holder connection spec aimed at it. It must hold both
    // master and Visitors.
    Database visitors(QStringLiteral("check"));
    ASSERT_TRUE(visitors.open(buildConnectionSpec(ConnectionId::EmployeeID, site.settings(), location)).ok());
    EXPECT_TRUE(visitors.tableExists(QStringLiteral("master")).value());
    EXPECT_TRUE(visitors.tableExists(QStringLiteral("Visitors")).value());
    visitors.close();

    // A name differing only in case is refused even at a new location, and a location already in
    // use is refused under another name.
    EXPECT_FALSE(createVisitorDatabase(site.settings(), QStringLiteral("visitors 2027"), location + QStringLiteral("2")).ok());
    EXPECT_FALSE(createVisitorDatabase(site.settings(), QStringLiteral("Other"), location).ok());
}

// Only these two back ends are listed here, unlike the suites that use availableBackends().
INSTANTIATE_TEST_SUITE_P(Backends, VisitorDatabaseTest, ::testing::Values(TestBackend::Sqlite, TestBackend::FirebirdEmbedded),
                         [](const auto &info) { return backendName(info.param); });

} // namespace
