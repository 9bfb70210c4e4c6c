// The start-up upgrade gives master.absClass the default "Current" where the
// column has none, so that a card-holder inserted without a classification
// is listed; a site's own default and the rows already there are kept.

#include "frame/classificationdefault.h"
#include "platform/db/columndefault.h"

#include "support/loggedinsite.h"

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

class ClassificationDefaultTest : public ::testing::TestWithParam<TestBackend>, protected LoggedInSite {
protected:
    ClassificationDefaultTest() : LoggedInSite(GetParam()) {}
    void SetUp() override { ASSERT_TRUE(ok()) << error().toStdString(); }

    const Database &cardHolders() const { return connection(ConnectionId::EmployeeID); }
    void run(const SqlQuery &statement) const { ASSERT_TRUE(cardHolders().execute(statement).ok()) << statement.text.toStdString(); }
    // A master table as an older site or the HR product made it.
    void replaceMaster(const QString &classificationColumn) const
    {
        run(SqlQuery(QStringLiteral("drop table master")));
        run(SqlQuery(QStringLiteral("create table master (StaffNo varchar(20) not null, Surname varchar(50), %1, ikey integer, "
                                    "primary key (StaffNo))")
                         .arg(classificationColumn)));
        run(SqlQuery(QStringLiteral("insert into master (StaffNo, Surname, absClass) values (?, ?, ?)"),
                     {QStringLiteral("1"), QStringLiteral("Earlier"), QVariant()}));
    }
    // The start-up upgrade, as the next start of the program runs it; the
    // statements it executed.
    QStringList upgrade() const
    {
        const qsizetype before = context->global().upgradeLog().executed.size();
        EXPECT_TRUE(context->global().create().ok());
        return context->global().upgradeLog().executed.mid(before);
    }
    QVariant classificationOf(const QString &staffNo) const
    {
        return cardHolders().scalar(SqlQuery(QStringLiteral("select absClass from master where StaffNo = ?"), {staffNo})).value();
    }
    void insertWithoutClassification(const QString &staffNo) const
    {
        run(SqlQuery(QStringLiteral("insert into master (StaffNo, Surname) values (?, ?)"), {staffNo, QStringLiteral("New")}));
    }
};

TEST_P(ClassificationDefaultTest, ANewSiteHasTheDefaultAndTheUpgradeDoesNothing)
{
    EXPECT_EQ(readColumnDefault(cardHolders(), QStringLiteral("master"), QStringLiteral("ABSCLASS")).value(), ColumnDefault::Present);
    EXPECT_EQ(giveClassificationDefault(cardHolders()).value(), QStringList());
}

TEST_P(ClassificationDefaultTest, TheUpgradeGivesTheDefaultOnceAndKeepsTheRows)
{
    replaceMaster(QStringLiteral("absClass varchar(50)"));
    ASSERT_EQ(readColumnDefault(cardHolders(), QStringLiteral("master"), QStringLiteral("absClass")).value(), ColumnDefault::None);

    const QStringList executed = upgrade();
    EXPECT_FALSE(executed.isEmpty());
    EXPECT_EQ(readColumnDefault(cardHolders(), QStringLiteral("master"), QStringLiteral("absClass")).value(), ColumnDefault::Present);
    EXPECT_TRUE(classificationOf(QStringLiteral("1")).isNull()); // the rows are not changed
    insertWithoutClassification(QStringLiteral("2"));
    EXPECT_EQ(classificationOf(QStringLiteral("2")), QStringLiteral("Current"));
    // The key and the other columns are as they were.
    EXPECT_FALSE(
        cardHolders()
            .execute(SqlQuery(QStringLiteral("insert into master (StaffNo, Surname) values (?, ?)"), {QStringLiteral("2"), QStringLiteral("Twice")}))
            .ok());

    EXPECT_EQ(upgrade(), QStringList());
}

TEST_P(ClassificationDefaultTest, ASitesOwnDefaultIsKept)
{
    replaceMaster(QStringLiteral("absClass varchar(50) default 'Active'"));
    // The new master lacks the browsing indexes, which the upgrade adds;
    // nothing else may be touched.
    for (const QString &statement : upgrade())
        EXPECT_TRUE(statement.startsWith(QStringLiteral("create index")) || statement.startsWith(QStringLiteral("create descending index")))
            << statement.toStdString();
    insertWithoutClassification(QStringLiteral("2"));
    EXPECT_EQ(classificationOf(QStringLiteral("2")), QStringLiteral("Active"));
}

TEST_P(ClassificationDefaultTest, AMasterWithoutTheColumnIsLeftAlone)
{
    run(SqlQuery(QStringLiteral("drop table master")));
    run(SqlQuery(QStringLiteral("create table master (StaffNo varchar(20), Surname varchar(50))")));
    EXPECT_EQ(readColumnDefault(cardHolders(), QStringLiteral("master"), QStringLiteral("absClass")).value(), ColumnDefault::NoColumn);
    EXPECT_EQ(giveClassificationDefault(cardHolders()).value(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Backends, ClassificationDefaultTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

} // namespace
