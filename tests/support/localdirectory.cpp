/*
 * Starts a private slapd for tests. The constructor checks the tools, picks loopback ports,
 * optionally makes a self-signed certificate, writes slapd.conf, loads the tree offline with
 * slapadd, and then launches slapd and waits until it accepts connections. Each step records its
 * failure in m_error and ends the chain, so ok() tells the outcome. The free functions build the
 * shared sample tree and the matching [Directory] settings that point the program at it.
 */
#include "support/localdirectory.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace qorid::test {

namespace {

const QString kSlapd = QStringLiteral("/usr/sbin/slapd");
const QString kSlapadd = QStringLiteral("/usr/sbin/slapadd");
const QString kModules = QStringLiteral("/usr/lib/ldap");
const QString kSchemas = QStringLiteral("/etc/ldap/schema");
const QString kOpenssl = QStringLiteral("/usr/bin/openssl");
// Together these bound the wait in start(): up to 100 connection attempts, each waiting up to 100
// ms to connect and then sleeping 100 ms, so a silent slapd is given up on after roughly 10 to 20
// seconds.
constexpr int kStartAttempts = 100;
constexpr int kStartPollMilliseconds = 100;

// Gets an unused loopback port by listening on port 0. The probe closes when it goes out of scope,
// so the port is only known to be free at that moment. A result of 0 means the listen failed.
int freeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// Replaces any earlier content, and succeeds only if the file opens and every UTF-8 byte of the
// text is written.
bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) == text.toUtf8().size();
}

} // namespace

bool LocalDirectory::installed(DirectoryTls tls)
{
    // openssl is needed only for SelfSigned, which uses it to make the certificate; back_mdb.so
    // must exist because the configuration loads that module.
    const bool tlsTools = tls == DirectoryTls::None || QFileInfo(kOpenssl).isExecutable();
    return tlsTools && QFileInfo(kSlapd).isExecutable() && QFileInfo(kSlapadd).isExecutable()
        && QFileInfo::exists(kModules + QStringLiteral("/back_mdb.so"));
}

QString LocalDirectory::sshaHash(const QString &password)
{
    // Eight random salt bytes. The stored value is base64 of the 20-byte SHA-1 of password plus
    // salt, followed by the salt itself: 28 bytes, which encode to 40 characters after the {SSHA}
    // tag. Each call gives a different hash for the same password.
    QByteArray salt(8, '\0');
    for (char &byte : salt)
        byte = char(QRandomGenerator::global()->bounded(256));
    const QByteArray digest = QCryptographicHash::hash(password.toUtf8() + salt, QCryptographicHash::Sha1);
    return QStringLiteral("{SSHA}") + QString::fromLatin1((digest + salt).toBase64());
}

LocalDirectory::LocalDirectory(const QString &entries, DirectoryTls tls) : m_tls(tls)
{
    if (!installed(tls)) {
        m_error = QStringLiteral("slapd is not installed");
        return;
    }
    m_port = freeLoopbackPort();
    // Two separate probes can hand back the same port, because the first probe has already closed,
    // hence the check below that the ports differ.
    m_ldapsPort = tls == DirectoryTls::SelfSigned ? freeLoopbackPort() : 0;
    // The steps run in order and the chain stops at the first one that returns false: slapadd
    // needs slapd.conf, and the configuration names the certificate files. A failing step leaves
    // its reason in m_error, so the server is never started and ok() is false.
    if (m_port == 0 || (tls == DirectoryTls::SelfSigned && (m_ldapsPort == 0 || m_ldapsPort == m_port)))
        m_error = QStringLiteral("no free loopback port");
    else if ((tls == DirectoryTls::None || makeCertificate()) && writeConfiguration() && load(entries))
        start();
}

// stop() returns at once when slapd never ran, so a failed constructor needs nothing extra here.
LocalDirectory::~LocalDirectory() { stop(); }

QString LocalDirectory::uri() const { return QStringLiteral("ldap://127.0.0.1:%1/").arg(m_port); }

QString LocalDirectory::ldapsUri() const { return QStringLiteral("ldaps://127.0.0.1:%1/").arg(m_ldapsPort); }

bool LocalDirectory::makeCertificate()
{
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(kOpenssl,
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), path(QStringLiteral("key.pem")), QStringLiteral("-out"),
                   certificateFile()});
    // A timeout, a crash or a nonzero exit code all count as failure.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl made no certificate: %1").arg(QString::fromLocal8Bit(openssl.readAll()));
        return false;
    }
    return true;
}

bool LocalDirectory::writeConfiguration()
{
    // The mdb database lives in the db folder, which must exist before slapadd or slapd opens it.
    QDir().mkpath(path(QStringLiteral("db")));
    QString configuration;
    for (const char *schema : {"core", "cosine", "nis", "inetorgperson"})
        configuration += QStringLiteral("include %1/%2.schema\n").arg(kSchemas, QLatin1String(schema));
    // The pid and args files are kept in the temporary folder along with everything else.
    configuration += QStringLiteral("modulepath %1\nmoduleload back_mdb\npidfile %2\nargsfile %3\n")
                         .arg(kModules, path(QStringLiteral("slapd.pid")), path(QStringLiteral("slapd.args")));
    // Only for SelfSigned: points slapd at the certificate and key that makeCertificate wrote.
    if (m_tls == DirectoryTls::SelfSigned)
        configuration += QStringLiteral("TLSCertificateFile %1\nTLSCertificateKeyFile %2\n").arg(certificateFile(), path(QStringLiteral("key.pem")));
    // The people's passwords are readable to nobody but the bind that
    // checks them; everything else to everyone, as a site's directory
    // commonly allows its searches.
    configuration += QStringLiteral("database mdb\nmaxsize 10485760\nsuffix \"%1\"\nrootdn \"cn=admin,%1\"\nrootpw %2\ndirectory %3\n"
                                    "access to attrs=userPassword by anonymous auth by * none\naccess to * by * read\n")
                         .arg(suffix(), sshaHash(QStringLiteral("admin secret")), path(QStringLiteral("db")));
    if (!writeFile(path(QStringLiteral("slapd.conf")), configuration)) {
        m_error = QStringLiteral("the slapd configuration cannot be written");
        return false;
    }
    return true;
}

bool LocalDirectory::load(const QString &entries)
{
    // The suffix's root entry comes first so that the caller's entries have a parent. The
    // placeholders are replaced after joining, so they work in the caller's entries too.
    QString ldif = QStringLiteral("dn: %SUFFIX%\nobjectClass: dcObject\nobjectClass: organization\no: Example\ndc: example\n\n") + entries;
    ldif.replace(QStringLiteral("%SUFFIX%"), suffix());
    ldif.replace(QStringLiteral("%URI%"), uri());
    if (!writeFile(path(QStringLiteral("tree.ldif")), ldif)) {
        m_error = QStringLiteral("the tree cannot be written");
        return false;
    }
    QProcess slapadd;
    slapadd.setProcessChannelMode(QProcess::MergedChannels);
    // slapadd writes the LDIF straight into the database files named by slapd.conf while no server
    // is running; -q runs it in its quick mode with fewer checks.
    slapadd.start(
        kSlapadd,
        {QStringLiteral("-q"), QStringLiteral("-f"), path(QStringLiteral("slapd.conf")), QStringLiteral("-l"), path(QStringLiteral("tree.ldif"))});
    if (!slapadd.waitForFinished(60000) || slapadd.exitStatus() != QProcess::NormalExit || slapadd.exitCode() != 0) {
        m_error = QStringLiteral("slapadd failed: %1").arg(QString::fromLocal8Bit(slapadd.readAll()));
        return false;
    }
    return true;
}

bool LocalDirectory::start()
{
    // Merged output lets the error messages below include whatever slapd printed.
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    // A test program that dies (an assertion, a sanitizer report) takes its
    // server with it.
    m_server.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // -d keeps slapd in the foreground, as a child this object can stop.
    const QString listeners = m_tls == DirectoryTls::SelfSigned ? uri() + QLatin1Char(' ') + ldapsUri() : uri();
    // With SelfSigned, slapd listens on both URIs, given space-separated in one -h argument.
    m_server.start(
        kSlapd,
        {QStringLiteral("-f"), path(QStringLiteral("slapd.conf")), QStringLiteral("-h"), listeners, QStringLiteral("-d"), QStringLiteral("0")});
    // waitForStarted only shows that the process was launched, not that it accepts connections,
    // hence the polling loop.
    if (!m_server.waitForStarted(10000)) {
        m_error = QStringLiteral("slapd did not start: %1").arg(m_server.errorString());
        return false;
    }
    // Polls only the plain port. A process that has exited ends the loop early, with its output as
    // the error, instead of waiting out every attempt.
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        if (probe.waitForConnected(kStartPollMilliseconds))
            return true;
        if (m_server.state() != QProcess::Running) {
            m_error = QStringLiteral("slapd stopped: %1").arg(QString::fromLocal8Bit(m_server.readAll()));
            return false;
        }
        QThread::msleep(kStartPollMilliseconds);
    }
    m_error = QStringLiteral("slapd does not answer on port %1").arg(m_port);
    return false;
}

void LocalDirectory::stop()
{
    // A second call, or a call after a failed start, does nothing.
    if (m_server.state() == QProcess::NotRunning)
        return;
    // SIGTERM first, giving slapd 10 seconds to shut down; only then SIGKILL, with a further
    // 5-second wait.
    m_server.terminate();
    if (!m_server.waitForFinished(10000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

// Each sample password follows from the uid, e.g. clerk's is "clerk has a directory password", so
// tests need no table of them.
QString directoryPassword(const QString &uid) { return uid + QStringLiteral(" has a directory password"); }

// E.g. "viewers" gives cn=viewers,ou=groups,dc=example,dc=org.
QString directoryGroupDn(const QString &cn) { return QStringLiteral("cn=%1,ou=groups,%2").arg(cn, LocalDirectory::suffix()); }

QString sampleDirectoryEntries()
{
    // The placeholders stay unreplaced here; load() fills them in. ou=elsewhere is a referral
    // entry whose ref points back at this same server.
    QString ldif = QStringLiteral("dn: ou=people,%SUFFIX%\nobjectClass: organizationalUnit\nou: people\n\n"
                                  "dn: ou=groups,%SUFFIX%\nobjectClass: organizationalUnit\nou: groups\n\n"
                                  "dn: ou=elsewhere,%SUFFIX%\nobjectClass: referral\nobjectClass: extensibleObject\nou: elsewhere\n"
                                  "ref: %URI%ou=elsewhere,%SUFFIX%\n\n");
    // "ab*" contains the LDAP filter wildcard character, and "abc" is a uid that the same text
    // would match as a pattern.
    const QStringList people{QStringLiteral("badge1"), QStringLiteral("ab*"),   QStringLiteral("abc"),   QStringLiteral("desk1"),
                             QStringLiteral("loner"),  QStringLiteral("clerk"), QStringLiteral("joiner")};
    // Every person gets a freshly salted hash, so the same tree built twice holds different
    // userPassword values.
    for (const QString &uid : people) {
        ldif += QStringLiteral("dn: uid=%1,ou=people,%SUFFIX%\nobjectClass: inetOrgPerson\nuid: %1\ncn: %1\nsn: %1\nuserPassword: %2\n\n")
                    .arg(uid, LocalDirectory::sshaHash(directoryPassword(uid)));
    }
    // Appends a groupOfNames entry to ldif, captured by reference, with one full member DN per uid
    // and a blank line to end the entry.
    const auto groupOfNames = [&](const QString &cn, const QStringList &members) {
        ldif += QStringLiteral("dn: cn=%1,ou=groups,%SUFFIX%\nobjectClass: groupOfNames\ncn: %1\n").arg(cn);
        for (const QString &member : members)
            ldif += QStringLiteral("member: uid=%1,ou=people,%SUFFIX%\n").arg(member);
        ldif += QLatin1Char('\n');
    };
    groupOfNames(QStringLiteral("badge-office"), {QStringLiteral("badge1"), QStringLiteral("ab*"), QStringLiteral("abc"), QStringLiteral("joiner")});
    groupOfNames(QStringLiteral("viewers"), {QStringLiteral("clerk"), QStringLiteral("joiner")});
    // canteen gets no GroupRole line in writeDirectorySettings, so being a member there alone
    // gives no role.
    groupOfNames(QStringLiteral("canteen"), {QStringLiteral("loner"), QStringLiteral("joiner")});
    // security-desk is a posixGroup: it lists its member by bare uid in memberUid, not by DN.
    ldif += QStringLiteral("dn: cn=security-desk,ou=groups,%SUFFIX%\nobjectClass: posixGroup\ncn: security-desk\ngidNumber: 5001\n"
                           "memberUid: desk1\n\n");
    return ldif;
}

Status writeDirectorySettings(const Settings &settings, const QString &uri, const std::vector<std::pair<QString, QString>> &overrides)
{
    const QString section = QStringLiteral("Directory");
    return settings.qorCentIni().edit([&](IniDocument &ini) {
        // Erasing the whole section first keeps keys from an earlier call from lingering; the
        // overrides are applied after the defaults, so they replace or delete them.
        ini.eraseSection(section);
        ini.writeString(section, QStringLiteral("Uri"), uri);
        ini.writeString(section, QStringLiteral("UserBase"), QStringLiteral("ou=people,") + LocalDirectory::suffix());
        ini.writeString(section, QStringLiteral("GroupBase"), QStringLiteral("ou=groups,") + LocalDirectory::suffix());
        // Each GroupRole value pairs a group DN with a role name, separated by " = ".
        ini.writeString(section, QStringLiteral("GroupRole1"), directoryGroupDn(QStringLiteral("badge-office")) + QStringLiteral(" = Badge office"));
        ini.writeString(section, QStringLiteral("GroupRole2"),
                        directoryGroupDn(QStringLiteral("security-desk")) + QStringLiteral(" = Security desk"));
        ini.writeString(section, QStringLiteral("GroupRole3"), directoryGroupDn(QStringLiteral("viewers")) + QStringLiteral(" = Viewer"));
        for (const auto &[key, value] : overrides) {
            if (value.isEmpty())
                ini.deleteKey(section, key);
            else
                ini.writeString(section, key, value);
        }
    });
}

} // namespace qorid::test
