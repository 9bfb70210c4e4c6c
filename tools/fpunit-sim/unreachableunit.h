#pragma once
// A unit that never answers a connection attempt, like one that is switched
// off: a listening socket whose queue of pending connections is already
// full, so the system drops every further connection request and the client
// waits until it gives up. Nothing leaves the loopback interface.

#include <QHostAddress>

namespace qorid::sim {

class UnreachableUnit {
public:
    UnreachableUnit() = default;
    ~UnreachableUnit();
    UnreachableUnit(const UnreachableUnit &) = delete;
    UnreachableUnit &operator=(const UnreachableUnit &) = delete;

    bool listen(const QHostAddress &address, quint16 port = 5010);
    // The first of 127.0.0.<firstHost> .. 127.0.0.254 whose port is free.
    bool listenOnFreeLoopback(quint16 port = 5010, int firstHost = 2);
    QHostAddress address() const { return m_address; }
    void close();

private:
    int m_listener = -1;
    int m_filler = -1;
    QHostAddress m_address;
};

} // namespace qorid::sim
