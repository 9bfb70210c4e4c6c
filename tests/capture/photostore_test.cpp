// Storing photographs and signatures on every back end: the crop to the
// Display Area, the current photograph and signature, the choice among the
// photographs, and nothing stored when something fails.

#include "capture/displayarea.h"
#include "capture/photocapture.h"
#include "capture/signaturecapture.h"
#include "design/templatestore.h"
#include "design/templatetables.h"
#include "frame/auditlog.h"

#include "support/loggedinsite.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Red left of x = 70, green to x = 250, blue from there.
QImage threeBands()
{
    // 320 x 240 in three bands, 70, 180 and 70 pixels wide; x 69 is red, x 70 and x 249 are green,
    // and x 250 is blue.
    QImage image(320, 240, QImage::Format_RGB32);
    for (int x = 0; x < 320; ++x) {
        const QColor colour = x < 70 ? QColor(Qt::red) : x < 250 ? QColor(Qt::green) : QColor(Qt::blue);
        for (int y = 0; y < 240; ++y)
            image.setPixelColor(x, y, colour);
    }
    return image;
}

// Each test runs once on every available back end, on a demo site, with a CardHolderData and the
// card-holder with the lowest staff number.
class PhotoStore : public ::testing::TestWithParam<TestBackend>, protected LoggedInSite {
protected:
    PhotoStore() : LoggedInSite(GetParam(), SiteContent::Demo) {}
    void SetUp() override
    {
        ASSERT_TRUE(ok()) << error().toStdString();
        data = std::make_unique<CardHolderData>(*context);
        // The lowest staff number in master; another test takes the highest as a card-holder who
        // must be left alone.
        staff = connection(ConnectionId::EmployeeID).scalar(SqlQuery(QStringLiteral("select min(StaffNo) from master"))).value().toString();
    }
    int rows(const QString &table)
    {
        // Counts the rows of every card-holder, so a failed store must leave the whole table
        // unchanged.
        return connection(ConnectionId::EmployeeID).scalar(SqlQuery(QStringLiteral("select count(*) from %1").arg(table))).value().toInt();
    }
    QStringList auditLines() const
    {
        // A missing or unreadable audit file gives an empty list, so the size comparisons still
        // work on a site with no audit yet.
        const auto file = readAuditFile(site.settings().globalSystemDirectory() + QStringLiteral("audit.qrl"));
        return file.ok() ? file->records : QStringList();
    }
    // The first row flagged current, or a default-constructed PictureRow if none is.
    PictureRow currentOf(const std::vector<PictureRow> &pictures)
    {
        for (const PictureRow &row : pictures)
            if (row.current)
                return row;
        return {};
    }

    std::unique_ptr<CardHolderData> data;
    QString staff;
};

TEST_P(PhotoStore, TheSnapshotIsCroppedToTheDisplayAreaAndReplacesTheCurrentPhotograph)
{
    const QString snapshot = snapshotFilePath(site.settings());
    EXPECT_TRUE(snapshot.endsWith(QStringLiteral("/tempscan.bmp")));
    ASSERT_TRUE(writeSnapshot(threeBands(), snapshot).ok());
    // A 120 x 160 frame is 3:4; on a 320 x 240 picture the full height gives a width of 180,
    // centred at (320 - 180) / 2 = 70, so the crop covers exactly the green band.
    const QRect crop = cropRectFor(displayAreaFor({120, 160}), {320, 240});
    ASSERT_EQ(crop, QRect(70, 0, 180, 240));

    const QStringList before = auditLines();
    const auto first = storeSnapshot(*data, staff, snapshot, crop);
    ASSERT_TRUE(first.ok()) << first.error().toStdString();
    // Each store adds exactly one audit record, starting with "RI," and naming dmEmpdts and
    // qryEmpImg.
    ASSERT_EQ(auditLines().size(), before.size() + 1);
    EXPECT_TRUE(auditLines().back().startsWith(QStringLiteral("RI,")));
    EXPECT_TRUE(auditLines().back().contains(QStringLiteral(",dmEmpdts,qryEmpImg,")));

    PictureRow current = currentOf(data->photographsOf(staff).value());
    EXPECT_EQ(current.key, *first);
    EXPECT_TRUE(current.description.startsWith(QStringLiteral("Imported from QorID at ")));
    const QImage stored = QImage::fromData(current.picture, "BMP");
    // The size and the green corners show the stored picture is that crop and nothing else, with
    // no red or blue at either edge.
    ASSERT_EQ(stored.size(), QSize(180, 240));
    EXPECT_EQ(stored.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(stored.pixelColor(179, 239), QColor(Qt::green));

    // A second photograph makes the first one no longer current.
    ASSERT_TRUE(writeSnapshot(threeBands().mirrored(true, false), snapshot).ok());
    // Mirrored left to right, the blue band now spans x 0 to 69, so a 60 x 80 crop from the corner
    // is all blue.
    const auto second = storeSnapshot(*data, staff, snapshot, QRect(0, 0, 60, 80));
    ASSERT_TRUE(second.ok()) << second.error().toStdString();
    const auto photographs = data->photographsOf(staff).value();
    // Exactly one current photograph: storing the second cleared the flag on the first.
    EXPECT_EQ(std::count_if(photographs.begin(), photographs.end(), [](const PictureRow &row) { return row.current; }), 1);
    EXPECT_EQ(currentOf(photographs).key, *second);
    EXPECT_EQ(QImage::fromData(currentOf(photographs).picture).pixelColor(5, 5), QColor(Qt::blue));
}

TEST_P(PhotoStore, AFailureStoresNothing)
{
    // The row count and audit lines are taken first; each failing store below must leave both
    // unchanged.
    const int photographs = rows(QStringLiteral("images"));
    const QStringList audit = auditLines();
    const QString missing = site.root() + QStringLiteral("/no-snapshot.bmp");
    // Four failures: a missing snapshot, an unknown staff number, an empty crop, and a file that
    // does not hold a picture.
    EXPECT_FALSE(storeSnapshot(*data, staff, missing, QRect(0, 0, 10, 10)).ok());
    const QString snapshot = snapshotFilePath(site.settings());
    ASSERT_TRUE(writeSnapshot(threeBands(), snapshot).ok());
    EXPECT_FALSE(storeSnapshot(*data, QStringLiteral("no such staff"), snapshot, QRect(0, 0, 10, 10)).ok());
    EXPECT_FALSE(storeSnapshot(*data, staff, snapshot, QRect()).ok());
    // Overwriting the snapshot with text makes decoding fail, although the file exists.
    QFile notPicture(snapshot);
    ASSERT_TRUE(notPicture.open(QIODevice::WriteOnly));
    notPicture.write("not a bitmap");
    notPicture.close();
    EXPECT_FALSE(storeSnapshot(*data, staff, snapshot, QRect(0, 0, 10, 10)).ok());
    EXPECT_EQ(rows(QStringLiteral("images")), photographs);
    EXPECT_EQ(auditLines(), audit);
    // A snapshot that cannot be written leaves no old one behind to be stored by mistake.
    EXPECT_FALSE(writeSnapshot(threeBands(), site.root() + QStringLiteral("/no/such/folder/tempscan.bmp")).ok());
    // A good snapshot exists first; the failing write of a null image must remove it, so a stale
    // snapshot cannot be stored later.
    ASSERT_TRUE(writeSnapshot(threeBands(), snapshot).ok());
    EXPECT_FALSE(writeSnapshot(QImage(), snapshot).ok());
    EXPECT_FALSE(QFile::exists(snapshot));
}

TEST_P(PhotoStore, ChoosingAPhotographMakesOnlyItCurrent)
{
    // Three photographs in reds of 0, 100 and 200, each stored whole; the last stored is current.
    std::vector<qint64> keys;
    for (int i = 0; i < 3; ++i) {
        QImage picture(30, 40, QImage::Format_RGB32);
        picture.fill(QColor(i * 100, 0, 0));
        keys.push_back(storeCroppedPhoto(*data, staff, picture, picture.rect()).value());
    }
    // Counted after the stores, so only the choosing is measured against it.
    const int audit = int(auditLines().size());
    // keys[0] twice: choosing the current photograph again keeps it the only current one; keys[1]
    // then moves the flag.
    for (const qint64 key : {keys[0], keys[0], keys[1]}) {
        ASSERT_TRUE(data->choosePhotograph(staff, key).ok());
        const auto photographs = data->photographsOf(staff).value();
        EXPECT_EQ(std::count_if(photographs.begin(), photographs.end(), [](const PictureRow &row) { return row.current; }), 1);
        EXPECT_EQ(currentOf(photographs).key, key);
    }
    // Another card-holder's photographs are left alone.
    const QString other = connection(ConnectionId::EmployeeID).scalar(SqlQuery(QStringLiteral("select max(StaffNo) from master"))).value().toString();
    ASSERT_NE(other, staff);
    // The demo data is expected to give the other card-holder a current photograph, which the
    // choices here must not clear.
    EXPECT_EQ(currentOf(data->photographsOf(other).value()).current, true);
    // The choice is a bulk change, not audited.
    EXPECT_EQ(auditLines().size(), audit);
}

TEST_P(PhotoStore, ASecondSignatureMakesTheFirstNotCurrent)
{
    const QString folder = site.settings().localDataDirectory();
    // The local data folder is created first, since nextSignatureFile names a file inside it.
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage ink(200, 80, QImage::Format_RGB32);
    ink.fill(Qt::white);
    // One black pixel at (10, 10) is the mark checked after the signature is read back.
    ink.setPixelColor(10, 10, Qt::black);
    const QString file = nextSignatureFile(folder);
    ASSERT_TRUE(ink.save(file, "BMP"));
    const QStringList audit = auditLines();
    const auto first = storeSignatureFile(*data, staff, file);
    ASSERT_TRUE(first.ok()) << first.error().toStdString();
    ASSERT_EQ(auditLines().size(), audit.size() + 1);
    EXPECT_TRUE(auditLines().back().contains(QStringLiteral(",dmEmpdts,qryEmpSig,")));
    // The audit record names dmEmpdts and qryEmpSig and sets lCurrent to TRUE.
    EXPECT_TRUE(auditLines().back().toUpper().contains(QStringLiteral("LCURRENT,TRUE")));
    // The same file stored again gives a second row, which takes the current flag.
    const auto second = storeSignatureFile(*data, staff, file);
    ASSERT_TRUE(second.ok());
    const auto signatures = data->signaturesOf(staff).value();
    EXPECT_EQ(std::count_if(signatures.begin(), signatures.end(), [](const PictureRow &row) { return row.current; }), 1);
    EXPECT_EQ(currentOf(signatures).key, *second);
    EXPECT_EQ(QImage::fromData(currentOf(signatures).picture).pixelColor(10, 10), QColor(Qt::black));

    // Neither an unknown staff number nor a missing file may add a tempsig row.
    const int stored = rows(QStringLiteral("tempsig"));
    EXPECT_FALSE(storeSignatureFile(*data, QStringLiteral("nobody"), file).ok());
    EXPECT_FALSE(storeSignatureFile(*data, staff, folder + QStringLiteral("missing.bmp")).ok());
    EXPECT_EQ(rows(QStringLiteral("tempsig")), stored);
}

TEST_P(PhotoStore, TheWorkstationTemplateGivesThePhotoFrame)
{
    const QSize frame = workstationPhotoFrame(*context);
    const auto name = site.settings().qoridIni().readString(QStringLiteral("template"), QStringLiteral("Current"));
    const TemplateStore store(*context);
    const auto names = store.templateNames().value();
    ASSERT_FALSE(names.isEmpty());
    // The template named by Current in the [template] section of the ini file, or the first
    // template when that entry is empty.
    const TemplateRow row = store.templateRow(name.isEmpty() ? names.front() : name).value();
    EXPECT_EQ(frame, QSize(row.integer(tid::IEMPWIDTH), row.integer(tid::IEMPHEIGHT)));
    EXPECT_FALSE(frame.isEmpty());
}

// Each instance is named after its back end.
INSTANTIATE_TEST_SUITE_P(Backends, PhotoStore, ::testing::ValuesIn(availableBackends()), [](const auto &info) { return backendName(info.param); });

} // namespace
