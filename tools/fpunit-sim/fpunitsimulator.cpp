/*
 * Simulates a fingerprint unit in memory. A QTcpServer hands each accepted socket to a
 * SimConnection, which splits the incoming bytes into bracketed requests and passes each one to
 * answer() for the reply bytes. answer() parses the comma-separated fields and first applies
 * canned replies and failing commands. Otherwise it updates the shared staff list, template map or
 * unit state and builds the status line. A sendtemplet request sets the connection's await target,
 * so the raw bytes that follow go to acceptTemplate() instead of answer(). Requests are recorded
 * through record() and raw bytes through noteReceived(), shared across all connections.
 */
#include "fpunit-sim/fpunitsimulator.h"

#include "fpunit-sim/simconnection.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

namespace qorid::sim {

namespace {

// Every reply line ends with CR LF, the ygdata lines and the status markers alike.
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

// Builds a status marker: for example, word "ygadd" with outcome "ok" gives "(cmd,ygadd,ok)"
// followed by CR LF.
QByteArray statusLine(const QByteArray &word, const QByteArray &outcome) { return "(cmd," + word + ',' + outcome + ')' + kLineEnd; }

QByteArray okLine(const QByteArray &word) { return statusLine(word, "ok"); }

// The marker a unit sends when a command fails: the staff list ends with
// its own word.
QByteArray errorLine(const QByteArray &word) { return statusLine(word == "ygdata" ? QByteArrayLiteral("ygdataend") : word, "err"); }

std::optional<int> numberIn(const QStringList &fields, int index, int lowest, int highest)
{
    bool ok = false;
    const int value = fields.value(index).trimmed().toInt(&ok);
    if (!ok || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

// Four numeric groups after the command word: an address sent with commas.
std::optional<QString> addressIn(const QStringList &fields)
{
    if (fields.size() != 6)
        return std::nullopt;
    QStringList groups;
    for (int i = 2; i < 6; ++i) {
        if (!numberIn(fields, i, 0, 255))
            return std::nullopt;
        // The trimmed text is kept as sent rather than the parsed number, so "010" stays "010".
        groups << fields.at(i).trimmed();
    }
    return groups.join(QLatin1Char('.'));
}

} // namespace

// The server is a child of this object and is destroyed with it; every new connection is picked up
// in onNewConnection.
FpUnitSimulator::FpUnitSimulator(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &FpUnitSimulator::onNewConnection);
}

FpUnitSimulator::~FpUnitSimulator() = default;

// On failure the server's error text is kept for errorString().
bool FpUnitSimulator::listen(const QHostAddress &address, quint16 port)
{
    if (!m_server->listen(address, port)) {
        m_error = m_server->errorString();
        return false;
    }
    return true;
}

bool FpUnitSimulator::listenOnFreeLoopback(quint16 port, int firstHost)
{
    for (int host = firstHost; host <= 254; ++host) {
        if (m_server->listen(QHostAddress(QStringLiteral("127.0.0.%1").arg(host)), port))
            return true;
    }
    m_error = QStringLiteral("No loopback address has port %1 free").arg(port);
    return false;
}

void FpUnitSimulator::close() { m_server->close(); }
QHostAddress FpUnitSimulator::address() const { return m_server->serverAddress(); }
quint16 FpUnitSimulator::port() const { return m_server->serverPort(); }

// Person i gets finger 0 from seed 2i+1, and people at even indexes (0, 2, 4) also get finger 1
// from seed 2i+2. So ANNA has seeds 1 and 2 and BONGANI only seed 3. addStaff replaces by ID, so a
// second call duplicates nobody.
void FpUnitSimulator::loadDemoStaff()
{
    const QList<SimStaff> people = {
        {QStringLiteral("0001"), QStringLiteral("ANNA"), QStringLiteral("1111"), true},
        {QStringLiteral("0002"), QStringLiteral("BONGANI"), QStringLiteral("2222"), true},
        {QStringLiteral("0003"), QStringLiteral("CHLOE"), QStringLiteral("8461"), false},
        {QStringLiteral("0042"), QStringLiteral("DMITRI"), QStringLiteral("4242"), true},
        {QStringLiteral("0105"), QStringLiteral("ESTHER"), QStringLiteral("0105"), true},
    };
    for (int i = 0; i < people.size(); ++i) {
        addStaff(people.at(i));
        setTemplate(people.at(i).unitId, 0, demoTemplate(2 * i + 1));
        if (i % 2 == 0)
            setTemplate(people.at(i).unitId, 1, demoTemplate(2 * i + 2));
    }
}

// Stops at the first malformed line and keeps the people added before it. A line needs exactly
// four comma fields and a four-character ID, so names cannot contain commas. Access is allowed
// only for exactly "1"; "01" or "yes" means denied.
bool FpUnitSimulator::loadStaffFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    int lineNumber = 0;
    while (!file.atEnd()) {
        // Blank and comment lines are counted too, so reported line numbers match the file.
        ++lineNumber;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char(','));
        if (fields.size() != 4 || fields.at(0).trimmed().size() != 4) {
            m_error = QStringLiteral("%1 line %2: expected ID,Name,PIN,Access").arg(path).arg(lineNumber);
            return false;
        }
        addStaff({fields.at(0).trimmed(), fields.at(1).trimmed(), fields.at(2).trimmed(), fields.at(3).trimmed() == QLatin1String("1")});
    }
    return true;
}

// Upserts by unitId: an existing person keeps their position in the list, so ygdata lists people
// in order of first insertion.
void FpUnitSimulator::addStaff(const SimStaff &person)
{
    const int at = staffIndex(person.unitId);
    if (at >= 0)
        m_staff[at] = person;
    else
        m_staff.append(person);
}

// Overwrites any earlier template for that person and finger, whether or not the person is in the
// staff list.
void FpUnitSimulator::setTemplate(const QString &unitId, int finger, const QByteArray &bytes) { m_templates[{unitId, finger}] = bytes; }

std::optional<QByteArray> FpUnitSimulator::templateOf(const QString &unitId, int finger) const
{
    const auto found = m_templates.constFind({unitId, finger});
    if (found == m_templates.cend())
        return std::nullopt;
    return *found;
}

// Deterministic for a seed. The first byte is 0xC0, which acceptTemplate requires. Each later byte
// is the high bits of a value mixed from the seed and advanced by a multiply-add step, and indexes
// 7, 14, 21 and so on are forced to zero.
QByteArray FpUnitSimulator::demoTemplate(int seed, int size)
{
    QByteArray bytes(size, '\0');
    bytes[0] = char(0xC0);
    quint32 value = 2166136261u ^ quint32(seed);
    for (int i = 1; i < size; ++i) {
        value = value * 1103515245u + 12345u;
        // Every seventh byte is a zero: templates are binary, not text.
        bytes[i] = i % 7 == 0 ? '\0' : char(value >> 16);
    }
    return bytes;
}

// Forgets recorded requests and received bytes only; the connection count, staff, templates and
// state stay.
void FpUnitSimulator::clearRecords()
{
    m_requests.clear();
    m_received.clear();
}

// Drains every pending socket. Each SimConnection is parented to its socket, so it lives until
// that socket is deleted after disconnecting.
void FpUnitSimulator::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        ++m_connections;
        new SimConnection(socket, *this);
    }
}

// Appends before emitting, so a slot on requestReceived already finds the request in requests().
void FpUnitSimulator::record(const QByteArray &request)
{
    m_requests.append(request);
    emit requestReceived(request);
}

int FpUnitSimulator::staffIndex(const QString &unitId) const
{
    for (int i = 0; i < m_staff.size(); ++i) {
        if (m_staff.at(i).unitId == unitId)
            return i;
    }
    return -1;
}

// The count line comes first, then one line per person in list order, then the end marker. For
// example, one allowed person 0001 ANNA 1111 gives "(cmd,ygdata,ok,1)",
// "(ygdata,0001,ANNA,1111,01)" and "(cmd,ygdataend,ok)", each ending CR LF.
QByteArray FpUnitSimulator::staffListReply() const
{
    QByteArray reply = "(cmd,ygdata,ok," + QByteArray::number(m_staff.size()) + ')' + kLineEnd;
    for (const SimStaff &person : m_staff) {
        reply += "(ygdata," + person.unitId.toLatin1() + ',' + person.name.toLatin1() + ',' + person.pin.toLatin1() + ','
            + (person.accessAllowed ? "01" : "00") + ')' + kLineEnd;
    }
    return reply + okLine("ygdataend");
}

QByteArray FpUnitSimulator::answer(const QByteArray &request, std::optional<std::pair<QString, int>> *awaitTemplate)
{
    // Bytes before the first '(' are ignored, and no '(' at all gives an empty reply. The chop
    // below drops the last byte, which the connection always cuts at ')'.
    const qsizetype open = request.indexOf('(');
    if (open < 0)
        return {};
    QString body = QString::fromLatin1(request.mid(open + 1));
    body.chop(1); // the closing bracket
    const QStringList fields = body.split(QLatin1Char(','));
    // The word is field 1 lowered, so "YGDATA" and "ygdata" take the same branch; a request with a
    // single field gets an empty word.
    const QByteArray word = fields.value(1).trimmed().toLower().toLatin1();
    // A request not tagged ID is refused before canned replies or failing commands are consulted.
    if (fields.at(0).trimmed() != QLatin1String("ID"))
        return errorLine(word);
    // Canned replies take precedence over failing commands and the real handlers, and change no
    // state.
    if (const auto canned = m_behaviour.cannedReplies.constFind(QString::fromLatin1(word)); canned != m_behaviour.cannedReplies.cend())
        return *canned;
    // A failing command changes nothing; for ygdata the marker is the ygdataend one.
    if (m_behaviour.failingCommands.contains(QStringLiteral("*")) || m_behaviour.failingCommands.contains(QString::fromLatin1(word)))
        return errorLine(word);

    if (word == "ygdata")
        return staffListReply();
    if (word == "ygadd") {
        // Needs exactly seven fields: ID, word, a four-character ID, name, PIN, access 0 or 1, and
        // one further field that is not read. ID, name and PIN are stored untrimmed.
        if (fields.size() != 7 || fields.at(2).size() != 4 || !numberIn(fields, 5, 0, 1))
            return errorLine(word);
        addStaff({fields.at(2), fields.at(3), fields.at(4), fields.at(5).trimmed() == QLatin1String("1")});
        return okLine(word);
    }
    // Removes the person and both finger templates; an unknown ID still answers ok.
    if (word == "ygdel") {
        const int at = staffIndex(fields.value(2));
        if (at >= 0)
            m_staff.removeAt(at);
        m_templates.remove({fields.value(2), 0});
        m_templates.remove({fields.value(2), 1});
        return okLine(word);
    }
    if (word == "ygdelall") {
        m_staff.clear();
        m_templates.clear();
        return okLine(word);
    }
    // The finger must be 0 or 1 and the template must exist. The reply is the start marker line
    // followed directly by the raw template bytes, with no closing marker.
    if (word == "gettemplet") {
        const auto finger = numberIn(fields, 3, 0, 1);
        const auto stored = finger ? templateOf(fields.value(2), *finger) : std::nullopt;
        if (!stored)
            return errorLine(word);
        return "(cmd,gettemplet,start)" + kLineEnd + *stored;
    }
    // Only for a person in the staff list. Setting the await target makes the connection collect
    // the following bytes as template data rather than parse them as requests.
    if (word == "sendtemplet") {
        const auto finger = numberIn(fields, 3, 0, 1);
        if (!finger || staffIndex(fields.value(2)) < 0)
            return errorLine(word);
        *awaitTemplate = std::pair{fields.value(2), *finger};
        return statusLine(word, "ready");
    }
    // Only resets the counter; no transaction records are kept.
    if (word == "kqdelall") {
        m_state.transactions = 0;
        return okLine(word);
    }
    // Accepts only an exact, untrimmed "B" and turns real-time mode on; no command here turns it
    // off.
    if (word == "anviz") {
        if (fields.value(2) != QLatin1String("B"))
            return errorLine(word);
        m_state.realTimeMode = true;
        return okLine(word);
    }
    if (word == "setdate" || word == "settime") {
        // Three values are checked, the first 0..99 and the other two 0..59, then stored as sent
        // joined by commas, so "24, 5,17" keeps its space.
        if (fields.size() != 5 || !numberIn(fields, 2, 0, 99) || !numberIn(fields, 3, 0, 59) || !numberIn(fields, 4, 0, 59))
            return errorLine(word);
        (word == "setdate" ? m_state.date : m_state.time) = fields.mid(2).join(QLatin1Char(','));
        return okLine(word);
    }
    if (word == "setlanip" || word == "setlangw" || word == "setlanmask") {
        const auto address = addressIn(fields);
        if (!address)
            return errorLine(word);
        (word == "setlanip" ? m_state.ipAddress : word == "setlangw" ? m_state.gateway : m_state.subnetMask) = *address;
        return okLine(word);
    }
    if (word == "setlanmac") {
        if (fields.size() < 3)
            return errorLine(word);
        // Any fields after the word are joined with dots unchecked, so "00,0B,3C,12,34,56" becomes
        // "00.0B.3C.12.34.56".
        m_state.macAddress = fields.mid(2).join(QLatin1Char('.'));
        return okLine(word);
    }
    // Sleep takes 0..999 minutes, and out-of-range or non-numeric values leave the state
    // unchanged, as with the settings below.
    if (word == "setsleepclock") {
        const auto minutes = numberIn(fields, 2, 0, 999);
        if (!minutes)
            return errorLine(word);
        m_state.sleepMinutes = *minutes;
        return okLine(word);
    }
    if (word == "setpassword") {
        const auto password = numberIn(fields, 2, 0, 9999);
        if (!password)
            return errorLine(word);
        m_state.password = *password;
        return okLine(word);
    }
    if (word == "setomjd") {
        const auto quality = numberIn(fields, 2, 0, 2);
        if (!quality)
            return errorLine(word);
        m_state.matchQuality = *quality;
        return okLine(word);
    }
    if (word == "setlockdelay") {
        // Unlike the other settings, zero is refused here: the range is 1..10 seconds.
        const auto seconds = numberIn(fields, 2, 1, 10);
        if (!seconds)
            return errorLine(word);
        m_state.lockDelaySeconds = *seconds;
        return okLine(word);
    }
    // The read-only replies are built from the current state, so they show what earlier set
    // commands stored.
    if (word == "getlockdelay")
        return "(cmd,getlockdelay,ok," + QByteArray::number(m_state.lockDelaySeconds) + ')' + kLineEnd;
    if (word == "software")
        return "(software," + m_state.firmwareVersion.toLatin1() + ')' + kLineEnd;
    if (word == "syslan") {
        // Fields 8 to 10 are not read by the program; 11 and 12 are the
        // 57600 baud and software flow control settings.
        return "(cmd,syslan,ok," + m_state.networkFirmwareVersion.toLatin1() + ',' + m_state.ipAddress.toLatin1() + ',' + m_state.gateway.toLatin1()
            + ',' + m_state.subnetMask.toLatin1() + ',' + m_state.macAddress.toLatin1() + ",0,0,0,1,0)" + kLineEnd;
    }
    if (word == "sysinfo") {
        // The password is stored as an int, so a "0042" set earlier comes back as 42.
        return "(sysinfo," + m_state.serialNumber.toLatin1() + ',' + QByteArray::number(m_state.password) + ','
            + QByteArray::number(m_state.matchQuality) + ',' + QByteArray::number(m_state.sleepMinutes) + ')' + kLineEnd;
    }
    // Any other word, the empty one included, gets its own error marker.
    return errorLine(word);
}

QByteArray FpUnitSimulator::acceptTemplate(const std::pair<QString, int> &target, const QByteArray &bytes)
{
    // Empty data or data not starting with 0xC0 is refused and nothing is stored; otherwise the
    // template for that person and finger is replaced.
    if (bytes.isEmpty() || bytes.at(0) != char(0xC0))
        return errorLine("sendtemplet");
    setTemplate(target.first, target.second, bytes);
    return okLine("sendtemplet");
}

} // namespace qorid::sim
