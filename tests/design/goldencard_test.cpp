// The default template "Main" composed for a known card-holder and drawn
// as the card view shows it, compared with a stored reference picture.
//
// Fonts are drawn by FreeType through fontconfig, so a workstation with
// other font packages may differ by a few pixels; the comparison allows a
// small difference per pixel and a small share of differing pixels. To
// write the reference again (after a deliberate change of the drawing),
// run the test with QORID_UPDATE_GOLDEN=1 and commit the new picture:
//
//   QORID_UPDATE_GOLDEN=1 build/tests/design/design_tests --gtest_filter='GoldenCard.*'

#include "design/cardpainter.h"

#include "design/composersupport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

const QString kReference = QStringLiteral(QORID_DESIGN_GOLDEN_DIR "/main_card.png");
constexpr int kChannelTolerance = 48;
constexpr double kAllowedShare = 0.01;

double shareOfDifferingPixels(const QImage &actual, const QImage &reference)
{
    const QImage a = actual.convertToFormat(QImage::Format_RGB32);
    const QImage b = reference.convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > kChannelTolerance || std::abs(qGreen(p) - qGreen(q)) > kChannelTolerance
                || std::abs(qBlue(p) - qBlue(q)) > kChannelTolerance)
                ++differing;
        }
    }
    return double(differing) / double(a.width() * a.height());
}

TEST(GoldenCard, TheDefaultTemplateLooksAsItDid)
{
    ComposerSite site;
    ASSERT_TRUE(site.ok()) << site.site.problem.toStdString();
    ASSERT_TRUE(site.addCardHolder(QStringLiteral("1001"), QStringLiteral("Ann"), QStringLiteral("Archer"), QStringLiteral("Finance"),
                                   QStringLiteral("Northern Region"))
                    .ok());
    ASSERT_TRUE(site.addPhoto(QStringLiteral("1001"), 1, pngBytes(samplePhoto(QColor(0xC8, 0xB4, 0x96))), QStringLiteral("True")).ok());

    const CardModel card = site.cardView(QStringLiteral("1001"));
    EXPECT_TRUE(site.notifier().informed.isEmpty()) << site.notifier().informed.join('\n').toStdString();
    const auto image = renderCard(card, {CanvasKind::CardView});
    ASSERT_TRUE(image.ok()) << image.error().toStdString();
    ASSERT_EQ(image->size(), QSize(321, 202));

    if (qEnvironmentVariableIsSet("QORID_UPDATE_GOLDEN")) {
        QDir().mkpath(QFileInfo(kReference).path());
        ASSERT_TRUE(image->save(kReference, "PNG"));
        GTEST_SKIP() << "reference written to " << kReference.toStdString();
    }
    const QImage reference(kReference);
    ASSERT_FALSE(reference.isNull()) << "no reference picture at " << kReference.toStdString();
    ASSERT_EQ(reference.size(), image->size());
    const double share = shareOfDifferingPixels(*image, reference);
    if (share > kAllowedShare)
        image->save(QDir::temp().filePath(QStringLiteral("main_card.actual.png")), "PNG");
    EXPECT_LE(share, kAllowedShare) << "differing share " << share << "; the drawn card is in " << QDir::tempPath().toStdString()
                                    << "/main_card.actual.png";
}

} // namespace
