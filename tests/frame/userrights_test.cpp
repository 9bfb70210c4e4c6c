// The rights of a user of this product, by one rule for every reader: the
// code as stored, the product in any case, the flag by its first letter.

#include "frame/auditlog.h"
#include "frame/login.h"
#include "frame/recordservices.h"
#include "frame/usermaintenance.h"
#include "frame/userrights.h"

#include "support/loggedinsite.h"

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// The fixture logs in to a site for the backend parameter. It reads and writes the users table
// directly, so stored forms the application would not write can be tested.
class UserRightsTest : public ::testing::TestWithParam<TestBackend>, protected LoggedInSite {
protected:
    UserRightsTest() : LoggedInSite(GetParam()) {}
    // Every test needs the logged-in site, so a failed setup stops it here with the site's error.
    void SetUp() override { ASSERT_TRUE(ok()) << error().toStdString(); }

    const Database &central() const { return connection(ConnectionId::CentralGlobalID); }
    // Inserts straight into the users table, bypassing UserMaintenance, so any product name, code
    // case or flag value can be stored. The flag is a QVariant so a SQL null can be stored too.
    void addUser(const QString &product, const QString &code, const QVariant &flag, const QString &securityCode) const
    {
        ASSERT_TRUE(central()
                        .execute(SqlQuery(QStringLiteral("insert into users (Asystem, cUserCode, lAdministrator, aSecurityCode) values (?, ?, ?, ?)"),
                                          {product, code, flag, securityCode}))
                        .ok());
    }
    // A failed read records a test failure and yields nullopt. A read that finds no such user also
    // yields nullopt, because the read's value is itself an optional.
    std::optional<UserRights> rightsOf(const QString &code) const
    {
        const auto rights = readUserRights(central(), code);
        EXPECT_TRUE(rights.ok()) << rights.error().toStdString();
        return rights ? *rights : std::nullopt;
    }
};

// The cases show that the flag is decided by its first letter in any case. "True", "TRUE" and "t"
// give an administrator; "False", "Yes" and null do not.
TEST_P(UserRightsTest, TheFlagIsReadByItsFirstLetterAndTheCodeAsStored)
{
    struct Case {
        const char *code;
        QVariant flag;
        bool administrator;
    };
    const Case cases[] = {
        {"U1", QStringLiteral("True"), true},   {"U2", QStringLiteral("TRUE"), true}, {"U3", QStringLiteral("t"), true},
        {"U4", QStringLiteral("False"), false}, {"U5", QStringLiteral("Yes"), false}, {"U6", QVariant(), false},
    };
    for (const Case &c : cases) {
        // Each user gets a security code built from its own code, so the check below proves the
        // row read is the one just inserted.
        addUser(QStringLiteral("qorid"), QString::fromUtf8(c.code), c.flag, QStringLiteral("S-") + QString::fromUtf8(c.code));
        const auto rights = rightsOf(QString::fromUtf8(c.code));
        ASSERT_TRUE(rights.has_value()) << c.code;
        EXPECT_EQ(rights->administrator, c.administrator) << c.code;
        EXPECT_EQ(rights->securityCode, QStringLiteral("S-") + QString::fromUtf8(c.code));
    }

    // Codes that differ in case are different users; another product's
    // users are none of this one's.
    addUser(QStringLiteral("QorID"), QStringLiteral("clerk"), QStringLiteral("False"), QStringLiteral("LOWER"));
    // "clerk" and "CLERK" coexist as two rows with different flags and security codes.
    addUser(QStringLiteral("QorID"), QStringLiteral("CLERK"), QStringLiteral("True"), QStringLiteral("UPPER"));
    addUser(QStringLiteral("Other"), QStringLiteral("GUEST"), QStringLiteral("True"), QStringLiteral("G"));
    EXPECT_FALSE(rightsOf(QStringLiteral("clerk"))->administrator);
    EXPECT_EQ(rightsOf(QStringLiteral("CLERK"))->securityCode, QStringLiteral("UPPER"));
    // "Clerk" matches neither stored spelling, so the code is matched exactly as stored.
    EXPECT_FALSE(rightsOf(QStringLiteral("Clerk")).has_value());
    // GUEST exists only for product "Other", so no user is found for this product.
    EXPECT_FALSE(rightsOf(QStringLiteral("GUEST")).has_value());
}

// The log-in, the record services and user maintenance agree.
TEST_P(UserRightsTest, EveryReaderAppliesTheSameRule)
{
    // The user is stored under the product name "QorID" and a lower-case code, with the flag given
    // as a single "t".
    addUser(QStringLiteral("QorID"), QStringLiteral("lower"), QStringLiteral("t"), QStringLiteral("L1"));
    // The LoggedInUser has only its code filled in, so every answer below has to come from the
    // stored row.
    LoggedInUser lower;
    lower.code = QStringLiteral("lower");
    RecordServices services(context->global(), notifier, lower);
    EXPECT_TRUE(services.isAdministrator().value());
    EXPECT_EQ(services.currentSecurityCode().value(), QStringLiteral("L1"));
    EXPECT_TRUE(UserMaintenance(central(), lower).checkAdministrator().ok());

    LoggedInUser stranger;
    // "LOWER" differs from the stored "lower" only by case, so it is an unknown user. It is not an
    // administrator, its security code is empty, and it gets UserMaintenance's fixed
    // administrator-required message.
    stranger.code = QStringLiteral("LOWER");
    RecordServices strangerServices(context->global(), notifier, stranger);
    EXPECT_FALSE(strangerServices.isAdministrator().value());
    EXPECT_EQ(strangerServices.currentSecurityCode().value(), QString());
    EXPECT_EQ(UserMaintenance(central(), stranger).checkAdministrator().error(), UserMaintenance::administratorRequired());
    // Checking these other users leaves the fixture's own logged-in administrator unchanged.
    EXPECT_TRUE(context->user().administrator);
}

// A user never given a role keeps what the flag gave; a given role, found in
// any case, decides; a role that is gone gives nothing.
TEST_P(UserRightsTest, TheRoleFollowsTheFlagUntilOneIsGiven)
{
    // The role is stored with its rights in the opposite order to case R5, so the order of keys
    // does not change the rights.
    ASSERT_TRUE(addRole(central(), QStringLiteral("Night porter"), parseRights(QStringLiteral("control-doors,view-cardholders")).value()).ok());
    struct Case {
        const char *code;
        const char *flag;
        const char *storedRole;
        const char *role;
        RightSet rights;
    };
    // With every bit set, this stands for all rights.
    const RightSet all = RightSet().set();
    // R1 and R2 have no stored role, so the flag decides: Administrator with everything, or
    // Operator without ManageUsers. R3 to R5 show that a stored role wins over the flag and is
    // matched in any case, coming back under its canonical name. R6 names a missing role, which
    // keeps its name but grants nothing.
    const Case cases[] = {
        {"R1", "True", "", "Administrator", all},
        {"R2", "False", "", "Operator", RightSet(all).reset(size_t(Right::ManageUsers))},
        {"R3", "True", "badge OFFICE", "Badge office", builtInRoles()[2].rights},
        {"R4", "False", "Administrator", "Administrator", all},
        {"R5", "False", "night porter", "Night porter", parseRights(QStringLiteral("view-cardholders,control-doors")).value()},
        {"R6", "True", "Retired role", "Retired role", RightSet()},
    };
    for (const Case &c : cases) {
        const QString code = QString::fromUtf8(c.code);
        addUser(QStringLiteral("QorID"), code, QString::fromUtf8(c.flag), QString());
        // The role is written by a raw update because addUser takes none; for R1 and R2 an empty
        // role is stored.
        ASSERT_TRUE(central()
                        .execute(SqlQuery(QStringLiteral("update users set aRole = ? where cUserCode = ?"), {QString::fromUtf8(c.storedRole), code}))
                        .ok());
        const auto role = roleOfUser(central(), code);
        ASSERT_TRUE(role.ok()) << role.error().toStdString();
        EXPECT_EQ(role->name, QString::fromUtf8(c.role)) << c.code;
        EXPECT_EQ(role->rights, c.rights) << c.code;
    }
}

TEST_P(UserRightsTest, ARefusalNamesTheRoleAndTheRightAndIsAudited)
{
    UserRecord desk;
    desk.code = QStringLiteral("DESK");
    desk.role = QStringLiteral("security desk");
    // The role is given in lower case, but the query below shows the canonical name is what gets
    // stored.
    ASSERT_TRUE(UserMaintenance(central(), context->user()).addUser(desk, QStringLiteral("desk password")).ok());
    EXPECT_EQ(central().scalar(SqlQuery(QStringLiteral("select aRole from users where cUserCode = 'DESK'"))).value().toString(), kSecurityDeskRole);

    RecordingNotifier deskNotifier;
    const auto deskContext = logIn(site, deskNotifier, desk.code, QStringLiteral("desk password"));
    ASSERT_TRUE(deskContext.ok()) << deskContext.error().toStdString();
    // logIn's result holds a pointer to the context, so one dereference unwraps the result and the
    // second reaches the context.
    AppContext &as = **deskContext;
    EXPECT_TRUE(mayUseEmergencyDoors(as).ok());
    EXPECT_TRUE(mayControlDoors(as).ok());
    // The refusal text names the role and describes the right that was missing.
    const Status refused = mayImportCardHolders(as);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), QStringLiteral("Your role (Security desk) does not allow importing card-holders."));
    EXPECT_FALSE(roleAllows(as, Right::SiteMaintenance));
    EXPECT_TRUE(roleAllows(as, Right::ViewCardHolders));

    const auto audit = readAuditFile(auditFilePath(site.settings()));
    ASSERT_TRUE(audit.ok()) << audit.error().toStdString();
    QStringList refusals = audit->records;
    // Only lines starting with "RR," are kept. Exactly one remains, so the allowed checks and the
    // roleAllows calls above wrote no such record; only the refused import did.
    refusals.removeIf([](const QString &line) { return !line.startsWith(QStringLiteral("RR,")); });
    ASSERT_EQ(refusals.size(), 1);
    const QStringList fields = refusals.front().split(QLatin1Char(','));
    // Seven fields only come out if the refusal text has no commas of its own, as this one has
    // none.
    ASSERT_EQ(fields.size(), 7) << refusals.front().toStdString();
    EXPECT_EQ(fields[0], QStringLiteral("RR"));
    EXPECT_EQ(fields[3], QStringLiteral("DESK"));
    EXPECT_EQ(fields[5], QStringLiteral("import-cardholders"));
    EXPECT_EQ(fields[6], refused.error());

    // User maintenance answers a user with a role in the same words, and a
    // user without one as before.
    EXPECT_EQ(UserMaintenance(central(), as.user()).users().error(), refusalText(kSecurityDeskRole, Right::ManageUsers));
}

TEST_P(UserRightsTest, UnknownRolesAndRightsAreRefusedAndNothingIsStored)
{
    // Acts as the fixture's administrator, so the refusals below come from the role checks and not
    // from a lack of rights.
    UserMaintenance users(central(), context->user());
    UserRecord guard;
    guard.code = QStringLiteral("GUARD");
    guard.role = QStringLiteral("Guard");
    EXPECT_EQ(users.addUser(guard, QStringLiteral("pw")).error(), QStringLiteral("There is no role \"Guard\""));
    // The refused addUser left no row behind.
    EXPECT_EQ(central().scalar(SqlQuery(QStringLiteral("select count(*) from users where cUserCode = 'GUARD'"))).value().toInt(), 0);
    EXPECT_FALSE(users.setRole(kTestAdmin, QStringLiteral("Guard")).ok());
    // The last user who may manage users cannot give that right away.
    EXPECT_FALSE(users.setRole(kTestAdmin, kViewerRole).ok());
    // The refused role change left the administrator's role as it was.
    EXPECT_EQ(roleOfUser(central(), kTestAdmin).value().name, kAdministratorRole);

    // One unknown key makes the whole list fail. The error names that key, and an empty list is
    // refused too.
    EXPECT_FALSE(parseRights(QStringLiteral("view-cardholders,open-safe")).ok());
    EXPECT_TRUE(parseRights(QStringLiteral("open-safe")).error().contains(QStringLiteral("open-safe")));
    EXPECT_FALSE(parseRights(QString()).ok());
    // "OPERATOR" clashes in case with a built-in role name. A role with no rights is refused, and
    // so is a 41-character name.
    EXPECT_FALSE(addRole(central(), QStringLiteral("OPERATOR"), parseRights(QStringLiteral("print-cards")).value()).ok());
    EXPECT_FALSE(addRole(central(), QStringLiteral("Nobody"), RightSet()).ok());
    EXPECT_FALSE(addRole(central(), QString(41, QLatin1Char('x')), parseRights(QStringLiteral("print-cards")).value()).ok());
    // None of these attempts stored a role.
    EXPECT_EQ(central().scalar(SqlQuery(QStringLiteral("select count(*) from tUserRoles"))).value().toInt(), 0);
}

// These helpers work without a database, so a plain test with no backend parameter is enough.
TEST(Rights, EveryRightHasAKeyThatReadsBack)
{
    for (const Right right : allRights()) {
        EXPECT_EQ(rightFromKey(rightKey(right)), right);
        EXPECT_FALSE(rightDescription(right).isEmpty());
    }
    // Keys are read in any case, but only whole keys: "import" alone matches nothing.
    EXPECT_EQ(rightFromKey(QStringLiteral("IMPORT-cardholders")), Right::ImportCardHolders);
    EXPECT_FALSE(rightFromKey(QStringLiteral("import")).has_value());
    // With an empty or blank role name, the flag picks Administrator or Operator.
    EXPECT_EQ(effectiveRoleName(QString(), true), kAdministratorRole);
    EXPECT_EQ(effectiveRoleName(QStringLiteral("  "), false), kOperatorRole);
}

INSTANTIATE_TEST_SUITE_P(Backends, UserRightsTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

} // namespace
