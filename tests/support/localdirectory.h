#pragma once
// A directory server of this machine's own for the directory log-in tests:
// OpenLDAP's slapd (Debian package slapd) with a configuration, a database
// and a tree made in a temporary folder, listening on a free loopback port.
// The Debian package's own slapd service is neither used nor needed. Tests
// skip when slapd is not installed (scripts/install-deps.sh installs it).

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace qorid::test {

class LocalDirectory {
public:
    // The tree is `suffix()` with `entries` below it (LDIF; "%SUFFIX%"
    // stands for the suffix and "%URI%" for the server's own URI, for
    // referrals to itself). The server starts at once.
    explicit LocalDirectory(const QString &entries);
    ~LocalDirectory();
    LocalDirectory(const LocalDirectory &) = delete;
    LocalDirectory &operator=(const LocalDirectory &) = delete;

    // Whether slapd and its database module are installed here.
    static bool installed();
    // A {SSHA} hash of `password` for userPassword, as slappasswd makes one.
    static QString sshaHash(const QString &password);

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    static QString suffix() { return QStringLiteral("dc=example,dc=org"); }
    // "ldap://127.0.0.1:PORT/"
    QString uri() const;
    int port() const { return m_port; }
    bool running() const { return m_server.state() == QProcess::Running; }
    // Stops the server: the directory cannot be reached from then on.
    void stop();

private:
    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
    bool writeConfiguration();
    bool load(const QString &entries);
    bool start();

    QTemporaryDir m_dir;
    QProcess m_server;
    int m_port = 0;
    QString m_error;
};

} // namespace qorid::test
