/*
 * A worker on the proxy's own thread listens on a free local port; for each accepted client it
 * opens a socket to the target and copies bytes both ways, and a disconnect on one side closes the
 * other. TcpProxy blocks until the worker reports its port, and cut blocks until the server is
 * closed and the sockets aborted.
 */
#include "tcpproxy.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace qorid::test {

class ProxyWorker : public QObject {
    Q_OBJECT
public:
    ProxyWorker(QString host, quint16 port) : m_host(std::move(host)), m_port(port) {}

public slots:
    quint16 listen()
    {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, &ProxyWorker::forwardPending);
        // Port 0 lets the system pick a free port, which serverPort then reports.
        m_server->listen(QHostAddress::LocalHost, 0);
        return m_server->serverPort();
    }

    void cut()
    {
        m_server->close();
        // Entries become null once their socket is deleted, hence the check.
        for (const QPointer<QTcpSocket> &socket : std::as_const(m_sockets)) {
            if (socket)
                socket->abort();
        }
    }

private:
    void forwardPending()
    {
        // Drains every connection queued since the last signal, not just one.
        while (QTcpSocket *client = m_server->nextPendingConnection()) {
            auto *upstream = new QTcpSocket(this);
            m_sockets << client << upstream;
            const auto pipe = [](QTcpSocket *from, QTcpSocket *to) {
                connect(from, &QTcpSocket::readyRead, to, [from, to] { to->write(from->readAll()); });
                connect(from, &QTcpSocket::disconnected, to, [to] { to->disconnectFromHost(); });
            };
            pipe(client, upstream);
            pipe(upstream, client);
            // What the client sends before the server is reached waits.
            connect(upstream, &QTcpSocket::connected, client, [client, upstream] { upstream->write(client->readAll()); });
            upstream->connectToHost(m_host, m_port);
        }
    }

    QString m_host;
    quint16 m_port;
    QTcpServer *m_server = nullptr;
    QList<QPointer<QTcpSocket>> m_sockets;
};

TcpProxy::TcpProxy(const QString &host, quint16 port)
{
    m_worker = new ProxyWorker(host, port);
    m_worker->moveToThread(&m_thread);
    // Finishing the thread deletes the worker on that thread, and with it the sockets it owns.
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
    // Runs listen on the worker thread and stores its result in m_port before the constructor
    // returns.
    QMetaObject::invokeMethod(m_worker, &ProxyWorker::listen, Qt::BlockingQueuedConnection, &m_port);
}

TcpProxy::~TcpProxy()
{
    m_thread.quit();
    m_thread.wait();
}

void TcpProxy::cut() { QMetaObject::invokeMethod(m_worker, &ProxyWorker::cut, Qt::BlockingQueuedConnection); }

} // namespace qorid::test

#include "tcpproxy.moc"
