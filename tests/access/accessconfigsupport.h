#pragma once
// A logged-in site for the access configuration tests: builders for
// controllers, card-holders and cards, readers for what the editors stored,
// and a script for the modal dialogs the editors open.

#include "frame/appcontext.h"
#include "support/loggedinsite.h"

#include <QApplication>
#include <QDate>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace qorid::test::accesscfg {

class ConfigSite {
public:
    explicit ConfigSite(TestBackend backend);

    bool ok() const { return m_site.ok(); }
    const QString &error() const { return m_site.error(); }
    AppContext &context() { return *m_site.context; }
    RecordingNotifier &notifier() { return m_site.notifier; }
    Settings settings() const { return m_site.site.settings(); }
    QString configDir() const { return m_site.site.configDir(); }
    QString passwordFile() const { return m_site.site.passwordFile(); }
    const Database &prod() const { return m_site.connection(ConnectionId::GlobalProd); }
    const Database &cardHolders() const { return m_site.connection(ConnectionId::EmployeeID); }
    const Database &system() const { return m_site.connection(ConnectionId::GlobalIDHR); }
    const Database &central() const { return m_site.connection(ConnectionId::CentralGlobalID); }

    // Empties the access tables, the card-holders and the shared files.
    void reset();

    void execute(const Database &db, const QString &statement, const QVariantList &values = {}) const;
    void addController(int number, const QString &name, const QString &type = QStringLiteral("Standard")) const;
    void addSide(qint64 key, int controller, int readerSide, bool installed, const QString &name) const;
    // A card-holder in master and the HR link; a null date means no date of leaving.
    void addCardHolder(const QString &staffNo, const QString &forenames, const QString &surname, const QString &department = {},
                       const QDate &left = {}) const;
    void addCard(const QString &cardNumber, const QString &staffNo, const QVariant &templateName = {},
                 const QString &pin = QStringLiteral("1234")) const;

    // The rows of a statement, one text per row with the columns joined by "|".
    QStringList rows(const Database &db, const QString &statement, const QVariantList &values = {}) const;
    QString scalarText(const Database &db, const QString &statement, const QVariantList &values = {}) const;

private:
    LoggedInSite m_site;
};

// A test suite over one ConfigSite per back end, made by the first test that
// needs it and emptied before every test; the sites go with the suite.
class SharedConfigSiteTest : public ::testing::TestWithParam<TestBackend> {
protected:
    static void TearDownTestSuite() { sites().clear(); }

    void SetUp() override
    {
        auto &shared = sites()[GetParam()];
        if (!shared)
            shared = std::make_unique<ConfigSite>(GetParam());
        site = shared.get();
        ASSERT_TRUE(site->ok()) << site->error().toStdString();
        site->reset();
    }

    ConfigSite *site = nullptr;

private:
    static std::map<TestBackend, std::unique_ptr<ConfigSite>> &sites()
    {
        static std::map<TestBackend, std::unique_ptr<ConfigSite>> shared;
        return shared;
    }
};

// Handles the modal dialogs the code under test opens, one step per dialog,
// in order.
class ModalScript {
public:
    using Step = std::function<void(QWidget *)>;

    explicit ModalScript(std::deque<Step> steps);
    bool finished() const { return m_steps.empty(); }

private:
    void poll();

    std::deque<Step> m_steps;
    QTimer m_timer;
};

// Steps for the input box: type the text and press OK, or Cancel.
ModalScript::Step typeName(const QString &text);
ModalScript::Step cancelDialog();

} // namespace qorid::test::accesscfg
