#pragma once
// A logged-in site for the access compilation tests, with builders for the
// access configuration and readers for the compiled tables.

#include "access/accesscompiler.h"
#include "frame/appcontext.h"
#include "support/loggedinsite.h"

#include <QStringList>
#include <QTime>

#include <functional>
#include <memory>
#include <ostream>

namespace qorid::test::compilation {

class AccessSite {
public:
    explicit AccessSite(TestBackend backend);

    bool ok() const { return m_site.ok(); }
    const QString &error() const { return m_site.error(); }
    TestBackend backend() const { return m_site.site.backend(); }
    AppContext &context() { return *m_site.context; }
    RecordingNotifier &notifier() { return m_site.notifier; }
    const Database &prod() const { return m_site.connection(ConnectionId::GlobalProd); }

    // Empties the access configuration and both compiled tables.
    void reset() const;

    // One rule line; a null start or end is stored as NULL.
    void addRuleLine(int rule, const QString &day, const QVariant &start, const QVariant &end, bool allDay = false, bool pinRequired = false) const;
    void addTimedRuleLine(int rule, const QString &day, QTime start, QTime end) const;
    void addAllDayRuleLine(int rule, const QString &day) const;
    void addMember(const QString &group, int unit, int side) const;
    void addEntry(const QString &templateName, const QString &type, const QString &typeName, int rule, int accessType,
                  const QVariant &portNumber) const;
    // A null template is stored as NULL.
    void addCard(const QString &cardNumber, const QString &staffNo, const QVariant &templateName) const;
    void execute(const QString &statement, const QVariantList &values = {}) const;

private:
    LoggedInSite m_site;
};

// The rows of CLKEMP and ACCCTL in IKEY order, one text per row with the
// columns joined by "|"; date-times as MM/dd/yyyy HH:mm:ss.
struct CompiledTables {
    QStringList clkEmp;
    QStringList accCtl;

    bool operator==(const CompiledTables &) const = default;
};
// For test failures: the rows themselves.
void PrintTo(const CompiledTables &tables, std::ostream *out);
CompiledTables readCompiledTables(const Database &database);
// Both tables read in one transaction, so that they come from one moment.
CompiledTables readCompiledTablesAtOnce(const Database &database);

// What the compilation must write, computed as the plain nested loop does:
// every card scans every row of both grids.
CompiledTables referenceCompilation(const Database &database);

// The rows without their IKEY, sorted, and the IKEY values of both tables
// sorted: what two runs share when their reading queries returned the rows
// in another order (the statements fix none).
struct RunContent {
    QStringList rows;
    QList<qint64> ikeys;

    bool operator==(const RunContent &) const = default;
};
RunContent runContent(const CompiledTables &tables);
// 2, 3, ... one per row of both tables: the IKEY values of one whole run.
QList<qint64> ikeysOfOneRun(const CompiledTables &tables);

// Another connection to the same database.
std::unique_ptr<Database> openSecondConnection(const Database &database, const QString &name);

// Calls `onStep` on the steps of the writing phase (after both tables were
// deleted in the compilation's transaction).
class WritingPhaseProgress final : public ProgressSink {
public:
    explicit WritingPhaseProgress(std::function<void()> onStep) : m_onStep(std::move(onStep)) {}

    void setCaption(const QString &) override {}
    void setLabel(const QString &label) override { m_writing = label == QLatin1String("Updating Time Units"); }
    void restart(qint64) override {}
    void step() override
    {
        if (m_writing)
            m_onStep();
    }

private:
    std::function<void()> m_onStep;
    bool m_writing = false;
};

} // namespace qorid::test::compilation
