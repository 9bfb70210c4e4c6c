// The card print on a recording page: scale factors, text indents, printer
// text at its own point size, the picture rule of every drawing mode, the
// magnetic-stripe line, failing printers and the template test print.

#include "printing/cardprint.h"
#include "recordingprintdevice.h"

#include "platform/inifile.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// A settings folder with the [Printer] indents of QorID.Ini.
class PrinterSettings {
public:
    // Each call builds a fresh Settings on the same folder, so indents written through setIndent
    // are seen by the next call to settings().
    Settings settings() const { return Settings(m_dir.path()); }
    void setIndent(const QString &top, const QString &left) const
    {
        // Values are written as strings, which lets a test store text that is not a number.
        const IniFile ini = settings().qoridIni();
        ASSERT_TRUE(ini.writeString(QStringLiteral("Printer"), QStringLiteral("Indenttop"), top).ok());
        ASSERT_TRUE(ini.writeString(QStringLiteral("Printer"), QStringLiteral("Indentleft"), left).ok());
    }

private:
    // The folder starts empty and is removed with the object, so every test begins with no indents
    // at all.
    QTemporaryDir m_dir;
};

// Every label is Courier New at the given point size, 8 unless set, so printed font sizes depend
// only on points and printer resolution.
CardText label(const QString &name, const QString &text, QPoint at, int points = 8)
{
    CardText label;
    label.name = name;
    label.text = text;
    label.position = at;
    label.font.family = QStringLiteral("Courier New");
    label.font.pointSize = points;
    return label;
}

QImage picture(QSize size)
{
    // The pictures differ only in size, which later tests use to tell them apart on the page.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

// A print canvas of a 321 x 202 card (no background picture) with one label
// "Name" at left 100, top 29.
PrintCanvas canvasWithLabel()
{
    // staffNumber and cardData are both 1234, which is why an encoded print of this canvas yields
    // kStripe1234.
    PrintCanvas canvas;
    canvas.card.size = QSize(321, 202);
    canvas.card.background.geometry = QRect(QPoint(0, 0), canvas.card.size);
    canvas.card.texts.push_back(label(QStringLiteral("Label1"), QStringLiteral("Name"), QPoint(100, 29)));
    canvas.staffNumber = QStringLiteral("1234");
    canvas.cardData = QStringLiteral("1234");
    return canvas;
}

CardFrame frameOf(QRect geometry, QImage image, FrameFit fit, bool transparent = false)
{
    CardFrame frame;
    frame.geometry = geometry;
    frame.visible = true;
    frame.transparent = transparent;
    frame.picture = std::move(image);
    frame.fit = fit;
    return frame;
}

// A missing text gives (-1, -1), which no expected corner equals, so the test fails with a
// readable point rather than a null dereference.
QPoint cornerOf(const RecordedText *text) { return text ? text->corner.toPoint() : QPoint(-1, -1); }

// This is what magneticStripeCommand gives for 1234, by the format the StripeCommand test checks.
const QString kStripe1234 = QStringLiteral("~2,BPI75,MPC5,COEH,1234?");

TEST(CardPrint, ScaleFactorsComeFromPrinterAndCanvasResolution)
{
    // The expected factors equal 300 / 96 and 600 / 96; with 120 for all three arguments, printer
    // and canvas match and the factor is 1.
    const PrintScale scale = printScaleOf(DotsPerInch(300), DotsPerInch(600));
    EXPECT_DOUBLE_EQ(scale.sx, 3.125);
    EXPECT_DOUBLE_EQ(scale.sy, 6.25);
    const PrintScale same = printScaleOf(DotsPerInch(120), DotsPerInch(120), DotsPerInch(120));
    EXPECT_DOUBLE_EQ(same.sx, 1.0);
}

TEST(CardPrint, IndentsBecomeTextOffsets)
{
    // At 192 dots per inch a pixel is 2 dots, so 1.75 becomes 3.5: the card print rounds left to 4
    // and truncates top to 3, the test print truncates both to 3, and each adds 1, giving 5, 4 and
    // 4, 4.
    const struct {
        double dpi; // 300: 3.125 dots a pixel; 192: 2
        double top, left;
        PrinterDotOffset card; // left rounded (halves to even), top truncated, each + 1 when set
        PrinterDotOffset test; // both truncated, each + 1 when set
    } cases[] = {
        {300, 0, 0, {0, 0}, {0, 0}},       {300, 10, 10, {32, 32}, {32, 32}}, // 31.25
        {300, 0.4, 0.4, {2, 2}, {2, 2}},                                      // 1.25
        {300, -2, -2, {-5, -5}, {-5, -5}},                                    // -6.25: -6 either way, then + 1
        {192, 0.25, 0.25, {1, 1}, {1, 1}},                                    // 0.5: rounds to 0, truncates to 0
        {192, 1.75, 1.75, {5, 4}, {4, 4}},                                    // 3.5: rounds to 4, truncates to 3
        {192, 1.25, 1.25, {3, 3}, {3, 3}},                                    // 2.5: rounds to 2 (even), truncates to 2
    };
    for (const auto &c : cases) {
        // The same resolution on both axes, so across and down share one factor.
        const PrintScale scale = printScaleOf(DotsPerInch(c.dpi), DotsPerInch(c.dpi));
        const PrinterDotOffset card = cardPrintTextOffset(PrintIndent{c.top, c.left}, scale);
        const PrinterDotOffset test = testPrintOffset(PrintIndent{c.top, c.left}, scale);
        EXPECT_EQ(card.left, c.card.left) << c.dpi << " " << c.left;
        EXPECT_EQ(card.top, c.card.top) << c.dpi << " " << c.top;
        EXPECT_EQ(test.left, c.test.left) << c.dpi << " " << c.left;
        EXPECT_EQ(test.top, c.test.top) << c.dpi << " " << c.top;
    }
}

TEST(CardPrint, IndentsAreReadFromThePrinterSection)
{
    PrinterSettings folder;
    // An empty folder reads as zero; a value that does not parse becomes 0.0 while its neighbour
    // still reads as 10.5.
    EXPECT_EQ(readPrintIndent(folder.settings()).top, 0.0);
    folder.setIndent(QStringLiteral("10.5"), QStringLiteral("not a number"));
    const PrintIndent indent = readPrintIndent(folder.settings());
    EXPECT_DOUBLE_EQ(indent.top, 10.5);
    EXPECT_DOUBLE_EQ(indent.left, 0.0);
}

TEST(CardPrint, TextLandsOnScaledTruncatedDotsPlusOne)
{
    PrinterSettings folder;
    PrintCanvas canvas = canvasWithLabel();
    RecordingPrintDevice page;
    // Left 100 × 3.125 = 312.5 truncates to 312, plus 1 is 313; top 29 × 3.125 = 90.625 gives 90 +
    // 1 = 91. The job is titled QorID and prints one page.
    ASSERT_TRUE(printCard(page, canvas, folder.settings()).ok());
    EXPECT_EQ(page.titles, QStringList{QStringLiteral("QorID")});
    EXPECT_EQ(page.pagesPrinted, 1);
    EXPECT_EQ(cornerOf(page.findText(QStringLiteral("Name"))), QPoint(313, 91));

    folder.setIndent(QStringLiteral("10"), QStringLiteral("0"));
    RecordingPrintDevice indented;
    ASSERT_TRUE(printCard(indented, canvas, folder.settings()).ok());
    // A top indent of 10 is 31.25 dots, truncated plus one to 32, added to the label's own
    // truncated 90 and its + 1; the left indent of 0 adds nothing.
    EXPECT_EQ(cornerOf(indented.findText(QStringLiteral("Name"))), QPoint(313, 90 + 32 + 1));

    // Across and down scale separately.
    folder.setIndent(QStringLiteral("0"), QStringLiteral("0"));
    // With 600 across and 300 down, left becomes 100 × 6.25 = 625 + 1 = 626 while top stays 91.
    RecordingPrintDevice uneven(600, 300);
    ASSERT_TRUE(printCard(uneven, canvas, folder.settings()).ok());
    EXPECT_EQ(cornerOf(uneven.findText(QStringLiteral("Name"))), QPoint(626, 91));
}

TEST(CardPrint, TextIsPrinterTextAtItsOwnPointSize)
{
    PrinterSettings folder;
    PrintCanvas canvas = canvasWithLabel();
    canvas.card.texts.push_back(label(QStringLiteral("Label2"), QStringLiteral("Big"), QPoint(10, 100), 12));
    RecordingPrintDevice page;
    ASSERT_TRUE(printCard(page, canvas, folder.settings()).ok());
    ASSERT_NE(page.findText(QStringLiteral("Name")), nullptr);
    ASSERT_NE(page.findText(QStringLiteral("Big")), nullptr);
    // 8 pt and 12 pt at 300 dots per inch, not the screen's pixels scaled up.
    EXPECT_EQ(page.findText(QStringLiteral("Name"))->font.pixelSize(), 33);
    EXPECT_EQ(page.findText(QStringLiteral("Big"))->font.pixelSize(), 50);

    RecordingPrintDevice fine(600, 600);
    ASSERT_TRUE(printCard(fine, canvas, folder.settings()).ok());
    // 8 / 72 × 600 = 66.7 becomes 67, so the size is rounded to the nearest dot, not truncated.
    EXPECT_EQ(fine.findText(QStringLiteral("Name"))->font.pixelSize(), 67);
}

TEST(CardPrint, EveryLabelPrintsWhetherShownOrNot)
{
    PrinterSettings folder;
    PrintCanvas canvas = canvasWithLabel();
    CardText hidden = label(QStringLiteral("Label2"), QStringLiteral("Hidden on screen"), QPoint(10, 10));
    hidden.visible = false;
    canvas.card.texts.push_back(hidden);
    RecordingPrintDevice page;
    ASSERT_TRUE(printCard(page, canvas, folder.settings()).ok());
    // visible = false hides a label on screen only; printCard still sends its text.
    EXPECT_NE(page.findText(QStringLiteral("Hidden on screen")), nullptr);
}

TEST(CardPrint, TheStripeLineIsPrintedOnlyWhenEncoding)
{
    PrinterSettings folder;
    PrintCanvas encoded = canvasWithLabel();
    encoded.encode = StripeEncoding::On;
    RecordingPrintDevice page;
    // On the page that place becomes 56 × 3.125 = 175, plus 1 is 176 across, and 136 × 3.125 =
    // 425, plus 1 is 426 down.
    ASSERT_TRUE(printCard(page, encoded, folder.settings()).ok());
    // At the stripe label's fixed place, left 56, top 136.
    EXPECT_EQ(cornerOf(page.findText(kStripe1234)), QPoint(176, 426));
    // Printing also fills the canvas's own lblMagInfo label with the stripe line, so the canvas
    // passed in is changed.
    EXPECT_EQ(encoded.card.findText(component::lblMagInfo)->text, kStripe1234);

    PrintCanvas plain = canvasWithLabel();
    RecordingPrintDevice plainPage;
    ASSERT_TRUE(printCard(plainPage, plain, folder.settings()).ok());
    // Without encoding, neither the stripe line nor the stripe label reaches the page; Name is the
    // only text.
    EXPECT_EQ(plainPage.findText(kStripe1234), nullptr);
    EXPECT_EQ(plainPage.findText(component::lblMagInfo), nullptr);
    EXPECT_EQ(plainPage.texts().size(), 1u);

    // Nothing to encode: the label's own caption never reaches the printer.
    PrintCanvas empty = canvasWithLabel();
    empty.encode = StripeEncoding::On;
    empty.cardData.clear();
    RecordingPrintDevice emptyPage;
    ASSERT_TRUE(printCard(emptyPage, empty, folder.settings()).ok());
    // Encoding on but cardData empty still leaves Name as the only printed text.
    EXPECT_EQ(emptyPage.texts().size(), 1u);
}

TEST(CardPrint, ABackPrintsOnTheNextPageOfTheSameJobWithTheStripeOnTheSideThatHoldsIt)
{
    PrinterSettings folder;
    // Both sides are tried, so the stripe line must follow stripeOn rather than always land on the
    // front.
    for (const CardSide stripeOn : {CardSide::Front, CardSide::Back}) {
        PrintCanvas canvas = canvasWithLabel();
        canvas.encode = StripeEncoding::On;
        canvas.back = newCardCanvas(CanvasKind::Print);
        canvas.back->size = canvas.card.size;
        canvas.back->texts.push_back(label(QStringLiteral("Label1"), QStringLiteral("Return to"), QPoint(10, 10)));
        canvas.stripeOn = stripeOn;
        RecordingPrintDevice device;
        ASSERT_TRUE(printCard(device, canvas, folder.settings()).ok());
        EXPECT_EQ(device.titles.size(), 1) << "one job";
        ASSERT_EQ(device.pageStarts.size(), 1u);
        // pageStarts holds the index in texts() where a new page begins; a single entry means
        // front and back are two pages of one job, and every text before it belongs to the front.
        const std::size_t backStart = device.pageStarts.front();
        QStringList front;
        QStringList back;
        for (std::size_t i = 0; i < device.texts().size(); ++i)
            (i < backStart ? front : back) << device.texts()[i].text;
        EXPECT_TRUE(front.contains("Name"));
        EXPECT_TRUE(back.contains("Return to"));
        EXPECT_EQ(front.contains(kStripe1234), stripeOn == CardSide::Front);
        EXPECT_EQ(back.contains(kStripe1234), stripeOn == CardSide::Back);
    }
}

// The data sits between the fixed prefix and a closing question mark, unchanged, leading zeros
// kept.
TEST(CardPrint, StripeCommand) { EXPECT_EQ(magneticStripeCommand(QStringLiteral("00012345")), QStringLiteral("~2,BPI75,MPC5,COEH,00012345?")); }

// The picture rule at 300 dots per inch (3.125 dots a pixel), every edge
// rounded with halves to the even neighbour.
TEST(CardPrint, PicturesFollowTheirFramesDrawingModes)
{
    PrinterSettings folder;
    struct Case {
        const char *what;
        std::function<void(CardModel &)> set;
        QRect expected;
    };
    // Edges, not sizes, are rounded: left 10 × 3.125 = 31.25 gives 31, right 70 × 3.125 = 218.75
    // gives 219, width 188; top 62.5 gives 62, bottom 187.5 gives 188, height 126.
    const QRect frame(10, 20, 60, 40);
    const std::vector<Case> cases = {
        {"stretch",
         [&](CardModel &card) {
             card.photo = frameOf(frame, picture({30, 10}), FrameFit::Stretch);
         },
         QRect(31, 62, 188, 126)},
        {"proportional, wider",
         [&](CardModel &card) {
             // A 30 x 10 picture in a 60 x 40 frame fits to 60 x 20; its bottom 40 × 3.125 = 125
             // less the top 62 gives height 63.
             card.photo = frameOf(frame, picture({30, 10}), FrameFit::Proportional);
         },
         QRect(31, 62, 188, 63)},
        {"proportional, taller",
         [&](CardModel &card) {
             // The right edge 30 × 3.125 = 93.75 rounds to 94, and 94 − 31 = 63.
             card.photo = frameOf(frame, picture({10, 20}), FrameFit::Proportional);
         },
         QRect(31, 62, 63, 126)}, // 20 x 40 pixels
        {"proportional, same shape",
         [&](CardModel &card) {
             // 6 x 4 has the frame's shape, so proportional fills the frame exactly as stretch
             // does.
             card.logo = frameOf(frame, picture({6, 4}), FrameFit::Proportional);
         },
         QRect(31, 62, 188, 126)},
        {"proportional centred",
         [&](CardModel &card) {
             // Centring puts the 20-pixel height at 30 in the 40-pixel frame: top 93.75 gives 94,
             // bottom 156.25 gives 156, height 62. The transparent flag does not change the
             // rectangle.
             card.signature = frameOf(frame, picture({30, 10}), FrameFit::ProportionalCentred, true);
         },
         QRect(31, 94, 188, 62)}, // 60 x 20 pixels at 10, 30
        {"background normal",
         [&](CardModel &card) {
             card.background.picture = picture({20, 10});
             card.backgroundPlacement = Placement::Normal;
         },
         QRect(0, 0, 62, 31)},
        {"background normal, larger than the card: cut, not squeezed",
         [&](CardModel &card) {
             // 400 × 3.125 = 1250, far past the card's 1003 dots, yet the target keeps the
             // picture's full scale.
             card.background.picture = picture({400, 40});
             card.backgroundPlacement = Placement::Normal;
         },
         QRect(0, 0, 1250, 125)},
        {"background stretch",
         [&](CardModel &card) {
             // The card is 321 x 202: 1003.125 gives 1003 and 631.25 gives 631.
             card.background.picture = picture({20, 10});
             card.backgroundPlacement = Placement::Stretch;
         },
         QRect(0, 0, 1003, 631)},
        {"background centre",
         [&](CardModel &card) {
             // At 150, 96 the left edge is 468.75, rounding to 469, and the top is 300; the right
             // edge 531.25 gives 531, so the size stays 62 x 31.
             card.background.picture = picture({20, 10});
             card.backgroundPlacement = Placement::Centre;
         },
         QRect(469, 300, 62, 31)}, // 20 x 10 pixels at 150, 96
        {"background proportional",
         [&](CardModel &card) {
             // The card's width limits the fit: 321 wide means 160.5 high, which rounds to 160 and
             // prints 160 × 3.125 = 500 dots tall.
             card.background.picture = picture({20, 10});
             card.backgroundPlacement = Placement::Proportional;
         },
         QRect(0, 0, 1003, 500)}, // 321 x 160 pixels (160.5 to even)
        {"background tile: one copy",
         [&](CardModel &card) {
             // Tile prints a single copy at the corner, the same rectangle as normal.
             card.background.picture = picture({20, 10});
             card.backgroundPlacement = Placement::Tile;
         },
         QRect(0, 0, 62, 31)},
    };
    for (const Case &c : cases) {
        PrintCanvas canvas;
        canvas.card.size = QSize(321, 202);
        canvas.card.background.geometry = QRect(QPoint(0, 0), canvas.card.size);
        // Each case starts from a fresh canvas that has no other picture, so exactly one picture
        // must reach the page.
        c.set(canvas.card);
        RecordingPrintDevice page;
        ASSERT_TRUE(printCard(page, canvas, folder.settings()).ok());
        ASSERT_EQ(page.pictures().size(), 1u) << c.what;
        EXPECT_EQ(page.pictures().front().target.toRect(), c.expected) << c.what;
    }
}

TEST(CardPrint, PicturesPrintBackgroundLogoSignaturePhotoAndOpaque)
{
    PrinterSettings folder;
    PrintCanvas canvas = canvasWithLabel();
    CardModel &card = canvas.card;
    card.background.picture = picture({11, 11});
    card.photo = frameOf(QRect(10, 10, 20, 20), picture({12, 12}), FrameFit::Stretch, true);
    card.logo = frameOf(QRect(40, 10, 20, 20), picture({13, 13}), FrameFit::Proportional, true);
    card.signature = frameOf(QRect(70, 10, 20, 20), picture({14, 14}), FrameFit::ProportionalCentred, true);
    card.signature.transparentColourFromPicture = true;
    RecordingPrintDevice page;
    ASSERT_TRUE(printCard(page, canvas, folder.settings()).ok());
    std::vector<int> order;
    for (const RecordedPicture &printed : page.pictures())
        order.push_back(printed.pictureSize.width());
    // Widths identify the pictures, so this fixes the print order: background 11, logo 13,
    // signature 14, photo 12, not the order in which the frames were set.
    EXPECT_EQ(order, (std::vector<int>{11, 13, 14, 12}));
    // See-through frames print their pictures as they are; the text indent
    // does not move pictures.
    EXPECT_EQ(page.pictures().back().target.toRect(), QRect(31, 31, 63, 63));
    // transparentColourFromPicture on the signature changes nothing here either.
    for (const RecordedPicture &printed : page.pictures())
        EXPECT_FALSE(printed.seeThrough) << printed.pictureSize.width();

    // Hidden frames and frames without a picture print nothing.
    card.photo.visible = false;
    card.logo.picture = QImage();
    folder.setIndent(QStringLiteral("10"), QStringLiteral("10"));
    RecordingPrintDevice fewer;
    ASSERT_TRUE(printCard(fewer, canvas, folder.settings()).ok());
    EXPECT_EQ(fewer.pictures().size(), 2u);
    // Only background and signature remain; the background's 11 pixels are 34.375 dots, rounded to
    // 34, and it stays at 0, 0 despite indents of 10.
    EXPECT_EQ(fewer.pictures().front().target.toRect(), QRect(0, 0, 34, 34));
}

TEST(CardPrint, AFailingPrinterAbandonsTheJobAndSaysWhy)
{
    PrinterSettings folder;
    PrintCanvas canvas = canvasWithLabel();
    RecordingPrintDevice failing;
    failing.failOnEnd = true;
    // failOnEnd makes the device fail at the end of the job; the status carries the reason, the
    // job is abandoned and no page is counted.
    const Status printed = printCard(failing, canvas, folder.settings());
    EXPECT_FALSE(printed.ok());
    EXPECT_EQ(printed.error(), QStringLiteral("The printer ran out of cards."));
    EXPECT_TRUE(failing.abandoned);
    EXPECT_EQ(failing.pagesPrinted, 0);

    RecordingPrintDevice offline;
    offline.failOnBegin = true;
    EXPECT_EQ(printCard(offline, canvas, folder.settings()).error(), QStringLiteral("The printer is offline."));
    // A failure at the start stops before any text is drawn.
    EXPECT_TRUE(offline.texts().empty());
}

TEST(CardPrint, TheTestPrintShiftsEverythingAndLeavesTheSignatureOut)
{
    PrinterSettings folder;
    folder.setIndent(QStringLiteral("10"), QStringLiteral("10"));
    // An editor canvas, not a print canvas, goes to testPrintCard.
    CardModel editor = newCardCanvas(CanvasKind::Editor, QPoint(4, 4));
    editor.size = QSize(321, 202);
    editor.outlineSize = editor.size;
    editor.background.geometry = QRect(QPoint(0, 0), editor.size);
    editor.photo = frameOf(QRect(10, 20, 60, 40), picture({30, 10}), FrameFit::Stretch);
    editor.signature = frameOf(QRect(70, 10, 20, 20), picture({14, 14}), FrameFit::ProportionalCentred, true);
    CardText hidden = label(QStringLiteral("Label1"), QStringLiteral("Name"), QPoint(100, 29));
    hidden.visible = false; // hidden while the test print runs
    editor.texts.push_back(hidden);

    RecordingPrintDevice page;
    // Indents of 10 become 32 dots on both axes by truncation plus one, and the test print adds
    // them to pictures as well as text, unlike printCard.
    ASSERT_TRUE(testPrintCard(page, editor, folder.settings()).ok());
    // Only the photo prints, since a test print leaves the signature out.
    ASSERT_EQ(page.pictures().size(), 1u);
    EXPECT_EQ(page.pictures().front().target.toRect(), QRect(31 + 32, 62 + 32, 188, 126));
    // The label is hidden yet printed, at the card print's 313, 91 shifted by 32.
    EXPECT_EQ(cornerOf(page.findText(QStringLiteral("Name"))), QPoint(313 + 32, 91 + 32));
    // The stripe label shows its own name, in the editor's font.
    const RecordedText *stripe = page.findText(component::lblMagInfo);
    ASSERT_NE(stripe, nullptr);
    // It sits at the same fixed place as the encoded stripe line, 176, 426, also shifted by 32.
    EXPECT_EQ(cornerOf(stripe), QPoint(176 + 32, 426 + 32));
}

} // namespace
