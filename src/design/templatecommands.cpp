/*
 * Carries out the New, Delete and Restore Defaults template commands. It asks questions through
 * the notifier and prompter, edits details through the editor and tells the host which template to
 * show. Each command checks rights first, returns ended() when the user cancels and returns
 * failed() when a step errors; failed() shows the message once before returning it. Rows go
 * through TemplateStore, and pairings through TemplateBacks, so copied, deleted and restored
 * templates keep tidBack in step.
 */
#include "design/templatecommands.h"
#include "frame/userrights.h"

#include "design/templatebacks.h"
#include "design/templatetables.h"
#include "platform/pathutil.h"

#include <QFile>
#include <QFileInfo>

namespace qorid {

void setBlankTemplateValues(TemplateRow &row, int pixelsPerInch)
{
    // Sizes are whole pixels, cut rather than rounded.
    const int width = int(pixelsPerInch * kBlankWidthInches);
    const int height = int(pixelsPerInch * kBlankHeightInches);
    row.setInteger(tid::ILENGTH, width);
    row.setInteger(tid::IHEIGHT, height);
    row.setInteger(tid::IEMPTOP, 0);
    // A box pixelsPerInch square at the top right: with a width of 324 at 96 pixels per inch, its
    // left edge is at 228.
    row.setInteger(tid::IEMPLEFT, width - pixelsPerInch);
    row.setInteger(tid::IEMPWIDTH, pixelsPerInch);
    row.setInteger(tid::IEMPHEIGHT, pixelsPerInch);
    for (const QString &column : {tid::ILOGOTOP, tid::ILOGOLEFT, tid::ILOGOWIDTH, tid::ILOGOHEIGHT})
        row.setInteger(column, 0);
    row.setFlag(tid::ALOGOTRANSPARENT, true);
    row.setFlag(tid::LLOGOIMGOFF, false);
    row.setFlag(tid::ASIGTRANSPARENT, true);
    for (const QString &column : {tid::ASIGTOP, tid::ASIGLEFT, tid::ASIGWIDTH, tid::ASIGHEIGHT})
        row.setInteger(column, 0);
    row.setFlag(tid::ASIGVISIBLE, false);
    row.setText(tid::APLACEMENT, placementText(Placement::Stretch));
    row.setFlag(tid::ATRANSPARENT, true);
    row.setFlag(tid::LEMPIMGOFF, true);
}

TemplateCommands::TemplateCommands(AppContext &context, Notifier &notifier, Prompter &prompter, TemplateDetailsEditor &editor, TemplateHost &host,
                                   int pixelsPerInch)
    : m_context(context), m_notifier(notifier), m_prompter(prompter), m_editor(editor), m_host(host), m_pixelsPerInch(pixelsPerInch), m_store(context)
{
}

// Every failing path of the commands ends here, so the user is told once and the caller gets the
// same text.
TemplateCommandOutcome TemplateCommands::failed(const QString &message)
{
    m_notifier.inform(message);
    return {TemplateCommandOutcome::Kind::Failed, message};
}

// ---------------------------------------------------------------------------
// New

TemplateCommandOutcome TemplateCommands::newTemplate()
{
    if (Status allowed = mayDesignTemplates(m_context); !allowed)
        return failed(allowed.error());
    std::optional<QString> copySource;
    // Copying is optional. Cancelling the list, or choosing a name the store no longer finds, ends
    // the command without change.
    if (m_notifier.ask(kCopyQuestion)) {
        const auto names = m_store.templateNames();
        if (!names)
            return failed(kUpdateProblem + names.error());
        const std::optional<QString> chosen = m_prompter.chooseName(kSelectCopyPrompt, *names);
        if (!chosen)
            return ended();
        const auto found = m_store.locate(*chosen);
        if (!found)
            return failed(kUpdateProblem + found.error());
        if (!found->has_value())
            return ended();
        copySource = **found;
    }

    const auto name = askNewName();
    if (!name)
        return failed(kUpdateProblem + name.error());
    if (!name->has_value())
        return ended();
    return createTemplate(**name, copySource);
}

Result<std::optional<QString>> TemplateCommands::askNewName()
{
    std::optional<QString> name = m_prompter.askText(kNewNameCaption, kNewNamePrompt, QString());
    // Asks again while the name is taken. An empty answer or a cancel ends with nullopt, and a
    // store error ends with that error.
    while (name && !name->isEmpty()) {
        const auto inUse = m_store.locate(*name);
        if (!inUse)
            return makeError(inUse.error());
        if (!inUse->has_value())
            return name;
        name = m_prompter.askText(kNewNameCaption, kNameInUsePrompt, QString());
    }
    return std::optional<QString>();
}

TemplateCommandOutcome TemplateCommands::createTemplate(const QString &name, const std::optional<QString> &copySource)
{
    TemplateRow row;
    row.setText(tid::IDNAME, name);
    std::vector<TemplateElement> elements;
    if (copySource) {
        const auto source = m_store.templateRow(*copySource);
        if (!source)
            return failed(kUpdateProblem + source.error());
        row.copyColumnsFrom(*source);
        const auto sourceElements = m_store.elementsNamedLike(*copySource);
        if (!sourceElements)
            return failed(kUpdateProblem + sourceElements.error());
        for (TemplateElement element : *sourceElements) {
            // Each copied element gets a fresh key from the "iUnique" counter, so the copies share
            // no key with the source's elements.
            const auto key = m_context.records().nextNumber(QStringLiteral("iUnique"));
            if (!key)
                return failed(kUpdateProblem + key.error());
            element.key = *key;
            elements.push_back(std::move(element));
        }
    } else {
        setBlankTemplateValues(row, m_pixelsPerInch);
    }

    // Cancel discards the new row; the copied elements have not been written
    // yet, so nothing is left behind.
    if (!m_editor.editDetails(row))
        return ended();

    // The details dialog may have renamed the template: the elements follow
    // the name it is saved under, and that name must still be free.
    const QString savedName = row.idName();
    // A store error and a taken name both stop the command here, before anything is saved.
    const auto taken = m_store.locate(savedName);
    if (!taken)
        return failed(kUpdateProblem + taken.error());
    if (taken->has_value())
        return failed(kUpdateProblem + QStringLiteral("The name \"%1\" is already used by another ID").arg(savedName));
    for (TemplateElement &element : elements)
        element.idName = savedName;
    if (Status saved = m_store.save(row, elements); !saved)
        return failed(kUpdateProblem + saved.error());
    // A copy of a two-sided template prints the same back (the back itself
    // is shared, not copied).
    if (copySource) {
        // Runs after the save, because TemplateBacks::pair requires the copy to be a template
        // already.
        if (Status paired = copyBackPairing(*copySource, savedName); !paired)
            return failed(kUpdateProblem + paired.error());
    }

    // The new template becomes the one shown.
    m_host.makeCurrent(savedName);
    m_host.redrawCardView();
    return {};
}

Status TemplateCommands::copyBackPairing(const QString &source, const QString &copy)
{
    TemplateBacks backs(m_store.database());
    const auto pairing = backs.backOf(source);
    if (!pairing)
        return makeError(pairing.error());
    if (!pairing->has_value())
        return Status::success();
    // pair keeps only the copy's own earlier edge setting, which a new template lacks, so the
    // source's setting is written next.
    if (Status paired = backs.pair(copy, (*pairing)->back); !paired)
        return paired;
    return backs.setShortEdge(copy, (*pairing)->shortEdge);
}

// ---------------------------------------------------------------------------
// Delete

TemplateCommandOutcome TemplateCommands::deleteTemplate()
{
    if (Status allowed = mayDesignTemplates(m_context); !allowed)
        return failed(allowed.error());
    // Read before deleting, so the host is asked to select another template only when the one
    // shown was the one removed.
    const QString remembered = m_host.currentTemplate();
    const auto names = m_store.templateNames();
    if (!names)
        return failed(names.error());
    const std::optional<QString> chosen = m_prompter.chooseName(kSelectDeletePrompt, *names);
    if (!chosen)
        return ended();
    if (!m_notifier.ask(kDeleteQuestion))
        return ended();
    const auto found = m_store.locate(*chosen);
    if (!found)
        return failed(found.error());
    // The chosen name may be gone by now; in that case the command ends quietly.
    if (!found->has_value())
        return ended();
    if (Status removed = m_store.remove(**found); !removed)
        return failed(removed.error());

    if (!remembered.isEmpty()) {
        const auto stillThere = m_store.locate(remembered);
        // A store error here leaves the selection as it is.
        if (stillThere && !stillThere->has_value())
            m_host.selectTemplate();
    }
    m_host.redrawCardView();
    return {};
}

// ---------------------------------------------------------------------------
// Restore Defaults

TemplateCommandOutcome TemplateCommands::restoreDefaults()
{
    // Checked with mayMaintainSite, unlike New and Delete, which use mayDesignTemplates.
    if (Status allowed = mayMaintainSite(m_context); !allowed)
        return failed(allowed.error());
    if (!m_notifier.ask(kRestoreQuestion))
        return ended();
    // A failed step has left the templates as they were; going on would put
    // the logo on an old template and redraw nothing new.
    if (const DefaultTemplateRun run = m_store.runDefaultTemplateRoutine(Rebuild::Yes); !run.ok())
        return failed(kUpdateProblem + QLatin1Char('\n') + run.failed.join(QLatin1Char('\n')));
    // Pairings whose templates survived stay; the others name nothing now.
    if (Status kept = TemplateBacks(m_store.database()).dropPairingsOfMissingTemplates(); !kept)
        m_notifier.reportError(kept.error());
    // Runs whether or not dropping orphan pairings succeeded; that failure was only reported.
    putDefaultLogo();

    const auto names = m_store.templateNames();
    // The first name in the store's list becomes current, or an empty name when the list is empty
    // or cannot be read.
    m_host.makeCurrent(names && !names->isEmpty() ? names->front() : QString());
    m_host.redrawCardView();
    return {};
}

// A site's own logo, left as logo.bmp in the global system directory, goes
// on the first template at the top-left corner.
void TemplateCommands::putDefaultLogo()
{
    // The file is looked for in the global system directory through resolveCaseInsensitive; if
    // there is no regular file there, no logo is added.
    const QString path = resolveCaseInsensitive(m_context.settings().globalSystemDirectory() + kDefaultLogoFile);
    if (!QFileInfo(path).isFile())
        return;
    auto templates = m_store.templates();
    // With no template (the "MSSQL" rebuild inserts none) there is no row to
    // put the logo on.
    if (!templates || templates->empty())
        return;
    // Only the first row of m_store.templates() is changed.
    TemplateRow &first = templates->front();
    first.setFlag(tid::LLOGOIMGOFF, true);
    first.setInteger(tid::ILOGOWIDTH, 85);
    first.setInteger(tid::ILOGOHEIGHT, 82);
    QFile file(path);
    // When the file cannot be opened, the user is told, and the row is still saved with the flag
    // and size set but no new image bytes.
    if (file.open(QIODevice::ReadOnly))
        first.setValue(tid::GLOGOIMAGE, file.readAll());
    else
        m_notifier.inform(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    // A save failure is reported; the restore itself has already succeeded by this point.
    if (Status saved = m_store.save(first); !saved)
        m_notifier.reportError(saved.error());
}

} // namespace qorid
