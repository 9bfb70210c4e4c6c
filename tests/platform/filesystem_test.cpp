// Which journal a local-table database gets on each kind of file system.

#include "platform/filesystem.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qorid;

namespace {

// One row per file system: a label used only in the failure trace, the type number handed to the
// functions under test, and the journal expected for that type.
struct FileSystemCase {
    const char *name;
    quint32 type;
    SqliteJournal journal;
};

// Local file systems expect Wal, while network, fuse and cluster ones expect Rollback.
const FileSystemCase kCases[] = {
    {"ext4", 0xEF53, SqliteJournal::Wal},           {"xfs", 0x58465342, SqliteJournal::Wal},
    {"btrfs", 0x9123683E, SqliteJournal::Wal},      {"tmpfs", 0x01021994, SqliteJournal::Wal},
    {"overlayfs", 0x794C7630, SqliteJournal::Wal},  {"zfs", 0x2FC12FC1, SqliteJournal::Wal},
    {"nfs", 0x6969, SqliteJournal::Rollback},       {"smbfs", 0x517B, SqliteJournal::Rollback},
    {"cifs", 0xFF534D42, SqliteJournal::Rollback},  {"smb2", 0xFE534D42, SqliteJournal::Rollback},
    {"9p", 0x01021997, SqliteJournal::Rollback},    {"fuse (sshfs)", 0x65735546, SqliteJournal::Rollback},
    {"ceph", 0x00C36400, SqliteJournal::Rollback},  {"afs", 0x5346414F, SqliteJournal::Rollback},
    {"coda", 0x73757245, SqliteJournal::Rollback},  {"gfs2", 0x01161970, SqliteJournal::Rollback},
    {"ocfs2", 0x7461636F, SqliteJournal::Rollback}, {"lustre", 0x0BD00BD0, SqliteJournal::Rollback},
};

TEST(SqliteJournal, NetworkAndClusterFileSystemsGetTheRollbackJournal)
{
    for (const FileSystemCase &entry : kCases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(sqliteJournalFor(entry.type), entry.journal);
        // isSharedFileSystem must agree with the journal choice, so each row checks both
        // functions: a type added here as Rollback must also be reported as shared.
        EXPECT_EQ(isSharedFileSystem(entry.type), entry.journal == SqliteJournal::Rollback);
    }
    // A folder whose file system cannot be told is not trusted with WAL.
    EXPECT_EQ(sqliteJournalFor(std::nullopt), SqliteJournal::Rollback);
}

TEST(SqliteJournal, ReadsTheTypeOfAnExistingFolderOnly)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A fresh temporary folder exists, so its type must be readable; a path below a missing folder
    // must give no value at all.
    EXPECT_TRUE(fileSystemType(folder.path()).has_value());
    EXPECT_FALSE(fileSystemType(folder.path() + QStringLiteral("/missing/below")).has_value());
}

} // namespace
