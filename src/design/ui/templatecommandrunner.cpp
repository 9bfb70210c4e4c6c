/*
 * Runs the template commands with Qt dialogs. Each call builds a fresh prompter, details editor
 * and TemplateCommands over the parent window, then calls one member on them. The details editor
 * opens "ID Details" with the signature group hidden.
 */
#include "design/ui/templatecommandrunner.h"

#include "design/ui/dialogprompter.h"
#include "design/ui/templatedetailsdialog.h"

#include <QScreen>
#include <QWidget>

#include <cmath>

namespace qorid {

bool DetailsDialogEditor::editDetails(TemplateRow &row)
{
    TemplateDetailsDialog dialog(m_context, row, m_parent);
    dialog.setGroupVisible(DetailsGroup::Signature, false);
    return dialog.exec() == QDialog::Accepted;
}

int screenPixelsPerInch(const QWidget *widget)
{
    const QScreen *screen = widget ? widget->screen() : nullptr;
    // Falls back to 96 when there is no widget or screen; otherwise rounds to the nearest whole
    // number, e.g. 96.5 becomes 97.
    return screen ? int(std::lround(screen->logicalDotsPerInch())) : 96;
}

template <typename Command>
TemplateCommandOutcome TemplateCommandRunner::run(Command command)
{
    DialogPrompter prompter(m_parent);
    DetailsDialogEditor editor(m_context, m_parent);
    TemplateCommands commands(m_context, m_context.notifier(), prompter, editor, m_host, screenPixelsPerInch(m_parent));
    return (commands.*command)();
}

TemplateCommandOutcome TemplateCommandRunner::newTemplate() { return run(&TemplateCommands::newTemplate); }
TemplateCommandOutcome TemplateCommandRunner::deleteTemplate() { return run(&TemplateCommands::deleteTemplate); }
TemplateCommandOutcome TemplateCommandRunner::restoreDefaults() { return run(&TemplateCommands::restoreDefaults); }

} // namespace qorid
