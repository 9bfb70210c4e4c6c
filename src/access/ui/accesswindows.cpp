/*
 * Opens the access windows the main window offers: Restricted Users as a plain modal dialog, and
 * Employee Access Control behind the access-configuration right, followed by a compilation with
 * progress.
 */
#include "access/ui/accesswindows.h"

#include "access/accesscompiler.h"
#include "access/ui/compilewithprogress.h"
#include "access/ui/employeeaccesswindow.h"
#include "access/ui/restrictedusersdialog.h"
#include "frame/appcontext.h"
#include "frame/userrights.h"

namespace qorid {

void openRestrictedUsers(AppContext &context, QWidget *parent)
{
    RestrictedUsersDialog dialog(context, parent);
    dialog.exec();
}

void openEmployeeAccess(AppContext &context, const SqlQuery &cardHolderSet, QWidget *parent)
{
    // When the right is refused, the error is reported and neither the window nor the compilation
    // runs.
    if (Status allowed = mayConfigureAccess(context); !allowed) {
        context.notifier().reportError(allowed.error());
        return;
    }
    {
        EmployeeAccessWindow window(context, cardHolderSet, parent);
        window.exec();
    }
    AccessCompiler compiler(context);
    compileWithProgress(compiler, context.messages(), context.notifier(), parent);
}

} // namespace qorid
