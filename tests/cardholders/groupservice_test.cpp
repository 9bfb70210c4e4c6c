// The group data module on a demonstration site, on every back end: the
// lists the group commands offer, member changes with their audit lines, the
// hundred-row rhythm, group names that need care, and deleting a group.

#include "cardholders/groupservice.h"

#include "cardholders/cardholderbrowser.h"
#include "frame/auditlog.h"
#include "support/loggedinsite.h"

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Each test starts from a fresh demonstration site, which has three groups and, per the
// expectations below, 22 card-holders.
class GroupServiceTest : public ::testing::TestWithParam<TestBackend>, protected LoggedInSite {
protected:
    GroupServiceTest() : LoggedInSite(GetParam(), SiteContent::Demo) {}
    void SetUp() override
    {
        ASSERT_TRUE(ok()) << error().toStdString();
        groups = std::make_unique<GroupService>(*context);
    }
    const Database &cardHolders() { return connection(ConnectionId::EmployeeID); }
    int count(const QString &sql, const QVariantList &bindings = {}) { return cardHolders().scalar(SqlQuery(sql, bindings)).value().toInt(); }
    // An unreadable audit file gives an empty list, so line-count checks fail instead of crashing.
    QStringList auditLines() const
    {
        const auto file = readAuditFile(auditFilePath(site.settings()));
        return file ? file->records : QStringList();
    }
    // Keeps the order of the entries, so tests can compare the order the service returns.
    QStringList staffNumbers(const std::vector<CardHolderEntry> &entries)
    {
        QStringList numbers;
        for (const CardHolderEntry &entry : entries)
            numbers << entry.staffNumber;
        return numbers;
    }
    // Adds card-holders 9001, 9002, ... to master.
    void addCardHolders(int howMany)
    {
        // All inserts run in one transaction, and the first failing insert is returned so that
        // inTransaction sees the failure. Staff numbers run from 9001 upward, and surnames are
        // zero-padded, such as "Person 0007", so their text order matches their number order.
        ASSERT_TRUE(
            cardHolders()
                .inTransaction([&]() -> Status {
                    for (int i = 1; i <= howMany; ++i) {
                        if (Status added = cardHolders().execute(SqlQuery(
                                QStringLiteral("insert into master (StaffNo, Forenames, Surname) values (?, ?, ?)"),
                                {QString::number(9000 + i), QStringLiteral("Extra"), QStringLiteral("Person %1").arg(i, 4, 10, QLatin1Char('0'))}));
                            !added)
                            return added;
                    }
                    return Status::success();
                })
                .ok());
    }
    std::unique_ptr<GroupService> groups;
};

TEST_P(GroupServiceTest, JoinAndLeaveListsCompareMembershipIgnoringCase)
{
    // Group names come back sorted.
    EXPECT_EQ(groups->groupNames().value(),
              (QStringList{QStringLiteral("Fire Wardens"), QStringLiteral("First Aiders"), QStringLiteral("Night Shift")}));
    // 1014 is in two groups; a membership row written in other letter case
    // (another program) still counts.
    ASSERT_TRUE(cardHolders()
                    .execute(SqlQuery(QStringLiteral("insert into Groups (GroupName, StaffNo) values (?, ?)"),
                                      {QStringLiteral("FIRST AIDERS"), QStringLiteral("1014")}))
                    .ok());
    // 1014 had two memberships, and the upper-case "FIRST AIDERS" row makes it three. It has
    // nothing left to join and three groups to leave.
    EXPECT_EQ(groups->groupsToJoin(QStringLiteral("1014")).value(), QStringList());
    EXPECT_EQ(groups->groupsToLeave(QStringLiteral("1014")).value().size(), 3);
    EXPECT_EQ(groups->groupsToJoin(QStringLiteral("1001")).value().size(), 3);
    EXPECT_EQ(groups->groupsOf(QStringLiteral("1002")).value(), QStringList{QStringLiteral("Fire Wardens")});

    // The case-differing row is the one removed, leaving 2 rows for 1014. A second removal fails
    // because no row is left.
    ASSERT_TRUE(groups->removeMember(QStringLiteral("First Aiders"), QStringLiteral("1014")).ok());
    EXPECT_EQ(count(QStringLiteral("select count(*) from Groups where StaffNo = '1014'")), 2);
    EXPECT_FALSE(groups->removeMember(QStringLiteral("First Aiders"), QStringLiteral("1014")).ok());

    ASSERT_TRUE(groups->addMember(QStringLiteral("Night Shift"), QStringLiteral("1001")).ok());
    EXPECT_EQ(staffNumbers(groups->members(QStringLiteral("Night Shift")).value()).contains(QStringLiteral("1001")), true);
    const QStringList lines = auditLines();
    ASSERT_GE(lines.size(), 2);
    // The removal writes an "RD," audit line and the addition then writes an "RI," line. The RI
    // line names dmEmpHst and the group.
    EXPECT_TRUE(lines.at(lines.size() - 2).startsWith(QStringLiteral("RD,")));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("RI,")));
    EXPECT_TRUE(lines.last().contains(QStringLiteral("dmEmpHst")));
    EXPECT_TRUE(lines.last().contains(QStringLiteral("Night Shift")));
}

TEST_P(GroupServiceTest, NewNamesAreCheckedBeforeAnythingIsWritten)
{
    // A name of only spaces counts as empty, and an existing name matches ignoring case. More than
    // 50 characters is too long. "%", "_" and quotes are allowed; only the apostrophe is refused.
    const struct {
        const char *name;
        GroupNameProblem problem;
    } cases[] = {
        {"   ", GroupNameProblem::Empty},
        {"Bob's team", GroupNameProblem::Apostrophe},
        {"fire wardens", GroupNameProblem::Exists},
        {"A name far longer than the fifty characters a group name may have", GroupNameProblem::TooLong},
        {"50% \"quoted\" _group_", GroupNameProblem::None},
    };
    for (const auto &c : cases)
        EXPECT_EQ(groups->checkNewName(QString::fromUtf8(c.name)).value(), c.problem) << c.name;
    // Still three groups: checking a name writes nothing.
    EXPECT_EQ(count(QStringLiteral("select count(*) from GrpNames")), 3);
}

TEST_P(GroupServiceTest, ManyMembersAreAppliedAfterRowsOneHundredAndOneTwoHundredAndOneAndAtTheEnd)
{
    addCardHolders(250);
    const QString group = QStringLiteral("50% \"quoted\" _group_");
    ASSERT_TRUE(groups->createGroup(group).ok());
    // Equals matches "Extra" against "EXTRA", ignoring case.
    const auto everyone = groups->cardHolders({{QStringLiteral("Forenames"), FieldCondition::Match::Equals, QStringLiteral("EXTRA")}}).value();
    ASSERT_EQ(everyone.size(), 250u);
    std::vector<qsizetype> applied;
    const qsizetype linesBefore = auditLines().size();
    // The callback receives the running count: after the first row, after rows 101 and 201, and at
    // the end, giving 1, 101, 201, 250. One audit line is written per member.
    ASSERT_TRUE(groups->addMembers(group, staffNumbers(everyone), [&](qsizetype saved) { applied.push_back(saved); }).ok());
    EXPECT_EQ(applied, (std::vector<qsizetype>{1, 101, 201, 250}));
    EXPECT_EQ(auditLines().size() - linesBefore, 250);
    EXPECT_EQ(groups->members(group).value().size(), 250u);

    // Quotes, "%" and "_" in the name filter the main list like any name.
    CardHolderData data(*context);
    CardHolderBrowser browser(*context, data);
    // The added card-holders took "Current" from the column default, so that classification shows
    // them all.
    ASSERT_TRUE(context->settings().setCurrentClassification(QStringLiteral("Current")).ok());
    ASSERT_TRUE(browser.selectGroup(group).ok());
    EXPECT_EQ(browser.count(), 250);
    // "50%" matches nothing, so "%" in a group name is compared literally, not as a wildcard.
    ASSERT_TRUE(browser.selectGroup(QStringLiteral("50%")).ok());
    EXPECT_EQ(browser.count(), 0);
}

TEST_P(GroupServiceTest, AFailingMemberKeepsTheRowsAppliedBeforeIt)
{
    addCardHolders(150);
    const auto everyone = groups->cardHolders({{QStringLiteral("Forenames"), FieldCondition::Match::BeginsWith, QStringLiteral("ext")}}).value();
    ASSERT_EQ(everyone.size(), 150u);
    QStringList numbers = staffNumbers(everyone);
    // 150 staff numbers plus one duplicate make 151, with the duplicate 121st. Only the first 101,
    // applied at the row-101 step, survive; rows 102 to 120 go with the failure.
    numbers.insert(120, numbers.at(5)); // a second row for the same member fails
    ASSERT_TRUE(groups->createGroup(QStringLiteral("Visitors")).ok());
    const Status added = groups->addMembers(QStringLiteral("Visitors"), numbers);
    ASSERT_FALSE(added.ok());
    EXPECT_TRUE(added.error().contains(QStringLiteral("101 of 151"))) << added.error().toStdString();
    EXPECT_EQ(groups->members(QStringLiteral("Visitors")).value().size(), 101u);
}

TEST_P(GroupServiceTest, MaintainListsNeverOfferAMemberAndDeletingAGroupRemovesEveryRow)
{
    const auto lists = groups->listsFor(QStringLiteral("Fire Wardens")).value();
    EXPECT_EQ(staffNumbers(lists.members),
              (QStringList{QStringLiteral("1014"), QStringLiteral("1011"), QStringLiteral("1002"), QStringLiteral("1019")}));
    // Members and others together cover all 22 card-holders, and no member is also offered as an
    // other.
    EXPECT_EQ(lists.members.size() + lists.others.size(), 22u);
    for (const CardHolderEntry &other : lists.others)
        EXPECT_FALSE(staffNumbers(lists.members).contains(other.staffNumber));
    // An entry's text is the staff number, " - ", then forenames and surname.
    EXPECT_EQ(lists.members.front().text(), QStringLiteral("1014 - Kwame Asante"));

    // A member who has left master is not listed but goes with the group.
    ASSERT_TRUE(groups->addMember(QStringLiteral("Fire Wardens"), QStringLiteral("GONE")).ok());
    ASSERT_TRUE(groups->deleteGroup(QStringLiteral("fire wardens")).ok());
    EXPECT_EQ(count(QStringLiteral("select count(*) from Groups where GroupName = ?"), {QStringLiteral("Fire Wardens")}), 0);
    EXPECT_EQ(groups->groupNames().value(), (QStringList{QStringLiteral("First Aiders"), QStringLiteral("Night Shift")}));

    // Empties the group's membership; only the member list is checked afterwards.
    ASSERT_TRUE(groups->removeAllMembers(QStringLiteral("Night Shift")).ok());
    EXPECT_TRUE(groups->members(QStringLiteral("Night Shift")).value().empty());
}

TEST_P(GroupServiceTest, TheAssistantsFilterComparesTextFieldsIgnoringCase)
{
    // The field name is accepted in lower case, and the value matches ignoring case.
    const auto sales = groups->cardHolders({{QStringLiteral("department"), FieldCondition::Match::Equals, QStringLiteral("sales")}}).value();
    EXPECT_EQ(staffNumbers(sales), (QStringList{QStringLiteral("1015"), QStringLiteral("1010"), QStringLiteral("1022")}));
    // Contains and BeginsWith also ignore case, and both conditions must hold.
    const auto lab = groups
                         ->cardHolders({{QStringLiteral("Department"), FieldCondition::Match::Contains, QStringLiteral("ORAT")},
                                        {QStringLiteral("Forenames"), FieldCondition::Match::BeginsWith, QStringLiteral("a")}})
                         .value();
    EXPECT_EQ(staffNumbers(lab), QStringList{QStringLiteral("1007")});
    // A wildcard typed as a value is taken literally.
    EXPECT_TRUE(groups->cardHolders({{QStringLiteral("Surname"), FieldCondition::Match::BeginsWith, QStringLiteral("%")}}).value().empty());
    // A field name that is not a column is refused, rather than written into the SQL.
    EXPECT_FALSE(groups->cardHolders({{QStringLiteral("Surname) or (1=1"), FieldCondition::Match::Equals, QString()}}).ok());
    // DOB is not offered as a field to filter on.
    EXPECT_FALSE(groups->filterableFields().contains(QStringLiteral("DOB"), Qt::CaseInsensitive));
}

INSTANTIATE_TEST_SUITE_P(Backends, GroupServiceTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

} // namespace
