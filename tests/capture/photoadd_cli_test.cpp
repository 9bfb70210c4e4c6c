// qoridctl photo add --frame auto on the real photographs.

#include "capture/photocapture.h"
#include "frame/connections.h"
#include "platform/db/database.h"

#include "capture/portraits.h"
#include "support/cliharness.h"
#include "support/loggedinsite.h"
#include "support/testsite.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Runs qoridctl against a SQLite test site and checks card-holder 1001's photographs through a
// second connection named "check", opened outside the tool.
class PhotoAddFramed : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.ok()) << site.error().toStdString();
        // Built from the site's settings and its current database location, this connection reads
        // the same employee database the command writes to.
        ASSERT_TRUE(employee.open(buildConnectionSpec(ConnectionId::EmployeeID, site.settings(), site.settings().currentDatabaseLocation())).ok());
    }
    CliRun photoAdd(const QStringList &arguments)
    {
        // Every run logs in as the test administrator with the site's config directory and
        // password file; the test's own arguments come after --staff 1001.
        return runQoridctl(QStringList{QStringLiteral("--config-dir"), site.configDir(), QStringLiteral("--user"), kTestAdmin,
                                       QStringLiteral("--password-file"), site.passwordFile(), QStringLiteral("photo"), QStringLiteral("add"),
                                       QStringLiteral("--staff"), QStringLiteral("1001")}
                           + arguments);
    }
    int photographs()
    {
        // Counts all of 1001's photographs, current or not, so each stored run shows as one more
        // row.
        return employee.scalar(SqlQuery(QStringLiteral("select count(*) from images where StaffNo = ?"), {QStringLiteral("1001")})).value().toInt();
    }
    QImage currentPhotograph()
    {
        // The row with Stretch 'True' is the current photograph; its bytes are decoded with the
        // format detected from the data.
        return QImage::fromData(
            employee.scalar(SqlQuery(QStringLiteral("select GImage from images where StaffNo = ? and Stretch = 'True'"), {QStringLiteral("1001")}))
                .value()
                .toByteArray());
    }

    TestSite site{TestBackend::Sqlite, true};
    Database employee{QStringLiteral("check")};
};

TEST_F(PhotoAddFramed, ThePortraitIsCroppedAroundItsFaceToThePhotoFrame)
{
    const int before = photographs();
    const CliRun added = photoAdd({QStringLiteral("--file"), kPortraitFile, QStringLiteral("--frame"), QStringLiteral("auto")});
    // Success means exit code 0 and nothing written to standard output; standard error is printed
    // if it fails.
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    EXPECT_TRUE(added.out.isEmpty());
    EXPECT_EQ(photographs(), before + 1);
    const QImage stored = currentPhotograph();
    ASSERT_FALSE(stored.isNull());
    // The proportions of the workstation template's photo frame.
    RecordingNotifier notifier;
    // The photo frame comes from the workstation's template, read through a logged-in context; the
    // stored crop must keep its width-to-height ratio within 0.01.
    auto context = logInAsAdministrator(site, notifier);
    ASSERT_TRUE(context.ok()) << context.error().toStdString();
    const QSize frame = workstationPhotoFrame(**context);
    EXPECT_NEAR(double(stored.width()) / stored.height(), double(frame.width()) / frame.height(), 0.01);
    EXPECT_LT(stored.height(), 512);
}

TEST_F(PhotoAddFramed, APictureWithoutAFaceIsRefusedAndNothingStored)
{
    const int before = photographs();
    const CliRun refused = photoAdd({QStringLiteral("--file"), kNoFaceFile, QStringLiteral("--frame"), QStringLiteral("auto")});
    // Exit code 1, the message and an unchanged count together show the refusal comes before
    // anything is written.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("No face was found")));
    EXPECT_EQ(photographs(), before);
    // Without --frame the same picture is stored as it is.
    const CliRun plain = photoAdd({QStringLiteral("--file"), kNoFaceFile});
    // Compared with the count taken first: the refused run added nothing, so the plain run
    // accounts for the one new row.
    EXPECT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    EXPECT_EQ(photographs(), before + 1);
    // Any other framing is a usage error.
    EXPECT_EQ(photoAdd({QStringLiteral("--file"), kPortraitFile, QStringLiteral("--frame"), QStringLiteral("centre")}).exitCode, 2);
}

} // namespace
