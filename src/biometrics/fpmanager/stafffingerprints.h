#pragma once
// The card-holders' fingerprint records: loading the staff grid from the
// card-holder list, fpAnviz (templates and unit IDs) and fpAnzSec (access per
// unit), and the changes the staff page stores.
//
// Templates are held in the grid as bytes and stored as text (templatetext.h).
// Nothing locks these tables against another workstation; each change is one
// transaction.

#include "biometrics/fpmanager/staffgrid.h"
#include "biometrics/fpmanager/unitregistry.h"
#include "frame/notifier.h"
#include "platform/db/database.h"
#include "platform/result.h"

#include <QDateTime>
#include <QHash>

#include <functional>
#include <optional>

namespace qorid {
class AppContext;
}

namespace qorid::fpmanager {

// Which card-holders the staff grid lists.
struct StaffFilter {
    // Only this classification (absClass, compared without case); empty for none.
    QString classification;
    // Only the card-holders this query lists (the main window's card-holder
    // query), when set.
    std::optional<SqlQuery> cardHolderQuery;
    // After "Show All": every card-holder, visitors included.
    bool everyone = false;
};

// The question before "Remove Fingerprints": whose templates and access go.
QString removeFingerprintsQuestion(const StaffRow &row);
// The question before "Set as Master ": the master unit gives every
// card-holder access.
QString masterUnitQuestion(const QString &unitName, int cardHolders);

class StaffFingerprints {
public:
    // For no logged-in user: the simulators and tests.
    StaffFingerprints(const Database &system, const Database &cardHolders, const Database &controller, Notifier &notifier);
    // For the logged-in user, whose role must allow managing biometric units
    // for the operator's edits (set ID, remove, restore).
    explicit StaffFingerprints(AppContext &context);

    // Rebuilds the grid: one row per listed card-holder who has not left,
    // with a unit ID for everyone (a missing fpAnviz row is created), then one
    // column per active unit with each person's access there ("No Access"
    // rows are created for people without one; on the master unit everyone
    // has "Access Only"). A card-holder whose record cannot be read is
    // reported with " on employee " and left out. A unit ID given here is
    // never one another workstation gives someone else at the same moment.
    // `afterRead` runs once the IDs in use are read, before any is written
    // (tests: another workstation acting then).
    Status load(StaffGrid &grid, const StaffFilter &filter, const std::vector<FingerprintUnit> &units,
                const QDateTime &now = QDateTime::currentDateTime(), const std::function<void()> &afterRead = {});

    // How many card-holders the staff page lists without a filter (everyone
    // but visitors and leavers): those the master unit gives access.
    Result<int> countListedCardHolders(const QDateTime &now = QDateTime::currentDateTime()) const;

    // The keypad code of every card-holder with one (CONTROLLER_EMP_INFO).
    Result<QHash<QString, QString>> pins() const;

    // "Set ID Number" on row `row`: the error text is the operator's message,
    // kIdInUseMessage also when another workstation gave the ID to someone
    // else at the same moment. `afterCheck` runs between the check that the
    // ID is free and its write (tests: another workstation acting then).
    Status setUnitId(StaffGrid &grid, std::size_t row, const QString &typed, const std::function<void()> &afterCheck = {}) const;
    // "Set ID Number" leaves the earlier ID on the units until the next
    // download: it is remembered for every unit (fpAnzFormerId) in the
    // transaction that changes the ID. The IDs remembered per unit number.
    Result<QHash<int, QStringList>> formerUnitIds() const;
    // The download has deleted these IDs from the unit (or found it without them).
    Status forgetFormerUnitIds(int clockId, const QStringList &unitIds) const;

    // "Remove Fingerprints": empties both templates and removes the
    // person's access rows on every unit; the row's unit cells then show
    // what the next load shows ("No Access", "Access Only" on the master).
    Status removeFingerprints(StaffGrid &grid, std::size_t row) const;
    // Templates read from a unit: stored in the fpAnviz row of the row's unit
    // ID (created when missing), and the person's access rows removed, as
    // new templates need their access granted afresh.
    Status storeCollectedTemplates(const StaffRow &row) const;
    // Templates restored from a file: stored in the fpAnviz row of the row's
    // unit ID (created when missing).
    Status storeRestoredTemplates(const StaffRow &row) const;
    // "Restore": the backup file's template put into the row of its unit ID
    // and stored. The error text is the operator's message.
    Status restoreFromFile(StaffGrid &grid, const QString &path) const;

private:
    Status storeTemplates(const StaffRow &row) const;
    // Within the ID change's transaction.
    Status rememberFormerUnitId(const QString &staffNumber, const QString &newUnitId) const;

    // The check at the entry of each edit; success for no user.
    Status mayEdit() const;

    AppContext *m_context = nullptr;
    const Database &m_system;
    const Database &m_cardHolders;
    const Database &m_controller;
    Notifier &m_notifier;
};

} // namespace qorid::fpmanager
