#pragma once
// The cards of card-holders whose record was changed by a batch (the HR
// feed): the leavers' cards lose their access template, then every card of
// the changed card-holders is recompiled at once, so that the controller
// service's next read already has the change.

#include "platform/result.h"

#include <QStringList>

namespace qorid {

class AppContext;

struct RecompiledCards {
    QStringList revoked;    // cards of leavers whose template was emptied
    QStringList recompiled; // every card recompiled
};

// The templates are emptied in one logged save; a failed recompilation is an
// error (the templates stay empty, and the next whole compilation brings
// the tables in step).
Result<RecompiledCards> recompileChangedCards(AppContext &context, const QStringList &changedStaffNumbers, const QStringList &leavers);

} // namespace qorid
