// Card-holders and their classification: a new card-holder gets "Current"
// from the column's default, and those without one (NULL or blank) are
// listed under "(No Class)" instead of never.

#include "cardholders/cardholderbrowser.h"

#include "support/loggedinsite.h"

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Runs once per available back end. data is declared before browser, so it is destroyed after the
// browser built over it.
class ClassificationTest : public ::testing::TestWithParam<TestBackend>, protected LoggedInSite {
protected:
    ClassificationTest() : LoggedInSite(GetParam()) {}
    void SetUp() override
    {
        ASSERT_TRUE(ok()) << error().toStdString();
        data = std::make_unique<CardHolderData>(*context);
        browser = std::make_unique<CardHolderBrowser>(*context, *data);
    }
    // Card-holders live in the master table behind the EmployeeID connection.
    const Database &cardHolders() const { return connection(ConnectionId::EmployeeID); }
    // A card-holder inserted as an import does it: without absClass.
    void importCardHolder(const QString &staffNo) const
    {
        ASSERT_TRUE(cardHolders()
                        .execute(SqlQuery(QStringLiteral("insert into master (StaffNo, Surname, Forenames) values (?, ?, ?)"),
                                          {staffNo, QStringLiteral("Imported"), QStringLiteral("Ann")}))
                        .ok());
    }
    // classification is a QVariant so that a null QVariant inserts SQL NULL, while an empty string
    // inserts a blank.
    void addCardHolder(const QString &staffNo, const QVariant &classification) const
    {
        ASSERT_TRUE(cardHolders()
                        .execute(SqlQuery(QStringLiteral("insert into master (StaffNo, Surname, Forenames, absClass) values (?, ?, ?, ?)"),
                                          {staffNo, QStringLiteral("Someone"), QStringLiteral("Bo"), classification}))
                        .ok());
    }
    // Collects staff numbers in browser order by moving to each index. count() is re-read on every
    // pass, and a failed move is reported without stopping the walk.
    QStringList listed()
    {
        QStringList staff;
        for (int i = 0; i < browser->count().value(); ++i) {
            EXPECT_TRUE(browser->moveTo(i).ok());
            staff << browser->currentStaffNumber();
        }
        return staff;
    }

    std::unique_ptr<CardHolderData> data;
    std::unique_ptr<CardHolderBrowser> browser;
};

TEST_P(ClassificationTest, AnImportedCardHolderIsListedUnderCurrent)
{
    importCardHolder(QStringLiteral("5001"));
    // The import omitted absClass, so "Current" can only have come from the column default.
    EXPECT_EQ(cardHolders().scalar(SqlQuery(QStringLiteral("select absClass from master where StaffNo = ?"), {QStringLiteral("5001")})).value(),
              QStringLiteral("Current"));
    // The default classification puts the imported row into the full list.
    ASSERT_TRUE(browser->showAll().ok());
    EXPECT_EQ(listed(), QStringList{QStringLiteral("5001")});
}

TEST_P(ClassificationTest, CardHoldersWithoutAClassificationHaveAnEntryOfTheirOwn)
{
    addCardHolder(QStringLiteral("6001"), QVariant());
    addCardHolder(QStringLiteral("6002"), QStringLiteral(""));
    addCardHolder(QStringLiteral("6003"), QStringLiteral("Leaver"));
    importCardHolder(QStringLiteral("6004"));

    // The NULL row and the blank row must merge into a single kNoClassification entry, with no
    // empty-string entry. The imported row adds "Current" to the list.
    const auto classes = browser->classifications();
    ASSERT_TRUE(classes.ok()) << classes.error().toStdString();
    EXPECT_EQ(classes->count(kNoClassification), 1);
    EXPECT_TRUE(classes->contains(QStringLiteral("Current")));
    EXPECT_TRUE(classes->contains(QStringLiteral("Leaver")));
    EXPECT_FALSE(classes->contains(QString()));

    // The selection is saved to the site settings as well as applied to the list. NULL and blank
    // rows are listed together, in insertion order.
    ASSERT_TRUE(browser->selectClassification(kNoClassification).ok());
    EXPECT_EQ(site.settings().currentClassification(), kNoClassification);
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("6001"), QStringLiteral("6002")}));
    // Lower-case "leaver" matches the stored "Leaver", so selection ignores case.
    ASSERT_TRUE(browser->selectClassification(QStringLiteral("leaver")).ok());
    EXPECT_EQ(listed(), QStringList{QStringLiteral("6003")});
}

// The menu's values come one after another through the classification
// index (on Firebird by a plan naming it); a database whose index is missing
// still lists them all, in order.
TEST_P(ClassificationTest, ClassificationsAreListedInOrderWithOrWithoutTheirIndex)
{
    addCardHolder(QStringLiteral("7001"), QStringLiteral("Visitor"));
    addCardHolder(QStringLiteral("7002"), QStringLiteral("Leaver"));
    addCardHolder(QStringLiteral("7003"), QStringLiteral("Current"));
    addCardHolder(QStringLiteral("7004"), QStringLiteral("Leaver"));
    // Four rows with "Leaver" twice must give three distinct values, sorted: Current, Leaver,
    // Visitor.
    const QStringList expected{QStringLiteral("Current"), QStringLiteral("Leaver"), QStringLiteral("Visitor")};

    const auto indexed = browser->classifications();
    ASSERT_TRUE(indexed.ok()) << indexed.error().toStdString();
    EXPECT_EQ(*indexed, expected);

    // Dropping the index forces the path without it, and the result must be the same sorted
    // distinct list.
    ASSERT_TRUE(cardHolders().executeSchemaChanges({QStringLiteral("drop index QORID_MASTER_CLASS")}).ok());
    const auto unindexed = browser->classifications();
    ASSERT_TRUE(unindexed.ok()) << unindexed.error().toStdString();
    EXPECT_EQ(*unindexed, expected);
}

// Each instance is named after its back end, so a failure shows which database it came from.
INSTANTIATE_TEST_SUITE_P(Backends, ClassificationTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

} // namespace
