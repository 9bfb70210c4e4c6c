// Every reader of a group's members finds the group by its name in any case
// and lists the same card-holders: the group windows, the batch print list,
// qoridctl group members and qoridctl print-batch --group. The group's rows
// include some written by another tool, with the group's name and a staff
// number in other cases.

#include "cardholders/groupservice.h"
#include "printing/batchlist.h"
#include "support/cliharness.h"
#include "support/loggedinsite.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

class GroupCallersTest : public ::testing::TestWithParam<TestBackend>, protected LoggedInSite {
protected:
    GroupCallersTest() : LoggedInSite(GetParam(), SiteContent::Demo) {}
    void SetUp() override
    {
        ASSERT_TRUE(ok()) << error().toStdString();
        execute(QStringLiteral("insert into master (StaffNo, Forenames, Surname) values ('AB7', 'Ann', 'Bolt')"));
        execute(QStringLiteral("insert into Groups (GroupName, StaffNo) values ('FIRE WARDENS', '1005')"));
        execute(QStringLiteral("insert into Groups (GroupName, StaffNo) values ('fire wardens', 'ab7')"));
        // The same member twice, under two spellings of the name.
        execute(QStringLiteral("insert into Groups (GroupName, StaffNo) values ('Fire wardens', '1002')"));
    }
    void execute(const QString &sql)
    {
        const Status done = connection(ConnectionId::EmployeeID).execute(SqlQuery(sql));
        ASSERT_TRUE(done.ok()) << done.error().toStdString();
    }
    CliRun run(const QStringList &command)
    {
        return runQoridctl(QStringList{"--config-dir", site.configDir(), "--user", kTestAdmin, "--password-file", site.passwordFile()} + command);
    }
    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }
    static QStringList staffNumbers(const std::vector<CardHolderEntry> &entries)
    {
        QStringList numbers;
        for (const CardHolderEntry &entry : entries)
            numbers << entry.staffNumber;
        return numbers;
    }

    const QString typed = QStringLiteral("fire wardens");
    const QStringList expected{"1002", "1005", "1011", "1014", "1019", "AB7"};
};

TEST_P(GroupCallersTest, EveryCallerFindsTheGroupInAnyCaseAndListsTheSameMembers)
{
    GroupService groups(*context);
    EXPECT_EQ(groups.findGroup(typed).value(), std::optional<QString>(QStringLiteral("Fire Wardens")));
    EXPECT_EQ(groups.findGroup(QStringLiteral("Fire")).value(), std::nullopt);

    // The group windows ("Maintain Group", membership lists).
    const auto members = groups.members(typed);
    ASSERT_TRUE(members.ok()) << members.error().toStdString();
    EXPECT_EQ(sorted(staffNumbers(*members)), expected);
    const auto lists = groups.listsFor(typed);
    ASSERT_TRUE(lists.ok()) << lists.error().toStdString();
    EXPECT_EQ(staffNumbers(lists->members), staffNumbers(*members));
    for (const CardHolderEntry &other : lists->others)
        EXPECT_FALSE(expected.contains(other.staffNumber)) << other.staffNumber.toStdString();

    // The batch window's "Select a Group".
    const auto read = readDatabaseRows(connection(ConnectionId::EmployeeID));
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    std::vector<BatchRow> rows = *read;
    ASSERT_TRUE(tickGroupMembers(rows, connection(ConnectionId::EmployeeID), typed).ok());
    QStringList ticked;
    for (const BatchRow &row : rows) {
        if (row.ticked)
            ticked << row.staffNumber;
    }
    EXPECT_EQ(sorted(ticked), expected);

    // qoridctl group members, in the windows' order.
    const CliRun listed = run({"group", "members", typed});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    EXPECT_EQ(listed.outLines(), staffNumbers(*members));

    // qoridctl print-batch --group: one line per member's card.
    QTemporaryDir out;
    const CliRun printed = run({"print-batch", "--template", "Main", "--group", typed, "--pdf", out.filePath(QStringLiteral("cards.pdf"))});
    ASSERT_EQ(printed.exitCode, 0) << printed.err.toStdString();
    QStringList cards;
    for (const QString &line : printed.outLines())
        cards << line.section(QLatin1Char('\t'), 0, 0);
    EXPECT_EQ(sorted(cards), expected);
}

INSTANTIATE_TEST_SUITE_P(Backends, GroupCallersTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

} // namespace
