#pragma once
// A new visitor card-holder database of the site's back end, registered in
// the database list as "Visitor" (what "New Visitors Database" makes). The
// program does not switch to it.

#include "frame/settings.h"
#include "platform/result.h"

namespace qorid {

class AppContext;

// `location` in the settings' form: a folder for local tables, "server -
// path" (or a path for the embedded engine) for Firebird. The name must be
// new to the list; an existing database at the location is refused.
Status createVisitorDatabase(const Settings &settings, const QString &name, const QString &location);
// The same for the logged-in user, whose role must allow site maintenance.
Status createVisitorDatabase(AppContext &context, const QString &name, const QString &location);

} // namespace qorid
