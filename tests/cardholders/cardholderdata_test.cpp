// The card-holder data module on a demonstration site: filters, captions,
// photographs and their audit lines, the HR link and the visitor register.

#include "cardholders/cardholderdata.h"

#include "cardholders/hrlink.h"
#include "frame/auditlog.h"
#include "frame/cardnumbers.h"
#include "frame/site/visitorstable.h"
#include "frame/usermaintenance.h"
#include "support/cliharness.h"
#include "support/loggedinsite.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Builds a plain 60x80 picture in one colour and encodes it as JPEG in memory, giving real picture
// bytes for the storage tests.
QByteArray jpegPicture(QColor colour)
{
    QImage image(60, 80, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// Parameterised on the database backend, so each test runs on every backend listed in the
// instantiation below.
class CardHolderDataTest : public ::testing::TestWithParam<TestBackend>, protected LoggedInSite {
protected:
    CardHolderDataTest() : LoggedInSite(GetParam(), SiteContent::Demo) {}
    void SetUp() override
    {
        ASSERT_TRUE(ok()) << error().toStdString();
        data = std::make_unique<CardHolderData>(*context);
    }
    const Database &cardHolders() { return connection(ConnectionId::EmployeeID); }
    const Database &central() { return connection(ConnectionId::CentralGlobalID); }
    // Counts the rows a query returns on the card-holder database. A failed query is reported
    // without stopping the test, and counts as 0.
    int count(const SqlQuery &query)
    {
        auto rows = cardHolders().query(query);
        EXPECT_TRUE(rows.ok()) << rows.error().toStdString();
        int n = 0;
        while (rows.ok() && rows->next())
            ++n;
        return n;
    }
    // Takes the lowest staff number whose classification is CURRENT in any case, giving a known
    // current card-holder.
    QString firstStaffNumber()
    {
        return cardHolders().scalar(SqlQuery(QStringLiteral("select min(StaffNo) from master where upper(absClass) = 'CURRENT'"))).value().toString();
    }
    // Reads the records of audit.qrl in the global system directory. A file that cannot be read
    // gives an empty list, so before-and-after comparisons still work.
    QStringList auditLines() const
    {
        const auto file = readAuditFile(site.settings().globalSystemDirectory() + QStringLiteral("audit.qrl"));
        return file.ok() ? file->records : QStringList();
    }

    std::unique_ptr<CardHolderData> data;
};

TEST_P(CardHolderDataTest, FilterValuesSelectExactlyTheRowsTheyName)
{
    // The administrator with no group and the Current classification is the unrestricted baseline.
    ASSERT_TRUE(data->applyFilter(QStringLiteral("ADMIN"), {}, QStringLiteral("Current")).ok());
    const int current = count(data->cardHolderQuery().sql());
    EXPECT_GE(current, 18);

    // A group name written to break out of its quotes is only a name.
    ASSERT_TRUE(data->applyFilter(QStringLiteral("ADMIN"), QStringLiteral("x\") or (\"1\"=\"1"), QStringLiteral("Current")).ok());
    // No group has that name yet, so the filter selects nobody.
    EXPECT_EQ(count(data->cardHolderQuery().sql()), 0);
    // A group row is inserted with exactly that name for one card-holder. The filter then selects
    // that single holder, which shows the name is compared as a bound value.
    ASSERT_TRUE(cardHolders()
                    .execute(SqlQuery(QStringLiteral("insert into groups (GroupName, StaffNo) values (?, ?)"),
                                      {QStringLiteral("x\") or (\"1\"=\"1"), firstStaffNumber()}))
                    .ok());
    EXPECT_EQ(count(data->cardHolderQuery().sql()), 1);

    // A classification with SQL appended simply matches nothing.
    ASSERT_TRUE(data->applyFilter(QStringLiteral("ADMIN"), {}, QStringLiteral("current'; delete from master; --")).ok());
    EXPECT_EQ(count(data->cardHolderQuery().sql()), 0);
    // The master table still holds every row: the current holders plus the two that are not
    // current.
    EXPECT_EQ(count(SqlQuery(QStringLiteral("select * from master"))), current + 2);
}

TEST_P(CardHolderDataTest, HiddenCardHoldersAndViewRestrictionsOfTheSecurityCode)
{
    UserMaintenance users(central(), context->user());
    // A clerk in security code SEC1 is restricted to a department value that contains an
    // apostrophe and matches no card-holder.
    ASSERT_TRUE(
        users
            .addUser({QStringLiteral("CLERK"), false, QStringLiteral("SEC1"), QStringLiteral("department"), QStringLiteral("nobody's dept"), {}},
                     QStringLiteral("pw"))
            .ok());
    // One current card-holder is also hidden from SEC1.
    ASSERT_TRUE(users.hideCardHolder(QStringLiteral("SEC1"), firstStaffNumber()).ok());
    // The security code is given in lower case. The restriction still applies, and the department
    // test uses a placeholder, not the quoted value.
    ASSERT_TRUE(data->applyFilter(QStringLiteral("sec1"), {}, QStringLiteral("Current")).ok());
    EXPECT_EQ(count(data->cardHolderQuery().sql()), 0);
    EXPECT_TRUE(data->cardHolderQuery().text().contains(QStringLiteral("Upper(Department) = Upper(?)"), Qt::CaseInsensitive));

    // A restriction naming no column of master is ignored, and said once.
    ASSERT_TRUE(
        users.updateUser({QStringLiteral("CLERK"), false, QStringLiteral("SEC1"), QStringLiteral("1=1) or (Surname"), QStringLiteral("x"), {}}).ok());
    // The bad restriction is applied twice, but the notifier records only one message.
    ASSERT_TRUE(data->applyFilter(QStringLiteral("SEC1"), {}, QStringLiteral("Current")).ok());
    ASSERT_TRUE(data->applyFilter(QStringLiteral("SEC1"), {}, QStringLiteral("Current")).ok());
    EXPECT_EQ(notifier.informed.size(), 1);
    ASSERT_TRUE(data->applyFilter(QStringLiteral("ADMIN"), {}, QStringLiteral("Current")).ok());
    const int all = count(data->cardHolderQuery().sql());
    ASSERT_TRUE(data->applyFilter(QStringLiteral("SEC1"), {}, QStringLiteral("Current")).ok());
    // With the restriction ignored, SEC1 sees everyone the administrator sees except the one
    // hidden card-holder.
    EXPECT_EQ(count(data->cardHolderQuery().sql()), all - 1);
}

TEST_P(CardHolderDataTest, StoringAPhotographLogsOneInsertLineAndMakesItTheOnlyCurrentOne)
{
    const QString staff = firstStaffNumber();
    const QStringList before = auditLines();
    // A fixed timestamp makes the description written to the images row predictable.
    const auto key = data->storePhotograph(staff, checkPictureBytes(jpegPicture(Qt::red), QStringLiteral("red")).value(),
                                           QDateTime(QDate(2026, 3, 15), QTime(9, 5)));
    ASSERT_TRUE(key.ok()) << key.error().toStdString();
    const QStringList after = auditLines();
    // Exactly one audit line is added per stored photograph.
    ASSERT_EQ(after.size(), before.size() + 1);
    // The audit line is comma-separated. Field 0 is the operation, field 3 the user, and fields 4
    // to 6 name the source. From field 7 on, names alternate with values.
    const QStringList fields = after.back().split(QLatin1Char(','));
    ASSERT_GE(fields.size(), 7);
    EXPECT_EQ(fields[0], QStringLiteral("RI"));
    EXPECT_EQ(fields[3], kTestAdmin);
    EXPECT_EQ(fields[4], QStringLiteral("Employees"));
    EXPECT_EQ(fields[5], QStringLiteral("dmEmpdts"));
    EXPECT_EQ(fields[6], QStringLiteral("qryEmpImg"));
    QStringList names;
    for (int i = 7; i < fields.size(); i += 2)
        names << fields[i].toUpper();
    EXPECT_EQ(names, (QStringList{QStringLiteral("STAFFNO"), QStringLiteral("IKEY"), QStringLiteral("ADESCRIPTION"), QStringLiteral("STRETCH")}));
    // The names are copied from the line itself, so this checks only the values: staff number, the
    // returned image key, the description built from the timestamp as HH:mm dd/MM/yyyy, and
    // Stretch as True.
    EXPECT_EQ(fields.mid(7),
              (QStringList{fields[7], staff, fields[9], QString::number(*key), fields[11], QStringLiteral("Imported from QorID at 09:05 15/03/2026"),
                           fields[13], QStringLiteral("True")}));

    // A second photograph for the same holder must leave exactly one of that holder's photographs
    // current.
    ASSERT_TRUE(data->storePhotograph(staff, checkPictureBytes(jpegPicture(Qt::blue), QStringLiteral("blue")).value()).ok());
    const auto photographs = data->photographsOf(staff).value();
    EXPECT_EQ(std::count_if(photographs.begin(), photographs.end(), [](const PictureRow &row) { return row.current; }), 1);
    // The first row of allPhotographs is the newest one, the blue picture. The expected 254 allows
    // for JPEG rounding of the pure blue channel.
    const auto newest = data->allPhotographs().value().front();
    EXPECT_TRUE(newest.current);
    EXPECT_EQ(newest.staffNumber, staff);
    EXPECT_EQ(QImage::fromData(newest.picture).pixelColor(10, 10).blue(), 254);
}

TEST_P(CardHolderDataTest, NotAPictureOrNoSuchCardHolderStoresAndLogsNothing)
{
    // Bytes that merely claim a picture format, and empty bytes, are both rejected before any
    // storage is attempted.
    EXPECT_FALSE(checkPictureBytes(QByteArray("GIF89a not really"), QStringLiteral("x.gif")).ok());
    EXPECT_FALSE(checkPictureBytes(QByteArray(), QStringLiteral("empty")).ok());
    const QStringList before = auditLines();
    const int rows = count(SqlQuery(QStringLiteral("select * from images")));
    // A valid picture for an unknown staff number fails, and neither the audit file nor the images
    // table changes.
    EXPECT_FALSE(data->storePhotograph(QStringLiteral("no such staff"), checkPictureBytes(jpegPicture(Qt::red), QStringLiteral("p")).value()).ok());
    EXPECT_EQ(auditLines(), before);
    EXPECT_EQ(count(SqlQuery(QStringLiteral("select * from images"))), rows);
}

TEST_P(CardHolderDataTest, DisplayCaptionsHideIkey)
{
    const auto captions = data->displayCaptions();
    ASSERT_TRUE(captions.ok()) << captions.error().toStdString();
    // The caption may be keyed in either case, so both spellings are tried.
    EXPECT_EQ(captions->value(QStringLiteral("StaffNo")).isEmpty() ? captions->value(QStringLiteral("STAFFNO"))
                                                                   : captions->value(QStringLiteral("StaffNo")),
              QStringLiteral("Employee Number"));
    EXPECT_EQ(captions->size(), 78);
}

TEST_P(CardHolderDataTest, CardNumbersFallBackToTheStaffNumber)
{
    // Card numbers come from the controller database's employee table on the global connection.
    const Database &controller = context->global().connection(ConnectionId::GlobalProd);
    const QString staff = firstStaffNumber();
    const QString card =
        controller.scalar(SqlQuery(QStringLiteral("select EMP_NUM from CONTROLLER_EMP_INFO where STAFFNO = ?"), {staff})).value().toString();
    ASSERT_FALSE(card.isEmpty());
    EXPECT_EQ(cardNumberOf(controller, staff), card);
    // A staff number with no controller row is returned unchanged, including values carrying SQL
    // text or a quote.
    for (const QString &other : {QStringLiteral("A12"), QStringLiteral("1 or 1=1"), QStringLiteral("9'9")})
        EXPECT_EQ(cardNumberOf(controller, other), other);
}

TEST_P(CardHolderDataTest, HrLinkFollowsCardHolderWritesAndVisitorsGetTheirRegister)
{
    const Database &system = context->global().connection(ConnectionId::GlobalIDHR);
    ASSERT_TRUE(linkCardHolder(system, QStringLiteral("77"), QStringLiteral("Ann"), QStringLiteral("O'Neil")).ok());
    // Linking the same staff number again updates the forenames in place, as the check below
    // shows, and the surname's apostrophe is stored as data.
    ASSERT_TRUE(linkCardHolder(system, QStringLiteral("77"), QStringLiteral("Anne"), QStringLiteral("O'Neil")).ok());
    EXPECT_EQ(system.scalar(SqlQuery(QStringLiteral("select AFORENAMES from T_HRLNK where STAFFNO = ?"), {QStringLiteral("77")})).value().toString(),
              QStringLiteral("Anne"));
    // Unlinking removes the staff number's row entirely.
    ASSERT_TRUE(unlinkCardHolder(system, QStringLiteral("77")).ok());
    EXPECT_EQ(system.scalar(SqlQuery(QStringLiteral("select count(*) from T_HRLNK where STAFFNO = ?"), {QStringLiteral("77")})).value().toInt(), 0);
    // Every demonstration card-holder is linked.
    EXPECT_EQ(system.scalar(SqlQuery(QStringLiteral("select count(*) from T_HRLNK"))).value().toInt(),
              cardHolders().scalar(SqlQuery(QStringLiteral("select count(*) from master"))).value().toInt());

    // The visitor table is dropped, then ensured twice. The second call must succeed with the
    // table already present.
    ASSERT_TRUE(cardHolders().execute(SqlQuery(QStringLiteral("drop table Visitors"))).ok());
    ASSERT_TRUE(ensureVisitorsTable(cardHolders(), system).ok());
    ASSERT_TRUE(ensureVisitorsTable(cardHolders(), system).ok());
    EXPECT_TRUE(cardHolders().tableExists(QStringLiteral("visitors")).value());
    // Ensuring the table also leaves exactly nine label rows in that field range of the system
    // database.
    EXPECT_EQ(system.scalar(SqlQuery(QStringLiteral("select count(*) from label where AFIELD between 2343101 and 2343109"))).value().toInt(), 9);
}

INSTANTIATE_TEST_SUITE_P(Backends, CardHolderDataTest, ::testing::Values(TestBackend::Sqlite, TestBackend::FirebirdEmbedded),
                         [](const auto &info) { return backendName(info.param); });

TEST(PhotoAddCommand, StoresThroughTheAuditedSave)
{
    TestSite site(TestBackend::Sqlite, true);
    ASSERT_TRUE(site.ok());
    const QString picture = site.root() + QStringLiteral("/photo.jpg");
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpegPicture(Qt::green));
    // A real JPEG file on disk, given to the command-line tool.
    file.close();
    const QStringList login{QStringLiteral("--config-dir"),    site.configDir(),   QStringLiteral("--user"), kTestAdmin,
                            QStringLiteral("--password-file"), site.passwordFile()};
    const QString staff = QStringLiteral("1001");
    // The same photograph is added twice. Each run must exit 0 and print nothing on standard
    // output.
    for (int i = 0; i < 2; ++i) {
        const CliRun added = runQoridctl(
            login + QStringList{QStringLiteral("photo"), QStringLiteral("add"), QStringLiteral("--staff"), staff, QStringLiteral("--file"), picture});
        ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
        EXPECT_TRUE(added.out.isEmpty());
    }
    // The audit dump gets only the configuration directory. It must list exactly the two insert
    // lines.
    const CliRun dump = runQoridctl({QStringLiteral("--config-dir"), site.configDir(), QStringLiteral("audit"), QStringLiteral("dump")});
    ASSERT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    const QStringList lines = dump.outLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("RI,")));
    // The line names the administrator, the Employees source and the staff number and key pair, in
    // the same order as the in-process save.
    EXPECT_TRUE(lines[0].contains(QStringLiteral(",ADMIN,Employees,dmEmpdts,qryEmpImg,StaffNo,1001,IKey,")));

    Database employee(QStringLiteral("check"));
    // A separate connection named check opens the employee database straight from the site
    // settings.
    ASSERT_TRUE(employee.open(buildConnectionSpec(ConnectionId::EmployeeID, site.settings(), site.settings().currentDatabaseLocation())).ok());
    // After two adds, only one of staff 1001's images is marked Stretch True.
    EXPECT_EQ(
        employee.scalar(SqlQuery(QStringLiteral("select count(*) from images where StaffNo = ? and Stretch = 'True'"), {staff})).value().toInt(), 1);

    QFile notPicture(site.root() + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(notPicture.open(QIODevice::WriteOnly));
    notPicture.write("hello");
    notPicture.close();
    const CliRun refused = runQoridctl(login
                                       + QStringList{QStringLiteral("photo"), QStringLiteral("add"), QStringLiteral("--staff"), staff,
                                                     QStringLiteral("--file"), notPicture.fileName()});
    // A text file is refused with exit code 1 and a message on standard error.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("not a picture")));
}

} // namespace
