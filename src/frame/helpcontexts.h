#pragma once
// Help contexts of the forms: Thelp maps a form's name to the context its
// help button opens.

#include "platform/db/database.h"

namespace qorid {

// The context of the form named `formName` (compared ignoring case); 0 when
// Thelp has none.
Result<int> helpContextOf(const Database &system, const QString &formName);

} // namespace qorid
