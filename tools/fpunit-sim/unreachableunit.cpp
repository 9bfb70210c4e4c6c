/*
 * Makes an address and port behave like a switched-off unit. A raw listening socket with a backlog
 * of zero is filled by its own client connection, which is never accepted, so later connection
 * attempts get no answer. Both sockets are closed by close(), on any failed listen and in the
 * destructor.
 */
#include "fpunit-sim/unreachableunit.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qorid::sim {

namespace {

sockaddr_in socketAddress(const QHostAddress &address, quint16 port)
{
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(port);
    // Both the IPv4 address and the port are put into network byte order.
    result.sin_addr.s_addr = htonl(address.toIPv4Address());
    return result;
}

} // namespace

UnreachableUnit::~UnreachableUnit() { close(); }

bool UnreachableUnit::listen(const QHostAddress &address, quint16 port)
{
    // Closing first means a second listen moves the unit; any failing step closes both sockets and
    // returns false.
    close();
    const sockaddr_in where = socketAddress(address, port);
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    if (m_listener < 0 || ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0
        || ::bind(m_listener, reinterpret_cast<const sockaddr *>(&where), sizeof where) != 0
        // A backlog of 0 leaves room for one pending connection, which the
        // filler below takes; the listener never accepts it.
        || ::listen(m_listener, 0) != 0) {
        close();
        return false;
    }
    m_filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_filler < 0 || ::connect(m_filler, reinterpret_cast<const sockaddr *>(&where), sizeof where) != 0) {
        close();
        return false;
    }
    m_address = address;
    return true;
}

bool UnreachableUnit::listenOnFreeLoopback(quint16 port, int firstHost)
{
    for (int host = firstHost; host <= 254; ++host) {
        if (listen(QHostAddress(QStringLiteral("127.0.0.%1").arg(host)), port))
            return true;
    }
    // Unlike the simulator's version, this sets no error text.
    return false;
}

void UnreachableUnit::close()
{
    if (m_filler >= 0)
        ::close(m_filler);
    if (m_listener >= 0)
        ::close(m_listener);
    // Descriptors are reset to -1, so a second call closes nothing again.
    m_filler = -1;
    m_listener = -1;
    m_address.clear();
}

} // namespace qorid::sim
