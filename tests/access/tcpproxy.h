#pragma once
// Forwards TCP connections from a local port to a server on a thread of its
// own, until cut: then every forwarded connection breaks at once, as when
// the network to the database server fails.

#include <QString>
#include <QThread>

namespace qorid::test {

class ProxyWorker;

class TcpProxy {
public:
    TcpProxy(const QString &host, quint16 port);
    ~TcpProxy();
    TcpProxy(const TcpProxy &) = delete;
    TcpProxy &operator=(const TcpProxy &) = delete;

    quint16 port() const { return m_port; }
    // Aborts every forwarded connection and stops accepting new ones.
    void cut();

private:
    QThread m_thread;
    ProxyWorker *m_worker = nullptr;
    quint16 m_port = 0;
};

} // namespace qorid::test
