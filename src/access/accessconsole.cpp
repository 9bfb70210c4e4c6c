/*
 * Carries out the access console's work apart from its window: the Update-due flag, the console
 * tree, controller states and reports behind the console's rights check, and the emptying of
 * leavers' templates. AccessConsole builds its rights, floor plans and reports from the context's
 * connections and settings. open() makes sure the floor-plan folder exists and then clears the
 * leavers' templates, stopping at the first failure. clearLeaversTemplates saves the changed card
 * rows in one call, then recompiles only those cards on a compiler built on a connection alone, so
 * no user's right is checked.
 */
#include "access/accessconsole.h"

#include "access/accesscompiler.h"
#include "access/accesssave.h"
#include "access/standingqueries.h"
#include "frame/appcontext.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace qorid {

void UpdateTrigger::runIfDue(const std::function<bool()> &compile)
{
    // A compile that returns false leaves the flag set, so the next trigger tries again; when not
    // due, `compile` is never called.
    if (m_due)
        compiled(compile());
}

void UpdateTrigger::compiled(bool completed)
{
    if (completed)
        m_due = false;
}

// m_floorPlans is built from m_rights, and members are initialised in declaration order, so
// m_rights must stay declared before m_floorPlans.
AccessConsole::AccessConsole(AppContext &context)
    : m_context(context), m_rights(context.settings(), context.user()),
      m_floorPlans(context.settings(), context.global().connection(ConnectionId::GlobalProd), m_rights),
      m_reports(context.global().connection(ConnectionId::GlobalProd), context.global().connection(ConnectionId::EmployeeID),
                context.global().connection(ConnectionId::GlobalIDHR), context.settings().globalFile(QStringLiteral("global.ini")))
{
}

Status AccessConsole::open(const QDate &today)
{
    // The folder comes first: if it fails, no leaver's card is touched.
    if (Status folder = m_floorPlans.ensureFolder(); !folder)
        return folder;
    const auto cleared = clearLeaversTemplates(m_context, today);
    // The number of cleared cards is dropped here; only a failure stops the opening.
    if (!cleared)
        return makeError(cleared.error());
    return Status::success();
}

Result<std::vector<ConsoleNode>> AccessConsole::tree() const
{
    return buildConsoleTree(m_context.global().connection(ConnectionId::GlobalProd), m_rights);
}

Result<std::map<int, ControllerState>> AccessConsole::controllerStates() const
{
    return readControllerStates(m_context.global().connection(ConnectionId::GlobalProd));
}

Result<ReportTable> AccessConsole::runReport(ConsoleFunction function, const ConsoleNodeRecord &scope, int maxRows, const QDate &date,
                                             ProgressSink &progress) const
{
    // The check comes before any query, so a refused function reads nothing and returns the
    // check's error.
    if (Status allowed = m_rights.allows(function, scope); !allowed)
        return makeError(allowed.error());
    switch (function) {
    // Both cases use one query; the last argument is true only for FailedAttempts.
    case ConsoleFunction::RecentAccesses: return m_reports.recentAccesses(scope, maxRows, false);
    case ConsoleFunction::FailedAttempts: return m_reports.recentAccesses(scope, maxRows, true);
    case ConsoleFunction::PeopleWithAccess: return m_reports.peopleWithAccess(scope);
    case ConsoleFunction::CurrentLocations: return m_reports.currentLocations(progress);
    case ConsoleFunction::ActiveAccess: return m_reports.activeAccess(progress);
    case ConsoleFunction::ActiveNoRecentAccess: return m_reports.activeWithoutRecentAccess(date, progress);
    case ConsoleFunction::ClockingsNoAccessFirst: return m_reports.clockingsWithoutAccessFirst(date, progress);
    case ConsoleFunction::FullAccessBreakdown: return m_reports.fullAccessBreakdown(progress);
    // Any function without a report falls through to the error below.
    default: break;
    }
    return makeError(QStringLiteral("This node runs no report"));
}

Result<int> clearLeaversTemplates(AppContext &context, const QDate &today)
{
    const Database &cardHolders = context.global().connection(ConnectionId::EmployeeID);
    const Database &prod = controllerDatabase(context);
    // Leaving dates are compared with midnight at the start of `today`, so only dates earlier than
    // today qualify.
    auto leavers =
        cardHolders.query(SqlQuery(QStringLiteral("select staffno, dateofleaving from master where dateofleaving < ? and not dateofleaving is null"),
                                   {QDateTime(today, QTime(0, 0))}));
    if (!leavers)
        return makeError(leavers.error());
    QStringList staffNumbers;
    while (leavers->next()) {
        // A row whose date of leaving does not give a valid date-time is skipped.
        if (leavers->value(1).toDateTime().isValid())
            staffNumbers << leavers->value(0).toString();
    }
    std::vector<RowChange> changes;
    QStringList emptiedCards;
    for (const QString &staffNo : staffNumbers) {
        auto card = prod.query(SqlQuery(QStringLiteral("select * from CONTROLLER_EMP_INFO where STAFFNO = ? order by EMP_NUM"), {staffNo}));
        if (!card)
            return makeError(card.error());
        // Only the first card in EMP_NUM order is looked at; a staff number with no card is
        // skipped.
        if (!card->next())
            continue;
        const QSqlRecord row = card->record();
        // Only a card with a non-empty template is changed, so opening again finds nothing and
        // returns 0.
        if (!row.value(QStringLiteral("AACCGROUP")).toString().isEmpty()) {
            changes.push_back(modifyRow(cardsQuery(), row, {{QStringLiteral("AACCGROUP"), QString()}}));
            emptiedCards << row.value(QStringLiteral("EMP_NUM")).toString();
        }
    }
    // With nothing to change, nothing is saved or compiled.
    if (changes.empty())
        return 0;
    // The count is taken before `changes` is moved into the save.
    const int count = int(changes.size());
    if (Status saved = saveAccessChanges(context, cardsQuery(), std::move(changes)); !saved)
        return makeError(saved.error());
    // The leavers' cards lose their rights at once, not only at the Update.
    // Part of removing the leavers: their cards lose access whatever the
    // role's right to configure access.
    AccessCompiler compiler(prod);
    SilentProgress progress;
    // A failed compilation does not fail the call: the saved templates stand, the operator is
    // told, and the count is still returned.
    if (const CompileOutcome outcome = compiler.compileCards(emptiedCards, progress); !outcome.done())
        context.notifier().inform(cardsNotCompiledMessage(outcome.error));
    return count;
}

} // namespace qorid
