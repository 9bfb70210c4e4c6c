#pragma once
// Small services many windows share: number counters for keys and staff
// numbers, the administrator test, the current security code, PINs and a
// few text functions.

#include "frame/login.h"
#include "frame/notifier.h"
#include "frame/settings.h"
#include "frame/sitedatabases.h"

#include <QString>

#include <functional>

namespace qorid {

class RecordServices {
public:
    RecordServices(SiteDatabases &global, Notifier &notifier, const LoggedInUser &user);

    // The next value of a SYSNO counter ("iUnique", "StaffNo"), unique across
    // workstations taking numbers at the same moment. A write conflict with
    // another workstation is shown to the operator and the counter is read
    // afresh; after a bounded number of conflicts the last error is returned.
    // Any other failure is returned at once, not shown (the caller shows it).
    Result<qint64> nextNumber(const QString &counter);
    // `count` consecutive values of the counter in one step, for rows
    // written together; the first is returned.
    Result<qint64> nextNumbers(const QString &counter, int count);
    // A new staff number when the site generates them (else empty text):
    // the next number of the counter not yet known to the HR link table,
    // padded with zeros to StaffNoPadding.
    Result<QString> generateStaffNumber(const QString &counter);

    // From the users table, for the logged-in user; a directory user's from
    // its log-in (administrator when its role may manage users, no security
    // code).
    Result<bool> isAdministrator() const;
    Result<QString> currentSecurityCode() const;

    int maxAttempts() const { return m_maxAttempts; }
    void setMaxAttempts(int attempts) { m_maxAttempts = attempts; }

private:
    SiteDatabases &m_global;
    Notifier &m_notifier;
    const LoggedInUser &m_user;
    int m_maxAttempts = 200;
};

// Runs inside a numbering transaction once the number is chosen and before it
// is stored: the moment another workstation may store the same number.
using AfterNumberChosen = std::function<void(qint64 number)>;

// Stores a number that must be unique but is worked out from the stored rows
// (the highest present + 1, the first free one). `choose` and `store` run in
// one transaction on `db`; a unique index on the number turns a concurrent
// duplicate into a failure of `store`. When another workstation stored the
// same number first (a duplicate key, or a write conflict), the transaction
// runs again and the number is chosen afresh, up to `maxAttempts` times.
// Any other failure is returned at once.
Result<qint64> storeFreshNumber(const Database &db, const std::function<Result<qint64>()> &choose, const std::function<Status(qint64)> &store,
                                const AfterNumberChosen &afterChosen = {}, int maxAttempts = 50);

// Runs `checkAndWrite` (a check that a value such as an identifier is free,
// then its write) in one transaction on `db`. A write conflict with another
// workstation runs it again, so that the check sees what the other stored; a
// duplicate key (a unique index refusing a value another workstation stored
// after the check) fails with `inUseMessage`.
Status storeCheckedValue(const Database &db, const std::function<Status()> &checkAndWrite, const QString &inUseMessage, int maxAttempts = 20);

// Four digits from a proper random source, 0000 to 9998.
QString randomPin();
// The decimal digits of `text`, in order, left-padded with "0" to `length`.
QString digitsOnly(const QString &text, int length);
// `text` left-padded with "0" to `length`; a longer text is kept whole.
QString padWithZeros(const QString &text, int length);

} // namespace qorid
