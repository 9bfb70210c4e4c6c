/*
 * Runs the simulated card writer on the master side of a pseudo-terminal. open() creates and sets
 * up the terminal and a read notifier. onReadable() drains the master into a pending buffer, and
 * takeCommands() cuts that buffer into commands. answerTo() chooses each reply and updates the
 * card. sendAnswer(), sendBytes() and writeToMaster() shape the reply by the behaviour settings
 * and deliver it. The pending buffer lasts between reads, so a command split across reads is put
 * back together. close() drops the buffer and both descriptors; delayed pieces then find m_master
 * negative and are not written.
 */
#include "cardwriter-sim/cardwritersimulator.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace qorid::sim {

namespace {

const QByteArray kWritePrefix = QByteArrayLiteral("BD");
const QByteArray kWriteSuffix = QByteArrayLiteral("BSY");
const QByteArray kReadCommand = QByteArrayLiteral("BR");
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
constexpr int kCardHexDigits = 10;
// A write command that has not ended by this many bytes never will.
constexpr qsizetype kLongestWrite = 64;

// Only digits and upper-case A to F pass, so a write such as "BD00000000abBSY" is answered with
// ERROR.
bool isHexDigits(const QByteArray &text)
{
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

QString systemError(const char *what)
{
    // Reads errno, so it has to be called right after the failing call, before anything else can
    // change errno.
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

const QByteArray CardWriterSimulator::kWriteAnswer = QByteArrayLiteral("OK");
const QByteArray CardWriterSimulator::kBadWriteAnswer = QByteArrayLiteral("ERROR");
const QByteArray CardWriterSimulator::kNoCardAnswer = QByteArrayLiteral("NO CARD");
const QByteArray CardWriterSimulator::kGarbageAnswer = QByteArrayLiteral("\x15?~#\xA7zq");

CardWriterSimulator::CardWriterSimulator(QObject *parent) : QObject(parent) {}

CardWriterSimulator::~CardWriterSimulator() { close(); }

bool CardWriterSimulator::open()
{
    // Closing first lets open() be called again without leaving earlier descriptors open.
    close();
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0) {
        m_error = systemError("posix_openpt");
        return false;
    }
    const char *slave = nullptr;
    // The short-circuit keeps the order grantpt, unlockpt, ptsname; slave is only set when the
    // first two succeed.
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0 || (slave = ::ptsname(m_master)) == nullptr) {
        m_error = systemError("pseudo-terminal");
        close();
        return false;
    }
    m_portName = QString::fromLocal8Bit(slave);
    // Holding the slave side open keeps the master from seeing a hang-up
    // each time the client closes its port.
    m_slaveHold = ::open(slave, O_RDWR | O_NOCTTY);
    if (m_slaveHold < 0) {
        m_error = systemError("open slave");
        close();
        return false;
    }
    // A raw line from the start: no echo, no line editing, bytes as sent.
    termios settings{};
    // If tcgetattr fails, the raw mode is skipped and the line keeps its defaults, without an
    // error.
    if (::tcgetattr(m_slaveHold, &settings) == 0) {
        ::cfmakeraw(&settings);
        ::tcsetattr(m_slaveHold, TCSANOW, &settings);
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_readable = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readable, &QSocketNotifier::activated, this, &CardWriterSimulator::onReadable);
    return true;
}

void CardWriterSimulator::close()
{
    // The notifier is deleted before the descriptor it watches is closed.
    delete m_readable;
    m_readable = nullptr;
    if (m_master >= 0)
        ::close(m_master);
    if (m_slaveHold >= 0)
        ::close(m_slaveHold);
    m_master = -1;
    m_slaveHold = -1;
    // A half-received command is dropped; the records stay until clearRecords().
    m_pending.clear();
}

void CardWriterSimulator::clearRecords()
{
    m_commands.clear();
    m_received.clear();
}

void CardWriterSimulator::announce(const QByteArray &line) { writeToMaster(line + kLineEnd); }

void CardWriterSimulator::onReadable()
{
    char buffer[512];
    for (;;) {
        const ssize_t count = ::read(m_master, buffer, sizeof buffer);
        // Both 0 and -1, including the would-block error once the master is drained, end the loop.
        if (count <= 0)
            break;
        m_received.append(buffer, count);
        m_pending.append(buffer, count);
    }
    takeCommands();
}

void CardWriterSimulator::takeCommands()
{
    while (!m_pending.isEmpty()) {
        QByteArray command;
        // "BR" is taken from the front whatever follows, so "BRX" gives "BR" and then "X".
        if (m_pending.startsWith(kReadCommand)) {
            command = kReadCommand;
        } else if (m_pending.startsWith(kWritePrefix)) {
            // The search for "BSY" starts after "BD". For example, "BD0123456789BSY" finds end 12,
            // giving a 15-byte command.
            const qsizetype end = m_pending.indexOf(kWriteSuffix, kWritePrefix.size());
            if (end >= 0)
                command = m_pending.left(end + kWriteSuffix.size());
            else if (m_pending.size() > kLongestWrite)
                command = m_pending; // never ends: taken as text the writer does not know
            else
                return; // the rest is still on its way
        } else if (m_pending == "B") {
            return;
        } else {
            // Unknown text up to the next possible command.
            const qsizetype next = m_pending.indexOf('B', 1);
            command = next < 0 ? m_pending : m_pending.left(next);
        }
        m_pending.remove(0, command.size());
        m_commands << command;
        emit commandReceived(command);
        const QByteArray answer = answerTo(command);
        // Unknown text gets a null answer, and nothing is sent back.
        if (!answer.isNull())
            sendAnswer(answer);
    }
}

QByteArray CardWriterSimulator::answerTo(const QByteArray &command)
{
    if (command == kReadCommand) {
        // A configured read answer replaces the card's number even when a card is present.
        if (m_behaviour.readAnswer)
            return *m_behaviour.readAnswer;
        return m_card.isEmpty() ? kNoCardAnswer : m_card;
    }
    if (command.startsWith(kWritePrefix) && command.endsWith(kWriteSuffix)) {
        // This is the text between prefix and suffix; for the 15-byte example it is mid(2, 10).
        const QByteArray digits = command.mid(kWritePrefix.size(), command.size() - kWritePrefix.size() - kWriteSuffix.size());
        if (digits.size() != kCardHexDigits || !isHexDigits(digits))
            return kBadWriteAnswer;
        // The card changes only on a write with exactly ten valid digits.
        m_card = digits;
        return kWriteAnswer;
    }
    return {}; // the writer ignores what it does not know
}

void CardWriterSimulator::sendAnswer(const QByteArray &line)
{
    if (m_behaviour.silent)
        return;
    // Garbage replaces the line, but it still gets CR LF unless withoutLineEnd is set.
    QByteArray bytes = m_behaviour.garbage ? kGarbageAnswer : line;
    if (!m_behaviour.withoutLineEnd)
        bytes += kLineEnd;
    if (m_behaviour.answerDelayMs <= 0) {
        sendBytes(bytes);
        return;
    }
    // The lambda holds its own copy of the bytes. With this as the context object, the timer does
    // not fire after the simulator is destroyed.
    QTimer::singleShot(m_behaviour.answerDelayMs, this, [this, bytes] { sendBytes(bytes); });
}

void CardWriterSimulator::sendBytes(QByteArray bytes)
{
    // With chunkSize 5, the 12 bytes "0123456789\r\n" leave as 5 bytes, then 5 after chunkDelayMs,
    // then 2.
    if (m_behaviour.chunkSize <= 0 || bytes.size() <= m_behaviour.chunkSize) {
        writeToMaster(bytes);
        return;
    }
    writeToMaster(bytes.left(m_behaviour.chunkSize));
    // The rest is cut off before the next call, and each piece schedules the next one.
    QTimer::singleShot(m_behaviour.chunkDelayMs, this, [this, rest = bytes.mid(m_behaviour.chunkSize)] { sendBytes(rest); });
}

void CardWriterSimulator::writeToMaster(const QByteArray &bytes)
{
    if (m_master < 0)
        return; // unplugged meanwhile
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(m_master, bytes.constData() + written, size_t(bytes.size() - written));
        if (count <= 0)
            return; // the line is full or gone; a real writer's bytes would be lost too
        written += count;
    }
}

} // namespace qorid::sim
