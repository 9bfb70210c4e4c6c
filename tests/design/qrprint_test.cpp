// A QR code printed to PDF: it fills its box at the printer's resolution
// and a barcode reader reads the card-holder's value back from the page.
// The page is turned into a picture by pdftoppm and read by zbarimg (the
// Debian packages poppler-utils and zbar-tools, see install-deps.sh).

#include "printing/cardprint.h"
#include "printing/cardprintdevice.h"

#include "design/composersupport.h"

#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// This is the text zbarimg must read back from the page; SetUp points the barcode at the Post Name
// field of card-holder 1001, who is added with these two names.
const QString kValue = QStringLiteral("Annabel Archer-Wilks"); // twenty characters

// Runs `program` with `arguments`; its standard output, or an error.
Result<QByteArray> runTool(const QString &program, const QStringList &arguments)
{
    // The tool is looked up on PATH first, so a machine without it gets a message saying how to
    // install it rather than a failed start.
    if (QStandardPaths::findExecutable(program).isEmpty())
        return makeError(program + QStringLiteral(" is not installed (scripts/install-deps.sh installs it)"));
    QProcess process;
    process.start(program, arguments);
    // The wait is capped at 60000 ms, one minute; a timeout and a crash are both reported as not
    // finishing.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return makeError(program + QStringLiteral(" did not finish"));
    // A non-zero exit code turns the tool's standard error into the error text.
    if (process.exitCode() != 0)
        return makeError(program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAllStandardError()));
    return process.readAllStandardOutput();
}

// Returns the smallest rectangle covering every pixel inside `area` whose lightness is below 128,
// or an empty QRect when there is none; joining a 1 by 1 rectangle onto an empty QRect gives that
// rectangle.
QRect inkBox(const QImage &image, const QRect &area)
{
    QRect box;
    // The loop bounds are clamped to the image, so an area that reaches past the page's edge never
    // reads outside it.
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y) {
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
            if (image.pixelColor(x, y).lightness() < 128)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

class QrPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each step stops the test at its first failure, and the later steps rely on the earlier
        // ones: the barcode settings assume card-holder 1001 exists, and printedPage writes its
        // files into dir.
        ASSERT_TRUE(site.ok()) << site.site.problem.toStdString();
        ASSERT_TRUE(site.addCardHolder(QStringLiteral("1001"), QStringLiteral("Annabel"), QStringLiteral("Archer-Wilks")).ok());
        ASSERT_TRUE(site.setTemplate(tid::LBARVIS, QStringLiteral("True")).ok());
        ASSERT_TRUE(site.setTemplate(tid::ABARTYPE, QStringLiteral("-1")).ok());
        ASSERT_TRUE(site.setTemplate(tid::ABARFIELD, QStringLiteral("Post Name")).ok());
        ASSERT_TRUE(site.dir.isValid());
    }

    // The card of 1001 printed to a PDF file and turned back into a
    // picture at 300 dots per inch.
    Result<QImage> printedPage()
    {
        // The canvas is built from card-holder 1001 under the Main template, and the PDF page
        // takes the card's own size.
        PrintCanvas canvas;
        canvas.card = site.printCanvas(QStringLiteral("1001"));
        canvas.idName = QStringLiteral("Main");
        canvas.staffNumber = QStringLiteral("1001");
        const QString pdf = site.dir.filePath(QStringLiteral("card.pdf"));
        {
            // The inner block ends the printer's and the device's lifetimes before pdftoppm is run
            // on the PDF.
            const auto printer = pdfCardPrinter(pdf, canvas.card.size, DotsPerInch(300));
            PrinterCardDevice device(*printer);
            if (Status printed = printCard(device, canvas, site.site.context->settings()); !printed)
                return makeError(printed.error());
        }
        const QString stem = site.dir.filePath(QStringLiteral("card"));
        // With -singlefile, pdftoppm writes one page to the stem plus ".png", at 300 dots per inch
        // because of -r 300.
        if (auto converted = runTool(QStringLiteral("pdftoppm"), {"-r", "300", "-png", "-singlefile", pdf, stem}); !converted)
            return makeError(converted.error());
        // The file's path is kept because the test passes the same picture to zbarimg after
        // measuring it.
        m_png = stem + QStringLiteral(".png");
        QImage page(m_png);
        if (page.isNull())
            return makeError(QStringLiteral("pdftoppm wrote no picture"));
        return page;
    }

    // The temporary directory lives as long as the fixture, so both printedPage and the test body
    // can use its files.
    struct Site : ComposerSite {
        QTemporaryDir dir;
    } site;
    QString m_png;
};

TEST_F(QrPrintTest, ACodeOfTwentyCharactersFillsItsBoxOnThePageAndReadsBack)
{
    // Left, top, width and height are in card pixels, and a width of 0 means the code is as wide
    // as it is high.
    const struct {
        int width, height, left, top;
    } boxes[] = {
        {0, 56, 250, 30}, // width 0: as wide as high
        {50, 50, 252, 36},
        {64, 56, 244, 30}, // wider than high: square, centred across
    };
    for (const auto &b : boxes) {
        SCOPED_TRACE(std::to_string(b.width) + " x " + std::to_string(b.height));
        // Every box is written into the template before the page is printed again, so card.pdf and
        // card.png are overwritten on each pass.
        ASSERT_TRUE(site.setTemplate(tid::IBARWIDTH, b.width).ok());
        ASSERT_TRUE(site.setTemplate(tid::IBARHEIGHT, b.height).ok());
        ASSERT_TRUE(site.setTemplate(tid::IBARLEFT, b.left).ok());
        ASSERT_TRUE(site.setTemplate(tid::IBARTOP, b.top).ok());
        const auto page = printedPage();
        ASSERT_TRUE(page.ok()) << page.error().toStdString();
        // 321 x 202 card pixels at 300 dots per inch, the page's size kept in points.
        EXPECT_NEAR(page->width(), 1003, 3);
        EXPECT_NEAR(page->height(), 631, 3);

        // The box lies an eighth of its size up and left of its corner.
        const int width = b.width == 0 ? b.height : b.width;
        // Each card pixel covers 3.125 page dots.
        const double dots = 300.0 / 96.0;
        // The eighth is taken with integer division: for the first box 56/8 = 7, so the box starts
        // at (243, 23) card pixels, that is (759.375, 71.875) dots, and is 175 dots square.
        const QRectF box((b.left - width / 8) * dots, (b.top - b.height / 8) * dots, width * dots, b.height * dots);
        // The search area reaches 12 dots past each side, so ink lying slightly outside the
        // expected box is still counted and can fail the position checks below.
        const QRect ink = inkBox(*page, box.toAlignedRect().adjusted(-12, -12, 12, 12));
        // The ink must fill at least 90% of the box's height, stay within 2 dots of its top and
        // bottom, and be centred across to within 3 dots; for the 64 by 56 box the square code is
        // 56 wide, centred in the 64.
        EXPECT_GE(ink.height(), 0.9 * box.height()) << ink.height() << " of " << box.height();
        EXPECT_GE(ink.top(), box.top() - 2);
        EXPECT_LE(ink.bottom(), box.bottom() + 2);
        EXPECT_NEAR(ink.center().x(), box.center().x(), 3);

        // -Sdisable turns every symbology off and -Sqrcode.enable turns QR back on, so only a QR
        // code is decoded; --raw prints just its data.
        const auto read = runTool(QStringLiteral("zbarimg"), {"--quiet", "--raw", "-Sdisable", "-Sqrcode.enable", m_png});
        ASSERT_TRUE(read.ok()) << read.error().toStdString();
        EXPECT_EQ(QString::fromUtf8(*read).trimmed(), kValue);
    }
    // The operator must not have been told anything while any of the three boxes was printed.
    EXPECT_TRUE(site.notifier().informed.isEmpty()) << site.notifier().informed.join('\n').toStdString();
}

TEST_F(QrPrintTest, AValueNoQrCodeCanHoldAndABoxWithoutHeightAreTold)
{
    // A box of 0 by 0 has no height, and a width of 0 would take it from the height, so no size is
    // left for the code.
    ASSERT_TRUE(site.setTemplate(tid::IBARWIDTH, 0).ok());
    ASSERT_TRUE(site.setTemplate(tid::IBARHEIGHT, 0).ok());
    EXPECT_FALSE(site.printCanvas(QStringLiteral("1001")).codes.qr.has_value());
    ASSERT_EQ(site.notifier().informed.size(), 1);
    EXPECT_EQ(site.notifier().informed.front(), "The QR code cannot be drawn in a box of 0 x 0 pixels: give it a height in the barcode settings");

    // The first message is cleared so the size check that follows counts only the message about
    // the value.
    site.notifier().informed.clear();
    ASSERT_TRUE(site.setTemplate(tid::IBARHEIGHT, 60).ok());
    // 3000 characters are written straight into the card-holders' database, far more than the
    // test's name says a QR code can hold.
    ASSERT_TRUE(site.cardHolders()
                    .execute(SqlQuery(QStringLiteral("update master set PostName = ? where StaffNo = ?"),
                                      {QString(3000, QLatin1Char('x')), QStringLiteral("1001")}))
                    .ok());
    EXPECT_FALSE(site.printCanvas(QStringLiteral("1001")).codes.qr.has_value());
    ASSERT_EQ(site.notifier().informed.size(), 1);
    // The message quotes the start of the value, so only its opening is checked.
    EXPECT_TRUE(site.notifier().informed.front().startsWith("The QR code cannot show \"xxx")) << site.notifier().informed.front().toStdString();
}

} // namespace
