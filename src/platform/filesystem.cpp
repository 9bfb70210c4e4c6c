#include "platform/filesystem.h"

#include <QFile>

#include <sys/vfs.h>

#include <algorithm>
#include <array>

namespace qorid {

namespace {

// The kernel's magic numbers (linux/magic.h and the file systems' own
// headers) of the file systems a database must not use WAL on.
constexpr std::array<quint32, 16> kSharedFileSystems = {
    0x6969,     // NFS
    0x517B,     // SMB (smbfs)
    0xFF534D42, // CIFS
    0xFE534D42, // SMB2/SMB3 (the kernel's smb3 client)
    0x01021997, // 9p (v9fs)
    0x65735546, // FUSE: sshfs, rclone, s3fs, ...
    0x564C,     // NCP (NetWare)
    0x73757245, // Coda
    0x5346414F, // AFS
    0x6B414653, // kAFS
    0x00C36400, // Ceph
    0x0BD00BD0, // Lustre
    0x01161970, // GFS2
    0x7461636F, // OCFS2
    0x47504653, // GPFS
    0x19830326, // OrangeFS
};

} // namespace

std::optional<quint32> fileSystemType(const QString &path)
{
    struct statfs info = {};
    if (statfs(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    // f_type is a signed word; the magic numbers are 32-bit patterns.
    return static_cast<quint32>(static_cast<unsigned long>(info.f_type) & 0xFFFFFFFFu);
}

bool isSharedFileSystem(quint32 type) { return std::find(kSharedFileSystems.begin(), kSharedFileSystems.end(), type) != kSharedFileSystems.end(); }

SqliteJournal sqliteJournalFor(std::optional<quint32> type)
{
    if (!type || isSharedFileSystem(*type))
        return SqliteJournal::Rollback;
    return SqliteJournal::Wal;
}

} // namespace qorid
