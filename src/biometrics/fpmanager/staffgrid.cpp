/*
 * Implements the grid's lookups and the unit-ID rules: finding a unit's column by address and a
 * row by unit ID, counting rows with access in a column, choosing a free four-digit ID for a
 * card-holder, and checking a typed ID. Every lookup scans in order and returns the first match,
 * so a duplicate address or ID resolves to the earliest entry.
 */
#include "biometrics/fpmanager/staffgrid.h"

namespace qorid::fpmanager {

namespace {

constexpr int kUnitIdCount = 10000;

bool isFourDigits(const QString &text)
{
    if (text.size() != 4)
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

QString formatUnitId(int number) { return QString::number(number).rightJustified(4, QLatin1Char('0')); }

} // namespace

bool isNoAccess(const QString &value) { return value.trimmed().toUpper() == kNoAccess.toUpper(); }

bool allowsDoorAccess(const QString &value) { return !isNoAccess(value) && value.contains(QLatin1String("ACCESS"), Qt::CaseInsensitive); }

std::optional<std::size_t> StaffGrid::unitColumn(const QString &address) const
{
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (units[i].address == address)
            return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> StaffGrid::rowWithUnitId(const QString &unitId) const
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].unitId == unitId)
            return i;
    }
    return std::nullopt;
}

int StaffGrid::accessAllowedCount(std::size_t column) const
{
    int count = 0;
    for (const StaffRow &row : rows) {
        // A row with fewer cells than there are columns counts as allowed, just as a blank cell
        // does.
        if (column >= row.access.size() || !isNoAccess(row.access[column]))
            ++count;
    }
    return count;
}

QString StaffGrid::accessOn(const StaffRow &row, const QString &address) const
{
    const auto column = unitColumn(address);
    if (!column || *column >= row.access.size())
        return {};
    return row.access[*column];
}

std::optional<QString> nextUnitAid(const QString &staffNumber, const QSet<QString> &taken)
{
    // Staff number "12345" gives "2345" and "7" gives "0007"; "AB12" passes through unchanged,
    // fails the digit check and falls to the scan.
    const QString candidate = staffNumber.size() > 3 ? staffNumber.right(4) : staffNumber.rightJustified(4, QLatin1Char('0'));
    // Units know people by four digits only.
    if (isFourDigits(candidate) && !taken.contains(candidate))
        return candidate;
    // Takes the lowest free ID; with 0000 and 0001 taken, the result is 0002.
    for (int number = 0; number < kUnitIdCount; ++number) {
        const QString id = formatUnitId(number);
        if (!taken.contains(id))
            return id;
    }
    return std::nullopt;
}

UnitIdInput checkUnitIdInput(const QString &typed)
{
    // Length is judged before content, so "12345" gets the short message although it is all
    // digits; a typed "42" comes back as "0042".
    if (typed.size() > 4)
        return {std::nullopt, kInvalidIdMessage};
    if (typed.isEmpty())
        return {std::nullopt, kIdRangeMessage};
    for (const QChar c : typed) {
        if (c < u'0' || c > u'9')
            return {std::nullopt, kIdRangeMessage};
    }
    return {typed.rightJustified(4, QLatin1Char('0')), {}};
}

} // namespace qorid::fpmanager
