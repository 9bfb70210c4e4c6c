/*
 * Fetches a QR chart image from a configured service over a hand-written HTTP/1.1 exchange.
 * readQrChartService reads host and scheme; qrChartUrl and qrChartTarget build the absolute
 * address and the path-and-query form from the encoded value. fetchQrChart chooses a proxy, and
 * exchange sends the request and reads until the server closes, an error occurs, a size limit is
 * passed or a timer expires. parseHttpAnswer then takes the status, Location and body, decoding
 * chunked bodies. Redirections are followed within limits, and every failure except an oversized
 * answer ends in an empty body, not an error.
 */
#include "design/qrchart.h"

#include <QEventLoop>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace qorid {

QrChartService readQrChartService(const Settings &settings)
{
    const IniFile ini = settings.qoridIni();
    QrChartService service;
    service.host = ini.readString(QStringLiteral("QRChart"), QStringLiteral("Host")).trimmed();
    const QString scheme = ini.readString(QStringLiteral("QRChart"), QStringLiteral("Scheme")).trimmed().toLower();
    // An empty or missing Scheme entry leaves the structure's default scheme in place; a given one
    // is lower-cased.
    if (!scheme.isEmpty())
        service.scheme = scheme;
    return service;
}

QByteArray encodeChartValue(const QString &value)
{
    static constexpr char kHex[] = "0123456789abcdef";
    // Works on UTF-8 bytes, form style: "a b&é" becomes "a+b%26%c3%a9", since é is the two bytes
    // C3 A9.
    const QByteArray bytes = value.toUtf8();
    QByteArray encoded;
    encoded.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        const unsigned char c = static_cast<unsigned char>(byte);
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (letterOrDigit || QByteArrayView("!$'()*-.@_").contains(char(c))) {
            encoded += char(c);
        } else if (c == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0x0F];
        }
    }
    return encoded;
}

QByteArray qrChartTarget(int width, int height, const QString &value)
{
    // A 150 by 150 chart of "ID 7" gives "/chart?chs=150x150&cht=qr&chld=M&chl=ID+7".
    return QByteArrayLiteral("/chart?") + QStringLiteral("chs=%1x%2&cht=qr&chld=%3&chl=").arg(width).arg(height).arg(QLatin1Char('M')).toLatin1()
        + encodeChartValue(value);
}

QByteArray qrChartUrl(const QrChartService &service, int width, int height, const QString &value)
{
    return service.scheme.toLatin1() + QByteArrayLiteral("://") + service.host.trimmed().toUtf8() + qrChartTarget(width, height, value);
}

QByteArray qrChartRequest(const QString &hostHeader, const QByteArray &requestTarget)
{
    // Connection: close makes the server end the connection after its answer, and exchange treats
    // that close as the end of the answer.
    return QByteArrayLiteral("GET ") + requestTarget + QByteArrayLiteral(" HTTP/1.1\r\n") + QByteArrayLiteral("Host: ") + hostHeader.toUtf8()
        + QByteArrayLiteral("\r\n") + QByteArrayLiteral("User-Agent: \r\n") + QByteArrayLiteral("Cache-Control: no-cache\r\n")
        + QByteArrayLiteral("Pragma: no-cache\r\n") + QByteArrayLiteral("Connection: close\r\n\r\n");
}

namespace {

Result<QByteArray> decodeChunked(const QByteArray &data)
{
    QByteArray body;
    qsizetype at = 0;
    while (true) {
        const qsizetype lineEnd = data.indexOf("\r\n", at);
        if (lineEnd < 0)
            return makeError(QStringLiteral("The answer ends inside a chunk"));
        QByteArray sizeText = data.mid(at, lineEnd - at);
        // Anything after a ';' on the size line is a chunk extension, and only the hexadecimal
        // size before it is read.
        if (const qsizetype extension = sizeText.indexOf(';'); extension >= 0)
            sizeText.truncate(extension);
        bool ok = false;
        const qsizetype size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0)
            return makeError(QStringLiteral("The answer has a malformed chunk"));
        at = lineEnd + 2;
        // A zero-size chunk ends the body; any trailer lines after it are ignored.
        if (size == 0)
            return body;
        if (at + size > data.size())
            return makeError(QStringLiteral("The answer ends inside a chunk"));
        body += data.mid(at, size);
        // "4\r\nWiki\r\n0\r\n\r\n" yields "Wiki": the size line, then four bytes, then two bytes
        // for the chunk's line end.
        at += size + 2; // the chunk's own line end
    }
}

} // namespace

Result<HttpAnswer> parseHttpAnswer(const QByteArray &raw)
{
    const qsizetype headerEnd = raw.indexOf("\r\n\r\n");
    if (headerEnd < 0 || !raw.startsWith("HTTP/"))
        return makeError(QStringLiteral("The answer is not an HTTP answer"));
    // Splitting on '\n' and then trimming each line removes the '\r' of every CRLF.
    const QList<QByteArray> lines = raw.left(headerEnd).split('\n');
    const QList<QByteArray> statusLine = lines.front().trimmed().split(' ');
    HttpAnswer answer;
    bool ok = false;
    // "HTTP/1.1 302 Found" gives 302; a status line without a second word, or with a non-numeric
    // one, fails.
    answer.status = statusLine.size() >= 2 ? statusLine.at(1).toInt(&ok) : 0;
    if (!ok)
        return makeError(QStringLiteral("The answer has no status"));
    qsizetype length = -1;
    bool chunked = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        // A Content-Length that does not parse as a number reads as 0 and so gives an empty body.
        if (name == "content-length")
            length = value.toLongLong();
        else if (name == "transfer-encoding")
            chunked = value.toLower().contains("chunked");
        else if (name == "location")
            answer.location = value;
    }
    const QByteArray rest = raw.mid(headerEnd + 4);
    // A chunked transfer encoding takes precedence over Content-Length; with neither header,
    // everything after the header becomes the body.
    if (chunked) {
        auto body = decodeChunked(rest);
        if (!body)
            return makeError(body.error());
        answer.body = *body;
    } else {
        answer.body = length >= 0 ? rest.left(length) : rest;
    }
    return answer;
}

namespace {

struct Endpoint {
    bool secure = false;
    QString host;
    quint16 port = 80;
    QString hostHeader;
};

Endpoint endpointOf(const QUrl &url)
{
    Endpoint endpoint;
    endpoint.secure = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    endpoint.host = url.host();
    endpoint.port = quint16(url.port(endpoint.secure ? 443 : 80));
    // url.port() is -1 when the address names no port, so the Host header carries a port only when
    // one was written.
    endpoint.hostHeader = url.port() > 0 ? endpoint.host + QLatin1Char(':') + QString::number(url.port()) : endpoint.host;
    return endpoint;
}

struct Exchanged {
    QByteArray raw;
    bool tooLarge = false; // reading stopped past kLargestChartAnswer
};

// Sends the request and reads until the server closes the connection.
// Empty when no connection could be made or the time ran out with nothing.
Exchanged exchange(const QString &host, quint16 port, bool secure, const QNetworkProxy &proxy, const QByteArray &request, int timeoutMs)
{
    std::unique_ptr<QTcpSocket> socket = secure ? std::make_unique<QSslSocket>() : std::make_unique<QTcpSocket>();
    socket->setProxy(proxy);
    Exchanged exchanged;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    const auto readSome = [&] {
        // Asks only for as many bytes as would pass the limit by one, so exceeding
        // kLargestChartAnswer is noticed without reading the rest.
        exchanged.raw += socket->read(kLargestChartAnswer + 1 - exchanged.raw.size());
        if (exchanged.raw.size() > kLargestChartAnswer) {
            exchanged.tooLarge = true;
            loop.quit();
        }
    };
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Each connection uses the loop as its context object, so the handlers are disconnected when
    // the loop is destroyed on return.
    QObject::connect(socket.get(), &QTcpSocket::readyRead, &loop, readSome);
    QObject::connect(socket.get(), &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(socket.get(), &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    if (secure) {
        auto *ssl = static_cast<QSslSocket *>(socket.get());
        // Over TLS the request is written only after the handshake finishes; a plain socket writes
        // it once connected.
        QObject::connect(ssl, &QSslSocket::encrypted, &loop, [&] { socket->write(request); });
        ssl->connectToHostEncrypted(host, port);
    } else {
        QObject::connect(socket.get(), &QTcpSocket::connected, &loop, [&] { socket->write(request); });
        socket->connectToHost(host, port);
    }
    timer.start(timeoutMs);
    loop.exec();
    // Picks up bytes that were already buffered when the loop stopped, for instance on a
    // disconnect signalled before their readyRead was handled.
    if (!exchanged.tooLarge)
        readSome();
    // Drops the connection at once, without waiting for pending data to be written.
    socket->abort();
    return exchanged;
}

QNetworkProxy systemProxyFor(const QUrl &url)
{
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
    // Uses the first proxy the system reports, or a direct connection when it reports none.
    return proxies.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : proxies.front();
}

constexpr int kMostRedirections = 5;

} // namespace

bool mayFollowRedirection(const QUrl &from, const QUrl &to)
{
    const QString scheme = to.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    const bool fromSecure = from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    // Only http and https targets with a host are allowed, and an https address may not lead to
    // plain http.
    return !(fromSecure && scheme == QLatin1String("http")) && !to.host().isEmpty();
}

Result<QByteArray> fetchQrChart(const QrChartService &service, int width, int height, const QString &value, int timeoutMs)
{
    // A service that is not enabled gives an empty chart without an error.
    if (!service.enabled())
        return QByteArray();
    QUrl url = QUrl::fromEncoded(qrChartUrl(service, width, height, value), QUrl::TolerantMode);
    QByteArray target = qrChartTarget(width, height, value);
    QByteArray absolute = qrChartUrl(service, width, height, value);
    for (int redirections = 0; url.isValid() && !url.host().isEmpty(); ++redirections) {
        const Endpoint endpoint = endpointOf(url);
        const QNetworkProxy proxy = systemProxyFor(url);
        Exchanged exchanged;
        // Through an HTTP proxy a plain request goes to the proxy itself with the absolute address
        // as its target; an https request instead goes to the target host, with the proxy handed
        // to the socket.
        if (proxy.type() == QNetworkProxy::HttpProxy && !endpoint.secure) {
            // A plain request goes to the proxy with the whole address.
            exchanged = exchange(proxy.hostName(), proxy.port(), false, QNetworkProxy(QNetworkProxy::NoProxy),
                                 qrChartRequest(endpoint.hostHeader, absolute), timeoutMs);
        } else {
            // DefaultProxy is swapped for NoProxy, so the application-wide proxy is not used in
            // place of the system's answer.
            const QNetworkProxy socketProxy = proxy.type() == QNetworkProxy::DefaultProxy ? QNetworkProxy(QNetworkProxy::NoProxy) : proxy;
            exchanged = exchange(endpoint.host, endpoint.port, endpoint.secure, socketProxy, qrChartRequest(endpoint.hostHeader, target), timeoutMs);
        }
        if (exchanged.tooLarge)
            return makeError(QStringLiteral("The answer of the QR chart service %1 is larger than %2 MiB")
                                 .arg(url.toDisplayString(QUrl::RemoveQuery))
                                 .arg(kLargestChartAnswer / (1024 * 1024)));
        const auto answer = parseHttpAnswer(exchanged.raw);
        // Covers failed connections and timeouts too, since both leave an empty answer that cannot
        // be parsed.
        if (!answer)
            return QByteArray();
        const bool redirected = answer->status >= 300 && answer->status < 400 && !answer->location.isEmpty();
        // The counter starts at 0, so at most five redirections are followed and six exchanges
        // made; a sixth redirect answer returns its own body. Each exchange has its own timeout,
        // so the total time can reach six times timeoutMs.
        if (!redirected || redirections >= kMostRedirections)
            return answer->body;
        // The Location is resolved against the current address, so a relative one such as "/c?x=1"
        // keeps the current scheme and host.
        const QUrl next = url.resolved(QUrl::fromEncoded(answer->location, QUrl::TolerantMode));
        if (!mayFollowRedirection(url, next))
            return QByteArray();
        url = next;
        absolute = url.toEncoded();
        // The new request target is the path and query alone, with "/" when the new address has
        // neither.
        target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
        if (target.isEmpty())
            target = "/";
    }
    return QByteArray();
}

} // namespace qorid
