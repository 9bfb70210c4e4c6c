#pragma once
// What kind of file system holds a folder, as far as SQLite's journal cares.
//
// A database in WAL mode keeps its readers' and writers' positions in a
// memory-mapped "-shm" file, which only works when every process using the
// database runs on one machine. Folders shared over the network (NFS, SMB,
// 9p, sshfs, cluster file systems) get the rollback journal, which relies on
// file locks alone.

#include <QString>

#include <optional>

namespace qorid {

enum class SqliteJournal {
    Wal,      // "pragma journal_mode=WAL": readers keep reading while one writes
    Rollback, // "pragma journal_mode=DELETE": safe where several machines share the file
};

// The file-system type statfs reports for `path` (its f_type, the kernel's
// magic number); nullopt when the path cannot be examined.
std::optional<quint32> fileSystemType(const QString &path);

// True for file systems whose files other machines may open at the same time:
// network file systems, FUSE (sshfs and the like) and cluster file systems.
bool isSharedFileSystem(quint32 type);

// The journal for a database on a file system of `type`. A file system that
// cannot be identified gets the rollback journal, which works everywhere.
SqliteJournal sqliteJournalFor(std::optional<quint32> type);

} // namespace qorid
