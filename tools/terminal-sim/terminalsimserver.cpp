/*
 * Serves the shared SimulatedTerminal over TCP, giving each accepted socket its own
 * SimulatedTerminalLink. serve reads only complete lines, and answer turns each one into a command
 * with integer arguments, calls the link and builds the reply line: "OK" with tab-separated
 * fields, "ERR code", "END", or an empty reply. An empty reply makes serve abort the socket
 * instead of writing anything. With a delay set, the reply is computed at once and only its
 * sending waits on a timer.
 */
#include "terminal-sim/terminalsimserver.h"

#include <QDateTime>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace qorid::sim {

namespace {

// For example "ERR 5" when the session's last error is 5.
QByteArray failure(const SimulatedTerminalLink &session) { return "ERR " + QByteArray::number(session.lastError()); }

// For example fields {"1", "x"} give "OK\t1\tx".
QByteArray okWith(const QList<QByteArray> &fields)
{
    QByteArray line = "OK";
    for (const QByteArray &field : fields)
        line += '\t' + field;
    return line;
}

// Names and card numbers travel in tab-separated fields on one line.
QByteArray fieldText(const QString &text)
{
    // Replaces tab, newline and carriage return with spaces so that a value can neither split a
    // field nor end the reply line early.
    QString clean = text;
    for (QChar &c : clean) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return clean.toUtf8();
}

} // namespace

TerminalSimServer::TerminalSimServer(SimulatedTerminal &terminal, QObject *parent) : QObject(parent), m_terminal(terminal)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TerminalSimServer::onNewConnection);
}

bool TerminalSimServer::listen(const QHostAddress &address, quint16 port) { return m_server.listen(address, port); }

// Splits on single spaces, and every word after the command must be an integer, otherwise the
// reply is "ERR -4". "GETOPTION 1  5" with two spaces yields an empty word, fails the conversion
// and gets "ERR -4". Missing arguments read as 0, and the first argument is the machine number.
QByteArray TerminalSimServer::answer(SimulatedTerminalLink &session, const QByteArray &request)
{
    const QList<QByteArray> words = request.trimmed().split(' ');
    const QByteArray command = words.value(0);
    std::vector<int> numbers;
    for (qsizetype i = 1; i < words.size(); ++i) {
        bool numeric = false;
        numbers.push_back(words.at(i).toInt(&numeric));
        if (!numeric)
            return "ERR -4";
    }
    const auto number = [&numbers](std::size_t i) { return i < numbers.size() ? numbers[i] : 0; };
    const int machine = number(0);

    if (command == "ENABLE") {
        session.enableDevice(machine, number(1) != 0);
        return "OK";
    }
    if (command == "GETOPTION") {
        const auto value = session.readOption(machine, number(1));
        return value ? okWith({QByteArray::number(*value)}) : failure(session);
    }
    if (command == "SETOPTION")
        return session.writeOption(machine, number(1), number(2)) ? QByteArray("OK") : failure(session);
    if (command == "SETCLOCK") {
        // The computer's clock as the program sent it.
        const QDateTime time(QDate(number(1), number(2), number(3)), QTime(number(4), number(5), number(6)));
        if (!time.isValid())
            return "ERR -4";
        return session.setClockTo(time) ? QByteArray("OK") : failure(session);
    }
    if (command == "GETCLOCK") {
        const auto clock = session.readClock(machine);
        if (!clock)
            return failure(session);
        return okWith({QByteArray::number(clock->year), QByteArray::number(clock->month), QByteArray::number(clock->day),
                       QByteArray::number(clock->hour), QByteArray::number(clock->minute), QByteArray::number(clock->second)});
    }
    if (command == "READUSERS")
        return session.readUserList(machine) ? QByteArray("OK") : failure(session);
    if (command == "READTEMPLATES")
        return session.readTemplates(machine) ? QByteArray("OK") : failure(session);
    // A user without a card gives an empty middle field, as in "OK\t2\t\tname". Running out of
    // users while still connected gives "END"; a broken connection gives an empty reply, which
    // serve turns into an abort.
    if (command == "NEXTUSER") {
        const auto user = session.fetchNextUser(machine);
        if (!user)
            return session.isConnected() ? QByteArray("END") : QByteArray();
        return okWith({QByteArray::number(user->enrolNumber), fieldText(session.fetchedCardNumber()), fieldText(user->name)});
    }
    if (command == "REFRESH") {
        session.refreshData(machine);
        return "OK";
    }
    // Any other command, including an empty line, gets "ERR -4".
    return "ERR -4";
}

// Takes every pending connection in one call. The session is deleted when its socket is destroyed,
// and the socket is deleted later once it disconnects. A stopped terminal aborts the socket with
// nothing written. A refused connect sends its ERR line before closing. Otherwise the client gets
// "OK" and its lines are served from then on.
void TerminalSimServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto *session = new SimulatedTerminalLink(m_terminal);
        connect(socket, &QObject::destroyed, this, [session] { delete session; });
        if (m_terminal.isStopped()) {
            // A stopped terminal does not answer at all.
            socket->abort();
            continue;
        }
        if (!session->connectTo(socket->peerAddress().toString(), socket->peerPort())) {
            socket->write(failure(*session) + '\n');
            socket->disconnectFromHost();
            continue;
        }
        socket->write("OK\n");
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, session] { serve(socket, session); });
    }
}

// A partial line stays buffered until a later readyRead completes it.
void TerminalSimServer::serve(QTcpSocket *socket, SimulatedTerminalLink *session)
{
    while (socket->canReadLine()) {
        QByteArray reply = answer(*session, socket->readLine());
        // A terminal that stopped meanwhile breaks the connection off.
        if (m_terminal.isStopped() && !session->isConnected())
            reply.clear();
        // The QPointer lets a delayed send find that the socket was deleted before its timer
        // fired, and then skip it.
        QPointer<QTcpSocket> target(socket);
        auto send = [target, reply] {
            if (!target)
                return;
            // An empty reply is a connection the terminal broke off.
            if (reply.isEmpty())
                target->abort();
            else
                target->write(reply + '\n');
        };
        if (m_delayMs > 0)
            QTimer::singleShot(m_delayMs, this, send);
        else
            send();
    }
}

} // namespace qorid::sim
