#pragma once
// The QR chart service: an HTTP service that answers a PNG picture of a QR
// code for a value. QR codes are drawn on the workstation by default, so
// card-holder data stays there; a site that wants the service names its
// host in section "QRChart" of QorID.Ini (key "Host", and "Scheme", "http"
// when absent). The service is off while the host is empty.
//
// The request is one GET of "/chart" with the query
// "chs=<width>x<height>&cht=qr&chld=M&chl=<value>", an empty user-agent
// header and caching disabled, sent through the system's proxy.

#include "frame/settings.h"
#include "platform/result.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace qorid {

struct QrChartService {
    QString scheme = QStringLiteral("http");
    QString host; // may carry a port: "charts.example.org:8080"

    bool enabled() const { return !host.trimmed().isEmpty(); }
};

QrChartService readQrChartService(const Settings &settings);

// A value encoded for the query: letters, digits and ! $ ' ( ) * - . @ _
// stay as they are, a blank becomes "+", every other byte of the value's
// UTF-8 form becomes "%" and two lower-case hexadecimal digits.
QByteArray encodeChartValue(const QString &value);

// "/chart?chs=<width>x<height>&cht=qr&chld=M&chl=<encoded value>".
QByteArray qrChartTarget(int width, int height, const QString &value);
// The whole address: scheme, "://", host and target.
QByteArray qrChartUrl(const QrChartService &service, int width, int height, const QString &value);

// The request's bytes: the request line with `requestTarget` (the target,
// or the whole address when it goes to a proxy), the host, an empty user
// agent, no caching, and the connection closed after the answer.
QByteArray qrChartRequest(const QString &hostHeader, const QByteArray &requestTarget);

struct HttpAnswer {
    int status = 0;
    QByteArray location; // of a redirection
    QByteArray body;
};
// Reads a whole HTTP/1.x answer: its status, and its body by length, in
// chunks, or up to the end of the connection.
Result<HttpAnswer> parseHttpAnswer(const QByteArray &raw);

// The most an answer of the service may hold, headers and body: a chart is
// a small picture, and anything larger is not read on.
inline constexpr qsizetype kLargestChartAnswer = 4 * 1024 * 1024;

// Whether a redirection from `from` to `to` is followed: only to http or
// https addresses, and never from https down to plain http.
bool mayFollowRedirection(const QUrl &from, const QUrl &to);

// Asks the service for the picture. The answer's body whatever its status;
// empty when no connection could be made, nothing came back within
// `timeoutMs`, or a redirection leads where it is not followed.
// Redirections are followed a few times. An answer larger than
// kLargestChartAnswer is an error. Window messages are processed while
// waiting.
Result<QByteArray> fetchQrChart(const QrChartService &service, int width, int height, const QString &value, int timeoutMs = 30000);

} // namespace qorid
