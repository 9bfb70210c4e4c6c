// The logged save: changes applied in one transaction, audit records
// appended only after the commit, on every back end available here.

#include "frame/cachedupdates.h"
#include "frame/connections.h"

#include "support/heldlock.h"
#include "support/testsite.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;
using namespace std::chrono_literals;

namespace {

// Returns the whole file, or an empty array when it cannot be opened. A missing audit file and an
// empty one therefore compare equal in the byte checks below.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The explicit length of 26 keeps the bytes after the embedded zero byte, which a constructor
// taking only a char pointer would stop at. Saves compare the stored blob byte for byte with this
// array, and every audit line is expected to leave it out.
const QByteArray kPicture("\x89PNG\r\n\x1a\n\0\x01\x02 picture bytes", 26);

// A photograph row of `images`, every column in the table's order.
RowChange photoInsert(const QString &staffNo, int key, const QString &description)
{
    // Field positions are fixed: 0 StaffNo, 1 IKey, 2 GImage, 3 ADescription, 4 Stretch. Tests
    // edit fields[3] and fields[4] by index. Old values stay empty, and callers turn the insert
    // into a modify or delete by changing kind and filling old values.
    return {ChangeKind::Insert,
            QStringLiteral("images"),
            {QStringLiteral("StaffNo"), QStringLiteral("IKey")},
            {{QStringLiteral("StaffNo"), FieldKind::Plain, {}, staffNo},
             {QStringLiteral("IKey"), FieldKind::Plain, {}, key},
             {QStringLiteral("GImage"), FieldKind::Picture, {}, kPicture},
             {QStringLiteral("ADescription"), FieldKind::Plain, {}, description},
             {QStringLiteral("Stretch"), FieldKind::Plain, {}, QStringLiteral("True")}}};
}

// The value holding a quote and a drop statement reaches the database only as a bound parameter,
// never as statement text.
TEST(StatementFor, BindsEveryValueAndFindsRowsByOldKeys)
{
    // STAFFNO goes from 7 to 8. IKEY goes from null to 5. lCurrent changes too, so all three
    // fields are changed.
    RowChange change{ChangeKind::Modify,
                     QStringLiteral("tempsig"),
                     {QStringLiteral("STAFFNO"), QStringLiteral("IKEY")},
                     {{QStringLiteral("STAFFNO"), FieldKind::Plain, QStringLiteral("7"), QStringLiteral("8")},
                      {QStringLiteral("IKEY"), FieldKind::Plain, QVariant(), 5},
                      {QStringLiteral("lCurrent"), FieldKind::Plain, QStringLiteral("True"), QStringLiteral("x\"; drop table tid")}}};
    // The set clause lists every changed field in field order. The where clause binds STAFFNO's
    // old value "7" and writes IKEY's null old value as "is null" with no parameter, which leaves
    // four parameters in all.
    EXPECT_EQ(statementFor(change).value(),
              SqlQuery(QStringLiteral("update tempsig set STAFFNO = ?, IKEY = ?, lCurrent = ? where STAFFNO = ? and IKEY is null"),
                       {QStringLiteral("8"), 5, QStringLiteral("x\"; drop table tid"), QStringLiteral("7")}));

    // A deletion keeps only the where clause, built from the key fields' old values.
    change.kind = ChangeKind::Delete;
    EXPECT_EQ(statementFor(change).value(),
              SqlQuery(QStringLiteral("delete from tempsig where STAFFNO = ? and IKEY is null"), {QStringLiteral("7")}));

    // An insert binds every field's new value in field order and ignores the old values.
    change.kind = ChangeKind::Insert;
    EXPECT_EQ(statementFor(change).value(),
              SqlQuery(QStringLiteral("insert into tempsig (STAFFNO, IKEY, lCurrent) values (?, ?, ?)"),
                       {QStringLiteral("8"), 5, QStringLiteral("x\"; drop table tid")}));
}

TEST(StatementFor, AModificationSetsOnlyTheFieldsThatChange)
{
    // A null differs from an empty string and from 0, but equals a null that only carries a string
    // type. 5 and "5" count as equal, while byte arrays compare by content.
    const struct {
        QVariant before;
        QVariant after;
        bool changed;
    } cases[] = {
        {QStringLiteral("a"), QStringLiteral("a"), false},
        {QStringLiteral("a"), QStringLiteral("b"), true},
        {5, QStringLiteral("5"), false}, // as read back from a text column
        {5, 6, true},
        {QVariant(), QVariant(QMetaType(QMetaType::QString)), false},
        {QVariant(), QStringLiteral(""), true},
        {QVariant(), 0, true},
        {QByteArray("\x01\x02"), QByteArray("\x01\x02"), false},
        {QByteArray("\x01\x02"), QByteArray("\x01\x03"), true},
    };
    for (const auto &c : cases) {
        // The streamed pair names the case that failed.
        EXPECT_EQ(isChanged({QStringLiteral("AFIELD"), FieldKind::Plain, c.before, c.after}), c.changed)
            << c.before.toString().toStdString() << " -> " << c.after.toString().toStdString();
    }

    // Only lCurrent differs. Both key fields keep their values, so only lCurrent may appear in the
    // set clause.
    RowChange change{ChangeKind::Modify,
                     QStringLiteral("tempsig"),
                     {QStringLiteral("STAFFNO"), QStringLiteral("IKEY")},
                     {{QStringLiteral("STAFFNO"), FieldKind::Plain, QStringLiteral("7"), QStringLiteral("7")},
                      {QStringLiteral("IKEY"), FieldKind::Plain, 5, 5},
                      {QStringLiteral("lCurrent"), FieldKind::Plain, QStringLiteral("True"), QStringLiteral("False")},
                      {QStringLiteral("ADescription"), FieldKind::Plain, QStringLiteral("kept"), QStringLiteral("kept")}}};
    // The where clause uses the keys' old values, "7" and 5, so there are three parameters with
    // the one set value first.
    EXPECT_EQ(statementFor(change).value(),
              SqlQuery(QStringLiteral("update tempsig set lCurrent = ? where STAFFNO = ? and IKEY = ?"),
                       {QStringLiteral("False"), QStringLiteral("7"), 5}));
    // With no field changed, statementFor still succeeds but returns empty text. The
    // unchanged-modification test below relies on this to run nothing.
    change.fields[2].newValue = QStringLiteral("True");
    EXPECT_EQ(statementFor(change).value().text, QString());
}

TEST(StatementFor, RefusesNamesThatAreNotIdentifiersAndMissingKeys)
{
    // Each case starts from a valid insert and breaks one thing, so a refusal shows up as a status
    // that is not ok.
    RowChange badTable = photoInsert(QStringLiteral("1"), 1, {});
    // The semicolon and spaces make the table name fail as an identifier.
    badTable.table = QStringLiteral("images; drop table tid");
    EXPECT_FALSE(statementFor(badTable).ok());

    RowChange badColumn = photoInsert(QStringLiteral("1"), 1, {});
    // A trailing parenthesis is enough to refuse a column name.
    badColumn.fields[0].name = QStringLiteral("StaffNo)");
    EXPECT_FALSE(statementFor(badColumn).ok());

    RowChange unknownKey = photoInsert(QStringLiteral("1"), 1, {});
    unknownKey.kind = ChangeKind::Delete;
    // A deletion's key must name one of its fields. "Nothing" is not among them, so no where
    // clause can be built.
    unknownKey.keyFields = {QStringLiteral("Nothing")};
    EXPECT_FALSE(statementFor(unknownKey).ok());
}

// Members initialise in declaration order, and that order matters. site comes first, then
// auditPath uses site.root(), log uses auditPath, and who and lineStart read the site's settings.
class LoggedSaveTest : public ::testing::TestWithParam<TestBackend> {
protected:
    void SetUp() override
    {
        // A site that failed to set up stops the test before any connection is tried.
        ASSERT_TRUE(site.ok()) << site.error().toStdString();
        const Status opened = db.open(buildConnectionSpec(ConnectionId::EmployeeID, site.settings(), site.settings().currentDatabaseLocation()));
        ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
        // The fixed clock makes the date and time fields of every audit line predictable, so they
        // can match lineStart exactly.
        log.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); });
    }

    // A failed read or a read that reports an error becomes a test failure. On a failed read the
    // result is empty.
    QStringList auditRecords() const
    {
        const auto read = readAuditFile(auditPath);
        EXPECT_TRUE(read.ok()) << read.error().toStdString();
        if (!read)
            return {};
        // A read can succeed and still carry an error about the file's contents. None is expected
        // here.
        EXPECT_FALSE(read->error.has_value());
        return read->records;
    }

    // "StaffNo/IKey/description/stretch" of every photograph, in key order.
    QStringList photographs() const
    {
        // Ordering by both key columns makes the list comparisons deterministic.
        auto rows = db.query(SqlQuery(QStringLiteral("select StaffNo, IKey, ADescription, Stretch from images order by StaffNo, IKey")));
        EXPECT_TRUE(rows.ok()) << rows.error().toStdString();
        QStringList list;
        while (rows && rows->next()) {
            // Text columns are trimmed, so a value compares equal whether or not a back end
            // returns trailing spaces. IKey is compared as returned.
            list << QStringList{rows->value(0).toString().trimmed(), rows->value(1).toString(), rows->value(2).toString().trimmed(),
                                rows->value(3).toString().trimmed()}
                        .join(QLatin1Char('/'));
        }
        return list;
    }

    TestSite site{GetParam()};
    Database db{QStringLiteral("EmployeeID")};
    QString auditPath = site.root() + QStringLiteral("/audit.qrl");
    // The duration bounds the wait on a locked audit file, which keeps the locked-file test short.
    AuditLog log{auditPath, 200ms};
    AuditIdentity who{QStringLiteral("ADMIN"), site.settings().currentDatabaseName()};
    // This is the shared part of every record after its type: date and time in day/month/year from
    // the fixed clock, then user, database, data module and data set. %1 takes the database name.
    QString lineStart = QStringLiteral("05/03/2024,14:07:09,ADMIN,%1,dmEmpdts,qryEmpImg,").arg(who.database);
    // The true flag makes this data set audited. The setup data sets pass false and write no
    // record.
    CachedDataSet photos{QStringLiteral("dmEmpdts"), QStringLiteral("qryEmpImg"), true, {}};
};

TEST_P(LoggedSaveTest, NewPhotographAppendsOneRiRecordWithoutThePicture)
{
    // The expected line embeds the database name, so an empty name would make the comparison prove
    // less.
    ASSERT_FALSE(who.database.isEmpty());
    photos.changes.push_back(photoInsert(QStringLiteral("1001"), 77, QStringLiteral("Front, cropped")));
    const Status saved = applyUpdates(log, db, {&photos}, who);
    ASSERT_TRUE(saved.ok()) << saved.error().toStdString();

    // The record lists field names and new values, leaves GImage out, and quotes the description
    // because it contains a comma.
    EXPECT_EQ(auditRecords(),
              QStringList{QStringLiteral("RI,") + lineStart + QStringLiteral("StaffNo,1001,IKey,77,ADescription,\"Front, cropped\",Stretch,True")});
    // After a successful save the pending lines have been written and cleared, and so have the
    // data set's changes.
    EXPECT_TRUE(log.pendingLines().isEmpty());
    EXPECT_TRUE(photos.changes.empty());
    EXPECT_EQ(photographs(), QStringList{QStringLiteral("1001/77/Front, cropped/True")});
    // The picture bytes are stored unchanged even though the audit line omits them.
    EXPECT_EQ(db.scalar(SqlQuery(QStringLiteral("select GImage from images where IKey = ?"), {77})).value().toByteArray(), kPicture);
}

TEST_P(LoggedSaveTest, ModificationAndDeletionAppendRmAndRdRecords)
{
    CachedDataSet setup{QStringLiteral("dmEmpdts"), QStringLiteral("qryEmpImg"), false, {}};
    setup.changes.push_back(photoInsert(QStringLiteral("1001"), 1, QStringLiteral("old")));
    setup.changes.push_back(photoInsert(QStringLiteral("1001"), 2, QStringLiteral("gone")));
    ASSERT_TRUE(applyUpdates(log, db, {&setup}, who).ok());
    EXPECT_FALSE(QFile::exists(auditPath)); // an unaudited data set writes no record

    // The modification reuses row 1's insert. It sets old and new for ADescription and Stretch,
    // then copies new to old for the other fields, so the keys locate the existing row.
    RowChange modify = photoInsert(QStringLiteral("1001"), 1, {});
    modify.kind = ChangeKind::Modify;
    modify.fields[3].oldValue = QStringLiteral("old");
    modify.fields[3].newValue = QStringLiteral("said \"new\"");
    modify.fields[4].oldValue = QStringLiteral("True");
    modify.fields[4].newValue = QStringLiteral("False");
    for (FieldChange &field : modify.fields) {
        if (field.name != QLatin1String("ADescription") && field.name != QLatin1String("Stretch"))
            field.oldValue = field.newValue;
    }
    // Swapping old and new moves the row's values into oldValue, which is where a deletion's where
    // clause and audit line read them.
    RowChange remove = photoInsert(QStringLiteral("1001"), 2, QStringLiteral("gone"));
    remove.kind = ChangeKind::Delete;
    for (FieldChange &field : remove.fields)
        std::swap(field.oldValue, field.newValue);
    photos.changes = {modify, remove};
    const Status saved = applyUpdates(log, db, {&photos}, who);
    ASSERT_TRUE(saved.ok()) << saved.error().toStdString();

    // An RM record gives each field with its old value then its new one, and an RD record gives
    // only old values. A value containing double quotes but no comma is written as is.
    EXPECT_EQ(auditRecords(),
              (QStringList{QStringLiteral("RM,") + lineStart
                               + QStringLiteral("StaffNo,1001,1001,IKey,1,1,ADescription,old,said \"new\",Stretch,True,False"),
                           QStringLiteral("RD,") + lineStart + QStringLiteral("StaffNo,1001,IKey,2,ADescription,gone,Stretch,True")}));
    EXPECT_EQ(photographs(), QStringList{QStringLiteral("1001/1/said \"new\"/False")});
}

// The row is read, another workstation changes one of its columns, then this
// one saves a change of another column: both changes stay. The audit line
// still shows every field.
TEST_P(LoggedSaveTest, AModificationKeepsWhatAnotherWorkstationChangedMeanwhile)
{
    CachedDataSet setup{QStringLiteral("dmEmpdts"), QStringLiteral("qryEmpImg"), false, {}};
    setup.changes.push_back(photoInsert(QStringLiteral("1001"), 1, QStringLiteral("old")));
    ASSERT_TRUE(applyUpdates(log, db, {&setup}, who).ok());
    // Every old value equals the new one except the description, so only ADescription goes into
    // the set clause.
    RowChange modify = photoInsert(QStringLiteral("1001"), 1, QStringLiteral("old"));
    modify.kind = ChangeKind::Modify;
    for (FieldChange &field : modify.fields)
        field.oldValue = field.newValue;
    modify.fields[3].newValue = QStringLiteral("new");

    // A second connection stands in for the other workstation. Its update of Stretch lands after
    // this side read the row.
    Database otherWorkstation(QStringLiteral("other workstation"));
    ASSERT_TRUE(
        otherWorkstation.open(buildConnectionSpec(ConnectionId::EmployeeID, site.settings(), site.settings().currentDatabaseLocation())).ok());
    ASSERT_TRUE(
        otherWorkstation.execute(SqlQuery(QStringLiteral("update images set Stretch = ? where IKey = ?"), {QStringLiteral("False"), 1})).ok());

    photos.changes = {modify};
    const Status saved = applyUpdates(log, db, {&photos}, who);
    ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
    // Stretch stays False because the update sets only the changed column and finds the row by its
    // keys.
    EXPECT_EQ(photographs(), QStringList{QStringLiteral("1001/1/new/False")});
    // The audit line shows Stretch as read, True to True, not the value now in the table.
    EXPECT_EQ(auditRecords(),
              QStringList{QStringLiteral("RM,") + lineStart + QStringLiteral("StaffNo,1001,1001,IKey,1,1,ADescription,old,new,Stretch,True,True")});

    // A modification that changes nothing runs no statement and leaves no
    // line, also when the row has gone meanwhile.
    ASSERT_TRUE(otherWorkstation.execute(SqlQuery(QStringLiteral("delete from images where IKey = ?"), {1})).ok());
    // With nothing changed no statement runs, so the missing row causes no failure and the record
    // count stays at one.
    RowChange unchanged = photoInsert(QStringLiteral("1001"), 1, QStringLiteral("new"));
    unchanged.kind = ChangeKind::Modify;
    for (FieldChange &field : unchanged.fields)
        field.oldValue = field.newValue;
    photos.changes = {unchanged};
    EXPECT_TRUE(applyUpdates(log, db, {&photos}, who).ok());
    EXPECT_EQ(auditRecords().size(), 1);
}

TEST_P(LoggedSaveTest, FailedTransactionRollsBackAndLeavesTheAuditFileAndPendingListEmpty)
{
    photos.changes.push_back(photoInsert(QStringLiteral("1001"), 1, QStringLiteral("first")));
    ASSERT_TRUE(applyUpdates(log, db, {&photos}, who).ok());
    // These bytes hold the one record written by the first save, and a failed save must leave them
    // unchanged.
    const QByteArray before = fileBytes(auditPath);

    CachedDataSet signatures{QStringLiteral("dmEmpdts"), QStringLiteral("qrySig"), true, {}};
    photos.changes.push_back(photoInsert(QStringLiteral("1002"), 2, QStringLiteral("rolled back")));
    // This repeats the key of the committed row, so its insert fails. That also rolls back the
    // 1002 insert made earlier in the same transaction.
    photos.changes.push_back(photoInsert(QStringLiteral("1001"), 1, QStringLiteral("same key again")));
    RowChange signature = photoInsert(QStringLiteral("1003"), 3, QStringLiteral("after the failure"));
    signature.table = QStringLiteral("tempsig");
    // tempsig has lCurrent where images has Stretch.
    signature.fields[4].name = QStringLiteral("lCurrent");
    signatures.changes.push_back(signature);

    // photos comes first, so the failure happens before any signature change is applied.
    const Status failed = applyUpdates(log, db, {&photos, &signatures}, who);
    EXPECT_FALSE(failed.ok());
    EXPECT_FALSE(failed.error().isEmpty());
    EXPECT_EQ(fileBytes(auditPath), before);
    EXPECT_TRUE(log.pendingLines().isEmpty());
    EXPECT_EQ(photographs(), QStringList{QStringLiteral("1001/1/first/True")});
    EXPECT_TRUE(photos.changes.empty());      // the data set that failed is cancelled
    EXPECT_EQ(signatures.changes.size(), 1u); // the others keep their changes
}

TEST_P(LoggedSaveTest, ModifyingARowThatIsGoneFailsAndRollsBack)
{
    photos.changes.push_back(photoInsert(QStringLiteral("1001"), 1, QStringLiteral("new")));
    // Row 9999 was never inserted. The differing old description makes this a real change, so an
    // update runs and matches no row.
    RowChange modify = photoInsert(QStringLiteral("9999"), 9, QStringLiteral("changed"));
    modify.kind = ChangeKind::Modify;
    for (FieldChange &field : modify.fields)
        field.oldValue = field.newValue;
    modify.fields[3].oldValue = QStringLiteral("as read");
    photos.changes.push_back(modify);

    const Status failed = applyUpdates(log, db, {&photos}, who);
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().contains(QStringLiteral("not found"))) << failed.error().toStdString();
    // The 1001 insert earlier in the same transaction is rolled back with it.
    EXPECT_EQ(photographs(), QStringList());
    // No record is written, so the audit file is never created.
    EXPECT_FALSE(QFile::exists(auditPath));
}

TEST_P(LoggedSaveTest, LockedAuditFileReportsAfterTheWaitAndTheCommittedChangeStays)
{
    // The lock is held from outside the log, so appending to the audit file cannot succeed until
    // it is released.
    HeldLock other(auditPath);
    ASSERT_TRUE(other.locked());
    photos.changes.push_back(photoInsert(QStringLiteral("1001"), 1, QStringLiteral("kept")));
    const Status saved = applyUpdates(log, db, {&photos}, who);
    // The database commit stands, but the save reports failure and the unwritten record is kept
    // pending.
    ASSERT_FALSE(saved.ok());
    EXPECT_TRUE(saved.error().startsWith(QStringLiteral("The change was saved, but its audit record could not be written")))
        << saved.error().toStdString();
    EXPECT_EQ(photographs(), QStringList{QStringLiteral("1001/1/kept/True")});
    EXPECT_EQ(fileBytes(auditPath), QByteArray());
    ASSERT_EQ(log.pendingLines().size(), 1);

    // A later save that fails drops only its own lines: the committed
    // change's line is still to be written.
    photos.changes.push_back(photoInsert(QStringLiteral("1001"), 1, QStringLiteral("duplicate")));
    EXPECT_FALSE(applyUpdates(log, db, {&photos}, who).ok());
    ASSERT_EQ(log.pendingLines().size(), 1);

    // Once the lock is released, writePendingLines appends the held record.
    other.release();
    ASSERT_TRUE(log.writePendingLines().ok());
    EXPECT_EQ(auditRecords(), QStringList{QStringLiteral("RI,") + lineStart + QStringLiteral("StaffNo,1001,IKey,1,ADescription,kept,Stretch,True")});
}

// Each available back end gets its own instance, named by backendName.
INSTANTIATE_TEST_SUITE_P(Backends, LoggedSaveTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

} // namespace
