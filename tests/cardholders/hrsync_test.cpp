// The HR feed's plan and its application on the demo site of every back
// end: what each leaver action changes, who counts as known to the HR side,
// dates in the site's format, the post name following the names, and the
// guard's arithmetic.

#include "cardholders/hrsync.h"

#include "access/changedcards.h"
#include "cardholders/cardholderdata.h"
#include "cardholders/hrphotos.h"
#include "cardholders/hrsynclog.h"
#include "support/loggedinsite.h"

#include <QFile>
#include <QImage>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Builds a plan holding only what the guard reads: `leavers` default changes each marked Leaver,
// the site's current count, and this feed's and the last run's row counts. Every other plan field
// keeps its default.
HrSyncPlan planWith(int leavers, int current, int feedRows, int lastRunRows)
{
    HrSyncPlan plan;
    plan.changes.resize(size_t(leavers));
    for (PlannedChange &change : plan.changes)
        change.action = ChangeAction::Leaver;
    plan.currentCardHolders = current;
    plan.feedRows = feedRows;
    plan.lastRunRows = lastRunRows;
    return plan;
}

// The cases pin the guard's two tests. Leavers are refused only when over the percent of current
// card-holders: 1 of 20 is exactly 5 % and passes, 2 of 20 is 10 % and is refused, and a limit of
// 0 refuses even 1 of 1000. With a limit of 5, a feed of 49 rows against a last run of 100 is
// refused and 50 is not. A limit of 50 lets the 49 through. A last run of 0 rows never trips the
// row test in these cases.
TEST(HrSyncGuardTest, RefusesOverThePercentOrUnderHalfTheLastRun)
{
    const struct {
        int leavers, current, feedRows, lastRunRows;
        double percent;
        bool refused;
    } cases[] = {
        {1, 20, 20, 0, 5, false},     // exactly 5 % is not over 5 %
        {2, 20, 19, 0, 5, true},      // 10 %
        {2, 20, 19, 0, 10, false},    // the limit raised
        {0, 0, 0, 0, 5, false},       // an empty site and an empty feed
        {0, 100, 49, 100, 5, true},   // fewer than half the last run's rows
        {0, 100, 49, 100, 50, false}, // ... let through by a limit of half
        {0, 100, 50, 100, 5, false},  // exactly half
        {1, 1000, 999, 0, 0, true},   // no leaver allowed at all
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.leavers << " of " << c.current << ", rows " << c.feedRows << "/" << c.lastRunRows);
        // Only whether a refusal text comes back is compared here; its wording is checked once
        // below.
        EXPECT_EQ(guardRefusal(planWith(c.leavers, c.current, c.feedRows, c.lastRunRows), c.percent).has_value(), c.refused);
    }
    // 3 of 40 is 7.5 %, over the 2.5 % limit, and the limit is printed as given. value_or turns a
    // missing refusal into an empty string, so the comparison fails instead of throwing.
    EXPECT_EQ(guardRefusal(planWith(3, 40, 40, 0), 2.5).value_or(QString()),
              QStringLiteral("The feed would make 3 of 40 card-holders leavers (over 2.5 %): nothing changed. Check the export, or run with "
                             "--max-leavers."));
}

// The run log and the feed state both live under the site's settings, so a fresh TestSite starts
// with neither.
TEST(HrSyncLogTest, KeepsEveryRunAndShowsTheLast)
{
    TestSite site;
    ASSERT_TRUE(site.ok()) << site.error().toStdString();
    const HrSyncLog log(site.settings());
    // With no log yet, last() still succeeds and holds an empty optional.
    EXPECT_FALSE(log.last().value().has_value());
    const QDateTime when(QDate(2026, 3, 2), QTime(2, 30));
    ASSERT_TRUE(log.append({when, QStringLiteral("applied"), QStringLiteral("/srv/hr/a.csv"), 20, 1, 2, 1, QStringLiteral("HRSYNC")}).ok());
    // A tab or line break in a file name cannot split the line.
    ASSERT_TRUE(
        log.append({when.addDays(1), QStringLiteral("refused"), QStringLiteral("/srv/hr/b\tc\n.csv"), 9, 0, 0, 11, QStringLiteral("HRSYNC")}).ok());
    const auto last = log.last();
    ASSERT_TRUE(last.ok() && last->has_value());
    EXPECT_EQ((*last)->outcome, QStringLiteral("refused"));
    // The tab and the line break in the file name come back as spaces, which keeps each run on one
    // line of the log.
    EXPECT_EQ((*last)->file, QStringLiteral("/srv/hr/b c .csv"));
    EXPECT_EQ((*last)->time, when.addDays(1));
    EXPECT_EQ((*last)->leavers, 11);
    QFile file(site.settings().globalSystemDirectory() + QStringLiteral("hrsync.log"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Two appends give exactly two line breaks, so the embedded newline added no line.
    EXPECT_EQ(file.readAll().count('\n'), 2);

    // HrFeedState keeps the staff numbers of the last feed saved. Before any save, load() reports
    // it as not known.
    const HrFeedState state(site.settings());
    EXPECT_FALSE(state.load().value().known);
    ASSERT_TRUE(state.save({QStringLiteral("1001"), QStringLiteral("1002")}).ok());
    const auto kept = state.load();
    ASSERT_TRUE(kept.ok());
    EXPECT_TRUE(kept->known);
    // rows is the number of staff numbers saved, here 2.
    EXPECT_EQ(kept->rows, 2);
    EXPECT_TRUE(kept->staffNumbers.contains(QStringLiteral("1002")));
}

// Each instance logs into the demo site of one back end. SetUp stops the test if that login
// failed.
class HrSyncTest : public ::testing::TestWithParam<TestBackend>, protected LoggedInSite {
protected:
    HrSyncTest() : LoggedInSite(GetParam(), SiteContent::Demo) {}
    void SetUp() override { ASSERT_TRUE(ok()) << error().toStdString(); }

    // The demo's current card-holders 1001-1020 but `omitted`, with a
    // joining date.
    CsvTable feed(const QString &omitted, const QByteArray &extra = {}) const
    {
        // The CSV is built by joining values with commas and no quoting. The header names are the
        // ones options() maps.
        QByteArray csv = "Id,First,Last,Joined\n";
        auto q = connection(ConnectionId::EmployeeID)
                     .query(SqlQuery(
                         QStringLiteral("select StaffNo, Forenames, Surname, DateofJoin from master where DateofLeaving is null order by StaffNo")));
        EXPECT_TRUE(q.ok());
        // Only current card-holders (no leaving date) are read, in staff-number order, so the feed
        // matches the site except for `omitted`.
        while (q && q->next()) {
            // SQLite hands dates back as ISO text.
            const QVariant joined = q->value(3);
            // Text dates are cut to their first ten characters (YYYY-MM-DD), and date-times are
            // formatted as ISO, so every back end writes the same date form.
            const QString date =
                joined.typeId() == QMetaType::QString ? joined.toString().left(10) : joined.toDateTime().date().toString(Qt::ISODate);
            if (q->value(0).toString() != omitted)
                csv += (QStringList{q->value(0).toString(), q->value(1).toString(), q->value(2).toString(), date}.join(QLatin1Char(','))
                        + QLatin1Char('\n'))
                           .toUtf8();
        }
        // `extra` is raw CSV lines appended after the generated rows. On a parse failure the
        // expectation fails and an empty table is returned.
        auto table = parseCsv(csv + extra, QStringLiteral("feed.csv"));
        EXPECT_TRUE(table.ok()) << table.error().toStdString();
        return table.ok() ? *table : CsvTable{};
    }

    // The key column and mappings pair the feed headers with site field names. runDate is fixed,
    // so a Date leaver gets 2026-03-02 whatever day the test runs.
    HrSyncOptions options(LeaverAction leavers = LeaverAction::Date) const
    {
        HrSyncOptions o;
        o.keyColumn = QStringLiteral("Id");
        o.mappings = {{QStringLiteral("First"), QStringLiteral("Forenames")},
                      {QStringLiteral("Last"), QStringLiteral("Surname")},
                      {QStringLiteral("Joined"), QStringLiteral("Date Joined")}};
        o.leavers = leavers;
        o.runDate = QDate(2026, 3, 2);
        return o;
    }

    // Returns the leaving date and classification of one card-holder.
    std::pair<QVariant, QString> leavingOf(const QString &staffNo) const
    {
        auto q = connection(ConnectionId::EmployeeID)
                     .query(SqlQuery(QStringLiteral("select DateofLeaving, absClass from master where StaffNo = ?"), {staffNo}));
        EXPECT_TRUE(q.ok() && q->next());
        return {q->value(0), q->value(1).toString()};
    }

    // The column name is pasted into the SQL text and only the staff number is bound, so it is
    // only called with fixed column names.
    QString valueOf(const QString &column, const QString &staffNo) const
    {
        return connection(ConnectionId::EmployeeID)
            .scalar(SqlQuery(QStringLiteral("select %1 from master where StaffNo = ?").arg(column), {staffNo}))
            .value()
            .toString();
    }
};

// The same plan is expected for every action, one leaver line for 1005. Only apply differs: None
// changes nothing and reports no leaver, Class sets the classification without a date, and Date
// sets both.
TEST_P(HrSyncTest, EachLeaverActionChangesWhatItSays)
{
    const struct {
        LeaverAction action;
        bool dated;
        const char *classification;
    } cases[] = {
        {LeaverAction::None, false, "Current"},
        {LeaverAction::Class, false, "Leaver"},
        {LeaverAction::Date, true, "Leaver"},
    };
    const QString leaver = QStringLiteral("1005");
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.action));
        // Back to a current card-holder, as each case starts.
        ASSERT_TRUE(connection(ConnectionId::EmployeeID)
                        .execute(SqlQuery(QStringLiteral("update master set DateofLeaving = NULL, absClass = ? where StaffNo = ?"),
                                          {QStringLiteral("Current"), leaver}))
                        .ok());
        // 1005 is omitted from the feed, so it is the one current card-holder the plan should mark
        // a leaver.
        const HrSync sync(*context, options(c.action));
        const auto plan = sync.plan(feed(leaver), {});
        ASSERT_TRUE(plan.ok()) << plan.error().toStdString();
        ASSERT_EQ(plan->changes.size(), 1u) << plan->feedRows << " rows, " << plan->currentCardHolders << " current";
        EXPECT_EQ(planLine(plan->changes[0]), QStringLiteral("leaver\t1005"));
        const auto applied = sync.apply(*plan);
        ASSERT_TRUE(applied.ok()) << applied.error().toStdString();
        // No notes are expected for a single leaver on the demo site.
        EXPECT_TRUE(applied->notes.isEmpty());
        const auto [left, classification] = leavingOf(leaver);
        EXPECT_EQ(left.toDateTime().date(), c.dated ? QDate(2026, 3, 2) : QDate());
        EXPECT_EQ(classification, QString::fromLatin1(c.classification));
        EXPECT_EQ(applied->leaverStaffNumbers, c.action == LeaverAction::None ? QStringList() : QStringList{leaver});
    }
    // Once a leaver, a missing card-holder is no longer planned.
    const auto again = HrSync(*context, options()).plan(feed(leaver), {});
    ASSERT_TRUE(again.ok()) << again.error().toStdString();
    EXPECT_TRUE(again->isEmpty());
    EXPECT_EQ(again->currentCardHolders, 19);
}

// Being linked in T_HRLNK or present in the last run's feed is what makes a missing card-holder a
// leaver. 1004 has neither and is left alone. 1006 has only the last feed and is planned.
TEST_P(HrSyncTest, OnlyCardHoldersKnownToTheHrSideBecomeLeavers)
{
    // 1004 was never in a feed and is not linked: entered by hand, kept.
    // 1006 is no longer linked, but was in the last run's feed.
    ASSERT_TRUE(
        connection(ConnectionId::GlobalIDHR)
            .execute(SqlQuery(QStringLiteral("delete from T_HRLNK where STAFFNO in (?, ?)"), {QStringLiteral("1004"), QStringLiteral("1006")}))
            .ok());
    CsvTable table = feed(QString());
    // Both are taken out of the feed, so both are missing from the HR side.
    std::erase_if(table.rows, [](const CsvRow &row) { return row.cells[0] == QLatin1String("1004") || row.cells[0] == QLatin1String("1006"); });
    LastFeed last;
    last.known = true;
    last.rows = 20;
    last.staffNumbers = {QStringLiteral("1006")};
    HrSyncOptions o = options();
    // Raised to 100 so the leaver limit plays no part in what is planned.
    o.maxLeaversPercent = 100;
    const auto plan = HrSync(*context, o).plan(table, last);
    ASSERT_TRUE(plan.ok()) << plan.error().toStdString();
    ASSERT_EQ(plan->changes.size(), 1u);
    EXPECT_EQ(planLine(plan->changes[0]), QStringLiteral("leaver\t1006"));
    EXPECT_EQ(plan->lastRunRows, 20);
    // The plan carries 20 from LastFeed, while 18 is the demo's 20 less the two rows removed.
    EXPECT_EQ(plan->feedRows, 18);
}

TEST_P(HrSyncTest, DatesInTheSiteFormatAndPostNamesFollowTheNames)
{
    // The added row's date 3/2/2026 is read day first in the site's format, giving 3 February 2026
    // as checked below.
    CsvTable table = feed(QString(), "2001,Nadia,Petrova,3/2/2026\n");
    for (CsvRow &row : table.rows) {
        // 1002 gets a new forename and a join date in the site's day/month/year form. The other
        // rows keep feed()'s ISO dates and plan no change.
        if (row.cells[0] == QLatin1String("1002")) {
            row.cells[1] = QStringLiteral("Dave");
            row.cells[3] = QStringLiteral("14/02/2012");
        }
    }
    const HrSync sync(*context, options());
    const auto plan = sync.plan(table, {});
    ASSERT_TRUE(plan.ok()) << plan.error().toStdString();
    QStringList lines;
    for (const PlannedChange &change : plan->changes)
        lines << planLine(change);
    // Only changed fields are named, and the update comes before the add. PostName is not listed,
    // yet it follows the names when applied.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("update\t1002\tForenames\tDate Joined"), QStringLiteral("add\t2001")}));
    ASSERT_TRUE(sync.apply(*plan).ok());
    // The post name is forenames then surname, so the new forename joins the surname already held
    // for 1002.
    EXPECT_EQ(valueOf(QStringLiteral("PostName"), QStringLiteral("1002")), QStringLiteral("Dave Okafor"));
    EXPECT_EQ(valueOf(QStringLiteral("PostName"), QStringLiteral("2001")), QStringLiteral("Nadia Petrova"));
    const auto joined = connection(ConnectionId::EmployeeID)
                            .scalar(SqlQuery(QStringLiteral("select DateofJoin from master where StaffNo = ?"), {QStringLiteral("2001")}));
    ASSERT_TRUE(joined.ok());
    EXPECT_EQ(joined->toDateTime().date(), QDate(2026, 2, 3));
    EXPECT_EQ(connection(ConnectionId::EmployeeID)
                  .scalar(SqlQuery(QStringLiteral("select DateofJoin from master where StaffNo = ?"), {QStringLiteral("1002")}))
                  .value()
                  .toDateTime()
                  .date(),
              QDate(2012, 2, 14));
    // The same feed again finds nothing to do.
    const auto again = sync.plan(table, {});
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again->isEmpty());
}

// 1001 and 1019 are changed, and 1019 is also a leaver. Card numbers come back padded to eight
// digits. Both are recompiled, but only the leaver is revoked.
TEST_P(HrSyncTest, ChangedCardsAreRecompiledAndLeaversCardsEmptied)
{
    const auto cards = recompileChangedCards(*context, {QStringLiteral("1001"), QStringLiteral("1019")}, {QStringLiteral("1019")});
    ASSERT_TRUE(cards.ok()) << cards.error().toStdString();
    EXPECT_EQ(cards->revoked, QStringList{QStringLiteral("00001019")});
    EXPECT_EQ(cards->recompiled, (QStringList{QStringLiteral("00001001"), QStringLiteral("00001019")}));
    // The leaver's card leaves no CLKEMP rows in the production database, while 1001's card still
    // has some.
    const Database &prod = connection(ConnectionId::GlobalProd);
    EXPECT_EQ(prod.scalar(SqlQuery(QStringLiteral("select count(*) from CLKEMP where EMP_NUM = ?"), {QStringLiteral("00001019")})).value().toInt(),
              0);
    EXPECT_GT(prod.scalar(SqlQuery(QStringLiteral("select count(*) from CLKEMP where EMP_NUM = ?"), {QStringLiteral("00001001")})).value().toInt(),
              0);
}

// Pictures are named by staff number with their own extension. 1003 has none, and "../1001" names
// a path outside the folder.
TEST_P(HrSyncTest, APhotographIsStoredOnlyWhenThePictureChanged)
{
    QTemporaryDir folder;
    // Writes a solid 30x40 picture. Redrawing with another colour changes its content under the
    // same name.
    const auto draw = [&](const char *file, Qt::GlobalColor colour) {
        QImage picture(30, 40, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(folder.filePath(QString::fromLatin1(file))));
    };
    draw("1001.jpg", Qt::red);
    draw("1002.png", Qt::blue);
    const HrPhotoFolder photos(*context, folder.path());
    const QStringList staff{QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1003"), QStringLiteral("../1001")};
    const auto photographsOf = [&](const char *staffNo) {
        return CardHolderData(*context).photographsOf(QString::fromLatin1(staffNo)).value().size();
    };
    // The demo may already hold photographs, so counts are compared with this starting value.
    const size_t before = photographsOf("1001");

    const auto first = photos.storeChanged(staff);
    ASSERT_TRUE(first.ok()) << first.error().toStdString();
    // Only 1001 and 1002 are stored. Neither 1003 nor "../1001" stores anything or leaves a note.
    EXPECT_EQ(first->stored, 2);
    EXPECT_TRUE(first->notes.isEmpty()) << first->notes.join(QLatin1Char('\n')).toStdString();
    // A stored picture is added as a new photograph rather than replacing an older one.
    EXPECT_EQ(photographsOf("1001"), before + 1);

    const auto same = photos.storeChanged(staff);
    ASSERT_TRUE(same.ok());
    // Unchanged pictures store nothing on a second run.
    EXPECT_EQ(same->stored, 0);

    draw("1001.jpg", Qt::green);
    // Only the redrawn picture is reported as changed, and storing it adds a second photograph for
    // 1001.
    EXPECT_EQ(photos.changedPictures(staff).value(), QStringList{QStringLiteral("1001")});
    const auto changed = photos.storeChanged(staff);
    ASSERT_TRUE(changed.ok());
    EXPECT_EQ(changed->stored, 1);
    EXPECT_EQ(photographsOf("1001"), before + 2);

    // A folder that does not exist makes the whole call fail.
    EXPECT_FALSE(HrPhotoFolder(*context, folder.filePath(QStringLiteral("missing"))).storeChanged(staff).ok());
}

// One instance per available back end, each named after it.
INSTANTIATE_TEST_SUITE_P(Backends, HrSyncTest, ::testing::ValuesIn(availableBackends()), [](const auto &info) { return backendName(info.param); });

} // namespace
