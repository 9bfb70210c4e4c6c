/*
 * Talks to a terminal simulator over TCP, one text line per request and per reply, waiting in a
 * local event loop for each reply line. Replies are tab-separated and begin with OK, END or "ERR
 * <code>". interpret maps them to a Reply and sets m_lastError, which every failing path leaves
 * set. connectTo must succeed first because it consumes the greeting line; until then, requests
 * fail with kErrorNotConnected. Bytes after a reply's newline stay in m_received for the next
 * read.
 */
#include "biometrics/terminals/simulatorlink.h"

#include "frame/settings.h"

#include <QDateTime>
#include <QEventLoop>
#include <QTimer>

namespace qorid::terminals {

namespace {

// Builds "<word> <machine>", for example "ENABLE 3"; callers append their arguments after further
// spaces.
QString machineRequest(const char *word, int machine) { return QLatin1String(word) + QLatin1Char(' ') + QString::number(machine); }

} // namespace

// A zero or negative setting falls back to kDefaultTerminalWaitMs, as does a missing one through
// readInteger's default.
int terminalReplyWaitMs(const Settings &settings)
{
    const int wait = settings.qoridIni().readInteger(kTerminalTimingsSection, kTerminalReplyWaitKey, kDefaultTerminalWaitMs);
    return wait > 0 ? wait : kDefaultTerminalWaitMs;
}

SimulatorTerminalLink::SimulatorTerminalLink(int waitMs) : m_waitMs(waitMs)
{
    // The socket stops reading once a line's worth is waiting, so a peer
    // that never ends its line cannot fill the memory.
    m_socket.setReadBufferSize(kMaxReplyLineBytes + 1);
}

SimulatorTerminalLink::~SimulatorTerminalLink() { m_socket.abort(); }

// Returns the next line, trimmed and without its newline, or nothing with m_lastError set. The
// single deadline covers the whole wait for the line. Each pass drains the socket before sleeping,
// so data that arrived earlier is not missed; the loop wakes on new data, disconnection, error or
// timeout.
std::optional<QByteArray> SimulatorTerminalLink::awaitLine()
{
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&m_socket, &QTcpSocket::readyRead, &loop, &QEventLoop::quit);
    QObject::connect(&m_socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&m_socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    deadline.start(m_waitMs);
    while (true) {
        m_received += m_socket.readAll();
        const qsizetype end = m_received.indexOf('\n');
        // A line longer than kMaxReplyLineBytes, or that many bytes with no newline yet, is a bad
        // reply. The buffer is dropped and the socket aborted, so no part of it is read as a later
        // reply.
        if (end > kMaxReplyLineBytes || (end < 0 && m_received.size() > kMaxReplyLineBytes)) {
            m_lastError = kErrorBadReply;
            m_received.clear();
            m_socket.abort();
            return std::nullopt;
        }
        if (end >= 0) {
            QByteArray line = m_received.left(end);
            // Only this line and its newline are removed; any further lines stay buffered for the
            // next call.
            m_received.remove(0, end + 1);
            return line.trimmed();
        }
        // Still looking up or connecting is waiting, not a broken link.
        if (m_socket.state() == QAbstractSocket::UnconnectedState || m_socket.state() == QAbstractSocket::ClosingState) {
            m_lastError = kErrorConnectionLost;
            return std::nullopt;
        }
        // This is checked after the buffer, so a line that arrived along with the timeout is still
        // returned.
        if (!deadline.isActive()) {
            m_lastError = kErrorTimedOut;
            // A late answer must not be taken for the next request's.
            m_socket.abort();
            return std::nullopt;
        }
        loop.exec();
    }
}

// "OK\t1\t2" gives Ok with fields ["1","2"], and "END" gives End; both clear the error to 0. "ERR
// 7" gives Failed with error 7. Anything else, including "ERR x", gives Failed with
// kErrorBadReply.
SimulatorTerminalLink::Reply SimulatorTerminalLink::interpret(const QByteArray &line, QStringList *fields)
{
    const QStringList parts = QString::fromUtf8(line).split(QLatin1Char('\t'));
    const QString word = parts.value(0);
    if (word == QLatin1String("OK")) {
        m_lastError = 0;
        if (fields)
            *fields = parts.mid(1);
        return Reply::Ok;
    }
    if (word == QLatin1String("END")) {
        m_lastError = 0;
        return Reply::End;
    }
    bool numeric = false;
    const int code = word.startsWith(QLatin1String("ERR ")) ? word.mid(4).toInt(&numeric) : 0;
    m_lastError = numeric ? code : kErrorBadReply;
    return Reply::Failed;
}

// Any reply line, whatever its content, goes to interpret, which decides the outcome.
SimulatorTerminalLink::Reply SimulatorTerminalLink::exchange(const QString &request, QStringList *fields)
{
    if (m_socket.state() != QAbstractSocket::ConnectedState) {
        m_lastError = kErrorNotConnected;
        return Reply::Failed;
    }
    m_socket.write(request.toUtf8() + '\n');
    const auto line = awaitLine();
    if (!line)
        return Reply::Failed;
    return interpret(*line, fields);
}

bool SimulatorTerminalLink::connectTo(const QString &address, int port)
{
    // Aborting and clearing first drop any earlier connection and leftover bytes, so an old line
    // cannot be taken for this greeting.
    m_socket.abort();
    m_received.clear();
    if (port < 1 || port > 65535) {
        m_lastError = kErrorNotConnected;
        return false;
    }
    m_socket.connectToHost(address, static_cast<quint16>(port));
    // The greeting says whether the terminal takes the connection.
    const auto greeting = awaitLine();
    if (!greeting) {
        // A host that never accepted the connection shows up as a lost connection in awaitLine;
        // here it is reported as not connected.
        if (m_lastError == kErrorConnectionLost)
            m_lastError = kErrorNotConnected;
        m_socket.abort();
        return false;
    }
    if (interpret(*greeting, nullptr) != Reply::Ok) {
        m_socket.abort();
        return false;
    }
    return true;
}

void SimulatorTerminalLink::disconnect()
{
    // disconnectFromHost asks for an orderly close, and abort then closes at once, discarding
    // anything not yet written.
    m_socket.disconnectFromHost();
    m_socket.abort();
}

// The outcome is discarded; it remains readable through m_lastError.
void SimulatorTerminalLink::enableDevice(int machine, bool enabled)
{
    (void)exchange(machineRequest("ENABLE", machine) + (enabled ? QStringLiteral(" 1") : QStringLiteral(" 0")));
}

// The option's value is the first field of the OK reply; a non-numeric field sets kErrorBadReply.
std::optional<int> SimulatorTerminalLink::readOption(int machine, int option)
{
    QStringList fields;
    if (exchange(machineRequest("GETOPTION", machine) + QLatin1Char(' ') + QString::number(option), &fields) != Reply::Ok)
        return std::nullopt;
    bool numeric = false;
    const int value = fields.value(0).toInt(&numeric);
    if (!numeric) {
        m_lastError = kErrorBadReply;
        return std::nullopt;
    }
    return value;
}

bool SimulatorTerminalLink::writeOption(int machine, int option, int value)
{
    return exchange(machineRequest("SETOPTION", machine) + QStringLiteral(" %1 %2").arg(option).arg(value)) == Reply::Ok;
}

bool SimulatorTerminalLink::setClockFromComputer(int machine)
{
    // The local time goes as six space-separated numbers without leading zeros, starting with the
    // year.
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy M d H m s"));
    return exchange(machineRequest("SETCLOCK", machine) + QLatin1Char(' ') + now) == Reply::Ok;
}

// Needs six numeric fields in order; a missing field fails the conversion and gives
// kErrorBadReply.
std::optional<TerminalClock> SimulatorTerminalLink::readClock(int machine)
{
    QStringList fields;
    if (exchange(machineRequest("GETCLOCK", machine), &fields) != Reply::Ok)
        return std::nullopt;
    int numbers[6] = {};
    for (int i = 0; i < 6; ++i) {
        bool numeric = false;
        numbers[i] = fields.value(i).toInt(&numeric);
        if (!numeric) {
            m_lastError = kErrorBadReply;
            return std::nullopt;
        }
    }
    return TerminalClock{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]};
}

bool SimulatorTerminalLink::readUserList(int machine) { return exchange(machineRequest("READUSERS", machine)) == Reply::Ok; }

bool SimulatorTerminalLink::readTemplates(int machine) { return exchange(machineRequest("READTEMPLATES", machine)) == Reply::Ok; }

// The fetched card is cleared first, so a failure never leaves the previous user's card. The reply
// needs an enrol number, a card and at least one more field. Fields from the third onward are
// joined with spaces, so tabs in that text become spaces.
std::optional<TerminalUser> SimulatorTerminalLink::fetchNextUser(int machine)
{
    m_fetchedCard.clear();
    QStringList fields;
    if (exchange(machineRequest("NEXTUSER", machine), &fields) != Reply::Ok)
        return std::nullopt;
    bool numeric = false;
    const int enrol = fields.value(0).toInt(&numeric);
    if (!numeric || fields.size() < 3) {
        m_lastError = kErrorBadReply;
        return std::nullopt;
    }
    m_fetchedCard = fields.at(1);
    return TerminalUser{enrol, fields.mid(2).join(QLatin1Char(' '))};
}

void SimulatorTerminalLink::refreshData(int machine) { (void)exchange(machineRequest("REFRESH", machine)); }

} // namespace qorid::terminals
