/*
 * Runs one TCP conversation with a fingerprint unit as a state machine over Phase. Socket signals
 * and three single-shot timers drive it: deadline, pause and settle. openConnection and
 * sendCommand wrap startConnecting and startExchange in a local event loop that ends on
 * connectFinished or exchangeFinished. Callers therefore see blocking calls while other events are
 * still handled. An exchange writes the request and waits the command pause. It then waits up to
 * the reply wait for the error or success marker, and after success waits until the reply has been
 * quiet for the settle time. Timings are read from the ini file again at each connection and
 * exchange.
 */
#include "biometrics/fpunit/unitlink.h"

#include <QEventLoop>
#include <QTcpSocket>

namespace qorid::fpunit {

namespace {

// Qt keeps at most this much unread data per socket; a unit that keeps
// sending while nobody listens is held back by TCP flow control instead.
constexpr qint64 kSocketReadBuffer = 64 * 1024;
constexpr qint64 kReadChunk = 64 * 1024;
// Bytes left over from an earlier exchange are thrown away before a request,
// at most this many reads' worth.
constexpr int kMaxStaleReads = 32;

// A negative setting falls back to the default, so -1 gives the default; 0 is kept.
int readWait(const IniFile &ini, const QString &key, int defaultValue)
{
    const int value = ini.readInteger(kTimingsSection, key, defaultValue);
    return value < 0 ? defaultValue : value;
}

} // namespace

UnitLinkTimings UnitLinkTimings::fromSettings(const Settings &settings)
{
    const IniFile ini = settings.qoridIni();
    const UnitLinkTimings defaults;
    UnitLinkTimings timings;
    timings.connectWaitMs = readWait(ini, kConnectWaitKey, defaults.connectWaitMs);
    timings.commandPauseMs = readWait(ini, kCommandPauseKey, defaults.commandPauseMs);
    timings.replyWaitMs = readWait(ini, kReplyWaitKey, defaults.replyWaitMs);
    timings.replySettleMs = readWait(ini, kReplySettleKey, defaults.replySettleMs);
    return timings;
}

// The unit closing the connection is a normal end of a reply, so it gives no message.
std::optional<QString> socketProblemMessage(QAbstractSocket::SocketError error, const QString &address)
{
    switch (error) {
    case QAbstractSocket::RemoteHostClosedError: return std::nullopt;
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::NetworkError: // host or network unreachable
        return QStringLiteral("network problem for unit ") + address;
    default: return QStringLiteral("Error for unit ") + address;
    }
}

// The socket is a child of the link and goes with it. Settle ending quietly counts as success.
UnitLink::UnitLink(Settings settings, Notifier &notifier, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_notifier(notifier), m_socket(new QTcpSocket(this))
{
    m_socket->setReadBufferSize(kSocketReadBuffer);
    m_deadline.setSingleShot(true);
    m_pause.setSingleShot(true);
    m_settle.setSingleShot(true);
    connect(m_socket, &QTcpSocket::connected, this, &UnitLink::onConnected);
    connect(m_socket, &QTcpSocket::disconnected, this, &UnitLink::onDisconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &UnitLink::onSocketError);
    connect(m_socket, &QTcpSocket::readyRead, this, &UnitLink::onReadyRead);
    connect(&m_deadline, &QTimer::timeout, this, &UnitLink::onDeadline);
    connect(&m_pause, &QTimer::timeout, this, &UnitLink::onPauseOver);
    connect(&m_settle, &QTimer::timeout, this, [this] { finishExchange(UnitStatus::Successful); });
}

// Disconnecting first matters: abort can emit disconnected or errorOccurred, which would otherwise
// run slots on a link being destroyed.
UnitLink::~UnitLink()
{
    // No signal may reach a half-destroyed link.
    m_socket->disconnect(this);
    m_socket->abort();
}

// A busy link returns false without trying. The result is checked before exec in case
// connectFinished was emitted before the loop could start. The connection is removed afterwards so
// later emissions cannot reach the finished loop.
bool UnitLink::openConnection(const QString &address)
{
    if (isBusy())
        return false;
    std::optional<bool> result;
    QEventLoop loop;
    const auto connection = connect(this, &UnitLink::connectFinished, &loop, [&](bool connected) {
        result = connected;
        loop.quit();
    });
    startConnecting(address);
    if (!result)
        loop.exec();
    disconnect(connection);
    return result.value_or(false);
}

// startExchange emits exchangeFinished at once when cancelled or not connected, so the result may
// already be set before exec. A loop that ends without a status counts as a timeout.
UnitStatus UnitLink::sendCommand(const UnitCommand &command)
{
    // A second exchange cannot start while one waits; the request is not sent.
    if (isBusy())
        return UnitStatus::TimeOutError;
    std::optional<UnitStatus> result;
    QEventLoop loop;
    const auto connection = connect(this, &UnitLink::exchangeFinished, &loop, [&](UnitStatus status) {
        result = status;
        loop.quit();
    });
    startExchange(command);
    if (!result)
        loop.exec();
    disconnect(connection);
    return result.value_or(UnitStatus::TimeOutError);
}

UnitStatus UnitLink::sendCommand(const QByteArray &request, const QByteArray &successMarker, const QByteArray &errorMarker)
{
    return sendCommand(UnitCommand{request, successMarker, errorMarker});
}

void UnitLink::closeConnection()
{
    // flush followed by disconnectFromHost lets written bytes leave before closing. A socket that
    // is not connected is aborted instead.
    setConnected(false);
    if (m_socket->state() == QAbstractSocket::ConnectedState) {
        // A request that was not awaited (the new address) must still leave.
        m_socket->flush();
        m_socket->disconnectFromHost();
    } else {
        m_socket->abort();
    }
}

void UnitLink::reportProblem(const QString &text) { m_notifier.inform(text); }

void UnitLink::startConnecting(const QString &address)
{
    if (isBusy())
        return;
    m_timings = UnitLinkTimings::fromSettings(m_settings);
    // Clearing the cancel flag here is the only place it is cleared. After cancel, every exchange
    // returns Cancelled until the next connect.
    m_cancelled = false;
    setConnected(false);
    m_socket->abort();
    m_address = address;
    setPhase(Phase::Connecting);
    // The deadline starts before connectToHost, so even a connection attempt that never signals
    // ends within connectWaitMs.
    m_deadline.start(m_timings.connectWaitMs);
    m_socket->connectToHost(address, kUnitPort);
}

void UnitLink::startExchange(const UnitCommand &command)
{
    if (isBusy())
        return;
    m_timings = UnitLinkTimings::fromSettings(m_settings);
    // The reply is cleared and announced before the checks, so a cancelled or unconnected exchange
    // shows an empty reply.
    m_reply.reset(command.successMarker, command.errorMarker);
    m_peerGone = false;
    emit replyChanged();
    if (m_cancelled) {
        emit exchangeFinished(UnitStatus::Cancelled);
        return;
    }
    if (!m_connected) {
        // Nothing can answer on a connection that is gone.
        emit exchangeFinished(UnitStatus::TimeOutError);
        return;
    }
    // Discards bytes left from an earlier exchange, at most 32 reads of 64 KiB (2 MiB), so they
    // cannot match the new markers.
    for (int read = 0; read < kMaxStaleReads && m_socket->bytesAvailable() > 0; ++read)
        m_socket->read(kReadChunk);
    // Without a success marker the exchange ends with the pause.
    m_successAwaited = !command.successMarker.isEmpty();
    // Pausing is set before the write because onReadyRead collects bytes in this phase too. An
    // answer arriving during the pause is therefore kept.
    setPhase(Phase::Pausing);
    m_socket->write(command.request);
    m_pause.start(m_timings.commandPauseMs);
}

// The waiting loop gets its result from the finish call, and the socket is aborted afterwards. In
// Idle only the flag is set.
void UnitLink::cancel()
{
    m_cancelled = true;
    switch (m_phase) {
    case Phase::Idle: return;
    case Phase::Connecting: finishConnecting(false); break;
    case Phase::Pausing:
    case Phase::AwaitingMarker:
    case Phase::Settling: finishExchange(UnitStatus::Cancelled); break;
    }
    setConnected(false);
    m_socket->abort();
}

void UnitLink::onConnected()
{
    // Ignores a late connected signal, for example after the deadline aborted the attempt.
    if (m_phase != Phase::Connecting)
        return;
    setConnected(true);
    finishConnecting(true);
}

void UnitLink::onDisconnected()
{
    setConnected(false);
    // In Pausing, m_peerGone is only noted here; onPauseOver's evaluation then acts on it.
    onReadyRead(); // bytes that came with the close still count
    m_peerGone = true;
    if (m_phase == Phase::AwaitingMarker || m_phase == Phase::Settling)
        evaluateReply();
}

void UnitLink::onSocketError(QAbstractSocket::SocketError error)
{
    const std::optional<QString> message = socketProblemMessage(error, m_address);
    // While connecting, any error fails the attempt at once. Later, an error that left the socket
    // unconnected is handled as a disconnect. The message comes after the state change.
    if (m_phase == Phase::Connecting) {
        // A refused or failed connection will not come good by waiting.
        m_socket->abort();
        finishConnecting(false);
    } else if (m_socket->state() != QAbstractSocket::ConnectedState) {
        onDisconnected();
    }
    if (message)
        reportProblem(*message);
}

void UnitLink::onReadyRead()
{
    if (m_phase != Phase::Pausing && m_phase != Phase::AwaitingMarker && m_phase != Phase::Settling)
        return; // kept for the next exchange to discard
    bool received = false;
    while (m_socket->bytesAvailable() > 0) {
        m_reply.append(m_socket->read(kReadChunk));
        received = true;
    }
    if (!received)
        return;
    emit replyChanged();
    // In Settling, an error marker turns the result into Error, and a full reply ends it as
    // success. Otherwise the settle timer restarts, so a reply still arriving keeps the exchange
    // open.
    if (m_phase == Phase::AwaitingMarker)
        evaluateReply();
    else if (m_phase == Phase::Settling && m_reply.errorSeen())
        finishExchange(UnitStatus::Error); // the rest of an error line that began like the success marker
    else if (m_phase == Phase::Settling && m_reply.limitReached())
        finishExchange(UnitStatus::Successful);
    else if (m_phase == Phase::Settling)
        m_settle.start(m_timings.replySettleMs); // still coming: wait for quiet again
}

void UnitLink::onPauseOver()
{
    if (m_phase != Phase::Pausing)
        return;
    // A command without a success marker succeeds once the pause ends.
    if (!m_successAwaited) {
        finishExchange(UnitStatus::Successful);
        return;
    }
    setPhase(Phase::AwaitingMarker);
    m_deadline.start(m_timings.replyWaitMs);
    // Evaluated at once because the whole reply may have arrived during the pause.
    evaluateReply();
}

void UnitLink::evaluateReply()
{
    if (m_phase == Phase::Settling) {
        if (m_peerGone)
            finishExchange(UnitStatus::Successful);
        return;
    }
    if (m_phase != Phase::AwaitingMarker)
        return;
    // The error marker is checked first, so a reply holding both markers is an Error. Success ends
    // at once when the unit has closed or the reply is full, and otherwise waits for quiet. No
    // marker with the peer gone is a timeout, and anything else keeps waiting.
    if (m_reply.errorSeen()) {
        finishExchange(UnitStatus::Error);
    } else if (m_reply.successSeen()) {
        if (m_peerGone || m_reply.limitReached()) {
            finishExchange(UnitStatus::Successful);
        } else {
            setPhase(Phase::Settling);
            m_settle.start(m_timings.replySettleMs);
        }
    } else if (m_peerGone) {
        finishExchange(UnitStatus::TimeOutError);
    }
}

void UnitLink::onDeadline()
{
    switch (m_phase) {
    case Phase::Connecting:
        m_socket->abort();
        finishConnecting(false);
        reportProblem(QStringLiteral("network problem for unit ") + m_address);
        break;
    case Phase::AwaitingMarker: finishExchange(UnitStatus::TimeOutError); break;
    // The reply-wait deadline keeps running in Settling. A reply that never goes quiet therefore
    // ends as success when it expires.
    case Phase::Settling: finishExchange(UnitStatus::Successful); break;
    case Phase::Idle:
    case Phase::Pausing: break;
    }
}

void UnitLink::setPhase(Phase phase)
{
    const bool wasBusy = isBusy();
    m_phase = phase;
    // busyChanged fires only when isBusy's answer changes, not on every phase step.
    if (wasBusy != isBusy())
        emit busyChanged(isBusy());
}

void UnitLink::finishConnecting(bool connected)
{
    m_deadline.stop();
    // The phase is reset before the signal, so slots reacting to it see the link's new phase.
    setPhase(Phase::Idle);
    emit connectFinished(connected);
}

void UnitLink::finishExchange(UnitStatus status)
{
    // All three timers stop, so none can fire into the next exchange.
    m_deadline.stop();
    m_pause.stop();
    m_settle.stop();
    setPhase(Phase::Idle);
    emit exchangeFinished(status);
}

void UnitLink::setConnected(bool connected)
{
    // connectionStatusChanged is emitted only on a real change.
    if (m_connected == connected)
        return;
    m_connected = connected;
    emit connectionStatusChanged(connected ? kConnectedText : kDisconnectedText);
}

} // namespace qorid::fpunit
