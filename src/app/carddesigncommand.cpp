/*
 * Runs the main window's card design. With no current template it tells the operator so and stops.
 * Otherwise it gives the template editor the issue-preferences dialog and the test print as
 * callbacks, opens the template with the current card-holder's record, and runs the editor
 * modally. When the template cannot be opened, the error is shown instead of the editor.
 */
#include "app/carddesigncommand.h"

#include "design/ui/templateeditor.h"
#include "frame/appcontext.h"
#include "printing/ui/cardprintwindows.h"
#include "printing/ui/issuepreferencesdialog.h"

namespace qorid {

void runCardDesign(AppContext &context, QWidget *parent, const QString &idName, const QSqlRecord &qrRecord)
{
    if (idName.isEmpty()) {
        context.notifier().inform(QStringLiteral("There is no current ID to design. Please select an ID first."));
        return;
    }
    TemplateEditorServices services;
    // The callbacks capture the context by reference; they run only inside editor.exec(), while
    // this call is still on the stack.
    services.issuePreferences = [&context](QWidget *owner, const QString &templateName) {
        IssuePreferencesDialog dialog(context.settings(), context.notifier(), templateName, QDate::currentDate(), owner);
        dialog.exec();
    };
    services.testPrint = [&context](const CardModel &canvas) { runTemplateTestPrint(context, canvas); };
    TemplateEditor editor(context, std::move(services), parent);
    if (const Status opened = editor.open(idName, qrRecord); !opened) {
        context.notifier().inform(opened.error());
        return;
    }
    editor.exec();
}

} // namespace qorid
