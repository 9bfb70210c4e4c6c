// Counting on a connection and thread of its own: the latest request is
// answered on the asking thread, older and forgotten ones never, a failure is
// delivered as one, and a long count on Firebird is cancelled rather than
// waited for when the counter goes.

#include "platform/db/backgroundcounter.h"

#include "support/loggedinsite.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <vector>

using namespace qorid;
using namespace qorid::test;

namespace {

class BackgroundCounterTest : public ::testing::TestWithParam<TestBackend>, protected LoggedInSite {
protected:
    BackgroundCounterTest() : LoggedInSite(GetParam()) {}

    void SetUp() override { ASSERT_TRUE(ok()) << error().toStdString(); }

    const ConnectionSpec &spec() const { return connection(ConnectionId::EmployeeID).spec(); }

    // Lets queued deliveries arrive until `done` or a generous time-out.
    template <typename Done>
    static void processEventsUntil(Done done, int milliseconds = 30000)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < milliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    std::vector<Result<int>> deliveries;
    BackgroundCounter::Delivery record()
    {
        return [this](const Result<int> &count) { deliveries.push_back(count); };
    }
};

const QString kTablesCount = QStringLiteral("select count(*) from master where StaffNo is null");

TEST_P(BackgroundCounterTest, OnlyTheLatestRequestIsAnsweredOnTheAskingThread)
{
    const auto expected = connection(ConnectionId::EmployeeID).scalar(SqlQuery(QStringLiteral("select count(*) from master")));
    ASSERT_TRUE(expected.ok());
    const Qt::HANDLE asking = QThread::currentThreadId();
    Qt::HANDLE answeredOn = nullptr;
    BackgroundCounter counter([&](const Result<int> &count) {
        answeredOn = QThread::currentThreadId();
        deliveries.push_back(count);
    });
    counter.start(spec(), SqlQuery(kTablesCount));
    counter.start(spec(), SqlQuery(QStringLiteral("select count(*) from master")));
    processEventsUntil([&] { return !deliveries.empty(); });
    processEventsUntil([] { return false; }, 300); // a late answer to the first would show now
    ASSERT_EQ(deliveries.size(), 1u);
    ASSERT_TRUE(deliveries.front().ok()) << deliveries.front().error().toStdString();
    EXPECT_EQ(*deliveries.front(), expected->toInt());
    EXPECT_EQ(answeredOn, asking);

    // The connection stays open for the next request.
    deliveries.clear();
    counter.start(spec(), SqlQuery(kTablesCount));
    processEventsUntil([&] { return !deliveries.empty(); });
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries.front().valueOr(-1), 0);
}

TEST_P(BackgroundCounterTest, ForgottenRequestsAreNeverAnsweredAndFailuresAre)
{
    BackgroundCounter counter(record());
    counter.start(spec(), SqlQuery(QStringLiteral("select count(*) from master")));
    counter.forget();
    processEventsUntil([] { return false; }, 500);
    EXPECT_TRUE(deliveries.empty());

    counter.start(spec(), SqlQuery(QStringLiteral("select count(*) from NoSuchTable")));
    processEventsUntil([&] { return !deliveries.empty(); });
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_FALSE(deliveries.front().ok());

    // A database that cannot be opened is a failure too, not silence.
    deliveries.clear();
    ConnectionSpec missing = spec();
    for (QString &parameter : missing.parameters) {
        if (parameter.startsWith(QLatin1String("PATH="), Qt::CaseInsensitive)
            || parameter.startsWith(QLatin1String("Database Name="), Qt::CaseInsensitive))
            parameter = parameter.section(QLatin1Char('='), 0, 0) + QStringLiteral("=/nonexistent/qorid/folder");
    }
    counter.start(missing, SqlQuery(QStringLiteral("select count(*) from master")));
    processEventsUntil([&] { return !deliveries.empty(); });
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_FALSE(deliveries.front().ok());
}

// A count that would run for minutes (a cross join of the catalogue) is
// cancelled on Firebird when a new request comes and when the counter goes.
TEST_P(BackgroundCounterTest, ALongFirebirdCountIsCancelledNotWaitedFor)
{
    if (GetParam() == TestBackend::Sqlite)
        GTEST_SKIP() << "SQLite counts are not cancelled";
    const SqlQuery endless(QStringLiteral("select count(*) from rdb$fields a, rdb$fields b, rdb$fields c, rdb$fields d"));
    QElapsedTimer took;
    took.start();
    {
        BackgroundCounter counter(record());
        counter.start(spec(), endless);
        QThread::msleep(500); // running on the server by now
        counter.start(spec(), SqlQuery(QStringLiteral("select count(*) from master")));
        processEventsUntil([&] { return !deliveries.empty(); }, 60000);
        ASSERT_EQ(deliveries.size(), 1u);
        EXPECT_TRUE(deliveries.front().ok()) << deliveries.front().error().toStdString();

        counter.start(spec(), endless);
        QThread::msleep(500);
    }
    // Not a speed figure: the statements left running would take many
    // minutes, so finishing well inside one shows they were cancelled.
    EXPECT_LT(took.elapsed(), 60000);
}

INSTANTIATE_TEST_SUITE_P(Backends, BackgroundCounterTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

} // namespace
