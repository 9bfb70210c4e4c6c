#pragma once
// A connection to an LDAP directory through OpenLDAP's libldap.
//
// Only what a log-in needs: connect (with StartTLS when asked), bind with a
// name and a password, search with limits. Referrals are never chased: a
// directory that refers the client elsewhere is told back as such, so a
// referral loop or a referral to a foreign server cannot happen. Every wait
// is bounded by the connection's time-out, and every answer by limits on the
// number of entries and the size of each value and message, so a directory
// cannot make the program wait or read without end.

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

typedef struct ldap LDAP;

namespace qorid {

enum class LdapProblemKind {
    // No connection, a time-out, a refused StartTLS, a server that is busy
    // or unavailable.
    Unreachable,
    // Wrong name or password.
    InvalidCredentials,
    // The directory referred the request to another place.
    Referral,
    // More entries, or a larger value or message, than the limits allow.
    TooLarge,
    // Anything else the directory answered (no such base, insufficient
    // access, a malformed filter).
    Other,
};

struct LdapProblem {
    LdapProblemKind kind = LdapProblemKind::Other;
    // libldap's own text, with the diagnostic the server added.
    QString detail;
};

// A value or the directory's problem.
template <typename T>
class LdapResult {
public:
    LdapResult(T value) : m_value(std::move(value)) {}
    LdapResult(LdapProblem problem) : m_problem(std::move(problem)) {}

    bool ok() const { return m_value.has_value(); }
    const T &value() const { return *m_value; }
    T &value() { return *m_value; }
    const LdapProblem &problem() const { return m_problem; }

private:
    std::optional<T> m_value;
    LdapProblem m_problem;
};

struct LdapConnectionOptions {
    // One URI or several separated by spaces, tried in turn by libldap.
    QString uri;
    bool startTls = false;
    // The certificate authorities a TLS server's certificate must come
    // from; empty for the system's.
    QString caCertFile;
    std::chrono::seconds timeout{5};
    // The largest message read from the directory.
    int maxMessageBytes = 1 << 20;
    // The largest distinguished name or attribute value accepted.
    int maxValueBytes = 4096;
};

struct LdapEntry {
    QString dn;
    // The values of the attributes asked for, by attribute name as the
    // directory spelled it.
    std::vector<std::pair<QString, QStringList>> attributes;

    QStringList values(const QString &attribute) const;
};

struct LdapSearch {
    QString base;
    QString filter;
    // The attributes to read; empty reads none (only the names).
    QStringList attributes;
    // More entries than this is TooLarge.
    int maxEntries = 1;
};

struct LdapSearchAnswer {
    std::vector<LdapEntry> entries;
    // The directory sent continuation references (not followed).
    bool referred = false;
};

class LdapConnection {
public:
    // Connects to the directory: protocol version 3, no referral chasing,
    // the time-outs and limits of `options`, certificates always checked,
    // and StartTLS when `options` asks for it. Nothing is bound yet.
    static LdapResult<std::unique_ptr<LdapConnection>> open(const LdapConnectionOptions &options);
    ~LdapConnection();
    LdapConnection(const LdapConnection &) = delete;
    LdapConnection &operator=(const LdapConnection &) = delete;

    // A simple bind. An empty password is refused here, as a directory
    // would take it for an anonymous bind and answer success.
    std::optional<LdapProblem> bind(const QString &dn, const QString &password);
    LdapResult<LdapSearchAnswer> search(const LdapSearch &request);

private:
    LdapConnection(LDAP *handle, const LdapConnectionOptions &options);
    LdapProblem problemOf(int code) const;
    std::optional<LdapProblem> readEntry(void *message, LdapSearchAnswer &answer) const;

    LDAP *m_handle;
    LdapConnectionOptions m_options;
};

// `value` written for an LDAP search filter (RFC 4515): `*`, `(`, `)`, `\`
// and NUL become \2A, \28, \29, \5C and \00, so it matches only itself.
QString escapeLdapFilterValue(const QString &value);

// `dn` in its normal string form, for comparing names written with other
// spacing or escapes; empty when it is not a distinguished name.
QString normalizedLdapDn(const QString &dn);

struct LdapUri {
    QString scheme; // "ldap", "ldaps" or "ldapi", lower case
    QString host;   // empty for ldapi
    int port = 0;
};

// The URIs of a Uri setting (space- or comma-separated); an error text when
// one cannot be read.
LdapResult<std::vector<LdapUri>> parseLdapUris(const QString &uris);

} // namespace qorid
