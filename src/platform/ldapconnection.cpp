/*
 * Wraps OpenLDAP's libldap for a log-in. open makes a handle, sets its options, connects, caps the
 * size of incoming messages and, when asked, runs StartTLS; the LdapConnection it returns owns the
 * handle and unbinds it when destroyed. bind sends a simple bind, and search starts an
 * asynchronous search and takes its answers one message at a time under a single deadline,
 * abandoning the request whenever it stops early. problemOf turns a libldap code and the server's
 * diagnostic into an LdapProblem. The free functions escape filter values, normalise names and
 * read URI lists.
 */
#include "platform/ldapconnection.h"

#define LDAP_DEPRECATED 0
#include <ldap.h>

#include <QRegularExpression>

#include <sys/time.h>

namespace qorid {

namespace {

// Splits milliseconds into seconds and microseconds, clamped to at least 1 ms so that a zero or
// negative remainder never becomes a zero timeval, which libldap's waits would treat as a poll
// that returns at once. For example, 1500 ms gives 1 s and 500000 µs, and 0 ms gives 0 s and 1000
// µs.
timeval toTimeval(std::chrono::milliseconds duration)
{
    const auto clamped = std::max(duration, std::chrono::milliseconds(1));
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(clamped.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((clamped.count() % 1000) * 1000);
    return tv;
}

// Groups libldap result codes into the kinds callers act on; any code not listed here is Other.
LdapProblemKind kindOf(int code)
{
    switch (code) {
    case LDAP_SERVER_DOWN:
    case LDAP_CONNECT_ERROR:
    case LDAP_TIMEOUT:
    case LDAP_UNAVAILABLE:
    case LDAP_BUSY: return LdapProblemKind::Unreachable;
    case LDAP_INVALID_CREDENTIALS: return LdapProblemKind::InvalidCredentials;
    case LDAP_REFERRAL:
    case LDAP_REFERRAL_LIMIT_EXCEEDED:
    case LDAP_CLIENT_LOOP: return LdapProblemKind::Referral;
    case LDAP_SIZELIMIT_EXCEEDED: return LdapProblemKind::TooLarge;
    default: return LdapProblemKind::Other;
    }
}

// For example, an invalid-credentials code with a server diagnostic gives libldap's text followed
// by the diagnostic in parentheses. A null or empty diagnostic leaves the bare text.
QString textOf(int code, const char *diagnostic)
{
    QString text = QString::fromUtf8(ldap_err2string(code));
    // The TLS layer leaves a diagnostic that says nothing.
    if (diagnostic && *diagnostic && qstrcmp(diagnostic, "(unknown error code)") != 0)
        text += QStringLiteral(" (%1)").arg(QString::fromUtf8(diagnostic));
    return text;
}

// unique_ptr calls this only for a non-null message, so every return path in search frees what
// ldap_result handed over.
struct MessageDeleter {
    void operator()(LDAPMessage *message) const { ldap_msgfree(message); }
};
using MessagePtr = std::unique_ptr<LDAPMessage, MessageDeleter>;

// Options that belong to the handle; a failure to set one is a fault of the
// library set-up rather than of the directory.
bool setHandleOptions(LDAP *handle, const LdapConnectionOptions &options)
{
    const int version = LDAP_VERSION3;
    const timeval timeout = toTimeval(options.timeout);
    const int demand = LDAP_OPT_X_TLS_DEMAND;
    // The && chain stops at the first refused option. Referrals are switched off with the value
    // itself rather than a pointer, as libldap expects. Both time-outs take the same bound, and
    // the demand setting makes the TLS handshake fail unless the server's certificate verifies.
    bool set = ldap_set_option(handle, LDAP_OPT_PROTOCOL_VERSION, &version) == LDAP_OPT_SUCCESS
        && ldap_set_option(handle, LDAP_OPT_REFERRALS, LDAP_OPT_OFF) == LDAP_OPT_SUCCESS
        && ldap_set_option(handle, LDAP_OPT_NETWORK_TIMEOUT, &timeout) == LDAP_OPT_SUCCESS
        && ldap_set_option(handle, LDAP_OPT_TIMEOUT, &timeout) == LDAP_OPT_SUCCESS
        && ldap_set_option(handle, LDAP_OPT_X_TLS_REQUIRE_CERT, &demand) == LDAP_OPT_SUCCESS;
    // Without a file, libldap's default certificate authorities apply.
    if (set && !options.caCertFile.isEmpty()) {
        const QByteArray file = options.caCertFile.toLocal8Bit();
        set = ldap_set_option(handle, LDAP_OPT_X_TLS_CACERTFILE, file.constData()) == LDAP_OPT_SUCCESS;
    }
    // The TLS settings above take effect in a context of this handle's own.
    const int server = 0;
    // The new context must be made after every TLS option above has been set, since it is built
    // from them; 0 asks for a client context.
    return set && ldap_set_option(handle, LDAP_OPT_X_TLS_NEWCTX, &server) == LDAP_OPT_SUCCESS;
}

} // namespace

// Returns the first attribute whose name matches regardless of case, or an empty list when the
// entry has none.
QStringList LdapEntry::values(const QString &attribute) const
{
    for (const auto &[name, values] : attributes) {
        if (name.compare(attribute, Qt::CaseInsensitive) == 0)
            return values;
    }
    return {};
}

LdapResult<std::unique_ptr<LdapConnection>> LdapConnection::open(const LdapConnectionOptions &options)
{
    LDAP *handle = nullptr;
    // Only parses the URI into a handle; no network traffic happens yet.
    const int initialised = ldap_initialize(&handle, options.uri.toUtf8().constData());
    if (initialised != LDAP_SUCCESS)
        return LdapProblem{LdapProblemKind::Other, textOf(initialised, nullptr)};
    // The connection owns the handle before any later step can fail, so each return below unbinds
    // and frees the handle through the destructor.
    std::unique_ptr<LdapConnection> connection(new LdapConnection(handle, options));
    if (!setHandleOptions(handle, options))
        return LdapProblem{LdapProblemKind::Other, QStringLiteral("The LDAP library refused the connection's settings")};
    // Opens the socket now, so an unreachable server is reported here with its diagnostic instead
    // of surfacing at the first bind.
    if (const int connected = ldap_connect(handle); connected != LDAP_SUCCESS)
        return connection->problemOf(connected);
    Sockbuf *socket = nullptr;
    ber_len_t maxIncoming = static_cast<ber_len_t>(options.maxMessageBytes);
    // The cap sits on the socket buffer, so any larger message is refused while it is being read;
    // ber_sockbuf_ctrl reports success with 1.
    if (ldap_get_option(handle, LDAP_OPT_SOCKBUF, &socket) != LDAP_OPT_SUCCESS || !socket
        || ber_sockbuf_ctrl(socket, LBER_SB_OPT_SET_MAX_INCOMING, &maxIncoming) != 1)
        return LdapProblem{LdapProblemKind::Other, QStringLiteral("The LDAP library refused the limit on message sizes")};
    if (options.startTls) {
        if (const int started = ldap_start_tls_s(handle, nullptr, nullptr); started != LDAP_SUCCESS) {
            LdapProblem problem = connection->problemOf(started);
            // A directory that will not talk securely is as good as absent:
            // no password goes over the plain connection.
            problem.kind = LdapProblemKind::Unreachable;
            problem.detail = QStringLiteral("StartTLS failed: %1").arg(problem.detail);
            return problem;
        }
    }
    return connection;
}

LdapConnection::LdapConnection(LDAP *handle, const LdapConnectionOptions &options) : m_handle(handle), m_options(options) {}

// Frees the handle whether or not a bind ever took place.
LdapConnection::~LdapConnection() { ldap_unbind_ext_s(m_handle, nullptr, nullptr); }

LdapProblem LdapConnection::problemOf(int code) const
{
    char *diagnostic = nullptr;
    // Reads the diagnostic left on the handle by the last operation, so this must be called before
    // another call on the handle replaces it.
    ldap_get_option(m_handle, LDAP_OPT_DIAGNOSTIC_MESSAGE, &diagnostic);
    LdapProblem problem{kindOf(code), textOf(code, diagnostic)};
    ldap_memfree(diagnostic);
    return problem;
}

std::optional<LdapProblem> LdapConnection::bind(const QString &dn, const QString &password)
{
    if (password.isEmpty())
        return LdapProblem{LdapProblemKind::InvalidCredentials, QStringLiteral("An empty password is not sent to the directory")};
    // The credentials point into this buffer, which is overwritten right after the call so the
    // clear password does not stay in it.
    QByteArray secret = password.toUtf8();
    berval credentials{static_cast<ber_len_t>(secret.size()), secret.data()};
    const int bound = ldap_sasl_bind_s(m_handle, dn.toUtf8().constData(), LDAP_SASL_SIMPLE, &credentials, nullptr, nullptr, nullptr);
    secret.fill('\0');
    if (bound == LDAP_SUCCESS)
        return std::nullopt;
    return problemOf(bound);
}

// Reads the entry's name and every attribute it carries, adding the entry to the answer only when
// it is complete and within maxValueBytes, measured in UTF-8 bytes.
std::optional<LdapProblem> LdapConnection::readEntry(void *message, LdapSearchAnswer &answer) const
{
    auto *entry = static_cast<LDAPMessage *>(message);
    const auto tooLarge = [] { return LdapProblem{LdapProblemKind::TooLarge, QStringLiteral("A name or value in the answer is too long")}; };
    char *dn = ldap_get_dn(m_handle, entry);
    if (!dn)
        return problemOf(LDAP_DECODING_ERROR);
    LdapEntry read;
    read.dn = QString::fromUtf8(dn);
    // The length is taken before the library's copy of the name is freed.
    const bool dnTooLong = qstrlen(dn) > uint(m_options.maxValueBytes);
    ldap_memfree(dn);
    if (dnTooLong)
        return tooLarge();
    BerElement *position = nullptr;
    for (char *attribute = ldap_first_attribute(m_handle, entry, &position); attribute; attribute = ldap_next_attribute(m_handle, entry, position)) {
        QStringList values;
        bool valueTooLong = false;
        if (berval **found = ldap_get_values_len(m_handle, entry, attribute)) {
            for (berval **value = found; *value; ++value) {
                // Every value is still read and the array freed before the entry is rejected, so a
                // single oversize value drops the whole entry without leaking memory.
                valueTooLong = valueTooLong || (*value)->bv_len > ber_len_t(m_options.maxValueBytes);
                values << QString::fromUtf8((*value)->bv_val, qsizetype((*value)->bv_len));
            }
            ldap_value_free_len(found);
        }
        // An attribute whose values cannot be read is still recorded, with an empty list.
        read.attributes.emplace_back(QString::fromUtf8(attribute), values);
        ldap_memfree(attribute);
        if (valueTooLong) {
            // The 0 frees only the iterator; the data it walks belongs to the message.
            ber_free(position, 0);
            return tooLarge();
        }
    }
    ber_free(position, 0);
    answer.entries.push_back(std::move(read));
    return std::nullopt;
}

LdapResult<LdapSearchAnswer> LdapConnection::search(const LdapSearch &request)
{
    // The byte arrays are all built before any pointer into them is taken, since growing the
    // vector afterwards could move them; the pointer array ends with nullptr, as libldap requires.
    std::vector<QByteArray> attributeBytes;
    std::vector<char *> attributes;
    for (const QString &attribute : request.attributes)
        attributeBytes.push_back(attribute.toUtf8());
    // "1.1" asks for no attributes at all.
    if (attributeBytes.empty())
        attributeBytes.push_back(QByteArrayLiteral("1.1"));
    for (QByteArray &bytes : attributeBytes)
        attributes.push_back(bytes.data());
    attributes.push_back(nullptr);

    // A single deadline covers the whole search. The same span is also sent to the server as its
    // own time limit, and maxEntries as its size limit.
    const auto deadline = std::chrono::steady_clock::now() + m_options.timeout;
    timeval serverLimit = toTimeval(m_options.timeout);
    int messageId = 0;
    const int started = ldap_search_ext(m_handle, request.base.toUtf8().constData(), LDAP_SCOPE_SUBTREE, request.filter.toUtf8().constData(),
                                        attributes.data(), 0, nullptr, nullptr, &serverLimit, request.maxEntries, &messageId);
    if (started != LDAP_SUCCESS)
        return problemOf(started);

    LdapSearchAnswer answer;
    // Abandoning tells the server to stop sending answers to a request this function no longer
    // reads.
    const auto stop = [&](LdapProblem problem) {
        ldap_abandon_ext(m_handle, messageId, nullptr, nullptr);
        return problem;
    };
    for (;;) {
        // The remaining time is worked out again before each message, so many slow messages cannot
        // together exceed the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return stop(problemOf(LDAP_TIMEOUT));
        timeval wait = toTimeval(left);
        LDAPMessage *raw = nullptr;
        const int type = ldap_result(m_handle, messageId, LDAP_MSG_ONE, &wait, &raw);
        MessagePtr message(raw);
        if (type == 0)
            return stop(problemOf(LDAP_TIMEOUT));
        // A negative type means the connection itself failed; the code is left on the handle, and
        // no abandon is sent over the broken link.
        if (type < 0) {
            int code = LDAP_OTHER;
            ldap_get_option(m_handle, LDAP_OPT_RESULT_CODE, &code);
            return problemOf(code);
        }
        if (type == LDAP_RES_SEARCH_ENTRY) {
            // The count is checked before the entry is read. With maxEntries 1, the second entry
            // fails as TooLarge. A server that enforces the size limit itself ends with a
            // size-limit result, which kindOf also maps to TooLarge.
            if (int(answer.entries.size()) >= request.maxEntries)
                return stop(LdapProblem{LdapProblemKind::TooLarge, QStringLiteral("More than %1 entries in the answer").arg(request.maxEntries)});
            if (auto problem = readEntry(message.get(), answer))
                return stop(*problem);
        } else if (type == LDAP_RES_SEARCH_REFERENCE) {
            answer.referred = true;
        } else if (type == LDAP_RES_SEARCH_RESULT) {
            int code = LDAP_OTHER;
            char *diagnostic = nullptr;
            if (ldap_parse_result(m_handle, message.get(), &code, nullptr, &diagnostic, nullptr, nullptr, 0) != LDAP_SUCCESS)
                return problemOf(LDAP_DECODING_ERROR);
            const QString text = textOf(code, diagnostic);
            ldap_memfree(diagnostic);
            if (code == LDAP_SUCCESS)
                return answer;
            return LdapProblem{kindOf(code), text};
        }
    }
}

// libldap escapes the UTF-8 bytes. If it cannot, the program stops rather than return the value
// unescaped.
QString escapeLdapFilterValue(const QString &value)
{
    QByteArray bytes = value.toUtf8();
    berval in{static_cast<ber_len_t>(bytes.size()), bytes.data()};
    berval out{0, nullptr};
    if (ldap_bv2escaped_filter_value(&in, &out) != LDAP_SUCCESS)
        qFatal("The LDAP library cannot escape a filter value");
    QString escaped = QString::fromUtf8(out.bv_val, qsizetype(out.bv_len));
    ber_memfree(out.bv_val);
    return escaped;
}

// Reads the name in LDAP string form and writes it in the LDAPv3 form; a name libldap cannot parse
// gives an empty string.
QString normalizedLdapDn(const QString &dn)
{
    char *normal = nullptr;
    if (ldap_dn_normalize(dn.toUtf8().constData(), LDAP_DN_FORMAT_LDAP, &normal, LDAP_DN_FORMAT_LDAPV3) != LDAP_SUCCESS)
        return {};
    QString text = QString::fromUtf8(normal);
    ldap_memfree(normal);
    return text;
}

LdapResult<std::vector<LdapUri>> parseLdapUris(const QString &uris)
{
    std::vector<LdapUri> parsed;
    const QStringList words = uris.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    for (const QString &word : words) {
        LDAPURLDesc *description = nullptr;
        // The first word libldap cannot parse fails the whole list.
        if (ldap_url_parse(word.toUtf8().constData(), &description) != LDAP_URL_SUCCESS)
            return LdapProblem{LdapProblemKind::Other, QStringLiteral("%1 is not an LDAP URI").arg(word)};
        LdapUri uri;
        uri.scheme = QString::fromUtf8(description->lud_scheme).toLower();
        uri.host = QString::fromUtf8(description->lud_host ? description->lud_host : "");
        uri.port = description->lud_port;
        ldap_free_urldesc(description);
        parsed.push_back(uri);
    }
    if (parsed.empty())
        return LdapProblem{LdapProblemKind::Other, QStringLiteral("No LDAP URI is given")};
    return parsed;
}

} // namespace qorid
