#pragma once
// Windows offer nothing the logic would refuse: the commands that need a
// right the user's role lacks are hidden (the logic checks the right again
// whatever calls it).

#include "frame/userrights.h"

#include <QStringList>

class QWidget;

namespace qorid {

// Hides every widget of `window` named in `objectNames` when the logged-in
// user's role does not allow `right`.
void hideCommandsWithout(const AppContext &context, Right right, QWidget &window, const QStringList &objectNames);

} // namespace qorid
