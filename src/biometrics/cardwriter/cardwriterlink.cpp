#include "biometrics/cardwriter/cardwriterlink.h"

#include "biometrics/cardwriter/writercommands.h"
#include "biometrics/cardwriter/writersettings.h"
#include "frame/userrights.h"

#include <QEventLoop>
#include <QSignalBlocker>

namespace qorid::cardwriter {

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

} // namespace

CardWriterLink::CardWriterLink(Settings settings, QObject *parent) : QObject(parent), m_settings(std::move(settings))
{
    m_answerTimer.setSingleShot(true);
    connect(&m_answerTimer, &QTimer::timeout, this, &CardWriterLink::onTimeOut);
    connect(&m_port, &QSerialPort::readyRead, this, &CardWriterLink::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &CardWriterLink::onPortError);
}

CardWriterLink::~CardWriterLink()
{
    // No signal may reach a half-destroyed link.
    m_port.disconnect(this);
    if (m_port.isOpen())
        m_port.close();
}

Status CardWriterLink::openPort(const QString &portName)
{
    closePort();
    m_portName = portName;
    m_port.setPortName(portName);
    m_port.setBaudRate(QSerialPort::Baud9600);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    m_port.setReadBufferSize(kQueueSize);
    {
        // The failure is returned here rather than signalled as a port error.
        const QSignalBlocker quiet(&m_port);
        if (!m_port.open(QIODevice::ReadWrite)) {
            const QString reason = m_port.errorString();
            m_port.clearError();
            return makeError(QStringLiteral("Cannot open %1: %2").arg(portName, reason));
        }
    }
    m_failing = false;
    m_partialLine.clear();
    m_lateWriteAwaited = false;
    emit portOpenChanged(true);
    return Status::success();
}

void CardWriterLink::closePort()
{
    // Closing a closed port counts as an error of the port.
    const bool wasOpen = m_port.isOpen();
    if (wasOpen)
        m_port.close();
    m_partialLine.clear();
    m_lateWriteAwaited = false;
    if (isBusy())
        finish(ExchangeResult::Kind::PortFailed, {}, QStringLiteral("The port %1 was closed").arg(m_portName));
    if (wasOpen)
        emit portOpenChanged(false);
}

Status CardWriterLink::startWrite(const QByteArray &command) { return startExchange(Exchange::Write, command); }

Status CardWriterLink::startRead() { return startExchange(Exchange::Read, readCommand()); }

Status CardWriterLink::sendText(const QByteArray &text)
{
    if (isBusy())
        return makeError(QStringLiteral("The card writer is busy"));
    if (Status allowed = authoriseWrite(); !allowed)
        return allowed;
    // A line that comes back now may answer the text rather than a late write.
    m_lateWriteAwaited = false;
    return send(text);
}

ExchangeResult CardWriterLink::write(const QByteArray &command) { return waitFor(Exchange::Write, command); }

ExchangeResult CardWriterLink::read() { return waitFor(Exchange::Read, readCommand()); }

std::optional<ModemLines> CardWriterLink::modemLines()
{
    if (!m_port.isOpen() || m_failing)
        return std::nullopt;
    // A device without modem lines answers with an error that is no fault
    // of the port; it must not light the Error lamp.
    const QSignalBlocker quiet(&m_port);
    const QSerialPort::PinoutSignals lines = m_port.pinoutSignals();
    if (m_port.error() != QSerialPort::NoError) {
        m_port.clearError();
        return std::nullopt;
    }
    ModemLines result;
    result.carrierDetect = lines.testFlag(QSerialPort::DataCarrierDetectSignal);
    result.clearToSend = lines.testFlag(QSerialPort::ClearToSendSignal);
    result.dataSetReady = lines.testFlag(QSerialPort::DataSetReadySignal);
    result.ring = lines.testFlag(QSerialPort::RingIndicatorSignal);
    return result;
}

Status CardWriterLink::startExchange(Exchange exchange, const QByteArray &command)
{
    if (isBusy())
        return makeError(QStringLiteral("The card writer is busy"));
    if (exchange == Exchange::Write) {
        if (Status allowed = authoriseWrite(); !allowed)
            return allowed;
    }
    // Bytes of an earlier answer that never ended belong to nobody now, and
    // the next line answers this command.
    m_partialLine.clear();
    m_lateWriteAwaited = false;
    if (Status sent = send(command); !sent)
        return sent;
    m_pending = exchange;
    m_answerTimer.start(answerTimeoutMs(m_settings));
    emit busyChanged(true);
    return Status::success();
}

ExchangeResult CardWriterLink::waitFor(Exchange exchange, const QByteArray &command)
{
    std::optional<ExchangeResult> result;
    QEventLoop loop;
    const auto connection = connect(this, &CardWriterLink::exchangeFinished, &loop, [&](const ExchangeResult &finished) {
        result = finished;
        loop.quit();
    });
    if (Status started = startExchange(exchange, command); !started) {
        disconnect(connection);
        return ExchangeResult{exchange, ExchangeResult::Kind::PortFailed, {}, started.error()};
    }
    if (!result)
        loop.exec();
    disconnect(connection);
    return *result;
}

// A closed port is told as such by send(); only a write that could go out is
// checked, so a refusal (audited) is never hidden behind a port problem.
Status CardWriterLink::authoriseWrite()
{
    if (!m_writer || !m_port.isOpen() || m_failing)
        return Status::success();
    return mayPrintCards(*m_writer);
}

Status CardWriterLink::send(const QByteArray &bytes)
{
    if (!m_port.isOpen() || m_failing)
        return makeError(QStringLiteral("The port %1 is not open").arg(m_portName.isEmpty() ? kDefaultPort : m_portName));
    if (m_port.write(bytes) != bytes.size())
        return makeError(m_port.errorString());
    return Status::success();
}

void CardWriterLink::onReadyRead()
{
    m_partialLine += m_port.readAll();
    if (m_partialLine.size() > kQueueSize)
        m_partialLine = m_partialLine.right(kQueueSize);
    for (qsizetype end = m_partialLine.indexOf(kLineEnd); end >= 0; end = m_partialLine.indexOf(kLineEnd)) {
        const QString line = QString::fromLatin1(m_partialLine.left(end + kLineEnd.size()));
        m_partialLine.remove(0, end + kLineEnd.size());
        emit lineReceived(line);
        if (isBusy()) {
            finish(ExchangeResult::Kind::Answered, line, {});
        } else if (m_lateWriteAwaited) {
            m_lateWriteAwaited = false;
            emit lateWriteAnswered(line);
        }
    }
}

void CardWriterLink::onTimeOut()
{
    if (!isBusy())
        return;
    // Set before the exchange ends: the operator may still be reading the
    // time-out message when the answer comes.
    m_lateWriteAwaited = *m_pending == Exchange::Write;
    finish(ExchangeResult::Kind::TimedOut, {}, {});
}

void CardWriterLink::onPortError(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError || m_failing)
        return;
    const QString text = m_port.errorString();
    switch (error) {
    case QSerialPort::ResourceError: // the device went away
    case QSerialPort::ReadError:     // e.g. the other end of the line hung up
    case QSerialPort::WriteError: failPort(text); break;
    default:
        m_port.clearError();
        emit portError(text);
        break;
    }
}

void CardWriterLink::failPort(const QString &error)
{
    m_failing = true;
    m_lateWriteAwaited = false;
    emit portError(error);
    if (isBusy())
        finish(ExchangeResult::Kind::PortFailed, {}, error);
    // Closed once the port's own error handling has returned; until then
    // the failed port sends nothing and reports nothing more.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_failing)
                closePort();
        },
        Qt::QueuedConnection);
}

void CardWriterLink::finish(ExchangeResult::Kind kind, const QString &line, const QString &error)
{
    m_answerTimer.stop();
    const ExchangeResult result{*m_pending, kind, line, error};
    m_pending.reset();
    emit busyChanged(false);
    emit exchangeFinished(result);
}

} // namespace qorid::cardwriter
