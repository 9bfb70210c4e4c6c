// Logging in with an account of the site's LDAP directory: a slapd of this
// machine's own with a small tree, the site's program users beside it, on
// every database back end.

#include "frame/directorylogin.h"
#include "frame/login.h"
#include "frame/recordservices.h"
#include "frame/ui/logindialog.h"
#include "frame/usermaintenance.h"
#include "frame/userrights.h"
#include "platform/ldapconnection.h"

#include "support/localdirectory.h"
#include "support/loggedinsite.h"

#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// SetUp makes a program user with this code, and the directory also holds a user clerk, so one
// code belongs to both sources in different case.
const QString kClerk = QStringLiteral("CLERK");
// Differs from the directory's password for clerk, so a test can tell which source accepted a
// log-in.
const QString kClerkProgramPassword = QStringLiteral("the clerk's password of the program");

// One directory for every test of the suite: starting slapd is the slow part.
class DirectoryLoginTest : public ::testing::TestWithParam<TestBackend>, protected LoggedInSite {
protected:
    DirectoryLoginTest() : LoggedInSite(GetParam()) {}

    // Runs once for the suite. directory stays null when slapd is missing, and SetUp turns that
    // into a skip of every test.
    static void SetUpTestSuite()
    {
        if (LocalDirectory::installed())
            directory = new LocalDirectory(sampleDirectoryEntries());
    }
    // Setting the pointer back to null leaves nothing dangling after the suite.
    static void TearDownTestSuite()
    {
        delete directory;
        directory = nullptr;
    }

    // The skip must come before anything else, since every later step uses directory.
    void SetUp() override
    {
        if (!directory)
            GTEST_SKIP() << "slapd is not installed (scripts/install-deps.sh installs it)";
        ASSERT_TRUE(directory->ok()) << directory->error().toStdString();
        ASSERT_TRUE(ok()) << error().toStdString();
        // A program user of the same code as a directory user, and an
        // administrator of the program at that.
        UserMaintenance users(connection(ConnectionId::CentralGlobalID), context->user());
        // Administrator rights and a security code set this program CLERK apart from the
        // directory's clerk, who the tests below show has neither.
        UserRecord clerk;
        clerk.code = kClerk;
        clerk.administrator = true;
        clerk.securityCode = QStringLiteral("C1");
        ASSERT_TRUE(users.addUser(clerk, kClerkProgramPassword).ok());
        // Points the site at the shared directory with default settings. Tests that need other
        // values call useDirectory again.
        useDirectory();
    }

    // Each pair sets one key of the Directory settings written for the shared directory's URI. An
    // empty value takes that key out of effect, as the GroupRole1 test shows.
    void useDirectory(const std::vector<std::pair<QString, QString>> &overrides = {}) const
    {
        ASSERT_TRUE(writeDirectorySettings(site.settings(), directory->uri(), overrides).ok());
    }

    // Each call passes the site's settings as they are now, so overrides written just before are
    // seen.
    Result<LoggedInUser> login(const QString &code, const QString &password) const { return checkLogin(site.settings(), code, password); }
    // directoryPassword gives the password that the sample entries hold for uid.
    Result<LoggedInUser> loginAsDirectoryUser(const QString &uid) const { return login(uid, directoryPassword(uid)); }

    // Created in SetUpTestSuite and deleted in TearDownTestSuite. Every test of the suite shares
    // it.
    static LocalDirectory *directory;
};

LocalDirectory *DirectoryLoginTest::directory = nullptr;

TEST_P(DirectoryLoginTest, TheDirectoryDecidesForItsCodesAndTheProgramForTheOthers)
{
    // Each case sets either role or refusal. A non-empty refusal means the log-in must fail with
    // exactly that text.
    struct Case {
        const char *what;
        QString code;
        QString password;
        // The role of an accepted log-in ("program" for a program user), or
        // the refusal.
        QString role;
        QString refusal;
    };
    const QString badge1 = directoryPassword(QStringLiteral("badge1"));
    const QString abc = directoryPassword(QStringLiteral("abc"));
    // Codes that contain filter syntax must never widen the search: each is escaped to match only
    // a uid that is literally that text. ab* finds only the entry named ab*, and the escape
    // "ab\2a" is not unescaped to reach it. CLERK exists in the directory, so the directory
    // decides it and the program password fails. kTestAdmin is not in the directory, so the
    // program checks it.
    const Case cases[] = {
        {"badge office by member", QStringLiteral("badge1"), badge1, kBadgeOfficeRole, {}},
        {"the code in another case", QStringLiteral("BADGE1"), badge1, kBadgeOfficeRole, {}},
        {"security desk by memberUid", QStringLiteral("desk1"), directoryPassword(QStringLiteral("desk1")), kSecurityDeskRole, {}},
        {"no group that gives a role", QStringLiteral("loner"), directoryPassword(QStringLiteral("loner")), {}, kDirectoryNoRole},
        {"wrong password", QStringLiteral("badge1"), abc, {}, kLoginRefused},
        {"empty password", QStringLiteral("badge1"), QString(), {}, kLoginRefused},
        {"a code with * in it", QStringLiteral("ab*"), directoryPassword(QStringLiteral("ab*")), kBadgeOfficeRole, {}},
        {"* matches only itself", QStringLiteral("ab*"), abc, {}, kLoginRefused},
        {"a wildcard is no wider search", QStringLiteral("a*"), abc, {}, kLoginRefused},
        {"a lone wildcard", QStringLiteral("*"), badge1, {}, kLoginRefused},
        {"a filter of its own", QStringLiteral("x)(uid=*"), badge1, {}, kLoginRefused},
        {"an alternative", QStringLiteral("badge1)(|(uid=*"), badge1, {}, kLoginRefused},
        {"an escape is taken as written", QStringLiteral("ab\\2a"), directoryPassword(QStringLiteral("ab*")), {}, kLoginRefused},
        {"a NUL ends nothing", QStringLiteral("badge1") + QChar(0) + QStringLiteral("x"), badge1, {}, kLoginRefused},
        {"the program user's password for a directory code", kClerk, kClerkProgramPassword, {}, kLoginRefused},
        {"the directory's password for that code", kClerk, directoryPassword(QStringLiteral("clerk")), kViewerRole, {}},
        {"a program user the directory does not hold", kTestAdmin, kTestPassword, QStringLiteral("program"), {}},
        {"nobody", QStringLiteral("NOBODY"), badge1, {}, kLoginRefused},
    };
    // SCOPED_TRACE labels any failure with the case's description.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto user = login(c.code, c.password);
        // A refused case checks only the exact text and that isLoginRefusal recognises it;
        // continue skips the role checks.
        if (!c.refusal.isEmpty()) {
            ASSERT_FALSE(user.ok());
            EXPECT_EQ(user.error().toStdString(), c.refusal.toStdString());
            EXPECT_TRUE(isLoginRefusal(user.error()));
            continue;
        }
        ASSERT_TRUE(user.ok()) << user.error().toStdString();
        // A program user carries no directory role. A directory user gets the code in the
        // directory's lower case and no security code.
        if (c.role == QLatin1String("program")) {
            EXPECT_FALSE(user->fromDirectory());
        } else {
            EXPECT_EQ(user->directoryRole.toStdString(), c.role.toStdString());
            EXPECT_EQ(user->code.toStdString(), c.code.toLower().toStdString()) << "the code as the directory holds it";
            EXPECT_TRUE(user->securityCode.isEmpty());
        }
    }
}

TEST_P(DirectoryLoginTest, ADirectoryUserActsWithTheRoleOfItsGroupAndNothingOfAProgramUserOfTheSameCode)
{
    RecordingNotifier notes;
    const auto badge = logIn(site, notes, QStringLiteral("badge1"), directoryPassword(QStringLiteral("badge1")));
    ASSERT_TRUE(badge.ok()) << badge.error().toStdString();
    AppContext &badgeOffice = **badge;
    // The badge office may print cards but may not empty the card-holder table, and the refusal
    // names the role.
    EXPECT_TRUE(mayPrintCards(badgeOffice).ok());
    const Status empty = mayEmptyCardHolderTable(badgeOffice);
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error().toStdString(), "Your role (Badge office) does not allow emptying the card-holder table.");
    EXPECT_FALSE(roleAllows(badgeOffice, Right::EmptyCardHolderTable));

    // CLERK of the program is an administrator with a security code;
    // CLERK of the directory is a viewer with neither.
    const auto clerk = logIn(site, notes, kClerk, directoryPassword(QStringLiteral("clerk")));
    ASSERT_TRUE(clerk.ok()) << clerk.error().toStdString();
    // The directory clerk gets none of the program CLERK's rights. It is not an administrator on
    // the user, in the records or in UserMaintenance, and its security code is empty.
    AppContext &viewer = **clerk;
    EXPECT_TRUE(mayViewCardHolders(viewer).ok());
    EXPECT_FALSE(roleAllows(viewer, Right::ManageUsers));
    EXPECT_FALSE(viewer.user().administrator);
    EXPECT_FALSE(viewer.records().isAdministrator().value());
    EXPECT_TRUE(viewer.records().currentSecurityCode().value().isEmpty());
    const Status manage = UserMaintenance(viewer.global().connection(ConnectionId::CentralGlobalID), viewer.user()).checkAdministrator();
    ASSERT_FALSE(manage.ok());
    EXPECT_EQ(manage.error().toStdString(), refusalText(kViewerRole, Right::ManageUsers).toStdString());
}

TEST_P(DirectoryLoginTest, ADirectoryRoleThatGivesManagingUsersMakesAnAdministrator)
{
    // GroupRole0 maps the canteen group, which loner is in, to Administrator. A role that allows
    // managing users sets administrator on the logged-in user.
    useDirectory({{QStringLiteral("GroupRole0"), directoryGroupDn(QStringLiteral("canteen")) + QStringLiteral(" = Administrator")}});
    const auto loner = loginAsDirectoryUser(QStringLiteral("loner"));
    ASSERT_TRUE(loner.ok()) << loner.error().toStdString();
    EXPECT_TRUE(loner->administrator);
    EXPECT_TRUE(UserMaintenance(connection(ConnectionId::CentralGlobalID), *loner).checkAdministrator().ok());
}

TEST_P(DirectoryLoginTest, TheFirstGroupRoleLineThatNamesAGroupOfTheUserGivesTheRole)
{
    // joiner is in the badge office, the viewers and the canteen.
    EXPECT_EQ(loginAsDirectoryUser(QStringLiteral("joiner")).value().directoryRole, kBadgeOfficeRole);
    // With the first line that matched cleared, and badge office named again under GroupRole4, the
    // viewers line is met first for joiner. So the role becomes Viewer: lines are tried in order
    // and the first that names a group of the user wins.
    useDirectory({{QStringLiteral("GroupRole1"), QString()},
                  {QStringLiteral("GroupRole4"), directoryGroupDn(QStringLiteral("badge-office")) + QStringLiteral(" = Badge office")}});
    EXPECT_EQ(loginAsDirectoryUser(QStringLiteral("joiner")).value().directoryRole, kViewerRole);
}

TEST_P(DirectoryLoginTest, AGroupThatGivesARoleTheSiteDoesNotHaveRefusesNamingIt)
{
    // Canteen staff is not among the site's roles, and the refusal text contains that name.
    useDirectory({{QStringLiteral("GroupRole4"), directoryGroupDn(QStringLiteral("canteen")) + QStringLiteral(" = Canteen staff")}});
    const auto loner = loginAsDirectoryUser(QStringLiteral("loner"));
    ASSERT_FALSE(loner.ok());
    EXPECT_TRUE(loner.error().contains(QStringLiteral("Canteen staff"))) << loner.error().toStdString();
    EXPECT_TRUE(isLoginRefusal(loner.error()));
}

TEST_P(DirectoryLoginTest, WhenTheDirectoryCannotBeAskedProgramUsersLogInAndOthersAreTold)
{
    // Nobody listens; a listener that never answers (the time-out); a
    // search that the directory refers to itself; an answer with more groups
    // than allowed; settings that would send passwords in clear.
    QTcpServer silent;
    // Port 0 lets the system choose a free port. silent accepts connections but never answers,
    // which gives the time-out case.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    // Opens a second server on a free port and closes it at once, so nothing listens there; 1 is
    // used if that listen fails.
    const int closedPort = [] {
        QTcpServer probe;
        return probe.listen(QHostAddress::LocalHost, 0) ? int(probe.serverPort()) : 1;
    }();
    struct Case {
        const char *what;
        QString uri;
        std::vector<std::pair<QString, QString>> overrides;
        QString directoryUserHears;
    };
    // The referral case points UserBase at a branch outside the local tree. The last case is plain
    // ldap to another host, which the settings check refuses before any connection.
    const Case cases[] = {
        {"nobody listens", QStringLiteral("ldap://127.0.0.1:%1/").arg(closedPort), {}, kDirectoryUnreachable},
        {"no answer in time",
         QStringLiteral("ldap://127.0.0.1:%1/").arg(silent.serverPort()),
         {{QStringLiteral("Timeout"), QStringLiteral("1")}},
         kDirectoryUnreachable},
        {"a referral loop",
         directory->uri(),
         {{QStringLiteral("UserBase"), QStringLiteral("ou=elsewhere,") + LocalDirectory::suffix()}},
         kDirectoryReferral},
        {"plain ldap:// to another machine", QStringLiteral("ldap://ldap.example.org/"), {}, kDirectorySettingsUnusable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeDirectorySettings(site.settings(), c.uri, c.overrides).ok());
        const auto badge = loginAsDirectoryUser(QStringLiteral("badge1"));
        ASSERT_FALSE(badge.ok());
        // startsWith, because detail may follow the fixed message.
        EXPECT_TRUE(badge.error().startsWith(c.directoryUserHears)) << badge.error().toStdString();
        EXPECT_TRUE(isLoginRefusal(badge.error()));
        const auto admin = login(kTestAdmin, kTestPassword);
        ASSERT_TRUE(admin.ok()) << admin.error().toStdString();
        EXPECT_FALSE(admin->fromDirectory());
        // The program's CLERK logs in while the directory cannot say the
        // code is its own, with the program's password only.
        const auto clerk = login(kClerk, kClerkProgramPassword);
        ASSERT_TRUE(clerk.ok()) << clerk.error().toStdString();
        EXPECT_FALSE(clerk->fromDirectory());
        EXPECT_FALSE(login(kClerk, directoryPassword(QStringLiteral("clerk"))).ok());
    }
}

TEST_P(DirectoryLoginTest, ADirectoryThatHasStoppedLeavesTheProgramUsers)
{
    // A directory of its own, because stopping the shared one would break the other tests.
    LocalDirectory stopping(sampleDirectoryEntries());
    ASSERT_TRUE(stopping.ok()) << stopping.error().toStdString();
    ASSERT_TRUE(writeDirectorySettings(site.settings(), stopping.uri()).ok());
    ASSERT_TRUE(loginAsDirectoryUser(QStringLiteral("badge1")).ok());
    stopping.stop();
    const auto badge = loginAsDirectoryUser(QStringLiteral("badge1"));
    ASSERT_FALSE(badge.ok());
    EXPECT_TRUE(badge.error().startsWith(kDirectoryUnreachable)) << badge.error().toStdString();
    EXPECT_TRUE(login(kTestAdmin, kTestPassword).ok());
}

TEST_P(DirectoryLoginTest, TheLogInDialogLetsADirectoryUserInAndTellsWhenTheDirectoryIsDown)
{
    // Return in the password field submits, as a user would.
    const auto typeIn = [](LoginDialog &dialog, const QString &code, const QString &password) {
        QTest::keyClicks(dialog.userEdit(), code);
        QTest::keyClicks(dialog.passwordEdit(), password);
        QTest::keyClick(dialog.passwordEdit(), Qt::Key_Return);
    };
    // The dialog keeps the settings it is given.
    const Settings settings = site.settings();
    LoginDialog accepted(settings);
    accepted.show();
    typeIn(accepted, QStringLiteral("badge1"), directoryPassword(QStringLiteral("badge1")));
    ASSERT_TRUE(accepted.user().has_value()) << accepted.problemLabel()->text().toStdString();
    EXPECT_EQ(accepted.user()->directoryRole, kBadgeOfficeRole);

    // The directory is down: the dialog stays open, says so, and the
    // program's administrator can still log in.
    useDirectory({{QStringLiteral("Uri"), QStringLiteral("ldap://127.0.0.1:1/")}});
    LoginDialog down(settings);
    down.show();
    typeIn(down, QStringLiteral("badge1"), directoryPassword(QStringLiteral("badge1")));
    // The unreachable directory is reported in problemLabel while the dialog stays open, with no
    // user and an empty failure().
    EXPECT_TRUE(down.problemLabel()->text().startsWith(kDirectoryUnreachable)) << down.problemLabel()->text().toStdString();
    EXPECT_TRUE(down.isVisible());
    EXPECT_TRUE(down.failure().isEmpty());
    EXPECT_FALSE(down.user().has_value());
}

TEST_P(DirectoryLoginTest, AnAnswerWithMoreGroupsThanAllowedIsRefused)
{
    // joiner is in three groups and badge1 in two, so reaching MaxGroups passes and only going
    // over it refuses.
    useDirectory({{QStringLiteral("MaxGroups"), QStringLiteral("2")}});
    const auto joiner = loginAsDirectoryUser(QStringLiteral("joiner"));
    ASSERT_FALSE(joiner.ok());
    EXPECT_EQ(joiner.error().toStdString(), kDirectoryTooLarge.toStdString());
    // Two groups are not too many.
    EXPECT_TRUE(loginAsDirectoryUser(QStringLiteral("badge1")).ok());
}

// Encrypted connections, and certificates checked. The database plays no
// part here, so one back end serves.
TEST(DirectoryTlsTest, PasswordsTravelOnlyToADirectoryWhoseCertificateIsTrusted)
{
    // The self-signed mode also needs openssl to make the certificate.
    if (!LocalDirectory::installed(DirectoryTls::SelfSigned))
        GTEST_SKIP() << "slapd or openssl is not installed (scripts/install-deps.sh installs them)";
    // secure serves TLS with a self-signed certificate. plain has no TLS and serves the StartTLS
    // failure case.
    LocalDirectory secure(sampleDirectoryEntries(), DirectoryTls::SelfSigned);
    ASSERT_TRUE(secure.ok()) << secure.error().toStdString();
    LocalDirectory plain(sampleDirectoryEntries());
    ASSERT_TRUE(plain.ok()) << plain.error().toStdString();
    // A plain TEST has no fixture, so it opens a site of its own on the default back end.
    LoggedInSite site;
    ASSERT_TRUE(site.ok()) << site.error().toStdString();

    struct Case {
        const char *what;
        QString uri;
        bool startTls;
        bool trustTheCertificate;
        // The refusal's reason; empty when the log-in goes through.
        QString reason;
    };
    const Case cases[] = {
        {"StartTLS", secure.uri(), true, true, {}},
        {"ldaps://", secure.ldapsUri(), false, true, {}},
        {"ldaps:// with a certificate nobody vouches for", secure.ldapsUri(), false, false, QStringLiteral("CaCertFile")},
        {"StartTLS with a certificate nobody vouches for", secure.uri(), true, false, QStringLiteral("CaCertFile")},
        {"StartTLS to a directory that has no TLS", plain.uri(), true, true, QStringLiteral("StartTLS failed")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // StartTls is written as true or as an empty value. CaCertFile is written as secure's
        // certificate or empty, and an empty CaCertFile leaves the certificate untrusted.
        std::vector<std::pair<QString, QString>> overrides{{QStringLiteral("StartTls"), c.startTls ? QStringLiteral("true") : QString()}};
        overrides.emplace_back(QStringLiteral("CaCertFile"), c.trustTheCertificate ? secure.certificateFile() : QString());
        ASSERT_TRUE(writeDirectorySettings(site.site.settings(), c.uri, overrides).ok());
        const auto badge = checkLogin(site.site.settings(), QStringLiteral("badge1"), directoryPassword(QStringLiteral("badge1")));
        if (c.reason.isEmpty()) {
            ASSERT_TRUE(badge.ok()) << badge.error().toStdString();
            EXPECT_EQ(badge->directoryRole, kBadgeOfficeRole);
        } else {
            ASSERT_FALSE(badge.ok());
            // A failed TLS handshake or StartTLS counts as unreachable, and the reason names the
            // setting or step at fault.
            EXPECT_TRUE(badge.error().startsWith(kDirectoryUnreachable)) << badge.error().toStdString();
            EXPECT_TRUE(badge.error().contains(c.reason)) << badge.error().toStdString();
            // Even then the program's administrator logs in.
            EXPECT_TRUE(checkLogin(site.site.settings(), kTestAdmin, kTestPassword).ok());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, DirectoryLoginTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

// The settings check and the pieces of the log-in that need no server.

TEST(DirectorySettingsTest, PasswordsGoOverTheNetworkOnlyEncrypted)
{
    struct Case {
        const char *uri;
        bool startTls;
        bool usable;
    };
    // Plain ldap passes only to the loopback (127.x addresses, localhost or ::1), over ldapi, or
    // with StartTLS; ldaps passes for any host. These are refused: ldap with no host, a list of
    // URIs, another scheme and text that is not a URI.
    const Case cases[] = {
        {"ldap://127.0.0.1:3389/", false, true},
        {"ldap://127.0.0.2/", false, true},
        {"ldap://localhost/", false, true},
        {"ldap://[::1]:389/", false, true},
        {"ldapi:///", false, true},
        {"ldaps://ldap.example.org/", false, true},
        {"ldap://ldap.example.org/", true, true},
        {"ldap://ldap.example.org/", false, false},
        {"ldap://10.0.0.5/", false, false},
        {"ldap:///", false, false},
        {"ldaps://a.example.org ldap://b.example.org", false, false},
        {"http://ldap.example.org/", true, false},
        {"not a uri", false, false},
    };
    for (const Case &c : cases) {
        DirectorySettings directory;
        directory.uri = QString::fromUtf8(c.uri);
        directory.startTls = c.startTls;
        // Bases and one GroupRole are filled, so only the URI and StartTLS decide each case.
        directory.userBase = QStringLiteral("ou=people,dc=example,dc=org");
        directory.groupBase = QStringLiteral("ou=groups,dc=example,dc=org");
        directory.groupRoles = {{QStringLiteral("cn=a,ou=groups,dc=example,dc=org"), kViewerRole}};
        EXPECT_EQ(directorySettingsProblem(directory).isEmpty(), c.usable) << c.uri << " " << directorySettingsProblem(directory).toStdString();
    }
}

TEST(DirectorySettingsTest, TheSectionIsReadWithItsGroupRoleLinesInTheFilesOrder)
{
    QTemporaryDir dir;
    const Settings settings(dir.path());
    // GroupRoleZ is written before GroupRoleA, so the order read can come only from the file, not
    // from the key names.
    ASSERT_TRUE(settings.qorCentIni()
                    .edit([](IniDocument &ini) {
                        ini.writeString(QStringLiteral("Directory"), QStringLiteral("Uri"), QStringLiteral("ldaps://ldap.example.org"));
                        ini.writeString(QStringLiteral("Directory"), QStringLiteral("UserBase"), QStringLiteral("ou=people,dc=example,dc=org"));
                        ini.writeString(QStringLiteral("Directory"), QStringLiteral("GroupBase"), QStringLiteral("ou=groups,dc=example,dc=org"));
                        ini.writeString(QStringLiteral("Directory"), QStringLiteral("GroupRoleZ"),
                                        QStringLiteral("cn=desk,ou=groups,dc=example,dc=org = Security desk"));
                        // No spaces around the '=' here. The DN keeps its escaped comma and its
                        // own '=' signs, and the role after the final '=' is taken off.
                        ini.writeString(QStringLiteral("Directory"), QStringLiteral("GroupRoleA"),
                                        QStringLiteral("cn=badge\\2C office,dc=example,dc=org=Badge office"));
                        ini.writeString(QStringLiteral("Directory"), QStringLiteral("Timeout"), QStringLiteral("1000"));
                    })
                    .ok());
    const auto directory = readDirectorySettings(settings);
    ASSERT_TRUE(directory.has_value());
    // UserAttribute is not written, so it reads as uid.
    EXPECT_EQ(directory->userAttribute, QStringLiteral("uid"));
    // Timeout 1000 was written but reads as 120, so the reading caps it.
    EXPECT_EQ(directory->timeoutSeconds, 120);
    ASSERT_EQ(directory->groupRoles.size(), 2u);
    EXPECT_EQ(directory->groupRoles[0].role, kSecurityDeskRole);
    EXPECT_EQ(directory->groupRoles[1].groupDn, QStringLiteral("cn=badge\\2C office,dc=example,dc=org"));
    EXPECT_EQ(directory->groupRoles[1].role, kBadgeOfficeRole);
    EXPECT_TRUE(directorySettingsProblem(*directory).isEmpty());

    // With no settings files there is no Directory section, and the result is nullopt.
    EXPECT_FALSE(readDirectorySettings(Settings(dir.path() + QStringLiteral("/none"))).has_value());
}

TEST(DirectorySettingsTest, IncompleteSettingsAreNamed)
{
    // Each case breaks one thing in a copy of these settings, and the problem text must name the
    // key concerned.
    DirectorySettings complete;
    complete.uri = QStringLiteral("ldaps://ldap.example.org");
    complete.userBase = QStringLiteral("ou=people,dc=example,dc=org");
    complete.groupBase = QStringLiteral("ou=groups,dc=example,dc=org");
    complete.groupRoles = {{QStringLiteral("cn=a,dc=example,dc=org"), kViewerRole}};
    ASSERT_TRUE(directorySettingsProblem(complete).isEmpty());
    struct Case {
        const char *what;
        std::function<void(DirectorySettings &)> change;
        const char *named;
    };
    // A BindDn without BindPasswordFile is incomplete, and so is a GroupRole line with an empty
    // role.
    const Case cases[] = {
        {"no UserBase", [](DirectorySettings &d) { d.userBase.clear(); }, "UserBase"},
        {"no GroupBase", [](DirectorySettings &d) { d.groupBase.clear(); }, "GroupBase"},
        {"a filter for an attribute", [](DirectorySettings &d) { d.userAttribute = QStringLiteral("uid)(cn"); }, "UserAttribute"},
        {"BindDn alone", [](DirectorySettings &d) { d.bindDn = QStringLiteral("cn=reader,dc=example,dc=org"); }, "BindPasswordFile"},
        {"no GroupRole", [](DirectorySettings &d) { d.groupRoles.clear(); }, "GroupRole"},
        {"a GroupRole line without a role",
         [](DirectorySettings &d) {
             d.groupRoles.push_back({QStringLiteral("cn=b"), QString()});
         },
         "GroupRole"},
    };
    for (const Case &c : cases) {
        DirectorySettings directory = complete;
        c.change(directory);
        EXPECT_TRUE(directorySettingsProblem(directory).contains(QString::fromUtf8(c.named))) << c.what;
    }
}

TEST(DirectoryLoginPiecesTest, FilterValuesMatchOnlyThemselves)
{
    // Each filter special character becomes a backslash and two uppercase hex digits: * is 2A, (
    // is 28, ) is 29, a backslash is 5C and NUL is 00. Other characters pass unchanged.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("badge1"), QStringLiteral("badge1")},
        {QStringLiteral("ab*"), QStringLiteral("ab\\2A")},
        {QStringLiteral("x)(uid=*"), QStringLiteral("x\\29\\28uid=\\2A")},
        {QStringLiteral("a\\b"), QStringLiteral("a\\5Cb")},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("a\\00b")},
    };
    for (const auto &[value, escaped] : cases)
        EXPECT_EQ(escapeLdapFilterValue(value).toStdString(), escaped.toStdString());
}

TEST(DirectoryLoginPiecesTest, GroupsAreComparedAsNamesNotAsText)
{
    // DNs are compared as names: the case of attributes and values and spaces after commas do not
    // matter, yet badge-office-2 does not match badge-office.
    const std::vector<GroupRole> lines{{QStringLiteral("cn=badge-office,ou=groups,dc=example,dc=org"), kBadgeOfficeRole},
                                       {QStringLiteral("cn=viewers,ou=groups,dc=example,dc=org"), kViewerRole}};
    EXPECT_EQ(roleForGroups(lines, {QStringLiteral("CN=Badge-Office, OU=groups, DC=example, DC=org")}), kBadgeOfficeRole);
    // With several groups, the order of the lines decides, not the order of the groups: the
    // badge-office line comes first.
    EXPECT_EQ(roleForGroups(
                  lines, {QStringLiteral("cn=viewers,ou=groups,dc=example,dc=org"), QStringLiteral("cn=badge-office,ou=groups,dc=example,dc=org")}),
              kBadgeOfficeRole);
    EXPECT_FALSE(roleForGroups(lines, {QStringLiteral("cn=badge-office-2,ou=groups,dc=example,dc=org")}).has_value());
    EXPECT_FALSE(roleForGroups(lines, {}).has_value());

    // Text with no " = role" part, or with an empty role, gives no GroupRole.
    EXPECT_FALSE(parseGroupRole(QStringLiteral("no role here")).has_value());
    EXPECT_FALSE(parseGroupRole(QStringLiteral("cn=a,dc=example,dc=org =")).has_value());
}

} // namespace
