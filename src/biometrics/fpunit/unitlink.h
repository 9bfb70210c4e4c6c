#pragma once
// The link to one fingerprint unit at a time: connect, exchange requests and
// replies, disconnect.
//
// Every wait is driven by the socket's signals and timers. The blocking-style
// calls (openConnection, sendCommand) run a local event loop, so the
// window keeps repainting and cancel() can end the wait; the calling window
// disables itself on busyChanged(true) so that no second operation starts.
// The asynchronous forms (startConnecting, startExchange) report through
// signals instead.

#include "biometrics/fpunit/unitprotocol.h"
#include "biometrics/fpunit/unitreply.h"
#include "frame/notifier.h"
#include "frame/settings.h"

#include <QAbstractSocket>
#include <QObject>
#include <QTimer>

#include <optional>

class QTcpSocket;

namespace qorid::fpunit {

// How long the link waits, in milliseconds. The defaults are the units'
// established timings: 201 polls of 50 ms for the connection, a pause of
// 500 ms after each request before replies are looked at, 301 polls of 50 ms
// for a marker. Read from section "FingerprintUnit" of QorID.Ini at each use.
struct UnitLinkTimings {
    int connectWaitMs = 10050;
    int commandPauseMs = 500;
    int replyWaitMs = 15050;
    // After the success marker, further bytes are collected until the unit
    // has been quiet this long (one poll slice), so data that follows a
    // marker in the same burst (a template, an information line) is kept.
    int replySettleMs = 50;

    static UnitLinkTimings fromSettings(const Settings &settings);
};

inline const QString kTimingsSection = QStringLiteral("FingerprintUnit");
inline const QString kConnectWaitKey = QStringLiteral("ConnectWait");
inline const QString kCommandPauseKey = QStringLiteral("CommandPause");
inline const QString kReplyWaitKey = QStringLiteral("ReplyWait");
inline const QString kReplySettleKey = QStringLiteral("ReplySettle");

// The operator's message for a socket error on the way to a unit: "network
// problem for unit " + address for refused, timed-out and unreachable
// connections, "Error for unit " + address for anything else. A unit that
// closes the connection is not an error here (the exchange reports it).
std::optional<QString> socketProblemMessage(QAbstractSocket::SocketError error, const QString &address);

// Status bar texts.
inline const QString kConnectedText = QStringLiteral(" Connected");
inline const QString kDisconnectedText = QStringLiteral("Disconnected");

class UnitLink : public QObject {
    Q_OBJECT

public:
    UnitLink(Settings settings, Notifier &notifier, QObject *parent = nullptr);
    ~UnitLink() override;

    // Connects to the unit at `address` on port 5010 and waits for the
    // connection. False when it cannot be made (the reason has been shown
    // through reportProblem), when the wait ran out or was cancelled.
    bool openConnection(const QString &address);
    // Discards the previous reply, sends the request and waits for either
    // marker. An empty success marker returns Successful after the pause
    // without looking at the reply.
    UnitStatus sendCommand(const UnitCommand &command);
    UnitStatus sendCommand(const QByteArray &request, const QByteArray &successMarker, const QByteArray &errorMarker);
    // Closes the connection.
    void closeConnection();
    // Shows a text to the operator (an information box captioned "QorID").
    void reportProblem(const QString &text);

    // Asynchronous forms: the result arrives as connectFinished or
    // exchangeFinished (possibly before the call returns).
    void startConnecting(const QString &address);
    void startExchange(const UnitCommand &command);

    // Ends the current wait: a connection attempt fails, an exchange ends
    // Cancelled and the connection is dropped. Later exchanges end Cancelled
    // at once until the next openConnection.
    void cancel();
    bool wasCancelled() const { return m_cancelled; }

    bool isConnected() const { return m_connected; }
    bool isBusy() const { return m_phase != Phase::Idle; }
    const QString &address() const { return m_address; }

    // Everything received since the last request: as text without zero
    // bytes, and as raw bytes.
    QString replyText() const { return m_reply.text(); }
    const QByteArray &replyTextBytes() const { return m_reply.textBytes(); }
    const QByteArray &rawReply() const { return m_reply.raw(); }

signals:
    void busyChanged(bool busy);
    void connectionStatusChanged(const QString &statusText);
    void replyChanged();
    void connectFinished(bool connected);
    void exchangeFinished(qorid::fpunit::UnitStatus status);

private:
    enum class Phase {
        Idle,
        Connecting,
        Pausing,
        AwaitingMarker,
        Settling
    };

    void onConnected();
    void onDisconnected();
    void onSocketError(QAbstractSocket::SocketError error);
    void onReadyRead();
    void onDeadline();
    void onPauseOver();
    void evaluateReply();
    void setPhase(Phase phase);
    void finishConnecting(bool connected);
    void finishExchange(UnitStatus status);
    void setConnected(bool connected);

    Settings m_settings;
    Notifier &m_notifier;
    QTcpSocket *m_socket; // owned through the QObject parent
    QTimer m_deadline;
    QTimer m_pause;
    QTimer m_settle;
    UnitLinkTimings m_timings;
    UnitReply m_reply;
    QString m_address;
    Phase m_phase = Phase::Idle;
    bool m_connected = false;
    bool m_peerGone = false;
    bool m_successAwaited = true;
    bool m_cancelled = false;
};

} // namespace qorid::fpunit
