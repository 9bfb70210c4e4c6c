// The QR chart service's request, built without the network.

#include "design/qrchart.h"

#include "support/testsite.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qorid;

namespace {

// The cases fix the encoding rules: a space becomes '+', the characters !$'()*-.@_ pass through
// unchanged, reserved and control characters become percent escapes with lower-case hex digits,
// text outside ASCII is escaped byte by byte from its UTF-8 form (ë becomes the two bytes c3 and
// ab), and a null QString gives an empty array.
TEST(QrChart, ValuesAreEncodedByTheServicesRules)
{
    const struct {
        QString value;
        const char *encoded;
    } cases[] = {
        {QStringLiteral("Ann Archer"), "Ann+Archer"},
        {QStringLiteral("!$'()*-.@_"), "!$'()*-.@_"},
        {QStringLiteral("a&b=c+d/e?f#g%h,i"), "a%26b%3dc%2bd%2fe%3ff%23g%25h%2ci"},
        {QStringLiteral("tab\there\r\n"), "tab%09here%0d%0a"},
        {QStringLiteral("Zoë"), "Zo%c3%ab"},
        {QString(), ""},
    };
    // The value is streamed after a failed expectation so the report names the case that broke.
    for (const auto &c : cases)
        EXPECT_EQ(encodeChartValue(c.value), QByteArray(c.encoded)) << c.value.toStdString();
}

TEST(QrChart, TheRequestAsksForTheBoxSizeAtLevelM)
{
    // Width and height go into chs in the order given, so 80 by 60 stays 80x60 rather than being
    // made square; cht and chld are the same for every request, and chl carries the encoded value,
    // here "1001 A" as 1001+A.
    EXPECT_EQ(qrChartTarget(80, 60, QStringLiteral("1001 A")), QByteArray("/chart?chs=80x60&cht=qr&chld=M&chl=1001+A"));
    QrChartService service;
    service.host = QStringLiteral("charts.example.org:8080");
    // A service counts as enabled once it has a host, and a port written into the host string
    // appears unchanged in both the URL and the Host header.
    EXPECT_TRUE(service.enabled());
    EXPECT_EQ(qrChartUrl(service, 80, 80, QStringLiteral("x")), QByteArray("http://charts.example.org:8080/chart?chs=80x80&cht=qr&chld=M&chl=x"));
    EXPECT_EQ(qrChartRequest(QStringLiteral("charts.example.org:8080"), qrChartTarget(80, 80, QStringLiteral("x"))),
              QByteArray("GET /chart?chs=80x80&cht=qr&chld=M&chl=x HTTP/1.1\r\n"
                         "Host: charts.example.org:8080\r\n"
                         "User-Agent: \r\n"
                         "Cache-Control: no-cache\r\n"
                         "Pragma: no-cache\r\n"
                         "Connection: close\r\n\r\n"));
}

TEST(QrChart, TheServiceIsOffUntilAHostIsSet)
{
    test::TestSite site;
    ASSERT_TRUE(site.ok());
    // A fresh test site has no host configured, so the service read from its settings is disabled.
    EXPECT_FALSE(readQrChartService(site.settings()).enabled());
    // Fetching from a disabled service still succeeds, since value() is called on the result, but
    // the picture it returns is empty.
    EXPECT_TRUE(fetchQrChart(readQrChartService(site.settings()), 80, 80, QStringLiteral("1001")).value().isEmpty());
    // The section and key names are written in a different case from the next line's, and the host
    // is padded with spaces; the URL checked below shows that reading ignores their case, trims
    // the host and writes the scheme in lower case.
    ASSERT_TRUE(site.settings().qoridIni().writeString(QStringLiteral("qrchart"), QStringLiteral("HOST"), QStringLiteral(" qr.example.net ")).ok());
    ASSERT_TRUE(site.settings().qoridIni().writeString(QStringLiteral("QRChart"), QStringLiteral("Scheme"), QStringLiteral("HTTPS")).ok());
    const QrChartService service = readQrChartService(site.settings());
    EXPECT_TRUE(service.enabled());
    EXPECT_EQ(qrChartUrl(service, 10, 10, QStringLiteral("a")), QByteArray("https://qr.example.net/chart?chs=10x10&cht=qr&chld=M&chl=a"));
}

TEST(QrChart, AnswersAreReadByLengthInChunksOrToTheEnd)
{
    // Content-Length 3 keeps only "PNG", and the bytes after it are dropped from the body.
    const auto byLength = parseHttpAnswer("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nPNGextra");
    ASSERT_TRUE(byLength.ok());
    EXPECT_EQ(byLength->status, 200);
    EXPECT_EQ(byLength->body, "PNG");

    // Chunk sizes are hex, anything after ';' in a size line is skipped, and the zero-size chunk
    // ends the body, so the parts abc and de join to give abcde.
    const auto chunked = parseHttpAnswer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2;x=y\r\nde\r\n0\r\n\r\n");
    ASSERT_TRUE(chunked.ok());
    EXPECT_EQ(chunked->body, "abcde");

    // With neither a length nor chunking the body runs to the end of the input; a 404 status still
    // parses, and its Location header is kept.
    const auto toTheEnd = parseHttpAnswer("HTTP/1.0 404 Not Found\r\nLocation: /elsewhere\r\n\r\nnot here");
    ASSERT_TRUE(toTheEnd.ok());
    EXPECT_EQ(toTheEnd->status, 404);
    EXPECT_EQ(toTheEnd->location, "/elsewhere");
    EXPECT_EQ(toTheEnd->body, "not here");

    // Input with no status line fails, and so does a chunk that claims 0xff bytes when only five
    // follow.
    EXPECT_FALSE(parseHttpAnswer("garbage").ok());
    EXPECT_FALSE(parseHttpAnswer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nff\r\nshort").ok());
}

TEST(QrChart, RedirectionsLeadOnlyToWebAddressesAndNeverDownToPlainHttp)
{
    // The cases fix the rule: http may lead to http or https, https may lead only to https,
    // schemes are compared without regard to case, a change of host or port is allowed, and any
    // other scheme is refused.
    const struct {
        const char *from;
        const char *to;
        bool followed;
    } cases[] = {
        {"http://a.example/chart", "http://b.example/chart", true},        {"http://a.example/chart", "https://b.example/chart", true},
        {"https://a.example/chart", "https://b.example:8443/chart", true}, {"https://a.example/chart", "HTTPS://b.example/chart", true},
        {"https://a.example/chart", "http://a.example/chart", false},      {"https://a.example/chart", "HTTP://b.example/chart", false},
        {"http://a.example/chart", "ftp://b.example/chart.png", false},    {"http://a.example/chart", "file:///etc/passwd", false},
        {"http://a.example/chart", "data:image/png;base64,AAAA", false},
    };
    // The pair of addresses is streamed after a failed expectation so the report shows which
    // redirection was judged wrongly.
    for (const auto &c : cases)
        EXPECT_EQ(mayFollowRedirection(QUrl(QString::fromLatin1(c.from)), QUrl(QString::fromLatin1(c.to))), c.followed) << c.from << " -> " << c.to;
}

} // namespace
