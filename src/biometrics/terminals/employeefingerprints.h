#pragma once
// The card-holders' fingerprint records kept by the terminals' fingerprint
// server (controller database): biometric identifier, Wiegand card number,
// the ten fingers and the administrator flag, with each card-holder's
// access card, PIN and access on every online terminal. The "Employee
// Fingerprints" window shows them and sets identifiers; the site code rules
// for the cards written from there live here too.

#include "frame/settings.h"
#include "platform/db/database.h"
#include "platform/result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace qorid {
class AppContext;
}

namespace qorid::terminals {

inline constexpr int kFingerCount = 10;

struct TerminalColumn {
    int clockId = 0;
    QString name;
};

struct EmployeeFingerprintRow {
    QString staffNo;
    QString bioId;
    QString standardId; // EMP_NUM of the card-holder's card
    QString wiegandId;  // aCardNum
    QString forename;
    QString surname;
    QString pin;
    std::array<QString, kFingerCount> fingers;
    bool admin = false;
    std::vector<QString> access; // one per terminal column, "No Access" when none

    int fingerCount() const;
};

struct EmployeeFingerprintGrid {
    std::vector<TerminalColumn> terminals;
    std::vector<EmployeeFingerprintRow> rows;
    // The row of each staff number (the first, should one be listed twice).
    std::unordered_map<QString, std::size_t> rowOfStaffNo;
};

inline const QString kNoAccess = QStringLiteral("No Access");

// Steps every few hundred card-holders with "staff number forename
// surname"; false stops the loading.
using LoadProgress = std::function<bool(int index, int total, const QString &caption)>;

// Loads one row per card-holder of `cardHolders` (a query on the card-holder
// database returning StaffNo, Forenames and Surname among its columns), in
// its order, and one column per online terminal.
Result<EmployeeFingerprintGrid> loadEmployeeFingerprints(const Database &cardHolderDb, const Database &controller, const SqlQuery &cardHolders,
                                                         const LoadProgress &progress = {});

// Every card-holder, as "Show All" and the change report's "Show all employees" list them.
SqlQuery allCardHoldersQuery();

// --- biometric identifiers ---

inline const QString kInvalidIdMessage = QStringLiteral("Invalid ID Num");
inline const QString kIdRangeMessage = QStringLiteral("Invalid ID Num, must be a number in the range 0 - 99999");
inline const QString kIdInUseMessage = QStringLiteral("Number is already in use.");

// The identifier typed, left-padded to five digits; the operator's message
// when it is not acceptable.
Result<QString> checkedBioId(const QString &typed);

// Stores `bioId` (already checked) for `staffNo`, unless another card-holder
// of the grid or of FINGERPRINT has it (kIdInUseMessage), also one who got it
// from another workstation at the same moment. A card-holder without a
// FINGERPRINT row gets one, so the identifier is not lost. `afterCheck` runs
// between the check and the write (tests: another workstation acting then).
Status storeBioId(const Database &controller, const EmployeeFingerprintGrid &grid, const QString &staffNo, const QString &bioId,
                  const std::function<void()> &afterCheck = {});
// The same for the logged-in user ("Set Bio ID"), whose role must allow
// managing biometric units.
Status storeBioId(AppContext &context, const EmployeeFingerprintGrid &grid, const QString &staffNo, const QString &bioId);

// --- site code ---

inline const QString kSiteCodeCaption = QStringLiteral("Site Code");
inline const QString kOpeningSiteCodePrompt = QStringLiteral("Please enter a 4 digit Site Code in the range 0 to 255");
inline const QString kWriteSiteCodePrompt = QStringLiteral("Please enter a 4 digit Site Code.");
inline const QString kSiteCodeRangeMessage = QStringLiteral("Site code out of range, needs to be in range 0 - 255.");
inline const QString kSiteCodeLengthMessage = QStringLiteral("Site Code needs to be 4 digits");

// The conversion error of a code that is not a whole number.
QString siteCodeConversionError(const QString &code);

// On opening: whether the stored code must be asked for (empty, or worth
// 256 or more without being four characters long). A stored code that is
// not a number is an error.
Result<bool> storedSiteCodeNeedsPrompt(const QString &stored);
// Whether a code typed at the opening prompt ends the prompt: four
// characters worth less than 256.
bool isAcceptedOpeningSiteCode(const QString &typed);
// "Write Card": the operator's message for a typed code, nothing when it is
// acceptable.
std::optional<QString> writeSiteCodeProblem(const QString &typed);

// --- the change report ---

struct FingerprintChange {
    QString staffNo;
    QString bioId;
    QString standardId;
    QString forename;
    QString surname;
    QString type;
    QDateTime changed;
};

// The period "All Update between" covers: from the start day at 00:00 to
// the end day at 23:59:59 (the end day is included).
struct ReportPeriod {
    QDate start;
    QDate end;
};

// The changes of the card-holders of `cardHolders`, newest first, in the
// period when one is given.
Result<std::vector<FingerprintChange>> loadFingerprintChanges(const Database &cardHolderDb, const Database &controller, const SqlQuery &cardHolders,
                                                              std::optional<ReportPeriod> period);

// "Date" of the report: "hh:nn dd/mm/yyyy".
QString changeDateText(const QDateTime &changed);

} // namespace qorid::terminals
