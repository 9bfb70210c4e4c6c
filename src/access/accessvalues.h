#pragma once
// The value forms of the access-control tables, in one place: text flags,
// times of day on the zero date, reader sides and their rights, access
// types, and how names are compared.

#include "platform/textflag.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace qorid {

// Flags (platform/textflag.h): rules and templates write "TRUE"/"FALSE",
// installed sides "True"/"False"; all are read after upper-casing.

// Times of day are stored as date-times on the zero date 30 Dec 1899; the
// end of day (24:00) is 31 Dec 1899 00:00.
QDate zeroDate();
QDateTime timeOfDay(const QTime &time);
QDateTime endOfDay();
// An end of 00:00 means the end of the day.
QDateTime endTimeOfDay(const QTime &time);
// The time a stored start or end stands for, and whether it is the end of
// the day; nothing when the value is not a date-time.
struct StoredTimeOfDay {
    QTime time;
    bool endOfDay = false;
};
std::optional<StoredTimeOfDay> readTimeOfDay(const QVariant &stored);

// Reader sides: 1 side A, 2 side B, 0 both; multi-access readers A to F are
// 1, 2, 4, 8, 16, 32 and rights are sums of them.
inline constexpr int kMultiAccessReaders[] = {1, 2, 4, 8, 16, 32};
QString readerSideLetter(int side); // "A".."F", empty for anything else

// Access types of a template entry.
enum class AccessType {
    AccessOnly = 0,
    TimeOnly = 1,
    TimeAndAccess = 2
};
QString accessTypeName(AccessType type); // "Access Only", "Time Only", "Time & Access"
std::optional<AccessType> accessTypeFromName(const QString &name);

// Names (templates, groups, rules, areas) are matched without regard to case.
bool sameName(const QString &a, const QString &b);

// The one overlap rule of the time-rule and door-mode editors: two periods
// of a day (minutes, the end of the day 1440) overlap when they share a
// minute, bounds included, so a period wholly inside another overlaps it.
inline bool periodsOverlap(int startA, int endA, int startB, int endB) { return startA <= endB && startB <= endA; }
QString nameKey(const QString &name); // the upper-cased form rows are matched on

} // namespace qorid
