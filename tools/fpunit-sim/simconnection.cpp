/*
 * Serves one client socket of the simulator. Arriving bytes go into the request inbox, or into the
 * template buffer while a sendtemplet target is set. takeRequests cuts the inbox at each ')' and
 * asks the unit for a reply. Template data ends when nothing arrives for templateQuietMs, after
 * which finishTemplate stores it and parsing resumes. Replies become a queue of timed pieces sent
 * one after another by sendNext, while flood mode writes filler from a timer instead of answering.
 */
#include "fpunit-sim/simconnection.h"

#include "fpunit-sim/fpunitsimulator.h"

#include <QTcpSocket>

namespace qorid::sim {

namespace {

// A request without a closing bracket is not allowed to grow without end.
constexpr qsizetype kMaxPendingRequest = 64 * 1024;
// The flood stops feeding a client that does not read.
constexpr qint64 kMaxUnsentFlood = 256 * 1024;

} // namespace

// Parented to the socket, so it is deleted along with it after the disconnect triggers
// deleteLater.
SimConnection::SimConnection(QTcpSocket *socket, FpUnitSimulator &unit) : QObject(socket), m_socket(socket), m_unit(unit)
{
    m_templateQuiet.setSingleShot(true);
    connect(&m_templateQuiet, &QTimer::timeout, this, &SimConnection::finishTemplate);
    connect(&m_flood, &QTimer::timeout, this, &SimConnection::floodOnce);
    connect(socket, &QTcpSocket::readyRead, this, &SimConnection::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void SimConnection::onReadyRead()
{
    const QByteArray bytes = m_socket->readAll();
    m_unit.noteReceived(bytes);
    if (m_templateTarget) {
        m_templateBytes += bytes;
        // Each arrival restarts the quiet timer, so a template sent in several packets is
        // collected as one.
        m_templateQuiet.start(m_unit.behaviour().templateQuietMs);
        return;
    }
    m_inbox += bytes;
    takeRequests();
}

void SimConnection::takeRequests()
{
    qsizetype end;
    // Stops as soon as a sendtemplet sets the target; the rest of the inbox is then taken as
    // template bytes below.
    while (!m_templateTarget && (end = m_inbox.indexOf(')')) >= 0) {
        const QByteArray request = m_inbox.first(end + 1);
        m_inbox.remove(0, end + 1);
        m_unit.record(request);
        if (m_unit.behaviour().silent)
            continue;
        if (m_unit.behaviour().flood) {
            // The first request starts a repeating 5 ms timer, and later requests only restart it;
            // it stops only once the socket is no longer connected.
            m_flood.start(5);
            continue;
        }
        reply(m_unit.answer(request, &m_templateTarget));
    }
    if (m_templateTarget && !m_inbox.isEmpty()) {
        m_templateBytes += m_inbox;
        m_inbox.clear();
        m_templateQuiet.start(m_unit.behaviour().templateQuietMs);
    }
    // An unterminated request over 64 KiB is recorded as it stands and then discarded.
    if (m_inbox.size() > kMaxPendingRequest) {
        m_unit.record(m_inbox);
        m_inbox.clear();
    }
}

// Template bytes are recorded as one request. In silent mode they are neither stored nor answered.
void SimConnection::finishTemplate()
{
    if (!m_templateTarget)
        return;
    const auto target = *m_templateTarget;
    const QByteArray bytes = m_templateBytes;
    m_templateTarget.reset();
    m_templateBytes.clear();
    m_unit.record(bytes);
    if (!m_unit.behaviour().silent)
        reply(m_unit.acceptTemplate(target, bytes));
    takeRequests();
}

// With dropAfterBytes set, the reply is cut to that many bytes and its last piece closes the
// connection. Drop 10 with chunk 4 on a 20-byte reply gives pieces of 4, 4 and 2, the last one
// closing. Drop 0 still queues one empty piece that closes.
void SimConnection::reply(const QByteArray &bytes)
{
    const SimBehaviour &behaviour = m_unit.behaviour();
    QByteArray rest = bytes;
    bool closeAfter = false;
    if (behaviour.dropAfterBytes >= 0) {
        rest = rest.first(std::min<qsizetype>(rest.size(), behaviour.dropAfterBytes));
        closeAfter = true;
    }
    const qsizetype piece = behaviour.chunkSize > 0 ? behaviour.chunkSize : std::max<qsizetype>(rest.size(), 1);
    bool first = true;
    do {
        Outgoing out;
        out.bytes = rest.first(std::min(piece, rest.size()));
        rest.remove(0, out.bytes.size());
        out.delayMs = first ? behaviour.replyDelayMs : behaviour.chunkDelayMs;
        out.closeAfter = closeAfter && rest.isEmpty();
        m_outbox.push_back(out);
        first = false;
    } while (!rest.isEmpty());
    // Only one send chain runs at a time; later replies queue behind it.
    if (!m_sending) {
        m_sending = true;
        sendNext();
    }
}

// Each piece waits its own delay after the previous write, so delays add up: the first piece of a
// reply waits replyDelayMs and each later piece waits chunkDelayMs.
void SimConnection::sendNext()
{
    if (m_outbox.empty()) {
        m_sending = false;
        return;
    }
    const Outgoing out = m_outbox.front();
    m_outbox.pop_front();
    QTimer::singleShot(out.delayMs, this, [this, out] {
        if (!m_socket)
            return;
        m_socket->write(out.bytes);
        if (out.closeAfter) {
            // Closing discards any replies still queued.
            m_outbox.clear();
            m_socket->flush();
            m_socket->disconnectFromHost();
            return;
        }
        sendNext();
    });
}

void SimConnection::floodOnce()
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) {
        m_flood.stop();
        return;
    }
    // Skips a tick while more than 256 KiB is unsent. Each write is 16 KiB of 'x' with a zero
    // every 97 bytes and no ')', so the client never sees a marker.
    if (m_socket->bytesToWrite() > kMaxUnsentFlood)
        return;
    QByteArray noise(16 * 1024, 'x');
    for (qsizetype i = 0; i < noise.size(); i += 97)
        noise[i] = '\0';
    m_socket->write(noise);
}

} // namespace qorid::sim
