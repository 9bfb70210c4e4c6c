// What each role may do through qoridctl: every command that needs a right
// runs for a role that has it and is refused, with the role and the right
// named and nothing changed, for one that has not. Users and roles are made
// with qoridctl itself.

#include "frame/auditlog.h"
#include "frame/connections.h"
#include "frame/userrights.h"
#include "platform/db/database.h"
#include "support/cliharness.h"
#include "support/testsite.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Builds the path of a named fixture file inside the directory given by the QORID_FIXTURES_DIR
// environment variable, joining the two with a slash.
QString fixture(const char *name) { return qEnvironmentVariable("QORID_FIXTURES_DIR") + QLatin1Char('/') + QString::fromUtf8(name); }

// The one password every user made by addUser shares; SetUp writes it to user.pw and runAsUser
// always passes that file, so each added user can log in.
const QString kUserPassword = QStringLiteral("badge-and-desk password");

// Runs once per backend from availableBackends(); gtest builds a new fixture for each test, so
// each test gets its own TestSite and its own scratch directory.
class RolesCliTest : public ::testing::TestWithParam<TestBackend> {
protected:
    // Writes the scratch files that commands read: the users' password file, a picture, a one-row
    // HR feed and the site's database password. A failed ASSERT here is fatal in SetUp, so gtest
    // skips the test body.
    void SetUp() override
    {
        ASSERT_TRUE(site.ok()) << site.error().toStdString();
        ASSERT_TRUE(scratch.isValid());
        QFile file(userPasswordFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kUserPassword.toUtf8() + '\n');
        // A 120 by 160 portrait in one flat colour; save picks PNG from the .png suffix, and the
        // file stands in for %png in the photo add case.
        QImage portrait(120, 160, QImage::Format_RGB32);
        portrait.fill(QColor(200, 170, 140));
        ASSERT_TRUE(portrait.save(pictureFile()));
        QFile feed(feedFile());
        ASSERT_TRUE(feed.open(QIODevice::WriteOnly));
        // A header row and a single card-holder, staff 1001, with CRLF line ends; the hr-sync case
        // keys on the Staff column and maps LastName.
        feed.write("Staff,LastName\r\n1001,Hughes\r\n");
        // The database credentials the site has, for setting them again.
        QFile databasePassword(databasePasswordFile());
        ASSERT_TRUE(databasePassword.open(QIODevice::WriteOnly));
        // Because the credentials set case runs once for every role that allows it, writing back
        // the site's own password keeps later connections working.
        databasePassword.write(site.settings().databasePassword().toUtf8() + '\n');
    }

    QString userPasswordFile() const { return scratch.filePath(QStringLiteral("user.pw")); }
    QString pictureFile() const { return scratch.filePath(QStringLiteral("portrait.png")); }
    QString feedFile() const { return scratch.filePath(QStringLiteral("feed.csv")); }
    QString databasePasswordFile() const { return scratch.filePath(QStringLiteral("database.pw")); }

    // Puts the global options (config dir, user and password file) before the command words, so
    // each call logs in afresh as the given user.
    CliRun runAs(const QString &user, const QString &passwordFile, const QStringList &command) const
    {
        return runQoridctl(QStringList{QStringLiteral("--config-dir"), site.configDir(), QStringLiteral("--user"), user,
                                       QStringLiteral("--password-file"), passwordFile}
                           + command);
    }
    // The administrator logs in with the site's own password file, not the shared user password.
    CliRun runAsAdmin(const QStringList &command) const { return runAs(kTestAdmin, site.passwordFile(), command); }
    // Always passes the shared user.pw, which matches the password addUser gives every user.
    CliRun runAsUser(const QString &user, const QStringList &command) const { return runAs(user, userPasswordFile(), command); }

    // Adds a user of `role` through qoridctl, as the administrator.
    void addUser(const QString &code, const QString &role) const
    {
        const CliRun added = runAsAdmin({QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("--user"), code,
                                         QStringLiteral("--password-file"), userPasswordFile(), QStringLiteral("--role"), role});
        // An ASSERT in a void helper returns only from addUser, not from the calling test, so the
        // caller goes on after a failed add.
        ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    }

    // Opens a fresh connection for each call and closes it after one scalar query. Only the
    // EmployeeID connection is built with the current database location. A failed open is recorded
    // by EXPECT_TRUE, but the query is still run.
    int count(ConnectionId id, const QString &sql) const
    {
        Database db(QStringLiteral("check"));
        const Settings settings = site.settings();
        EXPECT_TRUE(db.open(id == ConnectionId::EmployeeID ? buildConnectionSpec(id, settings, settings.currentDatabaseLocation())
                                                           : buildConnectionSpec(id, settings))
                        .ok());
        const int n = db.scalar(SqlQuery(sql)).value().toInt();
        db.close();
        return n;
    }
    // The number of card-holder rows. The tests compare it before and after a command to show that
    // a refused command left the table as it was.
    int masterRows() const { return count(ConnectionId::EmployeeID, QStringLiteral("select count(*) from master")); }

    // The same import as the import-access case in commandCases. It needs two rights, importing
    // card-holders and then emptying the table, so a role can be refused on the second right
    // alone.
    QStringList importWithEmptyTable() const
    {
        return {QStringLiteral("import-access"),
                QStringLiteral("--file"),
                fixture("nwind.mdb"),
                QStringLiteral("--table"),
                QStringLiteral("Employees"),
                QStringLiteral("--map"),
                QStringLiteral("EmployeeID=Employee Number"),
                QStringLiteral("--map"),
                QStringLiteral("LastName=surname"),
                QStringLiteral("--empty-table")};
    }

    // Members are built before SetUp runs, so site.ok() can be checked there.
    TestSite site{GetParam(), true};
    QTemporaryDir scratch;
};

// A user code paired with the name of the built-in role that user gets.
struct RoleCase {
    const char *code;
    const char *role;
};
// Each name here must equal a name in builtInRoles() exactly, because the main test looks the role
// up by name and uses the match without checking for one.
constexpr RoleCase kRoles[] = {
    {"ADM2", "Administrator"}, {"OPER", "Operator"}, {"BADGE", "Badge office"}, {"DESK", "Security desk"}, {"VIEW", "Viewer"}};

struct CommandCase {
    // Only used to label failure messages, together with the role name.
    const char *name;
    // The arguments; "%code" is replaced by the user's code, "%pdf" by a
    // file to print to, "%pw" by a password file, "%png" by a picture and
    // "%csv" by an HR feed of one card-holder, "%dbuser" and "%dbpw" by the
    // site's database credentials.
    QStringList arguments;
    // The rights the command needs, in the order it checks them.
    std::vector<Right> rights;
};

// Commands that change little come first; emptying the card-holder table and
// restoring the templates last, as every later command would feel them.
std::vector<CommandCase> commandCases(const QString &nwind)
{
    // The nwind argument is the path of the Access fixture, used by the import case. Names built
    // from %code, such as "Role of OPER" or "NEWOPER", differ for each role, so a later role's add
    // is not refused as a taken name. The import case is the only one needing two rights: Badge
    // office has import-cardholders but lacks empty-cardholder-table, so it is refused on the
    // second right.
    return {
        {"print-batch", {"print-batch", "--template", "Main", "--group", "Fire Wardens", "--pdf", "%pdf"}, {Right::PrintCards}},
        {"print-card", {"print-card", "--staff", "1001", "--template", "Main", "--pdf", "%pdf"}, {Right::PrintCards}},
        {"photo add", {"photo", "add", "--staff", "1001", "--file", "%png"}, {Right::TakePhotos}},
        {"roll-call", {"roll-call", "--pdf", "%pdf"}, {Right::EmergencyDoors}},
        {"compile", {"compile"}, {Right::ConfigureAccess}},
        {"compile --staff", {"compile", "--staff", "1001"}, {Right::ConfigureAccess}},
        {"schema upgrade", {"schema", "upgrade"}, {Right::SiteMaintenance}},
        {"next-number", {"next-number", "iUnique"}, {Right::SiteMaintenance}},
        {"credentials set", {"credentials", "set", "--user", "%dbuser", "--password-file", "%dbpw"}, {Right::SiteMaintenance}},
        {"access revoke", {"access", "revoke", "--staff", "1002"}, {Right::ConfigureAccess}},
        {"door emergency", {"door", "emergency", "force-open", "--all"}, {Right::EmergencyDoors}},
        {"door emergency end", {"door", "emergency", "end"}, {Right::EmergencyDoors}},
        {"role add", {"role", "add", "Role of %code", "--rights", "view-cardholders,print-cards"}, {Right::ManageUsers}},
        {"user add", {"user", "add", "--user", "NEW%code", "--password-file", "%pw", "--role", "Viewer"}, {Right::ManageUsers}},
        {"user role", {"user", "role", "--user", "ADMIN", "--role", "Administrator"}, {Right::ManageUsers}},
        {"template copy", {"template", "copy", "Main", "Copy of %code"}, {Right::DesignTemplates}},
        {"template set-back", {"template", "set-back", "Main", "Main Back"}, {Right::DesignTemplates}},
        {"hr-sync --dry-run",
         {"hr-sync", "--csv", "%csv", "--key", "Staff", "--map", "LastName=surname", "--max-leavers", "100", "--dry-run"},
         {Right::ImportCardHolders}},
        {"import-access --empty-table",
         {"import-access", "--file", nwind, "--table", "Employees", "--map", "EmployeeID=Employee Number", "--map", "LastName=surname",
          "--empty-table"},
         {Right::ImportCardHolders, Right::EmptyCardHolderTable}},
        {"template restore-defaults", {"template", "restore-defaults"}, {Right::SiteMaintenance}},
    };
}

// Walks the rights in the order the command checks them and returns the first one the role does
// not allow. It returns nullopt when all are allowed, including for an empty list. Example:
// Security desk with {ImportCardHolders, EmptyCardHolderTable} gives ImportCardHolders, because
// the first right already fails.
std::optional<Right> firstMissing(const Role &role, const std::vector<Right> &rights)
{
    for (const Right right : rights) {
        if (!role.allows(right))
            return right;
    }
    return std::nullopt;
}

// Adds one user per built-in role, then runs every command as every user, in the order
// commandCases gives, so state built by earlier commands carries into later ones.
TEST_P(RolesCliTest, EachCommandRunsForTheRolesThatAllowItAndIsRefusedForTheOthers)
{
    for (const RoleCase &r : kRoles)
        addUser(QString::fromUtf8(r.code), QString::fromUtf8(r.role));

    for (const CommandCase &command : commandCases(fixture("nwind.mdb"))) {
        for (const RoleCase &r : kRoles) {
            const QString code = QString::fromUtf8(r.code);
            // Takes the role's rights from builtInRoles() rather than from the site, so the
            // expected outcome comes from the built-in definition.
            const Role role = *std::find_if(builtInRoles().begin(), builtInRoles().end(),
                                            [&](const Role &candidate) { return candidate.name == QString::fromUtf8(r.role); });
            QStringList arguments;
            for (const QString &word : command.arguments) {
                // Copies each word before replacing, so the shared case table keeps its
                // placeholders for the next role. %pdf becomes a file named after the user, for
                // example OPER.pdf, so each role prints to its own file.
                arguments << QString(word)
                                 .replace(QStringLiteral("%code"), code)
                                 .replace(QStringLiteral("%pdf"), scratch.filePath(code + QStringLiteral(".pdf")))
                                 .replace(QStringLiteral("%pw"), userPasswordFile())
                                 .replace(QStringLiteral("%png"), pictureFile())
                                 .replace(QStringLiteral("%csv"), feedFile())
                                 .replace(QStringLiteral("%dbuser"), site.settings().databaseUserName())
                                 .replace(QStringLiteral("%dbpw"), databasePasswordFile());
            }
            // Read before every run, but only compared when the run is refused.
            const int masterBefore = masterRows();
            const CliRun run = runAsUser(code, arguments);
            const auto missing = firstMissing(role, command.rights);
            const std::string what = std::string(command.name) + " as " + r.role;
            // An allowed run is checked only by its exit code; the card-holder count is not
            // compared, because the import case empties the table.
            if (!missing) {
                EXPECT_EQ(run.exitCode, 0) << what << ": " << run.err.toStdString();
                continue;
            }
            // A refusal must exit 1, print exactly the text refusalText gives for the role and its
            // first missing right, and leave the card-holder count as it was.
            EXPECT_EQ(run.exitCode, 1) << what;
            EXPECT_EQ(run.err.trimmed(), refusalText(role.name, *missing)) << what;
            EXPECT_EQ(masterRows(), masterBefore) << what;
        }
    }
}

// On the demonstration site: the badge office prints but cannot empty the
// card-holder table; the security desk forces every door open in an
// emergency but cannot restore the templates. Each refusal is audited.
TEST_P(RolesCliTest, TheBadgeOfficeAndTheSecurityDeskOnTheDemoSite)
{
    addUser(QStringLiteral("BADGE"), kBadgeOfficeRole);
    addUser(QStringLiteral("DESK"), kSecurityDeskRole);
    const int masterBefore = masterRows();
    // Needs a populated demonstration site, so that an emptied table would show in the count and
    // the print check below covers many card-holders.
    ASSERT_GE(masterBefore, 20);

    const CliRun emptied = runAsUser(QStringLiteral("BADGE"), importWithEmptyTable());
    EXPECT_EQ(emptied.exitCode, 1);
    EXPECT_EQ(emptied.err.trimmed(), QStringLiteral("Your role (Badge office) does not allow emptying the card-holder table."));
    // A refusal writes only to stderr.
    EXPECT_TRUE(emptied.out.isEmpty());
    EXPECT_EQ(masterRows(), masterBefore);

    const CliRun printed = runAsUser(QStringLiteral("BADGE"),
                                     {QStringLiteral("print-batch"), QStringLiteral("--template"), QStringLiteral("Main"), QStringLiteral("--all"),
                                      QStringLiteral("--pdf"), scratch.filePath(QStringLiteral("all.pdf"))});
    ASSERT_EQ(printed.exitCode, 0) << printed.err.toStdString();
    // With --all, one output line per card-holder, so the count must equal the card-holder rows;
    // each line ends with a tab and "printed".
    EXPECT_EQ(printed.outLines().size(), masterBefore);
    for (const QString &line : printed.outLines())
        EXPECT_TRUE(line.endsWith(QStringLiteral("\tprinted"))) << line.toStdString();

    const CliRun forced = runAsUser(QStringLiteral("DESK"),
                                    {QStringLiteral("door"), QStringLiteral("emergency"), QStringLiteral("force-open"), QStringLiteral("--all")});
    ASSERT_EQ(forced.exitCode, 0) << forced.err.toStdString();
    EXPECT_FALSE(forced.outLines().isEmpty());

    // Counts templates on the GlobalIDHR connection, to show that the refused restore changed
    // none.
    const int templatesBefore = count(ConnectionId::GlobalIDHR, QStringLiteral("select count(*) from tidLabels"));
    const CliRun restored = runAsUser(QStringLiteral("DESK"), {QStringLiteral("template"), QStringLiteral("restore-defaults")});
    EXPECT_EQ(restored.exitCode, 1);
    EXPECT_EQ(restored.err.trimmed(), QStringLiteral("Your role (Security desk) does not allow site maintenance."));
    EXPECT_EQ(count(ConnectionId::GlobalIDHR, QStringLiteral("select count(*) from tidLabels")), templatesBefore);

    // Security desk lacks both import rights, so the refusal names importing, the first right
    // checked.
    const CliRun imported = runAsUser(QStringLiteral("DESK"), importWithEmptyTable());
    EXPECT_EQ(imported.exitCode, 1);
    EXPECT_EQ(imported.err.trimmed(), QStringLiteral("Your role (Security desk) does not allow importing card-holders."));

    // The refusals are in the audit file, with the user and the right.
    const auto audit = readAuditFile(auditFilePath(site.settings()));
    ASSERT_TRUE(audit.ok()) << audit.error().toStdString();
    QStringList refusals;
    // Keeps only refusal records, those starting with "RR,". Comma field 3 (counting from zero)
    // holds the user code and field 5 the right's name, giving "BADGE empty-cardholder-table". The
    // successful print and force-open add no RR record, so exactly three are expected, in the
    // order the refusals ran.
    for (const QString &line : audit->records) {
        if (line.startsWith(QStringLiteral("RR,")))
            refusals << line.section(QLatin1Char(','), 3, 3) + QLatin1Char(' ') + line.section(QLatin1Char(','), 5, 5);
    }
    EXPECT_EQ(refusals,
              (QStringList{QStringLiteral("BADGE empty-cardholder-table"), QStringLiteral("DESK site-maintenance"),
                           QStringLiteral("DESK import-cardholders")}))
        << refusals.join(QLatin1Char('|')).toStdString();
}

TEST_P(RolesCliTest, RolesAreListedAndMadeAndBadRolesOrRightsStoreNothing)
{
    // The rights are given as control-doors then view-cardholders; the listing below shows them in
    // a fixed order instead.
    const CliRun added = runAsAdmin({QStringLiteral("role"), QStringLiteral("add"), QStringLiteral("Night porter"), QStringLiteral("--rights"),
                                     QStringLiteral("control-doors,view-cardholders")});
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    const CliRun listed = runAsAdmin({QStringLiteral("role"), QStringLiteral("list")});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    // Built-in roles come first, in a fixed order, and the new role comes last.
    EXPECT_EQ(listed.outLines(),
              (QStringList{QStringLiteral("Administrator\tview-cardholders,print-cards,design-templates,take-photos,manage-groups,import-cardholders,"
                                          "empty-cardholder-table,configure-access,control-doors,emergency-doors,biometric-units,manage-users,"
                                          "site-maintenance"),
                           QStringLiteral("Operator\tview-cardholders,print-cards,design-templates,take-photos,manage-groups,import-cardholders,"
                                          "empty-cardholder-table,configure-access,control-doors,emergency-doors,biometric-units,site-maintenance"),
                           QStringLiteral("Badge office\tview-cardholders,print-cards,design-templates,take-photos,manage-groups,import-cardholders,"
                                          "biometric-units"),
                           QStringLiteral("Security desk\tview-cardholders,control-doors,emergency-doors"),
                           QStringLiteral("Viewer\tview-cardholders"), QStringLiteral("Night porter\tview-cardholders,control-doors")}));

    // A user of the new role has its rights and no others.
    addUser(QStringLiteral("PORTER"), QStringLiteral("night PORTER"));
    // The user was added with the role "night PORTER", yet the refusal shows the stored spelling
    // "Night porter", so role names match regardless of case.
    const CliRun compiled = runAsUser(QStringLiteral("PORTER"), {QStringLiteral("compile")});
    EXPECT_EQ(compiled.exitCode, 1);
    EXPECT_EQ(compiled.err.trimmed(), QStringLiteral("Your role (Night porter) does not allow configuring access."));

    // A role without the right to view card-holders reads no card-holder.
    ASSERT_EQ(runAsAdmin({QStringLiteral("role"), QStringLiteral("add"), QStringLiteral("Door only"), QStringLiteral("--rights"),
                          QStringLiteral("control-doors")})
                  .exitCode,
              0);
    addUser(QStringLiteral("DOORS"), QStringLiteral("Door only"));
    const QString picture = scratch.filePath(QStringLiteral("doors.png"));
    // Three commands that read card-holders in different ways (rendering, explaining access,
    // reporting). Each must be refused on the view right, with nothing on stdout.
    for (const QStringList &reading :
         {QStringList{QStringLiteral("render-card"), QStringLiteral("--staff"), QStringLiteral("1001"), QStringLiteral("--png"), picture},
          QStringList{QStringLiteral("access"), QStringLiteral("explain"), QStringLiteral("--staff"), QStringLiteral("1001")},
          QStringList{QStringLiteral("report"), QStringLiteral("issued"), QStringLiteral("--xlsx"),
                      scratch.filePath(QStringLiteral("doors.xlsx"))}}) {
        const CliRun run = runAsUser(QStringLiteral("DOORS"), reading);
        EXPECT_EQ(run.exitCode, 1) << reading.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(run.err.trimmed(), QStringLiteral("Your role (Door only) does not allow viewing card-holders."));
        EXPECT_TRUE(run.out.isEmpty());
    }
    // The refused render-card must not leave a PNG behind.
    EXPECT_FALSE(QFile::exists(picture));

    // Counted before the bad commands so the test can show that none of them stored a role or a
    // user.
    const int rolesBefore = count(ConnectionId::CentralGlobalID, QStringLiteral("select count(*) from tUserRoles"));
    const int usersBefore = count(ConnectionId::CentralGlobalID, QStringLiteral("select count(*) from users"));
    // Exit code 1 means a value was rejected, and 2 means a required option is missing. The
    // taken-name case uses "security DESK", which clashes with Security desk although the case
    // differs.
    const struct {
        const char *what;
        QStringList command;
        int exitCode;
    } bad[] = {
        {"unknown right", {"role", "add", "Guard", "--rights", "view-cardholders,open-safe"}, 1},
        {"empty right", {"role", "add", "Guard", "--rights", "view-cardholders,,"}, 1},
        {"taken name", {"role", "add", "security DESK", "--rights", "view-cardholders"}, 1},
        {"no rights", {"role", "add", "Guard"}, 2},
        {"unknown role", {"user", "add", "--user", "GUARD", "--password-file", userPasswordFile(), "--role", "Guard"}, 1},
        {"unknown role for a user", {"user", "role", "--user", "PORTER", "--role", "Guard"}, 1},
        {"no such user", {"user", "role", "--user", "NOBODY", "--role", "Viewer"}, 1},
        {"user without a role option", {"user", "role", "--user", "PORTER"}, 2},
    };
    for (const auto &c : bad) {
        const CliRun run = runAsAdmin(c.command);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << c.what;
    }
    // Neither a role nor a user was added by any bad command.
    EXPECT_EQ(count(ConnectionId::CentralGlobalID, QStringLiteral("select count(*) from tUserRoles")), rolesBefore);
    EXPECT_EQ(count(ConnectionId::CentralGlobalID, QStringLiteral("select count(*) from users")), usersBefore);
    // PORTER is still the only Night porter, so the failed role change for PORTER left its role as
    // it was.
    EXPECT_EQ(count(ConnectionId::CentralGlobalID, QStringLiteral("select count(*) from users where aRole = 'Night porter'")), 1);

    // --admin without a role: an administrator, acting as one.
    const CliRun boss = runAsAdmin({QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("--user"), QStringLiteral("BOSS"),
                                    QStringLiteral("--password-file"), userPasswordFile(), QStringLiteral("--admin")});
    ASSERT_EQ(boss.exitCode, 0) << boss.err.toStdString();
    // The administrator flag is matched as any text starting with T in either case; the user must
    // have no stored role.
    EXPECT_EQ(count(ConnectionId::CentralGlobalID,
                    QStringLiteral(
                        "select count(*) from users where cUserCode = 'BOSS' and upper(lAdministrator) like 'T%' and (aRole is null or aRole = '')")),
              1);
    // The --admin user has the right to manage users with no role at all, so adding a role
    // succeeds.
    EXPECT_EQ(runAsUser(QStringLiteral("BOSS"),
                        {QStringLiteral("role"), QStringLiteral("add"), QStringLiteral("Auditor"), QStringLiteral("--rights"),
                         QStringLiteral("view-cardholders")})
                  .exitCode,
              0);

    // The administrator cannot take the right to manage users from itself.
    const CliRun demoted = runAsAdmin(
        {QStringLiteral("user"), QStringLiteral("role"), QStringLiteral("--user"), kTestAdmin, QStringLiteral("--role"), QStringLiteral("Viewer")});
    // The administrator cannot demote itself. No user has the Viewer role afterwards, which shows
    // that neither this change nor the earlier one for NOBODY was stored.
    EXPECT_EQ(demoted.exitCode, 1);
    EXPECT_EQ(count(ConnectionId::CentralGlobalID, QStringLiteral("select count(*) from users where aRole = 'Viewer'")), 0);
}

// Names each instance after its backend, so failures show which database they came from.
INSTANTIATE_TEST_SUITE_P(Backends, RolesCliTest, ::testing::ValuesIn(availableBackends()), [](const auto &info) { return backendName(info.param); });

} // namespace
