/*
 * Converts the stored forms of access values: times of day held as date-times on a fixed zero
 * date, reader sides, access type names, and names compared without case. A time of 00:00 on a
 * later day stands for the end of the day. endTimeOfDay writes it that way and readTimeOfDay flags
 * it on reading. sameName and nameKey both upper-case names, so names match without regard to
 * case.
 */
#include "access/accessvalues.h"

namespace qorid {

QDate zeroDate() { return QDate(1899, 12, 30); }

QDateTime timeOfDay(const QTime &time) { return QDateTime(zeroDate(), time); }

QDateTime endOfDay() { return QDateTime(zeroDate().addDays(1), QTime(0, 0)); }

// An end time of 00:00 is stored as midnight of the next day, so it sorts after every other time
// of that day.
QDateTime endTimeOfDay(const QTime &time) { return time == QTime(0, 0) ? endOfDay() : timeOfDay(time); }

std::optional<StoredTimeOfDay> readTimeOfDay(const QVariant &stored)
{
    QDateTime value = stored.toDateTime();
    // A string that does not convert directly is parsed as ISO text with milliseconds. Anything
    // still invalid gives nothing.
    if (!value.isValid() && stored.userType() == QMetaType::QString)
        value = QDateTime::fromString(stored.toString(), Qt::ISODateWithMs);
    if (!value.isValid())
        return std::nullopt;
    // Only midnight after the zero date reads as end of day. 00:00 on the zero date itself is an
    // ordinary start time.
    if (value.date() > zeroDate() && value.time() == QTime(0, 0))
        return StoredTimeOfDay{QTime(0, 0), true};
    return StoredTimeOfDay{value.time(), false};
}

QString readerSideLetter(int side)
{
    // The position among the six multi-access reader values gives the letter, so position 2 gives
    // "C". A value not in the table gives an empty string.
    for (int i = 0; i < 6; ++i) {
        if (kMultiAccessReaders[i] == side)
            return QString(QLatin1Char(char('A' + i)));
    }
    return {};
}

QString accessTypeName(AccessType type)
{
    switch (type) {
    case AccessType::AccessOnly: return QStringLiteral("Access Only");
    case AccessType::TimeOnly: return QStringLiteral("Time Only");
    case AccessType::TimeAndAccess: return QStringLiteral("Time & Access");
    }
    return {};
}

std::optional<AccessType> accessTypeFromName(const QString &name)
{
    // Case is ignored, so "time only" gives TimeOnly. An unknown name gives nothing.
    for (const AccessType type : {AccessType::AccessOnly, AccessType::TimeOnly, AccessType::TimeAndAccess}) {
        if (sameName(accessTypeName(type), name))
            return type;
    }
    return std::nullopt;
}

bool sameName(const QString &a, const QString &b) { return nameKey(a) == nameKey(b); }

QString nameKey(const QString &name) { return name.toUpper(); }

} // namespace qorid
