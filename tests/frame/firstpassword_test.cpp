// Installations made before this program kept passwords: the users table
// gains its password-hash column before the log-in, users without a password
// are told an administrator must set one, and qoridctl sets it.

#include "frame/login.h"
#include "frame/userrights.h"

#include "frame/connections.h"
#include "frame/site/catalogue.h"
#include "frame/ui/logindialog.h"
#include "platform/passwordhash.h"
#include "support/cliharness.h"
#include "support/testsite.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

const QString kOldUser = QStringLiteral("CLERK");

class FirstPasswordTest : public ::testing::TestWithParam<TestBackend> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.ok()) << site.error().toStdString();
        ASSERT_TRUE(central.open(buildConnectionSpec(ConnectionId::CentralGlobalID, site.settings())).ok());
        makeUsersTableAsBeforePasswords();
    }

    // The users table as the older installations have it: no password-hash
    // or role column, no roles table, users whose passwords the maker's login
    // component kept.
    void makeUsersTableAsBeforePasswords()
    {
        TableDef old = *findSiteTable(SiteDatabase::Central, QStringLiteral("users"));
        std::erase_if(old.columns,
                      [](const ColumnDef &column) { return column.name == QLatin1String("aPasswordHash") || column.name == QLatin1String("aRole"); });
        ASSERT_TRUE(central.execute(SqlQuery(QStringLiteral("drop table users"))).ok());
        ASSERT_TRUE(central.execute(SqlQuery(QStringLiteral("drop table tUserRoles"))).ok());
        ASSERT_TRUE(central.execute(SqlQuery(central.dialect().createTableStatement(old))).ok());
        for (const auto &[code, administrator] : {std::pair{kTestAdmin, QStringLiteral("True")}, std::pair{kOldUser, QStringLiteral("False")}}) {
            ASSERT_TRUE(
                central
                    .execute(SqlQuery(QStringLiteral("insert into users (Asystem, cUserCode, lAdministrator, aSecurityCode) values (?, ?, ?, ?)"),
                                      {kProductName, code, administrator, code}))
                    .ok());
        }
        ASSERT_FALSE(hasHashColumn());
        ASSERT_FALSE(hasRoles());
    }

    bool hasRoles() const
    {
        return central.columnExists(QStringLiteral("users"), QStringLiteral("aRole")).value()
            && central.tableExists(QStringLiteral("tUserRoles")).value();
    }

    bool hasHashColumn() const { return central.columnExists(QStringLiteral("users"), QStringLiteral("aPasswordHash")).value(); }

    QString writeFile(const QString &name, const QByteArray &content) const
    {
        QFile file(site.root() + QLatin1Char('/') + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }

    CliRun setPassword(const QString &user, const QString &passwordFile) const
    {
        return runQoridctl({QStringLiteral("--config-dir"), site.configDir(), QStringLiteral("user"), QStringLiteral("set-password"),
                            QStringLiteral("--user"), user, QStringLiteral("--password-file"), passwordFile});
    }

    TestSite site{GetParam()};
    Database central{QStringLiteral("central")};
};

TEST_P(FirstPasswordTest, TheLogInUpgradesTheTableAndAsksForAFirstPassword)
{
    const auto refused = checkLogin(site.settings(), kOldUser, QStringLiteral("whatever it was"));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().toStdString(), kFirstPasswordNeeded.toStdString());
    EXPECT_TRUE(isLoginRefusal(refused.error()));
    EXPECT_TRUE(hasHashColumn());
    EXPECT_TRUE(hasRoles());
    // The users are still there, and an unknown user gets the usual answer.
    EXPECT_EQ(checkLogin(site.settings(), kTestAdmin, QString()).error().toStdString(), kFirstPasswordNeeded.toStdString());
    EXPECT_EQ(checkLogin(site.settings(), QStringLiteral("NOBODY"), QStringLiteral("x")).error().toStdString(), kLoginRefused.toStdString());

    const CliRun set = setPassword(kOldUser.toLower(), writeFile(QStringLiteral("clerk.pw"), "first one\n"));
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    EXPECT_TRUE(set.out.isEmpty());
    EXPECT_TRUE(set.err.isEmpty());

    const auto clerk = checkLogin(site.settings(), kOldUser, QStringLiteral("first one"));
    ASSERT_TRUE(clerk.ok()) << clerk.error().toStdString();
    EXPECT_EQ(clerk->securityCode, kOldUser);
    EXPECT_FALSE(clerk->administrator);
    // Users from before roles keep what they could do: a clerk is an
    // operator, an administrator an administrator.
    EXPECT_EQ(roleOfUser(central, kOldUser).value().name, kOperatorRole);
    EXPECT_EQ(roleOfUser(central, kTestAdmin).value().name, kAdministratorRole);
    EXPECT_EQ(checkLogin(site.settings(), kOldUser, QStringLiteral("first two")).error().toStdString(), kLoginRefused.toStdString());
    // The administrator still waits for a password of their own.
    EXPECT_EQ(checkLogin(site.settings(), kTestAdmin, QStringLiteral("first one")).error().toStdString(), kFirstPasswordNeeded.toStdString());
}

TEST_P(FirstPasswordTest, SetPasswordAddsTheColumnItselfAndTheUserLogsInThroughQoridctl)
{
    const QString passwordFile = writeFile(QStringLiteral("admin.pw"), "n3w, \"admin\" pässword\n");
    const CliRun set = setPassword(kTestAdmin, passwordFile);
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    EXPECT_TRUE(set.out.isEmpty());
    EXPECT_TRUE(hasHashColumn());

    const CliRun loggedIn = runQoridctl({QStringLiteral("--config-dir"), site.configDir(), QStringLiteral("--user"), kTestAdmin,
                                         QStringLiteral("--password-file"), passwordFile, QStringLiteral("next-number"), QStringLiteral("iUnique")});
    EXPECT_EQ(loggedIn.exitCode, 0) << loggedIn.err.toStdString();
    EXPECT_EQ(loggedIn.outLines().size(), 1);
}

TEST_P(FirstPasswordTest, TheLogInDialogueTellsTheUserAndStaysOpen)
{
    const Settings settings = site.settings();
    LoginDialog dialog(settings);
    dialog.show();
    QTest::keyClicks(dialog.userEdit(), kOldUser);
    QTest::keyClicks(dialog.passwordEdit(), QStringLiteral("whatever it was"));
    QTest::keyClick(dialog.passwordEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.problemLabel()->text().toStdString(), kFirstPasswordNeeded.toStdString());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.failure().isEmpty());
    EXPECT_FALSE(dialog.user().has_value());
}

TEST_P(FirstPasswordTest, SetPasswordRefusesWhatItCannotDo)
{
    // Unknown user, empty password, missing file: one line on stderr, exit 1.
    const QString good = writeFile(QStringLiteral("good.pw"), "pw\n");
    const QString empty = writeFile(QStringLiteral("empty.pw"), "\n");
    const QList<QStringList> failures{{QStringLiteral("NOBODY"), good}, {kOldUser, empty}, {kOldUser, site.root() + QStringLiteral("/missing.pw")}};
    for (const QStringList &failure : failures) {
        const CliRun run = setPassword(failure[0], failure[1]);
        EXPECT_EQ(run.exitCode, 1) << failure.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
    EXPECT_EQ(checkLogin(site.settings(), kOldUser, QStringLiteral("pw")).error().toStdString(), kFirstPasswordNeeded.toStdString());

    // Missing arguments are usage errors.
    const CliRun usage = runQoridctl({QStringLiteral("--config-dir"), site.configDir(), QStringLiteral("user"), QStringLiteral("set-password"),
                                      QStringLiteral("--user"), kOldUser});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_TRUE(usage.err.contains(QStringLiteral("usage")));
}

INSTANTIATE_TEST_SUITE_P(Backends, FirstPasswordTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

TEST(LoginWork, UnknownUsersAndUsersWithoutAPasswordAreCheckedAgainstAHashOfFullCost)
{
    const QString decoy = hashForLoginCheck(QString());
    EXPECT_TRUE(hasCurrentHashCost(decoy)) << decoy.toStdString();
    // The cost check itself tells a cheaper or malformed hash apart.
    EXPECT_TRUE(hasCurrentHashCost(hashPassword(QStringLiteral("pw")).value()));
    EXPECT_FALSE(
        hasCurrentHashCost(QStringLiteral("$argon2id$v=19$m=4096,t=1,p=1$c29tZXNhbHRzb21lc2FsdA$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g")));
    EXPECT_FALSE(hasCurrentHashCost(QStringLiteral("not a hash")));
    EXPECT_FALSE(verifyPassword(QString(), decoy));
    const QString stored = hashPassword(QStringLiteral("pw")).value();
    EXPECT_EQ(hashForLoginCheck(stored), stored);
}

class LoginWithoutDialogueTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(site.ok()) << site.error().toStdString(); }
    Result<LoggedInUser> logIn(const QString &code, const QString &password)
    {
        return logInWithoutDialogue(site.settings(), code, password, [this](std::chrono::milliseconds delay) { waits.push_back(delay); });
    }
    TestSite site;
    std::vector<std::chrono::milliseconds> waits;
};

TEST_F(LoginWithoutDialogueTest, EveryRefusalCostsASecond)
{
    Database central(QStringLiteral("central"));
    ASSERT_TRUE(central.open(buildConnectionSpec(ConnectionId::CentralGlobalID, site.settings())).ok());
    ASSERT_TRUE(central
                    .execute(SqlQuery(QStringLiteral("insert into users (Asystem, cUserCode, lAdministrator) values (?, ?, ?)"),
                                      {kProductName, kOldUser, QStringLiteral("False")}))
                    .ok());
    const struct {
        const char *name;
        QString code;
        QString password;
        bool loggedIn;
    } attempts[] = {
        {"wrong password", kTestAdmin, QStringLiteral("wrong"), false},
        {"unknown user", QStringLiteral("NOBODY"), kTestPassword, false},
        {"no password yet", kOldUser, kTestPassword, false},
        {"right password", kTestAdmin, kTestPassword, true},
    };
    for (const auto &attempt : attempts) {
        SCOPED_TRACE(attempt.name);
        waits.clear();
        EXPECT_EQ(logIn(attempt.code, attempt.password).ok(), attempt.loggedIn);
        EXPECT_EQ(waits, attempt.loggedIn ? std::vector<std::chrono::milliseconds>{} : std::vector{kRefusedLoginDelay});
    }
    // A users database that cannot be reached is no refusal: no wait.
    waits.clear();
    EXPECT_FALSE(
        logInWithoutDialogue(Settings(site.root() + QStringLiteral("/nowhere")), kTestAdmin, kTestPassword, [this](std::chrono::milliseconds delay) {
            waits.push_back(delay);
        }).ok());
    EXPECT_TRUE(waits.empty());
}

} // namespace
