/*
 * Maps the terminal rows of BIOUNITS onto the shared device register and puts a permission check
 * in front of every change. terminalTable describes the columns and state words once, and each
 * TerminalRegister builds its DeviceRegister from that description. terminals() turns register
 * rows into Terminal values, and registerDetails turns TerminalDetails back into register details,
 * with the extras kept in the order ATYPE, AUNITTYPE. Each changing method calls mayChange first
 * and returns its error without reaching the table. The forced-update functions keep a flag per
 * terminal number in bio.ini, not in the database.
 */
#include "biometrics/terminals/terminalregister.h"

#include "frame/appcontext.h"
#include "frame/userrights.h"

#include <QSqlQuery>

namespace qorid::terminals {

namespace {

// Serves both as the register's number base and as the base passed to nextNumberAbove, so numbers
// chosen in either place use the same floor.
constexpr int kFirstTerminalNumber = 30000;

// BIOUNITS: ONLINE "No", "Yes" or "Mast"; the type ("A14") and unit type
// are details of their own.
devices::RegisterTable terminalTable()
{
    devices::RegisterTable table;
    table.table = QStringLiteral("BIOUNITS");
    table.numberColumn = QStringLiteral("CLOCKID");
    table.addressColumn = QStringLiteral("AIPADDRESS");
    table.portColumn = QStringLiteral("APORT");
    table.nameColumn = QStringLiteral("ANAME");
    table.stateColumn = QStringLiteral("ONLINE");
    // The order fixes the extras indices: terminals() reads ATYPE at 0 and AUNITTYPE at 1, and
    // registerDetails writes them in that same order.
    table.extraColumns = {QStringLiteral("ATYPE"), QStringLiteral("AUNITTYPE")};
    table.numberBase = kFirstTerminalNumber;
    // These words are written exactly as given; terminalStateOf reads them back ignoring case and
    // surrounding spaces.
    table.addedState = QStringLiteral("No");
    table.demotedState = QStringLiteral("Yes");
    table.masterState = QStringLiteral("Mast");
    return table;
}

devices::RegisterDetails registerDetails(const TerminalDetails &details)
{
    // Only the type is trimmed on the way in, and terminals() trims it again on the way out; the
    // unit type is stored as typed.
    return {details.address, details.port, details.name, {details.type.trimmed(), details.unitType}};
}

} // namespace

TerminalState terminalStateOf(const QString &onlineText)
{
    // Example: " mast " becomes "MAST" and gives Master, and "Master" is accepted too. Any other
    // text, including an empty cell, gives Offline.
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
    // The caption is the full word, while the stored word is "Mast".
    case TerminalState::Master: return QStringLiteral("Master");
    case TerminalState::Offline: break;
    }
    // Offline breaks out of the switch so that it, like any value outside the enum, ends here with
    // "No".
    return QStringLiteral("No");
}

int nextTerminalNumber(int highestPresent) { return devices::nextNumberAbove(kFirstTerminalNumber, highestPresent); }

// No AppContext is kept, so m_context stays null and mayChange allows every change.
TerminalRegister::TerminalRegister(const Database &controller) : m_register(controller, terminalTable()) {}

// Uses the global production connection, and keeps the context so that changes are checked against
// the user's role.
TerminalRegister::TerminalRegister(AppContext &context)
    : m_context(&context), m_register(context.global().connection(ConnectionId::GlobalProd), terminalTable())
{
}

Status TerminalRegister::mayChange() const { return m_context ? mayManageBiometricUnits(*m_context) : Status::success(); }

Result<std::vector<Terminal>> TerminalRegister::terminals() const
{
    auto rows = m_register.rows();
    if (!rows)
        return makeError(rows.error());
    std::vector<Terminal> list;
    for (devices::RegisterRow &row : rows.value()) {
        Terminal terminal;
        terminal.clockId = row.number;
        // The rows are a local result, so their strings are moved rather than copied.
        terminal.address = std::move(row.details.address);
        terminal.port = std::move(row.details.port);
        terminal.name = std::move(row.details.name);
        terminal.state = terminalStateOf(row.state);
        // at() throws if a row has fewer than two extras; terminalTable's two extra columns
        // guarantee there are two.
        terminal.type = row.details.extras.at(0).trimmed();
        terminal.unitType = row.details.extras.at(1);
        list.push_back(std::move(terminal));
    }
    return list;
}

Result<int> TerminalRegister::add(const TerminalDetails &details, const AfterNumberChosen &afterChosen) const
{
    // The check runs before the register picks a number, so a refused add never calls afterChosen.
    if (Status allowed = mayChange(); !allowed)
        return makeError(allowed.error());
    return m_register.add(registerDetails(details), afterChosen);
}

Status TerminalRegister::update(int clockId, const TerminalDetails &details) const
{
    if (Status allowed = mayChange(); !allowed)
        return allowed;
    return m_register.update(clockId, registerDetails(details));
}

Status TerminalRegister::remove(int clockId) const
{
    if (Status allowed = mayChange(); !allowed)
        return allowed;
    return m_register.remove(clockId);
}

Status TerminalRegister::setOnline(int clockId, bool online) const
{
    if (Status allowed = mayChange(); !allowed)
        return allowed;
    // The flag maps straight to the stored words "Yes" and "No".
    return m_register.setState(clockId, online ? QStringLiteral("Yes") : QStringLiteral("No"));
}

Status TerminalRegister::makeMaster(int clockId) const
{
    if (Status allowed = mayChange(); !allowed)
        return allowed;
    return m_register.makeMaster(clockId);
}

Status TerminalRegister::storeAddress(int clockId, const QString &address) const
{
    if (Status allowed = mayChange(); !allowed)
        return allowed;
    return m_register.storeAddress(clockId, address);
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
    // The key is the terminal number in decimal; for example, clockId 30001 sets key "30001" to
    // true in section Forceupdate.
    return settings.globalFile(kBioFile).writeBool(kForceUpdateSection, QString::number(clockId), true);
}

Status requestForcedUpdate(AppContext &context, int clockId)
{
    // Only this overload checks the role; the Settings overload writes for any caller.
    if (Status allowed = mayManageBiometricUnits(context); !allowed)
        return allowed;
    return requestForcedUpdate(context.settings(), clockId);
}

bool isForcedUpdateRequested(const Settings &settings, int clockId)
{
    // If the key or the file is absent, the answer is the default, false.
    return settings.globalFile(kBioFile).readBool(kForceUpdateSection, QString::number(clockId), false);
}

} // namespace qorid::terminals
