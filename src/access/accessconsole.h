#pragma once
// What the access console does apart from its window: who may use what, the
// areas and reports, the leavers' templates emptied on opening, and the
// Update-due flag that decides when the compilation runs.

#include "access/accessreports.h"
#include "access/consoletree.h"
#include "access/floorplans.h"

#include <QDate>

#include <functional>

namespace qorid {

class AppContext;
struct CompileOutcome;

// The compilation trigger: due when the console opens and after an editor
// of the configuration was opened; a completed compilation clears it.
class UpdateTrigger {
public:
    bool due() const { return m_due; }
    void markDue() { m_due = true; }
    // Runs `compile` when due; the flag is cleared when it completes.
    void runIfDue(const std::function<bool()> &compile);
    // After a compilation that ran outside runIfDue (closing Employee Access).
    void compiled(bool completed);

private:
    bool m_due = true;
};

class AccessConsole {
public:
    explicit AccessConsole(AppContext &context);
    AccessConsole(const AccessConsole &) = delete;
    AccessConsole &operator=(const AccessConsole &) = delete;

    const ConsoleRights &rights() const { return m_rights; }
    const FloorPlans &floorPlans() const { return m_floorPlans; }
    const AccessReports &reports() const { return m_reports; }
    UpdateTrigger &update() { return m_update; }

    // Opening: the access folder, then the leavers' cards lose their templates.
    Status open(const QDate &today = QDate::currentDate());
    Result<std::vector<ConsoleNode>> tree() const;
    // Every controller's state, in one statement: what the tree and the map
    // are painted from each time the console looks again.
    Result<std::map<int, ControllerState>> controllerStates() const;

    // Any report by its function code, after the rights check; `date` is the
    // date of reports 16 and 17.
    Result<ReportTable> runReport(ConsoleFunction function, const ConsoleNodeRecord &scope, int maxRows, const QDate &date,
                                  ProgressSink &progress) const;

private:
    AppContext &m_context;
    ConsoleRights m_rights;
    FloorPlans m_floorPlans;
    AccessReports m_reports;
    UpdateTrigger m_update;
};

// Empties the template of the first card of every card-holder whose date of
// leaving is before `today`, in one logged save. Returns the cards changed.
Result<int> clearLeaversTemplates(AppContext &context, const QDate &today);

} // namespace qorid
