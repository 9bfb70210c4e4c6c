/*
 * Keeps T_HRLNK in step with master, with one row per staff number. The batch functions run their
 * rows inside one transaction through Database::inTransaction, stop at the first row that fails
 * and hand back its status.
 */
#include "cardholders/hrlink.h"

namespace qorid {

namespace {

// Inside a transaction the caller runs.
Status writeLink(const Database &system, const HrLink &link)
{
    // Update first, and insert only when no row matched, so an existing staff number keeps a
    // single row instead of gaining a duplicate.
    auto updated = system.query(SqlQuery(QStringLiteral("update T_HRLNK set AFORENAMES = ?, ASURNAME = ? where STAFFNO = ?"),
                                         {link.forenames, link.surname, link.staffNumber}));
    if (!updated)
        return makeError(updated.error());
    if (updated->numRowsAffected() > 0)
        return Status::success();
    return system.execute(SqlQuery(QStringLiteral("insert into T_HRLNK (STAFFNO, AFORENAMES, ASURNAME) values (?, ?, ?)"),
                                   {link.staffNumber, link.forenames, link.surname}));
}

} // namespace

// A batch of one, so a single link also runs inside its own transaction.
Status linkCardHolder(const Database &system, const QString &staffNumber, const QString &forenames, const QString &surname)
{
    return linkCardHolders(system, {{staffNumber, forenames, surname}});
}

Status linkCardHolders(const Database &system, const std::vector<HrLink> &links)
{
    return system.inTransaction([&]() -> Status {
        for (const HrLink &link : links) {
            if (Status written = writeLink(system, link); !written)
                return written;
        }
        return Status::success();
    });
}

Status unlinkCardHolder(const Database &system, const QString &staffNumber)
{
    // A staff number with no row deletes nothing; the status returned is execute's own.
    return system.execute(SqlQuery(QStringLiteral("delete from T_HRLNK where STAFFNO = ?"), {staffNumber}));
}

Status unlinkCardHolders(const Database &system, const QStringList &staffNumbers)
{
    return system.inTransaction([&]() -> Status {
        for (const QString &staffNumber : staffNumbers) {
            // Each delete goes through the single-row version, inside the surrounding transaction.
            if (Status removed = unlinkCardHolder(system, staffNumber); !removed)
                return removed;
        }
        return Status::success();
    });
}

} // namespace qorid
