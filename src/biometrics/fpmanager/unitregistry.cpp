#include "biometrics/fpmanager/unitregistry.h"

#include <QSqlQuery>

namespace qorid::fpmanager {

namespace {

constexpr int kFirstUnitNumber = 20000;

bool isDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

UnitState unitStateOf(const QString &offlineText)
{
    const QString word = offlineText.trimmed().toUpper();
    if (word == QLatin1String("FALSE"))
        return UnitState::Online;
    if (word == QLatin1String("MAST"))
        return UnitState::Master;
    return UnitState::Offline;
}

QString onlineCaption(UnitState state)
{
    switch (state) {
    case UnitState::Online: return QStringLiteral("Yes");
    case UnitState::Master: return QStringLiteral("Master");
    case UnitState::Offline: break;
    }
    return QStringLiteral("No");
}

int nextUnitNumber(int highestPresent)
{
    const int next = highestPresent + 1;
    return next < kFirstUnitNumber ? next + kFirstUnitNumber : next;
}

bool isValidUnitAddress(const QString &address)
{
    const QStringList groups = address.split(QLatin1Char('.'));
    if (groups.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        const QString &group = groups.at(i);
        const bool last = i == 3;
        if (!isDigits(group) || (!last && group.size() > 3))
            return false;
        if (group.startsWith(QLatin1Char('0'))) {
            // Only a group worth 0 may start with 0, and never the first.
            if (i == 0 || group.count(QLatin1Char('0')) != group.size())
                return false;
            continue;
        }
        if (group.size() > 3 || group.toInt() > 255)
            return false;
    }
    return true;
}

Result<std::vector<FingerprintUnit>> UnitRegistry::units() const
{
    auto rows = m_system.query(SqlQuery(QStringLiteral("select Clockid, AIpAddress, APort, offline, AName from AnvizUnits order by Clockid")));
    if (!rows)
        return makeError(rows.error());
    std::vector<FingerprintUnit> list;
    while (rows->next()) {
        FingerprintUnit unit;
        unit.clockId = rows->value(0).toInt();
        unit.address = rows->value(1).toString().trimmed();
        unit.port = rows->value(2).toString();
        unit.state = unitStateOf(rows->value(3).toString());
        unit.name = rows->value(4).toString();
        list.push_back(std::move(unit));
    }
    return list;
}

Result<FingerprintUnit> UnitRegistry::unit(int clockId) const
{
    auto list = units();
    if (!list)
        return makeError(list.error());
    for (FingerprintUnit &unit : list.value()) {
        if (unit.clockId == clockId)
            return std::move(unit);
    }
    return makeError(QStringLiteral("There is no fingerprint unit %1").arg(clockId));
}

Result<int> UnitRegistry::add(const UnitDetails &details, const AfterNumberChosen &afterChosen) const
{
    // The number is the highest + 1 read in the inserting transaction; the
    // unique index on Clockid refuses a number another workstation stored
    // meanwhile, and the insert is tried again with the next one.
    const auto stored = storeFreshNumber(
        m_system,
        [&]() -> Result<qint64> {
            const auto highest = m_system.scalar(SqlQuery(QStringLiteral("select max(Clockid) from AnvizUnits")));
            if (!highest)
                return makeError(highest.error());
            return nextUnitNumber(highest->isNull() ? 0 : highest->toInt());
        },
        [&](qint64 number) {
            return m_system.execute(
                SqlQuery(QStringLiteral("insert into AnvizUnits (Clockid, AIpAddress, APort, offline, AName) values (?, ?, ?, ?, ?)"),
                         {static_cast<int>(number), details.address.trimmed(), details.port.trimmed(), QStringLiteral("True"), details.name}));
        },
        afterChosen);
    if (!stored)
        return makeError(stored.error());
    return static_cast<int>(*stored);
}

Status UnitRegistry::update(int clockId, const UnitDetails &details) const
{
    return m_system.execute(SqlQuery(QStringLiteral("update AnvizUnits set AIpAddress = ?, AName = ?, APort = ? where Clockid = ?"),
                                     {details.address.trimmed(), details.name, details.port.trimmed(), clockId}));
}

Status UnitRegistry::remove(int clockId) const
{
    // A new unit takes the highest number + 1, which is this one's when it
    // was the last: access rows left behind would pass to that unit.
    return m_system.inTransaction([&]() -> Status {
        for (const QString &table : {QStringLiteral("fpAnzSec"), QStringLiteral("fpAnzSecTemp")}) {
            if (Status cleared = m_system.execute(SqlQuery(QStringLiteral("delete from %1 where Clockid = ?").arg(table), {clockId})); !cleared)
                return cleared;
        }
        return m_system.execute(SqlQuery(QStringLiteral("delete from AnvizUnits where Clockid = ?"), {clockId}));
    });
}

Status UnitRegistry::setOnline(int clockId, bool online) const
{
    return setOfflineText(clockId, online ? QStringLiteral("FALSE") : QStringLiteral("TRUE"));
}

Status UnitRegistry::markAddedOnline(int clockId) const { return setOfflineText(clockId, QStringLiteral("False")); }

Status UnitRegistry::makeMaster(int clockId) const
{
    return m_system.inTransaction([&]() -> Status {
        if (Status demoted = m_system.execute(SqlQuery(QStringLiteral("update AnvizUnits set offline = ? where upper(offline) = ?"),
                                                       {QStringLiteral("FALSE"), QStringLiteral("MAST")}));
            !demoted)
            return demoted;
        return setOfflineText(clockId, QStringLiteral("Mast"));
    });
}

Status UnitRegistry::storeAddress(int clockId, const QString &address) const
{
    return m_system.execute(SqlQuery(QStringLiteral("update AnvizUnits set AIpAddress = ? where Clockid = ?"), {address, clockId}));
}

Status UnitRegistry::setOfflineText(int clockId, const QString &text) const
{
    return m_system.execute(SqlQuery(QStringLiteral("update AnvizUnits set offline = ? where Clockid = ?"), {text, clockId}));
}

} // namespace qorid::fpmanager
