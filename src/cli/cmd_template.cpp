// Card templates: list them, copy one, delete one, restore the default set,
// pair one with the template printed on its back.
// The same commands as the main window's template menu, answered from the
// command line instead of dialogs.

#include "cli/cli.h"
#include "cli/opensite.h"
#include "design/templatebacks.h"
#include "design/templatecommands.h"
#include "design/templatestore.h"
#include "frame/connections.h"
#include "frame/userrights.h"

namespace qorid::cli {

namespace {

// Questions are answered Yes without a word; what the commands tell the
// operator is kept, and the first error becomes the command's one line.
class ScriptNotifier final : public Notifier {
public:
    void inform(const QString &text) override { told << text; }
    bool ask(const QString &) override { return true; }
    void reportError(const QString &text) override { errors << text; }

    QStringList told;
    QStringList errors;
};

// The name dialog answers with one name; the input box answers with the new
// name once (a second question means the name is in use) and then gives up.
class ScriptPrompter final : public Prompter {
public:
    ScriptPrompter(QString chosenName, QString newName) : m_chosen(std::move(chosenName)), m_newName(std::move(newName)) {}

    std::optional<QString> askText(const QString &, const QString &, const QString &) override
    {
        if (m_asked++ > 0)
            return std::nullopt;
        return m_newName;
    }
    std::optional<QString> chooseName(const QString &, const QStringList &) override { return m_chosen; }

private:
    QString m_chosen;
    QString m_newName;
    int m_asked = 0;
};

// The details of a copy are taken as they are.
class AcceptDetails final : public TemplateDetailsEditor {
public:
    bool editDetails(TemplateRow &) override { return true; }
};

// No main window: no current template, no card view.
class NoWindow final : public TemplateHost {
public:
    QString currentTemplate() const override { return {}; }
    void makeCurrent(const QString &) override {}
    void redrawCardView() override {}
    void selectTemplate() override {}
};

// The screen density a blank template would be sized at; copies keep their
// source's sizes, so it is never used by these commands.
constexpr int kNominalPixelsPerInch = 96;

using CommandMember = TemplateCommandOutcome (TemplateCommands::*)();

int runTemplateCommand(Session &session, OpenedSite &site, const QString &chosenName, const QString &newName, CommandMember member)
{
    ScriptNotifier notifier;
    ScriptPrompter prompter(chosenName, newName);
    AcceptDetails details;
    NoWindow window;
    TemplateCommands commands(*site.context, notifier, prompter, details, window, kNominalPixelsPerInch);
    const TemplateCommandOutcome outcome = (commands.*member)();
    if (outcome.kind == TemplateCommandOutcome::Kind::Failed)
        return session.fail(outcome.message);
    if (!notifier.errors.isEmpty())
        return session.fail(notifier.errors.front());
    if (outcome.kind == TemplateCommandOutcome::Kind::Ended)
        return session.fail(notifier.told.isEmpty() ? QStringLiteral("Nothing was changed") : notifier.told.front());
    return kExitOk;
}

Result<std::optional<QString>> locateTemplate(OpenedSite &site, const QString &name) { return TemplateStore(*site.context).locate(name); }

int templateList(Session &session, Arguments &args)
{
    const auto rest = args.finish();
    if (!rest || !rest->isEmpty())
        return kExitUsage;
    // Reading needs no log-in: only the system database is opened.
    const Settings settings = session.settings();
    Database system(connectionName(ConnectionId::GlobalIDHR));
    if (Status opened = system.open(buildConnectionSpec(ConnectionId::GlobalIDHR, settings)); !opened)
        return session.fail(opened.error());
    const auto names = readTemplateNames(system);
    if (!names)
        return session.fail(names.error());
    for (const QString &name : *names)
        session.out << name << '\n';
    session.out.flush();
    return kExitOk;
}

int templateCopy(Session &session, Arguments &args)
{
    const auto rest = args.finish();
    if (!rest || rest->size() != 2)
        return kExitUsage;
    const QString source = rest->at(0);
    const QString newName = rest->at(1);
    if (newName.isEmpty())
        return session.fail(QStringLiteral("The new template needs a name"));
    auto site = openSite(session);
    if (!site)
        return session.fail(site.error());
    const auto sourceFound = locateTemplate(site.value(), source);
    if (!sourceFound)
        return session.fail(sourceFound.error());
    if (!sourceFound->has_value())
        return session.fail(QStringLiteral("There is no template named \"%1\"").arg(source));
    const auto newFound = locateTemplate(site.value(), newName);
    if (!newFound)
        return session.fail(newFound.error());
    if (newFound->has_value())
        return session.fail(QStringLiteral("Name in use: there is already a template named \"%1\"").arg(**newFound));
    return runTemplateCommand(session, site.value(), source, newName, &TemplateCommands::newTemplate);
}

int templateDelete(Session &session, Arguments &args)
{
    const auto rest = args.finish();
    if (!rest || rest->size() != 1)
        return kExitUsage;
    const QString name = rest->front();
    auto site = openSite(session);
    if (!site)
        return session.fail(site.error());
    const auto found = locateTemplate(site.value(), name);
    if (!found)
        return session.fail(found.error());
    if (!found->has_value())
        return session.fail(QStringLiteral("There is no template named \"%1\"").arg(name));
    return runTemplateCommand(session, site.value(), name, QString(), &TemplateCommands::deleteTemplate);
}

int templateRestoreDefaults(Session &session, Arguments &args)
{
    const auto rest = args.finish();
    if (!rest || !rest->isEmpty())
        return kExitUsage;
    auto site = openSite(session);
    if (!site)
        return session.fail(site.error());
    return runTemplateCommand(session, site.value(), QString(), QString(), &TemplateCommands::restoreDefaults);
}

int templateSetBack(Session &session, Arguments &args)
{
    const bool none = args.flag(QStringLiteral("none"));
    const auto rest = args.finish();
    if (!rest || rest->size() != (none ? 1 : 2) || rest->front().isEmpty())
        return kExitUsage;
    const QString front = rest->front();
    auto site = openSite(session);
    if (!site)
        return session.fail(site.error());
    AppContext &context = *site->context;
    if (Status allowed = mayDesignTemplates(context); !allowed)
        return session.fail(allowed.error());
    TemplateStore store(context);
    const auto found = store.locate(front);
    if (!found)
        return session.fail(found.error());
    if (!found->has_value())
        return session.fail(QStringLiteral("There is no template named \"%1\"").arg(front));
    TemplateBacks backs(store.database());
    const Status changed = none ? backs.unpair(**found) : backs.pair(**found, rest->at(1));
    if (!changed)
        return session.fail(changed.error());
    return kExitOk;
}

} // namespace

void registerTemplateCommands(CommandRegistry &registry)
{
    const QString group = QStringLiteral("template");
    registry.add({{group, QStringLiteral("list")}, QString(), templateList});
    registry.add({{group, QStringLiteral("copy")}, QStringLiteral("SOURCE NEW"), templateCopy});
    registry.add({{group, QStringLiteral("delete")}, QStringLiteral("NAME"), templateDelete});
    registry.add({{group, QStringLiteral("restore-defaults")}, QString(), templateRestoreDefaults});
    registry.add({{group, QStringLiteral("set-back")}, QStringLiteral("FRONT (BACK | --none)"), templateSetBack});
}

} // namespace qorid::cli
