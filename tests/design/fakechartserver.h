/*
 * Construction starts listening on a system-chosen loopback port and routes each new connection to
 * accept(). Each socket collects bytes until the blank line that ends the HTTP headers, then
 * counts the request once, passes it to the onRequest callback, and after m_delay milliseconds
 * writes the handler's answer and disconnects. okAnswer, redirection and chartPng build answers a
 * handler can return. The delay and the callback are read when a request arrives, so set them
 * before the client sends.
 */
#pragma once
// A QR chart service on the loopback interface for tests: it answers each
// request, after an optional delay, with what the test's handler returns
// (the whole raw HTTP answer), then closes the connection.

#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace qorid::test {

class FakeChartServer {
public:
    using Handler = std::function<QByteArray(const QByteArray &request)>;

    explicit FakeChartServer(Handler handler) : m_handler(std::move(handler))
    {
        // Listening can fail; listening() reports that, and port() is then not a usable port.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] { accept(); });
    }

    bool listening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }
    // Answers wait this long after the request arrived.
    void setDelay(int milliseconds) { m_delay = milliseconds; }
    // Called with each request as soon as it has arrived.
    void onRequest(std::function<void(const QByteArray &)> seen) { m_seen = std::move(seen); }
    int requests() const { return m_requests; }

    static QByteArray okAnswer(const QByteArray &body)
    {
        // Content-Length is the body's byte count, so the client reads exactly the PNG and nothing
        // more.
        return QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: ") + QByteArray::number(body.size())
            + QByteArrayLiteral("\r\n\r\n") + body;
    }
    static QByteArray redirection(const QByteArray &location)
    {
        return QByteArrayLiteral("HTTP/1.1 302 Found\r\nLocation: ") + location + QByteArrayLiteral("\r\nContent-Length: 0\r\n\r\n");
    }
    // A QR-like picture: black and white squares.
    static QByteArray chartPng(int side = 80)
    {
        QImage image(side, side, QImage::Format_RGB32);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x)
                image.setPixel(x, y, ((x / 8 + y / 8) % 2) ? 0xFF000000u : 0xFFFFFFFFu);
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

private:
    void accept()
    {
        // One newConnection signal may stand for several queued sockets, so every pending one is
        // drained here.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // The buffer is shared by the socket's lambdas and is deleted when the socket is
            // destroyed.
            auto *received = new QByteArray;
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QObject::destroyed, [received] { delete received; });
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
                *received += socket->readAll();
                // The "answered" property keeps each connection to one answer even if more bytes
                // arrive after the headers; a request body is never waited for.
                if (!received->contains("\r\n\r\n") || socket->property("answered").toBool())
                    return;
                socket->setProperty("answered", true);
                ++m_requests;
                const QByteArray request = *received;
                if (m_seen)
                    m_seen(request);
                // The socket can be deleted by deleteLater after a disconnect before the timer
                // fires; the QPointer, together with the timer's socket context, stops a write to
                // a dead socket.
                QPointer<QTcpSocket> guarded(socket);
                QTimer::singleShot(m_delay, socket, [this, guarded, request] {
                    if (!guarded)
                        return;
                    guarded->write(m_handler(request));
                    guarded->disconnectFromHost();
                });
            });
        }
    }

    Handler m_handler;
    QTcpServer m_server;
    std::function<void(const QByteArray &)> m_seen;
    // With zero the answer is written on the next turn of the event loop, not inside readyRead.
    int m_delay = 0;
    int m_requests = 0;
};

} // namespace qorid::test
