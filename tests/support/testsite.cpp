/*
 * Builds throwaway sites for tests. TestSite fills SiteOptions for the chosen back end, creates
 * the site under its own temporary root and remembers the created paths. On destruction it drops
 * any Firebird server databases among those paths. The free functions name the back ends and list
 * the ones usable in this environment.
 */
#include "support/testsite.h"

#include "platform/db/firebirdadmin.h"

#include <QDir>
#include <QFile>

namespace qorid::test {

std::string backendName(TestBackend backend)
{
    switch (backend) {
    case TestBackend::Sqlite: return "Sqlite";
    case TestBackend::FirebirdEmbedded: return "FirebirdEmbedded";
    case TestBackend::FirebirdServer: return "FirebirdServer";
    }
    // Reached only for a value outside the enum's three cases.
    return "Unknown";
}

std::vector<TestBackend> availableBackends()
{
    // The Firebird server is added only when QORID_TEST_FB_SERVER is set and not empty.
    std::vector<TestBackend> backends{TestBackend::Sqlite, TestBackend::FirebirdEmbedded};
    if (!qEnvironmentVariableIsEmpty("QORID_TEST_FB_SERVER"))
        backends.push_back(TestBackend::FirebirdServer);
    return backends;
}

TestSite::TestSite(TestBackend backend, bool demo) : m_backend(backend)
{
    m_options.configDir = configDir();
    m_options.dataDir = dataDir();
    m_options.adminUser = kTestAdmin;
    m_options.adminPassword = kTestPassword;
    m_options.demo = demo;
    // Both Firebird variants use the InterBase back end; only the server variant adds the host and
    // credentials below.
    if (backend != TestBackend::Sqlite)
        m_options.backend = BackendKind::InterBase;
    if (backend == TestBackend::FirebirdServer) {
        m_options.server = qEnvironmentVariable("QORID_TEST_FB_SERVER");
        // ISC_USER falls back to SYSDBA when unset; ISC_PASSWORD has no fallback.
        m_options.serverUser = qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA"));
        m_options.serverPassword = qEnvironmentVariable("ISC_PASSWORD");
        // The server runs as its own user: it must be able to write the
        // database folders.
        const QFileDevice::Permissions open = QFileDevice::Permissions(0x7777);
        QFile::setPermissions(m_root.path(), open);
        // Each folder on the path is created here, ahead of createSite, and listed one by one so
        // that every level gets the permissions, not just the deepest.
        for (const char *folder : {"data", "data/system", "data/system/tables", "data/system/tables/employee", "data/central"}) {
            QDir().mkpath(m_root.path() + QLatin1Char('/') + QLatin1String(folder));
            QFile::setPermissions(m_root.path() + QLatin1Char('/') + QLatin1String(folder), open);
        }
    }
    // On failure m_created stays empty, so the destructor drops nothing.
    const auto created = createSite(m_options);
    if (created)
        m_created = *created;
    else
        m_error = created.error();
}

TestSite::~TestSite()
{
    if (m_backend == TestBackend::FirebirdServer) {
        // Only .fdb paths are dropped as databases. A failed drop is logged as a warning, and the
        // rest of the list is still processed.
        for (const QString &path : std::as_const(m_created)) {
            if (path.endsWith(QLatin1String(".fdb")))
                if (Status dropped = dropFirebirdDatabase(m_options.server, path, m_options.serverUser, m_options.serverPassword); !dropped)
                    qWarning("Could not drop %s: %s", qUtf8Printable(path), qUtf8Printable(dropped.error()));
        }
    }
}

QString TestSite::passwordFile() const
{
    const QString path = m_root.path() + QStringLiteral("/admin.pw");
    QFile file(path);
    // The file is rewritten on every call, and the path is returned even if the file could not be
    // opened.
    if (file.open(QIODevice::WriteOnly))
        file.write(kTestPassword.toUtf8() + "\n");
    return path;
}

} // namespace qorid::test
