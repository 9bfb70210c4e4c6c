#pragma once
// A fingerprint unit simulated on a TCP port: it keeps a staff list,
// templates and unit settings in memory and answers the bracketed text
// requests the way the units do (status markers, ygdata lines after a count
// line, templates that start with 0xC0 and hold zero bytes, information
// replies). It records every byte it receives so tests can check requests
// byte for byte, and it can be told to misbehave: answer slowly, in pieces,
// with errors or canned bytes, not at all, endlessly, or drop the connection.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QTcpServer;

namespace qorid::sim {

struct SimStaff {
    QString unitId; // four characters, leading zeros kept
    QString name;
    QString pin;
    bool accessAllowed = true;
};

// How the unit answers. The defaults answer at once, in one piece.
struct SimBehaviour {
    int replyDelayMs = 0;                     // before the first byte of each reply
    int chunkSize = 0;                        // > 0: every reply goes out in pieces of this many bytes
    int chunkDelayMs = 0;                     // between the pieces
    bool silent = false;                      // record requests, never answer
    int dropAfterBytes = -1;                  // >= 0: send this many bytes of the next reply, then close
    bool flood = false;                       // answer every request with endless bytes and no marker
    QStringList failingCommands;              // command words answered with their error marker; "*" for all
    QHash<QString, QByteArray> cannedReplies; // command word -> the exact bytes to answer
    int templateQuietMs = 50;                 // template bytes end when the client has been quiet this long
};

// The unit's own settings, as the requests left them.
struct SimUnitState {
    bool realTimeMode = false;
    QString date; // "yy,mm,dd" as last set
    QString time; // "hh,nn,ss" as last set
    QString ipAddress = QStringLiteral("192.168.0.219");
    QString gateway = QStringLiteral("192.168.0.1");
    QString subnetMask = QStringLiteral("255.255.255.0");
    QString macAddress = QStringLiteral("00.0B.3C.12.34.56");
    int sleepMinutes = 5;
    int password = 0;
    int matchQuality = 0;
    int lockDelaySeconds = 3;
    int transactions = 12;
    QString firmwareVersion = QStringLiteral("V2.08");
    QString networkFirmwareVersion = QStringLiteral("T1.30");
    QString serialNumber = QStringLiteral("SIM0001");
};

class FpUnitSimulator : public QObject {
    Q_OBJECT

public:
    static constexpr quint16 kDefaultPort = 5010;

    explicit FpUnitSimulator(QObject *parent = nullptr);
    ~FpUnitSimulator() override;

    bool listen(const QHostAddress &address, quint16 port = kDefaultPort);
    // Listens on the first of 127.0.0.<firstHost> .. 127.0.0.254 whose port
    // is free, so parallel tests each get a unit of their own.
    bool listenOnFreeLoopback(quint16 port = kDefaultPort, int firstHost = 2);
    void close();
    QHostAddress address() const;
    quint16 port() const;
    QString errorString() const { return m_error; }

    SimBehaviour &behaviour() { return m_behaviour; }
    void setBehaviour(const SimBehaviour &behaviour) { m_behaviour = behaviour; }
    SimUnitState &state() { return m_state; }

    // Five people with templates, for demonstrations.
    void loadDemoStaff();
    // Lines "ID,Name,PIN,Access" (access 1 or 0); blank lines and lines
    // starting with "#" are skipped. False with errorString() on a bad file.
    bool loadStaffFile(const QString &path);
    void addStaff(const SimStaff &person);
    const QList<SimStaff> &staff() const { return m_staff; }
    void setTemplate(const QString &unitId, int finger, const QByteArray &bytes);
    std::optional<QByteArray> templateOf(const QString &unitId, int finger) const;
    // A plausible template: 0xC0, then bytes with zeros among them.
    static QByteArray demoTemplate(int seed, int size = 338);

    // Every request received, byte for byte, in order (template bytes are
    // one request of their own).
    const QList<QByteArray> &requests() const { return m_requests; }
    // Everything received on every connection, in order.
    const QByteArray &receivedBytes() const { return m_received; }
    int connectionCount() const { return m_connections; }
    void clearRecords();

signals:
    void requestReceived(const QByteArray &request);

private:
    friend class SimConnection;

    void onNewConnection();
    void record(const QByteArray &request);
    void noteReceived(const QByteArray &bytes) { m_received += bytes; }
    // The reply to one bracketed request; sets *awaitTemplate for sendtemplet.
    QByteArray answer(const QByteArray &request, std::optional<std::pair<QString, int>> *awaitTemplate);
    QByteArray acceptTemplate(const std::pair<QString, int> &target, const QByteArray &bytes);
    QByteArray staffListReply() const;
    int staffIndex(const QString &unitId) const;

    QTcpServer *m_server;
    SimBehaviour m_behaviour;
    SimUnitState m_state;
    QList<SimStaff> m_staff;
    QMap<std::pair<QString, int>, QByteArray> m_templates;
    QList<QByteArray> m_requests;
    QByteArray m_received;
    int m_connections = 0;
    QString m_error;
};

} // namespace qorid::sim
