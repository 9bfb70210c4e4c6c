#pragma once
// A proximity card writer simulated on a pseudo-terminal. The program under
// test opens the terminal's slave side (portName()) as its serial port; the
// simulator sits on the master side, takes the writer's commands ("BD" + ten
// hexadecimal digits + "BSY" writes the card on the writer, "BR" reads it)
// and answers each with one line ending in CR LF. It records every byte it
// receives, and can be told to answer late, in pieces, with garbage, without
// a line end, or not at all, and to vanish like an unplugged adapter.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QSocketNotifier;

namespace qorid::sim {

struct CardWriterBehaviour {
    int answerDelayMs = 0;                // before the first byte of each answer
    int chunkSize = 0;                    // > 0: answers leave in pieces of this many bytes
    int chunkDelayMs = 0;                 // between the pieces
    bool silent = false;                  // record commands, never answer
    bool garbage = false;                 // answer every command with a line of meaningless bytes
    bool withoutLineEnd = false;          // answers never end with CR LF
    std::optional<QByteArray> readAnswer; // the answer to "BR" instead of the card's number
};

class CardWriterSimulator : public QObject {
    Q_OBJECT

public:
    static const QByteArray kWriteAnswer;    // a write that went well
    static const QByteArray kBadWriteAnswer; // a write command the writer cannot use
    static const QByteArray kNoCardAnswer;   // a read with no card on the writer
    static const QByteArray kGarbageAnswer;

    explicit CardWriterSimulator(QObject *parent = nullptr);
    ~CardWriterSimulator() override;

    // Opens a pseudo-terminal; false with errorString() when it cannot.
    bool open();
    // Closes the terminal: the slave side fails like an unplugged adapter.
    void close();
    bool isOpen() const { return m_master >= 0; }
    // The device the program under test opens, e.g. "/dev/pts/7".
    const QString &portName() const { return m_portName; }
    const QString &errorString() const { return m_error; }

    CardWriterBehaviour &behaviour() { return m_behaviour; }

    // The number of the card lying on the writer, as the ten hexadecimal
    // digits a read answers; empty when there is no card.
    const QByteArray &card() const { return m_card; }
    void setCard(const QByteArray &hexDigits) { m_card = hexDigits; }

    // Sends a line on its own, as a writer that reports something unasked.
    void announce(const QByteArray &line);

    // Every command received in order, recognised or not (text the writer
    // does not know is one entry per run of such bytes).
    const QList<QByteArray> &commands() const { return m_commands; }
    const QByteArray &receivedBytes() const { return m_received; }
    void clearRecords();

signals:
    void commandReceived(const QByteArray &command);

private:
    void onReadable();
    void takeCommands();
    QByteArray answerTo(const QByteArray &command);
    void sendAnswer(const QByteArray &line);
    void sendBytes(QByteArray bytes);
    void writeToMaster(const QByteArray &bytes);

    int m_master = -1;
    int m_slaveHold = -1; // keeps the line up between the client's opens
    QSocketNotifier *m_readable = nullptr;
    QString m_portName;
    QString m_error;
    CardWriterBehaviour m_behaviour;
    QByteArray m_card;
    QByteArray m_pending;
    QList<QByteArray> m_commands;
    QByteArray m_received;
};

} // namespace qorid::sim
