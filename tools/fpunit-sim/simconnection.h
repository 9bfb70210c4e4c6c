#pragma once
// One client connection of the simulated unit: splits what arrives into
// requests, collects template bytes, and sends replies with the delays,
// pieces and drops the behaviour asks for.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <optional>
#include <utility>

class QTcpSocket;

namespace qorid::sim {

class FpUnitSimulator;

class SimConnection : public QObject {
    Q_OBJECT

public:
    SimConnection(QTcpSocket *socket, FpUnitSimulator &unit);

private:
    struct Outgoing {
        QByteArray bytes;
        int delayMs = 0;
        bool closeAfter = false;
    };

    void onReadyRead();
    void takeRequests();
    void finishTemplate();
    void reply(const QByteArray &bytes);
    void sendNext();
    void floodOnce();

    QPointer<QTcpSocket> m_socket;
    FpUnitSimulator &m_unit;
    QByteArray m_inbox;
    std::optional<std::pair<QString, int>> m_templateTarget;
    QByteArray m_templateBytes;
    QTimer m_templateQuiet;
    QTimer m_flood;
    std::deque<Outgoing> m_outbox;
    bool m_sending = false;
};

} // namespace qorid::sim
