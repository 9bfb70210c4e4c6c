// A card-holder's stored photograph and signature: under the "MSSQL" driver
// photographs are files in the card-holder's folder, signatures always the
// stored picture; under every other driver both are stored pictures.

#include "design/cardholderpictures.h"

#include "design/composersupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

QImage filled(QColor colour)
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(CardHolderPictures, UnderMsSqlPhotographsAreFilesAndSignaturesStoredPictures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/qorid/1001"));
    ASSERT_TRUE(filled(Qt::red).save(dir.path() + "/qorid/1001/face.bmp", "BMP"));
    const QByteArray signature = pngBytes(filled(Qt::blue));

    const CardHolderPictures msSql(BackendKind::MsSql, dir.path() + "/");
    const auto photo = msSql.photograph("face.bmp", QStringLiteral("1001"));
    ASSERT_TRUE(photo.ok()) << photo.error().toStdString();
    EXPECT_EQ(photo->pixelColor(0, 0), QColor(Qt::red));
    // Only the file name counts: the photograph stays in the card-holder's folder.
    EXPECT_EQ(msSql.photograph("..\\1001\\face.bmp", QStringLiteral("1001")).value().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_FALSE(msSql.photograph("absent.bmp", QStringLiteral("1001")).ok());

    const auto signed_ = msSql.signature(signature, QStringLiteral("1001"));
    ASSERT_TRUE(signed_.ok()) << signed_.error().toStdString();
    EXPECT_EQ(signed_->pixelColor(0, 0), QColor(Qt::blue));

    const CardHolderPictures local(BackendKind::Standard, dir.path() + "/");
    EXPECT_EQ(local.photograph(pngBytes(filled(Qt::green)), QStringLiteral("1001")).value().pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(local.signature(signature, QStringLiteral("1001")).value().pixelColor(0, 0), QColor(Qt::blue));
    const auto notAPicture = local.signature("face.bmp", QStringLiteral("1001"));
    ASSERT_FALSE(notAPicture.ok());
    EXPECT_EQ(notAPicture.error(), "The signature of card-holder 1001 is not a picture");
}

} // namespace
