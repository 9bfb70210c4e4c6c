#include "biometrics/terminals/terminalregister.h"

#include <QSqlQuery>

namespace qorid::terminals {

namespace {

constexpr int kFirstTerminalNumber = 30000;

} // namespace

TerminalState terminalStateOf(const QString &onlineText)
{
    const QString word = onlineText.trimmed().toUpper();
    if (word == QLatin1String("YES"))
        return TerminalState::Online;
    if (word == QLatin1String("MAST") || word == QLatin1String("MASTER"))
        return TerminalState::Master;
    return TerminalState::Offline;
}

QString onlineCaption(TerminalState state)
{
    switch (state) {
    case TerminalState::Online: return QStringLiteral("Yes");
    case TerminalState::Master: return QStringLiteral("Master");
    case TerminalState::Offline: break;
    }
    return QStringLiteral("No");
}

int nextTerminalNumber(int highestPresent)
{
    const int next = highestPresent + 1;
    return next < kFirstTerminalNumber ? next + kFirstTerminalNumber : next;
}

Result<std::vector<Terminal>> TerminalRegister::terminals() const
{
    auto rows = m_controller.query(
        SqlQuery(QStringLiteral("select CLOCKID, AIPADDRESS, APORT, ANAME, ONLINE, ATYPE, AUNITTYPE from BIOUNITS order by CLOCKID")));
    if (!rows)
        return makeError(rows.error());
    std::vector<Terminal> list;
    while (rows->next()) {
        Terminal terminal;
        terminal.clockId = rows->value(0).toInt();
        terminal.address = rows->value(1).toString().trimmed();
        terminal.port = rows->value(2).toString().trimmed();
        terminal.name = rows->value(3).toString();
        terminal.state = terminalStateOf(rows->value(4).toString());
        terminal.type = rows->value(5).toString().trimmed();
        terminal.unitType = rows->value(6).toString();
        list.push_back(std::move(terminal));
    }
    return list;
}

Result<int> TerminalRegister::add(const TerminalDetails &details, const AfterNumberChosen &afterChosen) const
{
    // The number is the highest + 1 read in the inserting transaction; the
    // unique index on CLOCKID refuses a number another workstation stored
    // meanwhile, and the insert is tried again with the next one.
    const auto stored = storeFreshNumber(
        m_controller,
        [&]() -> Result<qint64> {
            const auto highest = m_controller.scalar(SqlQuery(QStringLiteral("select max(CLOCKID) from BIOUNITS")));
            if (!highest)
                return makeError(highest.error());
            return nextTerminalNumber(highest->isNull() ? 0 : highest->toInt());
        },
        [&](qint64 number) {
            return m_controller.execute(SqlQuery(
                QStringLiteral("insert into BIOUNITS (CLOCKID, AIPADDRESS, APORT, ANAME, ONLINE, ATYPE, AUNITTYPE) values (?, ?, ?, ?, ?, ?, ?)"),
                {static_cast<int>(number), details.address.trimmed(), details.port.trimmed(), details.name, QStringLiteral("No"),
                 details.type.trimmed(), details.unitType}));
        },
        afterChosen);
    if (!stored)
        return makeError(stored.error());
    return static_cast<int>(*stored);
}

Status TerminalRegister::update(int clockId, const TerminalDetails &details) const
{
    return m_controller.execute(
        SqlQuery(QStringLiteral("update BIOUNITS set AIPADDRESS = ?, APORT = ?, ANAME = ?, ATYPE = ?, AUNITTYPE = ? where CLOCKID = ?"),
                 {details.address.trimmed(), details.port.trimmed(), details.name, details.type.trimmed(), details.unitType, clockId}));
}

Status TerminalRegister::remove(int clockId) const
{
    return m_controller.execute(SqlQuery(QStringLiteral("delete from BIOUNITS where CLOCKID = ?"), {clockId}));
}

Status TerminalRegister::setOnline(int clockId, bool online) const
{
    return setOnlineText(clockId, online ? QStringLiteral("Yes") : QStringLiteral("No"));
}

Status TerminalRegister::makeMaster(int clockId) const
{
    return m_controller.inTransaction([&]() -> Status {
        const SqlQuery demote(QStringLiteral("update BIOUNITS set ONLINE = ? where upper(ONLINE) = ?"),
                              {QStringLiteral("Yes"), QStringLiteral("MAST")});
        if (Status demoted = m_controller.execute(demote); !demoted)
            return demoted;
        return setOnlineText(clockId, QStringLiteral("Mast"));
    });
}

Status TerminalRegister::storeAddress(int clockId, const QString &address) const
{
    return m_controller.execute(SqlQuery(QStringLiteral("update BIOUNITS set AIPADDRESS = ? where CLOCKID = ?"), {address.trimmed(), clockId}));
}

Status TerminalRegister::setOnlineText(int clockId, const QString &text) const
{
    return m_controller.execute(SqlQuery(QStringLiteral("update BIOUNITS set ONLINE = ? where CLOCKID = ?"), {text, clockId}));
}

} // namespace qorid::terminals

#include "frame/settings.h"

namespace qorid::terminals {

namespace {

const QString kBioFile = QStringLiteral("bio.ini");
const QString kForceUpdateSection = QStringLiteral("Forceupdate");

} // namespace

Status requestForcedUpdate(const Settings &settings, int clockId)
{
    return settings.globalFile(kBioFile).writeBool(kForceUpdateSection, QString::number(clockId), true);
}

bool isForcedUpdateRequested(const Settings &settings, int clockId)
{
    return settings.globalFile(kBioFile).readBool(kForceUpdateSection, QString::number(clockId), false);
}

} // namespace qorid::terminals
