#pragma once
// The HR link table T_HRLNK of the system database keeps each card-holder's
// staff number and name for the access reports. Whatever writes master rows
// keeps it in step through these.

#include "platform/db/database.h"

#include <vector>

namespace qorid {

struct HrLink {
    QString staffNumber;
    QString forenames;
    QString surname;
};

// Adds or updates the link row of a card-holder.
Status linkCardHolder(const Database &system, const QString &staffNumber, const QString &forenames, const QString &surname);
// Removes the link row of a card-holder that is no longer in master.
Status unlinkCardHolder(const Database &system, const QString &staffNumber);
// The same for many card-holders, in one transaction.
Status linkCardHolders(const Database &system, const std::vector<HrLink> &links);
Status unlinkCardHolders(const Database &system, const QStringList &staffNumbers);

} // namespace qorid
