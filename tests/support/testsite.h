#pragma once
// Temporary sites on each database back end available here.

#include "frame/settings.h"
#include "frame/site/sitecreator.h"

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace qorid::test {

enum class TestBackend {
    Sqlite,
    FirebirdEmbedded,
    FirebirdServer
};

std::string backendName(TestBackend backend);
// SQLite and embedded Firebird always; the Firebird server when the test
// command started one (QORID_TEST_FB_SERVER names its host).
std::vector<TestBackend> availableBackends();

inline const QString kTestAdmin = QStringLiteral("ADMIN");
inline const QString kTestPassword = QStringLiteral("s3cret, \"quoted\" pässword");

// A site created in a temporary folder; removed (databases dropped) when it
// goes out of scope.
class TestSite {
public:
    explicit TestSite(TestBackend backend = TestBackend::Sqlite, bool demo = false);
    ~TestSite();

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    QString configDir() const { return m_root.path() + QStringLiteral("/config"); }
    QString dataDir() const { return m_root.path() + QStringLiteral("/data"); }
    QString root() const { return m_root.path(); }
    Settings settings() const { return Settings(configDir()); }
    TestBackend backend() const { return m_backend; }
    const QStringList &created() const { return m_created; }
    // Writes the administrator's password to a file, for qoridctl.
    QString passwordFile() const;

private:
    QTemporaryDir m_root;
    TestBackend m_backend;
    SiteOptions m_options;
    QStringList m_created;
    QString m_error;
};

} // namespace qorid::test
