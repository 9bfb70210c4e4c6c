#pragma once
// A directory server of this machine's own for the directory log-in tests:
// OpenLDAP's slapd (Debian package slapd) with a configuration, a database
// and a tree made in a temporary folder, listening on a free loopback port.
// The Debian package's own slapd service is neither used nor needed. Tests
// skip when slapd is not installed (scripts/install-deps.sh installs it).

#include "frame/settings.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace qorid::test {

enum class DirectoryTls {
    None,
    // A certificate made for 127.0.0.1 by an authority of the test's own:
    // StartTLS on uri() and a second listener, ldapsUri().
    SelfSigned,
};

class LocalDirectory {
public:
    // The tree is `suffix()` with `entries` below it (LDIF; "%SUFFIX%"
    // stands for the suffix and "%URI%" for the server's own URI, for
    // referrals to itself). The server starts at once.
    explicit LocalDirectory(const QString &entries, DirectoryTls tls = DirectoryTls::None);
    ~LocalDirectory();
    LocalDirectory(const LocalDirectory &) = delete;
    LocalDirectory &operator=(const LocalDirectory &) = delete;

    // Whether slapd and its database module are installed here (and, for
    // the TLS listeners, openssl to make the certificate).
    static bool installed(DirectoryTls tls = DirectoryTls::None);
    // A {SSHA} hash of `password` for userPassword, as slappasswd makes one.
    static QString sshaHash(const QString &password);

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    static QString suffix() { return QStringLiteral("dc=example,dc=org"); }
    // "ldap://127.0.0.1:PORT/"
    QString uri() const;
    int port() const { return m_port; }
    // "ldaps://127.0.0.1:PORT/" with DirectoryTls::SelfSigned.
    QString ldapsUri() const;
    // The certificate the server shows, which a client must be told to trust.
    QString certificateFile() const { return path(QStringLiteral("cert.pem")); }
    bool running() const { return m_server.state() == QProcess::Running; }
    // Stops the server: the directory cannot be reached from then on.
    void stop();

private:
    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
    bool makeCertificate();
    bool writeConfiguration();
    bool load(const QString &entries);
    bool start();

    QTemporaryDir m_dir;
    QProcess m_server;
    int m_port = 0;
    int m_ldapsPort = 0;
    DirectoryTls m_tls;
    QString m_error;
};

// The tree the directory log-in tests share, below LocalDirectory::suffix():
//   ou=people: badge1 and ab* and abc (Badge office group, by member),
//     desk1 (Security desk group, a posixGroup by memberUid), loner (only in
//     the canteen group, which gives no role), clerk (viewers), joiner
//     (badge office, viewers and canteen);
//   ou=groups: badge-office, security-desk, viewers, canteen;
//   ou=elsewhere: a referral to itself.
// Each person's password is directoryPassword(uid).
QString sampleDirectoryEntries();
QString directoryPassword(const QString &uid);
QString directoryGroupDn(const QString &cn);

// Writes the [Directory] section of QorCent.INI: Uri, UserBase, GroupBase
// and the GroupRole lines for the sample tree, then `overrides` (a key with
// an empty value is removed).
Status writeDirectorySettings(const Settings &settings, const QString &uri, const std::vector<std::pair<QString, QString>> &overrides = {});

} // namespace qorid::test
