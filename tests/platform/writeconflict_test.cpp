// Telling a write conflict with another transaction, worth another try, from
// failures that no retry mends.

#include "platform/db/database.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qorid;

namespace {

// Each row builds a QSqlError from the database text and native code; conflict says whether that
// backend kind should treat the failure as worth another try.
struct ConflictCase {
    const char *name;
    BackendKind kind;
    const char *databaseText;
    const char *nativeCode;
    bool conflict;
};

// The "without a code" row shows that SQLite's locked text alone is not enough: the native code
// decides, and the Firebird text that contains -206 is still not a conflict.
const ConflictCase kCases[] = {
    {"sqlite busy", BackendKind::Standard, "database is locked", "5", true},
    {"sqlite busy snapshot", BackendKind::Standard, "database is locked", "517", true},
    {"sqlite read-only", BackendKind::Standard, "attempt to write a readonly database", "8", false},
    {"sqlite no such table", BackendKind::Standard, "no such table: SYSNO", "1", false},
    {"sqlite without a code", BackendKind::Standard, "database is locked", "", false},
    {"firebird update conflict", BackendKind::InterBase, "deadlock update conflicts with concurrent update concurrent transaction number is 1234",
     "-913", true},
    {"firebird lock conflict", BackendKind::InterBase, "lock conflict on no wait transaction", "-901", true},
    {"firebird read-only database", BackendKind::InterBase, "attempted update on read-only database", "-817", false},
    {"firebird lost connection", BackendKind::InterBase, "Error writing data to the connection.", "-902", false},
    {"firebird unknown column", BackendKind::InterBase, "Dynamic SQL Error SQL error code = -206 Column unknown ISTAFF", "-206", false},
    {"sql server deadlock victim", BackendKind::MsSql, "Transaction (Process ID 52) was deadlocked on lock resources", "1205", true},
    {"sql server lock time-out", BackendKind::MsSql, "Lock request time out period exceeded.", "1222", true},
    {"sql server log-in", BackendKind::MsSql, "Login failed for user 'qoruzer'.", "18456", false},
};

TEST(WriteConflict, OnlyClashesWithAnotherWriterCount)
{
    for (const ConflictCase &entry : kCases) {
        SCOPED_TRACE(entry.name);
        const QSqlError error(QStringLiteral("driver"), QString::fromUtf8(entry.databaseText), QSqlError::StatementError,
                              QString::fromUtf8(entry.nativeCode));
        EXPECT_EQ(isWriteConflict(entry.kind, error), entry.conflict);
    }
    // An empty QSqlError carries no code, so it is not a conflict.
    EXPECT_FALSE(isWriteConflict(BackendKind::InterBase, QSqlError()));
}

TEST(WriteConflict, ASecondSqliteWriterIsBusyUntilTheFirstCommits)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A file-backed SQLite spec in a fresh folder, opened by two Database objects under different
    // names, so they are separate connections.
    const ConnectionSpec spec{QStringLiteral("local"), QStringLiteral("STANDARD"), BackendKind::Standard, {QStringLiteral("PATH=") + folder.path()}};
    Database first(QStringLiteral("first"));
    Database second(QStringLiteral("second"));
    // Only the first opens with CreateFiles; the second opens the file the first has made.
    ASSERT_TRUE(first.open(spec, OpenMode::CreateFiles).ok());
    ASSERT_TRUE(first.execute(SqlQuery(QStringLiteral("create table SYSNO (iUnique integer)"))).ok());
    ASSERT_TRUE(first.execute(SqlQuery(QStringLiteral("insert into SYSNO values (0)"))).ok());
    ASSERT_TRUE(second.open(spec).ok());
    // A busy timeout of 0 makes the second writer fail at once instead of waiting for the lock.
    ASSERT_TRUE(second.execute(SqlQuery(QStringLiteral("pragma busy_timeout = 0"))).ok());

    // begin immediate takes the write lock before any write, so the second writer's update is
    // surely blocked.
    ASSERT_TRUE(first.execute(SqlQuery(QStringLiteral("begin immediate"))).ok());
    const SqlQuery increment(QStringLiteral("update SYSNO set iUnique = iUnique + 1"));
    EXPECT_FALSE(second.execute(increment).ok());
    // lastFailureWasWriteConflict reflects only the most recent statement: a later failure of
    // another kind clears it, and so does a later success.
    EXPECT_TRUE(second.lastFailureWasWriteConflict());
    // A failure of another kind replaces the conflict.
    EXPECT_FALSE(second.execute(SqlQuery(QStringLiteral("update NOSUCHTABLE set x = 1"))).ok());
    EXPECT_FALSE(second.lastFailureWasWriteConflict());

    ASSERT_TRUE(first.execute(SqlQuery(QStringLiteral("commit"))).ok());
    // Once the first has committed, the same update succeeds.
    EXPECT_TRUE(second.execute(increment).ok());
    EXPECT_FALSE(second.lastFailureWasWriteConflict());
}

} // namespace
