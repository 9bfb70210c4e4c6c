/*
 * Runs the page commands. Each command makes its own PageDefinitionStore from the context, so
 * every run reads the database afresh. newPage opens the editor with only the paper types.
 * editPage and deletePage first list names through pageNames and let the operator pick one with
 * NameChoiceDialog, then load or remove that page. Store failures are reported through the
 * notifier after kPageUpdateProblem.
 */
#include "printing/ui/pagecommands.h"

#include "design/ui/namechoicedialog.h"
#include "design/ui/templatecommandrunner.h"
#include "frame/appcontext.h"
#include "frame/ui/formtranslator.h"
#include "printing/pagelayout.h"
#include "printing/ui/pageeditordialog.h"

#include <QStringList>

namespace qorid {

namespace {

// The one caption shared by the edit and delete name choices.
const QString kNameCaption = QStringLiteral("Select Name");

// The names of every page definition, or nothing after telling why not.
std::optional<QStringList> pageNames(AppContext &context, const PageDefinitionStore &store)
{
    const auto pages = store.pages();
    if (!pages) {
        context.notifier().inform(kPageUpdateProblem + QLatin1Char('\n') + pages.error());
        return std::nullopt;
    }
    // Stopping on an empty list means the name choice never opens with nothing in it.
    if (pages->empty()) {
        context.notifier().inform(QStringLiteral("There are no pages yet: make one with New Page."));
        return std::nullopt;
    }
    QStringList names;
    for (const PageDefinition &page : *pages)
        names << page.name;
    return names;
}

// The form is translated before exec. The dialog is modal and saves its page itself, so nothing is
// returned.
void runEditor(AppContext &context, PageEditor editor, QWidget *parent)
{
    PageEditorDialog dialog(context, std::move(editor), parent);
    translateForm(dialog, context, UntranslatedForm::Tell);
    dialog.exec();
}

} // namespace

// Only the reference and the parent pointer are kept; the context must outlive the commands.
PageCommands::PageCommands(AppContext &context, QWidget *parent) : m_context(context), m_parent(parent) {}

void PageCommands::newPage()
{
    PageDefinitionStore store(m_context);
    auto papers = store.paperTypes();
    if (!papers) {
        m_context.notifier().inform(kPageUpdateProblem + QLatin1Char('\n') + papers.error());
        return;
    }
    // Failing to read paper types ends the command before any dialog opens.
    runEditor(m_context, PageEditor(std::move(*papers), screenPixelsPerInch(m_parent)), m_parent);
}

void PageCommands::editPage()
{
    PageDefinitionStore store(m_context);
    const auto names = pageNames(m_context, store);
    if (!names)
        return;
    const auto chosen =
        NameChoiceDialog::choose(m_parent, kNameCaption, QStringLiteral("Please select a Page Type to edit"), *names, NameOrder::AsGiven, {});
    if (!chosen)
        return;
    // Both reads happen before either is checked, and a page error is reported in preference to a
    // paper error.
    const auto page = store.page(*chosen);
    auto papers = store.paperTypes();
    if (!page || !papers) {
        m_context.notifier().inform(kPageUpdateProblem + QLatin1Char('\n') + (!page ? page.error() : papers.error()));
        return;
    }
    // The read can succeed and still find no row when the chosen name has gone since the list was
    // read.
    if (!*page) {
        m_context.notifier().inform(QStringLiteral("The page \"%1\" no longer exists: another workstation has removed it.").arg(*chosen));
        return;
    }
    PageEditor editor(std::move(*papers), screenPixelsPerInch(m_parent));
    // A unit that is not known is told; the row is still shown so that the
    // operator can choose the unit it is really measured in.
    if (Status shown = editor.startEdit(**page); !shown)
        m_context.notifier().inform(shown.error());
    runEditor(m_context, std::move(editor), m_parent);
}

void PageCommands::deletePage()
{
    PageDefinitionStore store(m_context);
    const auto names = pageNames(m_context, store);
    if (!names)
        return;
    const auto chosen =
        NameChoiceDialog::choose(m_parent, kNameCaption, QStringLiteral("Please select an Page to Delete"), *names, NameOrder::AsGiven, {});
    // The confirmation comes only after a name was chosen, so cancelling the choice asks nothing.
    if (!chosen || !m_context.notifier().ask(QStringLiteral("Are you sure you wish to delete an Page?")))
        return;
    // A removal that succeeds is silent.
    if (Status removed = store.remove(*chosen); !removed)
        m_context.notifier().inform(kPageUpdateProblem + QLatin1Char('\n') + removed.error());
}

} // namespace qorid
