#pragma once
// The access windows the main window opens.

#include "platform/db/sqlquery.h"

class QWidget;

namespace qorid {

class AppContext;

// "Access Security": the "Restricted Users" dialog.
void openRestrictedUsers(AppContext &context, QWidget *parent);

// "Employee Access Control" over the main window's card-holder query; when
// it closes the compilation runs, so that the assignments reach the
// controllers at once (as the access console does after this editor).
void openEmployeeAccess(AppContext &context, const SqlQuery &cardHolderSet, QWidget *parent);

} // namespace qorid
