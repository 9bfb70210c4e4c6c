#pragma once
// The link to a proximity card writer on a serial port: 9600 baud, 8 data
// bits, no parity, one stop bit. The writer answers each command with one
// line ending in CR LF.
//
// Waiting is event-driven: a write or read starts the exchange and returns;
// the answer line, the time-out (Period of [timeout] in QorID.Ini, read at
// each start) or a failing port ends it with exchangeFinished. While an
// exchange is under way the link is busy and refuses a second one. A writer
// may answer a write after the time-out: that late line still tells that
// the card was written (lateWriteAnswered). The blocking forms (write,
// read) run a local event loop for callers without a window of their own
// (qoridctl).
//
// Writing a card gives out a credential, as printing one does: a link that
// serves a logged-in user (checkWritesFor) refuses a write or typed text
// unless the user's role allows printing cards. qoridctl's card-writer
// commands work on the workstation's port without a site or a user; the
// port's own permissions decide there.

#include "frame/settings.h"
#include "platform/result.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>

#include <optional>

namespace qorid {
class AppContext;
}

namespace qorid::cardwriter {

enum class Exchange {
    Write,
    Read
};

struct ExchangeResult {
    enum class Kind {
        Answered,   // a line came back; `line` holds it, terminator included
        TimedOut,   // no line within the time-out
        PortFailed, // the port failed or disappeared; `error` is the port's text
    };
    Exchange exchange = Exchange::Write;
    Kind kind = Kind::TimedOut;
    QString line;
    QString error;
};

// Lamps of the port panel: the modem lines, when the device can tell them.
struct ModemLines {
    bool carrierDetect = false;
    bool clearToSend = false;
    bool dataSetReady = false;
    bool ring = false;
};

class CardWriterLink : public QObject {
    Q_OBJECT

public:
    // The pending bytes of a line are kept up to this size (the writer's
    // input queue); a longer run without CR LF loses its oldest bytes.
    static constexpr qint64 kQueueSize = 8192;

    explicit CardWriterLink(Settings settings, QObject *parent = nullptr);
    ~CardWriterLink() override;

    // From now on every write and typed text needs `context`'s logged-in
    // user to be allowed to print cards; a refusal sends nothing.
    void checkWritesFor(AppContext &context) { m_writer = &context; }

    // Opens the port with the writer's settings; the port's error text when
    // it cannot be opened. An open port is closed first.
    Status openPort(const QString &portName);
    // Closes the port; an exchange under way ends PortFailed.
    void closePort();
    bool isOpen() const { return m_port.isOpen(); }
    // The port last opened (empty before the first).
    const QString &portName() const { return m_portName; }

    bool isBusy() const { return m_pending.has_value(); }

    // Start an exchange. Refused (nothing sent, nothing signalled) while busy
    // or when the port is not open; the reason is returned.
    Status startWrite(const QByteArray &command);
    Status startRead();
    // Sends bytes as they are, without waiting for an answer; a line that
    // comes back is only reported by lineReceived.
    Status sendText(const QByteArray &text);

    // Blocking forms: start, then wait in a local event loop. A refused
    // start is reported as PortFailed with the reason.
    ExchangeResult write(const QByteArray &command);
    ExchangeResult read();

    // The modem lines, or nothing when the port is closed or the device
    // cannot tell them (a pseudo-terminal); asking never raises a port error.
    std::optional<ModemLines> modemLines();

signals:
    // Every line received, terminator included, whether awaited or not.
    void lineReceived(const QString &line);
    void exchangeFinished(const qorid::cardwriter::ExchangeResult &result);
    // The first line after a write timed out, before anything else was sent
    // or the port closed: the writer's answer to that write, only late.
    void lateWriteAnswered(const QString &line);
    void busyChanged(bool busy);
    void portOpenChanged(bool open);
    // A port error, with the port's own text (the Error lamp).
    void portError(const QString &text);

private:
    Status startExchange(Exchange exchange, const QByteArray &command);
    ExchangeResult waitFor(Exchange exchange, const QByteArray &command);
    Status send(const QByteArray &bytes);
    Status authoriseWrite();
    void onReadyRead();
    void onTimeOut();
    void onPortError(QSerialPort::SerialPortError error);
    void finish(ExchangeResult::Kind kind, const QString &line, const QString &error);
    void failPort(const QString &error);

    Settings m_settings;
    AppContext *m_writer = nullptr;
    QSerialPort m_port;
    QString m_portName;
    QTimer m_answerTimer;
    QByteArray m_partialLine;
    std::optional<Exchange> m_pending;
    bool m_lateWriteAwaited = false; // the last exchange was a write that timed out
    bool m_failing = false;          // a failed port is being closed
};

} // namespace qorid::cardwriter

Q_DECLARE_METATYPE(qorid::cardwriter::ExchangeResult)
