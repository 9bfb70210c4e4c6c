/*
 * Maps the fingerprint units onto a devices::DeviceRegister set up for the AnvizUnits table, and
 * converts its rows to FingerprintUnit values. unitTable tells the register the columns, state
 * words, number base and dependent tables to use. Every UnitRegistry method forwards to that
 * register. The stored state text is read back through unitStateOf. isValidUnitAddress checks the
 * dialog's typed addresses and does not touch the register.
 */
#include "biometrics/fpmanager/unitregistry.h"

#include <QSqlQuery>

namespace qorid::fpmanager {

namespace {

// Used both as the register's numberBase and in nextUnitNumber, so both start numbering from the
// same base.
constexpr int kFirstUnitNumber = 20000;

// Empty text is rejected, so an empty group as in "1..2.3" fails. Only ASCII 0 to 9 count, so a
// sign or any other character fails.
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

// AnvizUnits: "True" offline, "False" online, "Mast" master. A unit's access
// rows hang on its number; a new unit that reuses the number must not
// inherit them.
devices::RegisterTable unitTable()
{
    devices::RegisterTable table;
    table.table = QStringLiteral("AnvizUnits");
    table.numberColumn = QStringLiteral("Clockid");
    table.addressColumn = QStringLiteral("AIpAddress");
    table.portColumn = QStringLiteral("APort");
    table.nameColumn = QStringLiteral("AName");
    table.stateColumn = QStringLiteral("offline");
    table.numberBase = kFirstUnitNumber;
    table.addedState = QStringLiteral("True");
    // The added state "True", the demoted "FALSE" and setOnline's "TRUE" differ only in case.
    // unitStateOf ignores case, so each pair reads the same.
    table.demotedState = QStringLiteral("FALSE");
    table.masterState = QStringLiteral("Mast");
    table.dependentTables = {QStringLiteral("fpAnzSec"), QStringLiteral("fpAnzSecTemp"), QStringLiteral("fpAnzFormerId")};
    table.dependentNumberColumn = QStringLiteral("Clockid");
    return table;
}

} // namespace

// Trimmed and upper-cased first, so " False " gives Online and "mast" gives Master. Empty text or
// any other word gives Offline.
UnitState unitStateOf(const QString &offlineText)
{
    const QString word = offlineText.trimmed().toUpper();
    if (word == QLatin1String("FALSE"))
        return UnitState::Online;
    if (word == QLatin1String("MAST"))
        return UnitState::Master;
    return UnitState::Offline;
}

// Offline leaves the switch and gets "No", as does any value outside the three.
QString onlineCaption(UnitState state)
{
    switch (state) {
    case UnitState::Online: return QStringLiteral("Yes");
    case UnitState::Master: return QStringLiteral("Master");
    case UnitState::Offline: break;
    }
    return QStringLiteral("No");
}

int nextUnitNumber(int highestPresent) { return devices::nextNumberAbove(kFirstUnitNumber, highestPresent); }

bool isValidUnitAddress(const QString &address)
{
    const QStringList groups = address.split(QLatin1Char('.'));
    if (groups.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        const QString &group = groups.at(i);
        const bool last = i == 3;
        // Groups before the last are held to three digits here. The last is exempt at this point,
        // so an all-zero last group of any length passes, as in "10.0.0.0000". A longer non-zero
        // last group is stopped below.
        if (!isDigits(group) || (!last && group.size() > 3))
            return false;
        // For groups two to four, "0" and "000" pass. "01" fails because it has one '0' but two
        // characters.
        if (group.startsWith(QLatin1Char('0'))) {
            // Only a group worth 0 may start with 0, and never the first.
            if (i == 0 || group.count(QLatin1Char('0')) != group.size())
                return false;
            continue;
        }
        // The group is all digits here, so toInt is exact: "255" passes and "256" fails.
        if (group.size() > 3 || group.toInt() > 255)
            return false;
    }
    return true;
}

UnitRegistry::UnitRegistry(const Database &system) : m_register(system, unitTable()) {}

Result<std::vector<FingerprintUnit>> UnitRegistry::units() const
{
    auto rows = m_register.rows();
    if (!rows)
        return makeError(rows.error());
    std::vector<FingerprintUnit> list;
    for (devices::RegisterRow &row : rows.value())
        list.push_back(
            {row.number, std::move(row.details.address), std::move(row.details.port), std::move(row.details.name), unitStateOf(row.state)});
    return list;
}

Result<FingerprintUnit> UnitRegistry::unit(int clockId) const
{
    // Reads every row through units() and scans for the number, so each lookup costs a full read.
    // A missing number is an error naming that number.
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
    return m_register.add({details.address, details.port, details.name, {}}, afterChosen);
}

Status UnitRegistry::update(int clockId, const UnitDetails &details) const
{
    return m_register.update(clockId, {details.address, details.port, details.name, {}});
}

Status UnitRegistry::remove(int clockId) const { return m_register.remove(clockId); }

Status UnitRegistry::setOnline(int clockId, bool online) const
{
    // setOnline writes upper-case words and markAddedOnline writes "False". Both read back as
    // Online.
    return m_register.setState(clockId, online ? QStringLiteral("FALSE") : QStringLiteral("TRUE"));
}

Status UnitRegistry::markAddedOnline(int clockId) const { return m_register.setState(clockId, QStringLiteral("False")); }

Status UnitRegistry::makeMaster(int clockId) const { return m_register.makeMaster(clockId); }

Status UnitRegistry::storeAddress(int clockId, const QString &address) const { return m_register.storeAddress(clockId, address); }

} // namespace qorid::fpmanager
