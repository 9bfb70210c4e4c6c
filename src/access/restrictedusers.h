#pragma once
// Per-user unit restrictions ("Restricted Users"), kept in wsres.ini: for
// each installed reader side a section <ICLOCKID>R<READER_SIDE> with one key
// per user security code ("Y" may use, "N" may not), and for each user a
// section named by the security code whose Res is true when any side is
// refused. The access console hides refused sides from the user.

#include "platform/result.h"

#include <QString>

#include <vector>

namespace qorid {

class AppContext;

struct RestrictedSide {
    QString section; // "57R1"
    QString name;    // the side's display name
};

struct RestrictedUser {
    QString userCode;
    QString securityCode;
    std::vector<bool> allowed; // one per side
};

struct RestrictionTable {
    std::vector<RestrictedSide> sides;
    std::vector<RestrictedUser> users;
};

class RestrictedUsers {
public:
    explicit RestrictedUsers(AppContext &context) : m_context(context) {}

    // The users who are not administrators and the installed sides, with the
    // cells as wsres.ini has them (a missing value allows).
    Result<RestrictionTable> read() const;
    // Writes every cell and each user's Res; the file is replaced as a
    // whole, so a failure leaves it as it was.
    Status save(const RestrictionTable &table) const;

private:
    AppContext &m_context;
};

} // namespace qorid
