#pragma once
// Fingerprints between the staff grid and the units: downloading everyone's
// record and access to units, enrolling selected people, collecting
// templates from a unit into the database, comparing a unit with the
// database, and backing up the templates a unit holds.
//
// Work on several units runs side by side, one connection per unit, on the
// user-interface thread: each unit's work is a coroutine that waits for its
// link without blocking, and the event loop runs until every unit is done,
// so the windows stay painted. A cancel request stops each unit between two
// people, so a unit never holds half a record; a unit that stops answering
// is reported once and its work ends there.

#include "biometrics/fpmanager/stafffingerprints.h"
#include "biometrics/fpmanager/staffgrid.h"
#include "biometrics/fpmanager/unitregistry.h"
#include "biometrics/fpmanager/unitwork.h"
#include "biometrics/fpunit/unittask.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace qorid::fpmanager {

// A unit offered by the unit choice: its name, carrying its address.
struct UnitChoice {
    int clockId = 0;
    QString name;
    QString address;
};

// The active units (online or master) in register order.
std::vector<UnitChoice> activeUnitChoices(const std::vector<FingerprintUnit> &units);

// What happened on one unit.
struct UnitOutcome {
    UnitChoice unit;
    QStringList problems; // as the operator was shown them, in order
    int templatesSaved = 0;
    bool ok() const { return problems.isEmpty(); }
};

enum class CollectScope {
    AllRows,
    SelectedRows
};

struct CollectOutcome {
    UnitOutcome unit;
    int rowsStored = 0; // rows whose changed templates were stored
};

// The comparison's two text boxes.
struct ComparisonReport {
    QStringList findings;
    QStringList problems;
};

class FingerprintTransfer {
public:
    FingerprintTransfer(UnitActivity &activity, StaffGrid &grid);
    ~FingerprintTransfer();

    // The keypad codes sent with each person; `fallback` for people without one.
    void setPins(QHash<QString, QString> pins, QString fallback);

    // Where the download finds the unit IDs people held before "Set ID
    // Number" gave them another, and forgets those it has deleted. Without
    // it the download leaves earlier IDs on the units.
    void useFormerUnitIds(const StaffFingerprints &records) { m_records = &records; }

    // "Send All Staff fingerprints": on each unit, everyone whose access
    // there is not "No Access" is added with their templates; people with "No
    // Access" whom the unit holds are removed, and so is every earlier unit ID
    // the unit holds (before anyone is added, as the ID may have been given
    // to someone else since). Sets "On Clock" from the staff list of the last
    // unit that could be read.
    std::vector<UnitOutcome> download(const std::vector<UnitChoice> &units, UnitProgress &progress);
    // "Send Selected Fingerprints": the selected people on each unit where
    // their access is not "No Access"; the selection is cleared afterwards.
    std::vector<UnitOutcome> enrolSelected(const std::vector<UnitChoice> &units, UnitProgress &progress);
    // "Get All/Selected Fingerprints": reads both templates of each row from
    // the unit; changed templates are stored (and written to backup files).
    CollectOutcome collect(const UnitChoice &unit, CollectScope scope, const StaffFingerprints &store, UnitProgress &progress);
    // "Compare": reads each row's templates from the unit and judges them
    // against the database and the person's access there; marks the cells.
    // Nothing when the unit could not be reached.
    std::optional<ComparisonReport> compare(const UnitChoice &unit, UnitProgress &progress);
    // The nightly backup: every template the unit holds, written to its
    // backup file; templatesSaved counts them.
    std::vector<UnitOutcome> backupFromUnits(const std::vector<UnitChoice> &units, UnitProgress &progress);

private:
    struct UnitJob;
    enum class AfterFailedAdd {
        SkipTemplates,
        SendTemplates
    };

    std::vector<std::unique_ptr<UnitJob>> makeJobs(const std::vector<UnitChoice> &units);
    void runJobs(std::vector<std::unique_ptr<UnitJob>> &jobs, const std::function<fpunit::UnitTask<void>(UnitJob &)> &work, UnitProgress &progress);
    std::vector<UnitOutcome> refusedOutcomes(const QString &refusal, const std::vector<UnitChoice> &units);
    static std::vector<UnitOutcome> outcomesOf(const std::vector<std::unique_ptr<UnitJob>> &jobs);

    fpunit::UnitTask<void> downloadTo(UnitJob &job);
    // False when the unit stopped answering (reported).
    fpunit::UnitTask<bool> deleteFormerIds(UnitJob &job);
    void readFormerIds(std::vector<std::unique_ptr<UnitJob>> &jobs);
    void forgetDeletedFormerIds(std::vector<std::unique_ptr<UnitJob>> &jobs);
    fpunit::UnitTask<void> enrolSelectedOn(UnitJob &job);
    fpunit::UnitTask<void> collectFrom(UnitJob &job, CollectScope scope, const StaffFingerprints &store, int &rowsStored);
    fpunit::UnitTask<void> compareWith(UnitJob &job, ComparisonReport &report, bool &reached);
    fpunit::UnitTask<void> backupFrom(UnitJob &job);

    fpunit::UnitTask<bool> addPerson(UnitJob &job, const StaffRow &row, const QString &access, AfterFailedAdd afterFailure);
    fpunit::UnitTask<bool> sendTemplates(UnitJob &job, const StaffRow &row);
    // Reads one template: the bytes when the unit sent one; sets *lost when
    // the unit stopped answering (reported) or the work was cancelled.
    fpunit::UnitTask<std::optional<QByteArray>> readTemplate(UnitJob &job, const QString &unitId, int finger, bool *lost);

    void judge(StaffRow &row, int finger, const QByteArray &onUnit, const QString &address, ComparisonReport &report) const;
    void report(UnitJob &job, const QString &text);
    // Whether the operator asked to stop (checked between people).
    bool stopRequested();
    void keepBackup(UnitJob &job, const QString &unitId, int finger, const QByteArray &bytes);
    QString pinOf(const StaffRow &row) const;

    UnitActivity &m_activity;
    StaffGrid &m_grid;
    const StaffFingerprints *m_records = nullptr;
    QHash<QString, QString> m_pins;
    QString m_defaultPin;
    UnitProgress *m_progress = nullptr;
    bool m_cancelled = false;
};

// The operator's caption for a person: ID + " - " + forename + " " + surname.
QString personCaption(const StaffRow &row);

} // namespace qorid::fpmanager
