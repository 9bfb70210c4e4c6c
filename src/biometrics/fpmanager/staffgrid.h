#pragma once
// The staff grid of the fingerprint manager as plain data: one row per
// card-holder with the two templates and one access value per active unit.
// The window shows it; every staff operation reads and changes it.

#include <QByteArray>
#include <QSet>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace qorid::fpmanager {

// The access values of a card-holder on a unit.
inline const QString kNoAccess = QStringLiteral("No Access");
inline const QString kTimeAndAccess = QStringLiteral("Time & Access");
inline const QString kAccessOnly = QStringLiteral("Access Only");
inline const QString kTimeOnly = QStringLiteral("Time Only");
// Shown when a change of access awaits transfer (a pending fpAnzSecTemp row).
inline const QString kUpdating = QStringLiteral("Updating");

// "No Access" in any case, surrounding blanks ignored.
bool isNoAccess(const QString &value);
// A value naming ACCESS (other than "No Access") lets the person open the
// door: access flag 1 when enrolling; any other value is time recording only.
bool allowsDoorAccess(const QString &value);

// How the last comparison judged a template cell.
enum class FingerMark {
    None,    // white
    Matches, // lime green
    Problem  // red
};

struct StaffRow {
    bool selected = false;
    QString staffNumber;
    QString unitId; // four digits, or empty when none could be given
    QString forename;
    QString surname;
    std::array<QByteArray, 2> fingers;
    QString onClock;             // "Yes", "No" or empty: whether the unit read last holds the person
    std::vector<QString> access; // one value per unit column
    std::array<FingerMark, 2> marks{FingerMark::None, FingerMark::None};
};

struct UnitColumn {
    int clockId = 0;
    QString name;
    QString address; // the key operations find a unit's column by
    bool master = false;
};

struct StaffGrid {
    std::vector<StaffRow> rows;
    std::vector<UnitColumn> units;

    // The column of the unit at `address`, if it has one.
    std::optional<std::size_t> unitColumn(const QString &address) const;
    // The first row showing `unitId`.
    std::optional<std::size_t> rowWithUnitId(const QString &unitId) const;
    // Rows whose cell in unit column `column` is not "No Access" (blank
    // cells count): the status bar's "Access allowed: " figure.
    int accessAllowedCount(std::size_t column) const;
    // The access value of `row` on the unit at `address`; blank without a column.
    QString accessOn(const StaffRow &row, const QString &address) const;
};

// The unit ID a card-holder gets: the last four characters of a staff number
// longer than three characters, else the staff number padded with "0" to
// four; when that is not four digits or is taken, the first free of 0000 to
// 9999. Nothing when all 10,000 are taken: an ID is never handed out twice.
std::optional<QString> nextUnitAid(const QString &staffNumber, const QSet<QString> &taken);

// A typed unit ID checked as "Set ID Number" does: the four-digit ID, or the
// message for the operator ("Invalid ID Num" for more than four characters,
// the range message for anything that is not a whole number 0 to 9999).
struct UnitIdInput {
    std::optional<QString> unitId;
    QString problem;
};
UnitIdInput checkUnitIdInput(const QString &typed);

inline const QString kInvalidIdMessage = QStringLiteral("Invalid ID Num");
inline const QString kIdRangeMessage = QStringLiteral("Invalid ID Num, must be a number in the range 0 - 9999");
inline const QString kIdInUseMessage = QStringLiteral("Number is already in use.");

} // namespace qorid::fpmanager
