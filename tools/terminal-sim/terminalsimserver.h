#pragma once
// Serves a simulated terminal over TCP in the line protocol of the program's
// SimulatorTerminalLink: one request line, one reply line. Each connection
// works through a SimulatedTerminalLink of its own, so failures set on the
// terminal act on every connection alike; a listing set to break closes the
// connection.

#include "terminal-sim/simulatedterminal.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

namespace qorid::sim {

class TerminalSimServer : public QObject {
    Q_OBJECT

public:
    explicit TerminalSimServer(SimulatedTerminal &terminal, QObject *parent = nullptr);

    bool listen(const QHostAddress &address, quint16 port);
    quint16 port() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }
    // Every reply waits this long first: a slow terminal.
    void setReplyDelayMs(int delayMs) { m_delayMs = delayMs; }

    // The reply line (without the line end) to one request line.
    static QByteArray answer(SimulatedTerminalLink &session, const QByteArray &request);

private:
    void onNewConnection();
    void serve(QTcpSocket *socket, SimulatedTerminalLink *session);

    SimulatedTerminal &m_terminal;
    QTcpServer m_server;
    int m_delayMs = 0;
};

} // namespace qorid::sim
