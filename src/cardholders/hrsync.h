#pragma once
// Keeping the card-holders in step with an HR export. Each run first
// computes a plan from the feed and master, without changing anything:
// card-holders to add, card-holders to update (only the fields that differ),
// and leavers (card-holders the HR side knew, in the last run's feed or
// linked in the HR link table, who are missing from this feed). The plan is
// then checked against the guard and applied in one audited transaction.
// The cards of changed card-holders are the caller's to recompile (the
// compilation lives in the access subsystem).

#include "cardholders/csvtable.h"
#include "frame/appcontext.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QVariant>

#include <vector>

namespace qorid {

// One feed column and the card-holder field (by its display caption) it feeds.
struct FeedMapping {
    QString column;
    QString caption;
};

enum class LeaverAction {
    Date,  // DateofLeaving set to the run's date, absClass "Leaver" where that class exists
    Class, // absClass "Leaver" only
    None   // reported, nothing changed
};

struct HrSyncOptions {
    std::vector<FeedMapping> mappings;
    QString keyColumn; // the staff number column of the feed
    LeaverAction leavers = LeaverAction::Date;
    double maxLeaversPercent = 5.0;
    QDate runDate = QDate::currentDate();
};

struct FieldDifference {
    QString caption;   // as the caption table names the field
    QString fieldName; // master's column
    QVariant before;   // null for a card-holder added
    QVariant after;
};

enum class ChangeAction {
    Add,
    Update,
    Leaver
};

struct PlannedChange {
    ChangeAction action = ChangeAction::Add;
    QString staffNumber;
    int row = 0; // the feed row; 0 for a leaver
    std::vector<FieldDifference> fields;
    QString forenames; // for the HR link table and the post name
    QString surname;
    QVariant storedPostName; // the post name master holds (an update's)
};

// The last applied run as kept in the global system directory: its feed's
// staff numbers (which makes a card-holder missing from the next feed a
// leaver) and its row count (a feed of fewer than half as many rows is
// refused).
struct LastFeed {
    bool known = false;
    int rows = 0;
    QSet<QString> staffNumbers;
};

struct HrSyncPlan {
    std::vector<PlannedChange> changes; // adds and updates in feed order, then leavers
    int feedRows = 0;
    int currentCardHolders = 0; // in master and not yet leavers
    int lastRunRows = 0;        // 0: no run known
    QStringList feedStaffNumbers;

    int count(ChangeAction action) const;
    bool isEmpty() const { return changes.empty(); }
};

// Why the plan is refused, or nothing when it may be applied.
std::optional<QString> guardRefusal(const HrSyncPlan &plan, double maxLeaversPercent);

// The line a change prints: "add", "update" with the captions of the fields
// that differ, or "leaver", then the staff number, tab-separated.
QString planLine(const PlannedChange &change);

// The feed state of the last applied run: "hrsync.keys" in the global
// system directory.
class HrFeedState {
public:
    explicit HrFeedState(const Settings &settings);
    Result<LastFeed> load() const;
    // Written through a temporary file and a rename.
    Status save(const QStringList &staffNumbers) const;

private:
    QString m_path;
};

struct AppliedSync {
    QStringList changedStaffNumbers; // updated and leavers: their cards are recompiled
    QStringList leaverStaffNumbers;  // whose cards lose their template (not with LeaverAction::None)
    QStringList notes;               // what went wrong after the commit
};

class HrSync {
public:
    // The audit lines of the run name this form and data set.
    static inline const QString kOwner = QStringLiteral("frmHRFeed");
    static inline const QString kDataSet = QStringLiteral("tblMaster");

    HrSync(AppContext &context, HrSyncOptions options);

    // Reads master and the HR link table and computes the plan; refuses a
    // feed whose mapping or values are wrong, naming the file, row and
    // column. Nothing is changed.
    Result<HrSyncPlan> plan(const CsvTable &feed, const LastFeed &last) const;
    // Applies the plan in one transaction through the audited save (one
    // audit line per card-holder), then keeps the HR link table in step.
    Result<AppliedSync> apply(const HrSyncPlan &plan) const;

private:
    AppContext &m_context;
    HrSyncOptions m_options;
};

} // namespace qorid
