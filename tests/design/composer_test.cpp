// The card composer: the template loader, the record fill in its three
// forms, the codes, the card view's zoom and the folder composer, on the
// default template "Main" of a site with known card-holders.

#include "design/cardfolder.h"
#include "design/cardpainter.h"

#include "design/composersupport.h"
#include "design/fakechartserver.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Each test starts from a site with two card-holders, 1001 Ann Archer and 1002 Ben Baker. The
// notifier's messages are cleared, so only messages caused by the test itself are counted.
class ComposerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.ok()) << site.site.problem.toStdString();
        ASSERT_TRUE(site.addCardHolder(QStringLiteral("1001"), QStringLiteral("Ann"), QStringLiteral("Archer")).ok());
        ASSERT_TRUE(site.addCardHolder(QStringLiteral("1002"), QStringLiteral("Ben"), QStringLiteral("Baker"), QStringLiteral("Sales")).ok());
        site.notifier().informed.clear();
    }

    // Looks up a text by name. An absent one is reported as a failure, and a shared default text
    // is returned so the remaining checks can still run.
    static const CardText &text(const CardModel &card, const char *name)
    {
        const CardText *found = card.findText(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        static const CardText none;
        return found ? *found : none;
    }

    ComposerSite site;
};

TEST_F(ComposerTest, TheDefaultTemplateShowsTheCardHoldersValues)
{
    // cardView composes holder 1001 on the default template Main, and no message may be raised for
    // it.
    const CardModel card = site.cardView(QStringLiteral("1001"));
    EXPECT_TRUE(site.notifier().informed.isEmpty()) << site.notifier().informed.join('\n').toStdString();
    EXPECT_EQ(card.size, QSize(321, 202));
    EXPECT_EQ(card.background.geometry, QRect(0, 0, 321, 202));
    EXPECT_EQ(card.outlineSize, QSize(321, 202));
    EXPECT_EQ(card.photo.geometry, QRect(222, 0, 96, 125));
    EXPECT_TRUE(card.photo.visible);
    EXPECT_FALSE(card.logo.visible);

    // The fixed stripe label first, then the labels in left-then-top order;
    // the template's lblMagInfo row creates nothing.
    QStringList names;
    for (const CardText &label : card.texts)
        names << label.name;
    // Label4 to LblData1 follow left-then-top order. lblMagInfo comes first because it is part of
    // the new canvas, not created from the template.
    EXPECT_EQ(names,
              (QStringList{"lblMagInfo", "Label4", "Label6", "Label7", "Label0", "LblData3", "LblData4", "LblData5", "Label3", "LblData2", "Label2",
                           "Label5", "LblData1"}));
    // The stripe label keeps its own hidden state, position and Courier New face.
    EXPECT_FALSE(text(card, "lblMagInfo").visible);
    EXPECT_EQ(text(card, "lblMagInfo").position, QPoint(56, 136));
    EXPECT_EQ(text(card, "lblMagInfo").font.family, "Courier New");

    EXPECT_EQ(text(card, "Label0").text, "Tarvex ");
    EXPECT_EQ(text(card, "Label0").font.family, "Tahoma");
    EXPECT_EQ(text(card, "Label0").font.pointSize, 12);
    EXPECT_EQ(text(card, "Label0").font.styles, FontStyle::Bold | FontStyle::Italic);
    // Data labels carry the holder's values.
    EXPECT_EQ(text(card, "LblData2").text, "1001");
    EXPECT_EQ(text(card, "LblData3").text, "Ann Archer");
    EXPECT_EQ(text(card, "LblData4").text, "Finance");
    EXPECT_EQ(text(card, "LblData5").text, "Northern");
    // Twelve months after the fixed "now", in the template's format.
    EXPECT_EQ(text(card, "LblData1").text, "15/03/2025");

    // One hidden edit box per data label, bound to its field; the special
    // caption's box stays unbound.
    ASSERT_EQ(card.editBoxes.size(), 5u);
    EXPECT_EQ(card.editBoxes[0].name, "edtData3");
    EXPECT_EQ(card.editBoxes[0].boundField.toUpper(), "POSTNAME");
    const auto expiry = std::find_if(card.editBoxes.begin(), card.editBoxes.end(), [](const CardEditBox &b) { return b.name == "edtData1"; });
    ASSERT_NE(expiry, card.editBoxes.end());
    EXPECT_TRUE(expiry->boundField.isEmpty());

    // Without a photograph the card view shows the placeholder.
    EXPECT_EQ(card.photo.picture, placeholderPhoto());
}

TEST_F(ComposerTest, AnElementWithoutAFontNameTakesTheFontOfTheElementBeforeIt)
{
    // Label9 comes right after Label0 (Tahoma 12 bold italic) in
    // left-then-top order: same left, lower down.
    ASSERT_TRUE(site.addElement(900001, QStringLiteral("Label9"), QStringLiteral("Inherited"), 100, 20, QString(), 30, QStringLiteral("clRed")).ok());
    const CardModel card = site.printCanvas(QStringLiteral("1001"));
    const CardText &label9 = text(card, "Label9");
    EXPECT_EQ(label9.font.family, "Tahoma");
    EXPECT_EQ(label9.font.pointSize, 12);
    EXPECT_EQ(label9.font.colour, colours::clWindowText);
    EXPECT_EQ(label9.font.styles, FontStyle::Bold | FontStyle::Italic);
    // Inheriting a font raises no message.
    EXPECT_TRUE(site.notifier().informed.isEmpty());
}

TEST_F(ComposerTest, LoadingAgainWithoutRemovingKeepsTheOldLabelsAndCreatesNothing)
{
    // The same composer and card are loaded twice below.
    CardComposer composer(site.context(), site.issues);
    CardModel card = newCardCanvas(CanvasKind::CardView, kCardViewOrigin);
    const CardRecord record = site.recordOf(QStringLiteral("1001"));
    loadCardView(composer, card, site.mainTemplate(), record);
    const size_t labels = card.texts.size();
    const size_t boxes = card.editBoxes.size();

    // The template moves Label0; the label already on the view stays put.
    ASSERT_TRUE(site.system().execute(SqlQuery(QStringLiteral("update tidlabels set ILEFT = 5 where ACOMNAME = 'Label0'"))).ok());
    // Labels and edit boxes already on the card are matched by name and left alone, so the changed
    // ILEFT value has no effect yet.
    loadCardView(composer, card, site.mainTemplate(), record);
    EXPECT_EQ(card.texts.size(), labels);
    EXPECT_EQ(card.editBoxes.size(), boxes);
    EXPECT_EQ(text(card, "Label0").position, QPoint(100, 4));

    // After removing the created elements the load places it anew.
    removeCardViewElements(card);
    // Removing the created elements leaves only the stripe label the canvas started with, and no
    // edit boxes.
    ASSERT_EQ(card.texts.size(), 1u);
    EXPECT_EQ(card.texts.front().name, "lblMagInfo");
    EXPECT_TRUE(card.editBoxes.empty());
    loadCardView(composer, card, site.mainTemplate(), record);
    // With Label0 gone from the card, the reload places it at the template's new left of 5.
    EXPECT_EQ(text(card, "Label0").position, QPoint(5, 4));
}

TEST_F(ComposerTest, SpecialCaptionsAreFilledByTheProgramInAnyCase)
{
    // The captions are written in mixed case, so the special ones are matched regardless of case.
    ASSERT_TRUE(site.addElement(900002, QStringLiteral("LblData8"), QStringLiteral("[id expire date]"), 10, 60).ok());
    ASSERT_TRUE(site.addElement(900003, QStringLiteral("LblData9"), QStringLiteral("[Card Number]"), 10, 70).ok());
    ASSERT_TRUE(site.addElement(900004, QStringLiteral("LblData10"), QStringLiteral("[ID Issue No]"), 10, 80).ok());
    ASSERT_TRUE(site.addElement(900005, QStringLiteral("LblData11"), QStringLiteral("[ID Issue Date]"), 10, 90).ok());
    // The controller table links holder 1001 to card number 77001.
    ASSERT_TRUE(site.controller()
                    .execute(SqlQuery(QStringLiteral("insert into CONTROLLER_EMP_INFO (EMP_NUM, STAFFNO) values (?, ?)"),
                                      {QStringLiteral("77001"), QStringLiteral("1001")}))
                    .ok());
    const CardModel withCard = site.cardView(QStringLiteral("1001"));
    // The expiry is twelve months after the fixed now, and the issue date is the fixed now itself,
    // 15/03/2024.
    EXPECT_EQ(text(withCard, "LblData8").text, "15/03/2025");
    EXPECT_EQ(text(withCard, "LblData9").text, "77001");
    EXPECT_EQ(text(withCard, "LblData10").text, "1");
    EXPECT_EQ(text(withCard, "LblData11").text, "15/03/2024");
    // Without a controller entry the card number is the staff number.
    EXPECT_EQ(text(site.cardView(QStringLiteral("1002")), "LblData9").text, "1002");
}

TEST_F(ComposerTest, AMissingCaptionIsToldOnceAndTheLabelKeepsItsCaption)
{
    // Two labels share one caption that names no field.
    ASSERT_TRUE(site.addElement(900006, QStringLiteral("LblData8"), QStringLiteral("[Shoe Size]"), 10, 60).ok());
    ASSERT_TRUE(site.addElement(900007, QStringLiteral("LblData9"), QStringLiteral("[Shoe Size]"), 10, 70).ok());
    const CardModel card = site.cardView(QStringLiteral("1001"));
    // The message is given once for the caption, not once per label.
    ASSERT_EQ(site.notifier().informed.size(), 1);
    EXPECT_EQ(site.notifier().informed.front(), "Unable to locate field Shoe Size in labels table. Please check that it has not been renamed. ");
    // A label whose field cannot be found keeps its caption as text.
    EXPECT_EQ(text(card, "LblData8").text, "[Shoe Size]");
    // The other labels are filled all the same.
    EXPECT_EQ(text(card, "LblData4").text, "Finance");
}

TEST_F(ComposerTest, APrintCanvasLabelMissingFromTheTemplateStopsTheFillThere)
{
    CardComposer composer(site.context(), site.issues);
    CardModel card = newCardCanvas(CanvasKind::Print);
    CardTemplate tmpl = site.mainTemplate();
    const CardRecord record = site.recordOf(QStringLiteral("1001"));
    // The load is given the record's values. The fill afterwards runs against a template that no
    // longer has LblData3.
    composer.loadTemplate(card, tmpl, &record.values);
    // LblData3 disappears from the label query after the load.
    std::erase_if(tmpl.elements, [](const TemplateElement &e) { return e.componentName == "LblData3"; });
    // The single print still reports Filled, and the lost component is told once.
    EXPECT_EQ(composer.fillRecord(card, tmpl, record, FillForm::SinglePrint), FillOutcome::Filled);
    EXPECT_EQ(site.notifier().informed,
              QStringList{"Unable to locate field LblData3 in Components table. Please check that it has not been renamed. "});
    // LblData3 and the later LblData4 both keep their bracketed captions.
    EXPECT_EQ(text(card, "LblData3").text, "[Post Name]");
    EXPECT_EQ(text(card, "LblData4").text, "[Department]"); // after the stop
}

TEST_F(ComposerTest, TheNewestPhotographIsShownWhenNoneIsMarkedCurrent)
{
    // With neither photograph marked current, the one with the higher number, 20, is shown.
    ASSERT_TRUE(site.addPhoto(QStringLiteral("1001"), 10, pngBytes(samplePhoto(Qt::red)), QStringLiteral("False")).ok());
    ASSERT_TRUE(site.addPhoto(QStringLiteral("1001"), 20, pngBytes(samplePhoto(Qt::green)), QStringLiteral("False")).ok());
    EXPECT_EQ(site.cardView(QStringLiteral("1001")).photo.picture.pixelColor(1, 1), QColor(Qt::green));
    // A marked photograph wins over a newer one.
    ASSERT_TRUE(site.addPhoto(QStringLiteral("1001"), 5, pngBytes(samplePhoto(Qt::blue)), QStringLiteral("TRUE")).ok());
    // The marked photograph numbered 5 is shown over the unmarked 20; the capital TRUE still
    // counts as marked.
    EXPECT_EQ(site.cardView(QStringLiteral("1001")).photo.picture.pixelColor(1, 1), QColor(Qt::blue));
}

TEST_F(ComposerTest, AMissingPhotoHidesTheFrameWhenPrintingAndTheBatchAsks)
{
    FillOutcome outcome = FillOutcome::Skip;
    // Holder 1001 has no photograph here. A single print hides the frame and asks nothing.
    const CardModel single = site.printCanvas(QStringLiteral("1001"), FillForm::SinglePrint, &outcome);
    EXPECT_EQ(outcome, FillOutcome::Filled);
    EXPECT_FALSE(single.photo.visible);
    EXPECT_TRUE(site.notifier().asked.isEmpty());

    site.notifier().answer = false;
    // A batch print asks the notifier instead, and its answer decides between skipping the holder
    // and printing it.
    site.printCanvas(QStringLiteral("1001"), FillForm::BatchPrint, &outcome);
    EXPECT_EQ(outcome, FillOutcome::Skip);
    EXPECT_EQ(site.notifier().asked, QStringList{"Unable to locate image for Ann Archer. Do you wish to print this employees ID?"});
    site.notifier().answer = true;
    site.printCanvas(QStringLiteral("1001"), FillForm::BatchPrint, &outcome);
    EXPECT_EQ(outcome, FillOutcome::Filled);
}

TEST_F(ComposerTest, WithTheBarcodeSwitchedOffNothingIsPaintedIntoTheBackground)
{
    // The barcode is switched off, so neither the field nor the type produces a code.
    ASSERT_TRUE(site.setTemplate(tid::LBARVIS, QStringLiteral("False")).ok());
    ASSERT_TRUE(site.setTemplate(tid::ABARFIELD, QStringLiteral("Employee Number")).ok());
    ASSERT_TRUE(site.setTemplate(tid::ABARTYPE, QStringLiteral("-1")).ok());
    const CardModel card = site.cardView(QStringLiteral("1001"));
    EXPECT_TRUE(card.codes.empty());
    EXPECT_FALSE(card.linearBarcode.has_value());
}

TEST_F(ComposerTest, ALinearBarcodeCarriesTheCardHoldersValue)
{
    // A single T counts as switched on.
    ASSERT_TRUE(site.setTemplate(tid::LBARVIS, QStringLiteral("T")).ok());
    ASSERT_TRUE(site.setTemplate(tid::ABARFIELD, QStringLiteral("Employee Number")).ok());
    ASSERT_TRUE(site.setTemplate(tid::ABARTYPE, QStringLiteral("3")).ok());
    ASSERT_TRUE(site.setTemplate(tid::IBARWIDTH, 2).ok());
    ASSERT_TRUE(site.setTemplate(tid::IBARHEIGHT, 30).ok());
    ASSERT_TRUE(site.setTemplate(tid::IBARLEFT, 10).ok());
    ASSERT_TRUE(site.setTemplate(tid::IBARTOP, 165).ok());
    ASSERT_TRUE(site.setTemplate(tid::ABARSHOWLABEL, QStringLiteral("1")).ok());

    // The barcode value is the holder's employee number. The template's width becomes the module
    // width, and its left and top become the position.
    const CardModel card = site.printCanvas(QStringLiteral("1001"));
    ASSERT_TRUE(card.codes.barcode.has_value());
    EXPECT_EQ(card.codes.barcode->value, "1001");
    EXPECT_EQ(card.codes.barcode->settings.moduleWidth, 2);
    EXPECT_EQ(card.codes.barcode->settings.position, QPoint(10, 165));

    // Only the loader's sample shows when the template is loaded without a fill.
    CardComposer composer(site.context(), site.issues);
    // Loaded without a record, the editor canvas shows the sample value 12345 in place of a
    // holder's value.
    CardModel loaded = newCardCanvas(CanvasKind::Editor);
    composer.loadTemplate(loaded, site.mainTemplate(), nullptr);
    ASSERT_TRUE(loaded.codes.barcode.has_value());
    EXPECT_EQ(loaded.codes.barcode->value, "12345");
}

TEST_F(ComposerTest, AValueTheSymbologyCannotEncodeIsToldOnceWithZintsOwnWords)
{
    ASSERT_TRUE(site.setTemplate(tid::LBARVIS, QStringLiteral("True")).ok());
    ASSERT_TRUE(site.setTemplate(tid::ABARFIELD, QStringLiteral("Surname")).ok());
    // The surname Archer holds letters, which that symbology cannot encode.
    ASSERT_TRUE(site.setTemplate(tid::ABARTYPE, QStringLiteral("14")).ok()); // EAN-13
    ASSERT_TRUE(site.setTemplate(tid::IBARHEIGHT, 30).ok());
    const CardModel card = site.cardView(QStringLiteral("1001"));
    // No barcode is kept, one message quotes the value and Zint's own error text, and the card
    // still renders.
    EXPECT_FALSE(card.codes.barcode.has_value());
    ASSERT_EQ(site.notifier().informed.size(), 1);
    EXPECT_TRUE(site.notifier().informed.front().startsWith("The barcode cannot show \"Archer\": Error "));
    EXPECT_TRUE(site.notifier().informed.front().contains("Invalid character")) << site.notifier().informed.front().toStdString();
    // The rest of the card is there.
    EXPECT_EQ(text(card, "LblData4").text, "Finance");
    EXPECT_TRUE(renderCard(card, {}).ok());
}

// Switches the code on with type -1, which the tests below expect to give a QR code over the
// holder's Post Name, in an 80 x 80 box at (10, 10) on a green background.
class QrComposerTest : public ComposerTest {
protected:
    void SetUp() override
    {
        ComposerTest::SetUp();
        ASSERT_TRUE(site.setTemplate(tid::LBARVIS, QStringLiteral("true")).ok());
        ASSERT_TRUE(site.setTemplate(tid::ABARTYPE, QStringLiteral("-1")).ok());
        ASSERT_TRUE(site.setTemplate(tid::ABARFIELD, QStringLiteral("Post Name")).ok());
        ASSERT_TRUE(site.setTemplate(tid::IBARWIDTH, 80).ok());
        ASSERT_TRUE(site.setTemplate(tid::IBARHEIGHT, 80).ok());
        ASSERT_TRUE(site.setTemplate(tid::IBARLEFT, 10).ok());
        ASSERT_TRUE(site.setTemplate(tid::IBARTOP, 10).ok());
        // A green background shows where the code's white box ends.
        QImage green(321, 202, QImage::Format_RGB32);
        green.fill(QColor(0, 160, 0));
        ASSERT_TRUE(site.setTemplate(tid::GBACKIMAGE, pngBytes(green)).ok());
        ASSERT_TRUE(site.setTemplate(tid::LEMPIMGOFF, QStringLiteral("False")).ok());
    }
};

TEST_F(QrComposerTest, ABoxOfEightyAtTenTenCoversTheCornerSquare)
{
    const CardModel card = site.printCanvas(QStringLiteral("1001"));
    ASSERT_TRUE(card.codes.qr.has_value()) << site.notifier().informed.join('\n').toStdString();
    // The box sits 10 left of and 10 above the template's left and top: (10, 10) gives (0, 0), and
    // in the next test a left of 3 gives -7.
    EXPECT_EQ(card.codes.qr->box, QRect(0, 0, 80, 80));
    EXPECT_EQ(card.codes.qr->value, "Ann Archer");
    EXPECT_FALSE(card.linearBarcode.has_value());

    const auto image = renderCard(card, {CanvasKind::Print});
    ASSERT_TRUE(image.ok());
    int dark = 0;
    // Inside the box every pixel is either white or black, so the code's white box covers the
    // background completely.
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 80; ++x) {
            const QColor pixel = image->pixelColor(x, y);
            ASSERT_TRUE(pixel == QColor(Qt::white) || pixel == QColor(Qt::black)) << x << "," << y;
            dark += pixel == QColor(Qt::black);
        }
    }
    EXPECT_GT(dark, 200);
    // The pixel just right of the box and the pixel just below it are background again.
    EXPECT_EQ(image->pixelColor(80, 40), QColor(0, 160, 0));
    EXPECT_EQ(image->pixelColor(40, 80), QColor(0, 160, 0));
}

TEST_F(QrComposerTest, ABoxPastTheLeftEdgeIsCut)
{
    ASSERT_TRUE(site.setTemplate(tid::IBARLEFT, 3).ok());
    const CardModel card = site.printCanvas(QStringLiteral("1001"));
    ASSERT_TRUE(card.codes.qr.has_value());
    EXPECT_EQ(card.codes.qr->box, QRect(-7, 0, 80, 80));
    const auto image = renderCard(card, {CanvasKind::Print});
    ASSERT_TRUE(image.ok());
    // The box reaches from -7 to 72; the first column left of the card is cut.
    EXPECT_EQ(image->pixelColor(73, 40), QColor(0, 160, 0));
    EXPECT_NE(image->pixelColor(72, 40), QColor(0, 160, 0));
}

TEST_F(QrComposerTest, TwoCardHoldersOfABatchGetTwoDifferentCodes)
{
    // One composer serves both holders, as in a batch. The template is loaded without values and
    // then filled.
    CardComposer composer(site.context(), site.issues);
    const CardTemplate tmpl = site.mainTemplate();
    std::vector<std::vector<QRectF>> codes;
    for (const QString &staff : {QStringLiteral("1001"), QStringLiteral("1002")}) {
        CardModel card = newCardCanvas(CanvasKind::Print);
        const CardRecord record = site.recordOf(staff);
        composer.loadTemplate(card, tmpl, nullptr);
        ASSERT_EQ(composer.fillRecord(card, tmpl, record, FillForm::BatchPrint), FillOutcome::Filled);
        ASSERT_TRUE(card.codes.qr.has_value());
        EXPECT_EQ(card.codes.qr->value, record.name);
        // The bars are kept per holder so the two codes can be compared; equal bars would mean the
        // first holder's code was reused.
        codes.push_back(card.codes.qr->symbol.bars);
    }
    EXPECT_NE(codes[0], codes[1]);
}

// Pixels of `a` and `b` (of one size) that differ by more than a shade
// outside `spared`.
int differingPixels(const QImage &a, const QImage &b, const QRect &spared)
{
    // Counts a pixel when any channel differs by more than 24. The loop walks a, so b must be at
    // least as large.
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (spared.contains(x, y))
                continue;
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            differing += std::abs(p.red() - q.red()) > 24 || std::abs(p.green() - q.green()) > 24 || std::abs(p.blue() - q.blue()) > 24;
        }
    }
    return differing;
}

// Counts pixels with lightness under 40 in the part of area that lies inside the image.
int blackPixels(const QImage &image, const QRect &area)
{
    int black = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y) {
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
            black += image.pixelColor(x, y).lightness() < 40;
    }
    return black;
}

TEST_F(ComposerTest, CodesArePaintedOverTheBackgroundInItsOwnPlacement)
{
    // A small background of four coloured quarters, so that every placement
    // puts it somewhere else.
    QImage quarters(100, 60, QImage::Format_RGB32);
    // The four quarters have distinct colours, so each placement puts a different colour beside
    // the code.
    quarters.fill(QColor(200, 40, 40));
    QPainter painter(&quarters);
    painter.fillRect(50, 0, 50, 30, QColor(40, 200, 40));
    painter.fillRect(0, 30, 50, 30, QColor(40, 40, 200));
    painter.fillRect(50, 30, 50, 30, QColor(200, 200, 40));
    painter.end();
    ASSERT_TRUE(site.setTemplate(tid::GBACKIMAGE, pngBytes(quarters)).ok());
    ASSERT_TRUE(site.setTemplate(tid::ABARFIELD, QStringLiteral("Employee Number")).ok());

    const struct {
        const char *name;
        const char *type;
        int width, height, left, top;
    } codes[] = {
        {"linear", "3", 1, 30, 10, 160},
        {"QR", "-1", 60, 60, 240, 130},
    };
    const struct {
        const char *name;
        RenderContext context;
    } canvases[] = {
        {"screen", {CanvasKind::Print}},
        {"printer", {CanvasKind::Print, kCardDesignDensity, HiddenLabels::Skip, PrinterPage{}}},
    };
    // Covers every placement, each code kind and both canvases. The card with the code must match
    // the card without it outside the code area, and must show over 100 black pixels inside it.
    for (const char *placement : {"Normal", "Stretch", "Centre", "Proportional", "Tile"}) {
        ASSERT_TRUE(site.setTemplate(tid::APLACEMENT, QString::fromLatin1(placement)).ok());
        for (const auto &code : codes) {
            ASSERT_TRUE(site.setTemplate(tid::ABARTYPE, QString::fromLatin1(code.type)).ok());
            ASSERT_TRUE(site.setTemplate(tid::IBARWIDTH, code.width).ok());
            ASSERT_TRUE(site.setTemplate(tid::IBARHEIGHT, code.height).ok());
            ASSERT_TRUE(site.setTemplate(tid::IBARLEFT, code.left).ok());
            ASSERT_TRUE(site.setTemplate(tid::IBARTOP, code.top).ok());
            ASSERT_TRUE(site.setTemplate(tid::LBARVIS, QStringLiteral("True")).ok());
            // The card without the code is composed from the same template with only the code
            // switched off.
            const CardModel withCode = site.printCanvas(QStringLiteral("1001"));
            ASSERT_TRUE(site.setTemplate(tid::LBARVIS, QStringLiteral("False")).ok());
            const CardModel withoutCode = site.printCanvas(QStringLiteral("1001"));

            QRect codeArea;
            if (withCode.codes.barcode) {
                const LinearBarcodeMark &bar = *withCode.codes.barcode;
                // The linear code's area is its symbol width in modules times the module width, by
                // the bar height, from its position; the QR code uses its box.
                codeArea = QRect(bar.settings.position, QSize(bar.symbol.size.width() * bar.settings.moduleWidth, bar.settings.height));
            } else if (withCode.codes.qr) {
                codeArea = withCode.codes.qr->box;
            }
            ASSERT_FALSE(codeArea.isEmpty()) << placement << " " << code.name;
            for (const auto &canvas : canvases) {
                SCOPED_TRACE(std::string(placement) + " " + code.name + " " + canvas.name);
                const auto drawnWith = renderCard(withCode, canvas.context);
                const auto drawnWithout = renderCard(withoutCode, canvas.context);
                ASSERT_TRUE(drawnWith.ok() && drawnWithout.ok());
                ASSERT_EQ(drawnWith->size(), drawnWithout->size());
                // Outside the code the card looks as it does without one.
                EXPECT_EQ(differingPixels(*drawnWith, *drawnWithout, codeArea), 0);
                EXPECT_GT(blackPixels(*drawnWith, codeArea), 100);
            }
        }
    }
    // No message is expected for any of the twenty combinations.
    EXPECT_TRUE(site.notifier().informed.isEmpty()) << site.notifier().informed.join('\n').toStdString();
}

class QrChartComposerTest : public QrComposerTest {
protected:
    // Points the QR chart service of the settings at the fake server, which must be listening
    // first.
    void useChartService(const FakeChartServer &chart)
    {
        ASSERT_TRUE(chart.listening());
        ASSERT_TRUE(site.context().settings().qoridIni().writeString(QStringLiteral("QRChart"), QStringLiteral("Host"), chart.host()).ok());
    }
};

TEST_F(QrChartComposerTest, TheServicesPictureIsDrawnIntoTheBox)
{
    // The fake service answers every request with a chart picture.
    FakeChartServer chart([](const QByteArray &) { return FakeChartServer::okAnswer(FakeChartServer::chartPng()); });
    useChartService(chart);
    const CardModel card = site.printCanvas(QStringLiteral("1001"));
    ASSERT_TRUE(card.codes.qr.has_value()) << site.notifier().informed.join('\n').toStdString();
    // The service's picture is kept at the box size, 80 x 80, and the service was asked at least
    // once.
    EXPECT_EQ(card.codes.qr->chart.size(), QSize(80, 80));
    EXPECT_GE(chart.requests(), 1);
}

TEST_F(QrChartComposerTest, AnOversizedAnswerIsToldOnceAndNothingIsDrawn)
{
    // A real picture, padded far beyond what a chart can need.
    FakeChartServer chart(
        [](const QByteArray &) { return FakeChartServer::okAnswer(FakeChartServer::chartPng() + QByteArray(6 * 1024 * 1024, '\0')); });
    useChartService(chart);
    CardComposer composer(site.context(), site.issues);
    const CardTemplate tmpl = site.mainTemplate();
    // Two holders share one composer. The oversized answer is refused for both but told only once.
    for (const QString &staff : {QStringLiteral("1001"), QStringLiteral("1002")}) {
        CardModel card = newCardCanvas(CanvasKind::Print);
        const CardRecord record = site.recordOf(staff);
        composer.loadTemplate(card, tmpl, &record.values);
        composer.fillRecord(card, tmpl, record, FillForm::SinglePrint);
        EXPECT_FALSE(card.codes.qr.has_value());
    }
    ASSERT_EQ(site.notifier().informed.size(), 1) << site.notifier().informed.join('\n').toStdString();
    EXPECT_TRUE(site.notifier().informed.front().contains(QStringLiteral("larger than"))) << site.notifier().informed.front().toStdString();
}

TEST_F(QrChartComposerTest, RedirectionsAreFollowedOnlyToWebAddresses)
{
    // This server stands for the redirection target; its request count shows whether a redirection
    // reached it.
    FakeChartServer elsewhere([](const QByteArray &) { return FakeChartServer::okAnswer(FakeChartServer::chartPng()); });
    ASSERT_TRUE(elsewhere.listening());
    const QByteArray elsewherePort = QByteArray::number(elsewhere.port());

    // A redirection to an ftp address is not followed: no request reaches the target and no QR
    // code is made.
    FakeChartServer toFtp([&](const QByteArray &) { return FakeChartServer::redirection("ftp://127.0.0.1:" + elsewherePort + "/chart.png"); });
    useChartService(toFtp);
    EXPECT_FALSE(site.printCanvas(QStringLiteral("1001")).codes.qr.has_value());
    EXPECT_EQ(elsewhere.requests(), 0);

    // A redirection to an http address is followed to the target.
    FakeChartServer toHttp([&](const QByteArray &) { return FakeChartServer::redirection("http://127.0.0.1:" + elsewherePort + "/chart"); });
    useChartService(toHttp);
    EXPECT_TRUE(site.printCanvas(QStringLiteral("1001")).codes.qr.has_value());
    EXPECT_GE(elsewhere.requests(), 1);
}

TEST_F(ComposerTest, BadTemplateValuesAreToldOnceAndTheCardIsStillDrawn)
{
    // Label10 names a colour that does not exist; Label11 and Label12 name the same uninstalled
    // font.
    ASSERT_TRUE(site.addElement(900010, QStringLiteral("Label10"), QStringLiteral("Odd colour"), 10, 60, QStringLiteral("MS Sans Serif"), 8,
                                QStringLiteral("clNoSuchColour"))
                    .ok());
    ASSERT_TRUE(
        site.addElement(900011, QStringLiteral("Label11"), QStringLiteral("Odd font"), 10, 70, QStringLiteral("Nonexistent Grotesque"), 9).ok());
    ASSERT_TRUE(
        site.addElement(900012, QStringLiteral("Label12"), QStringLiteral("Odd font again"), 10, 80, QStringLiteral("Nonexistent Grotesque"), 9)
            .ok());
    // The photo has zero width and negative height, the logo has negative width, and the
    // background bytes are no picture; the card must still be drawn.
    ASSERT_TRUE(site.setTemplate(tid::IEMPWIDTH, 0).ok());
    ASSERT_TRUE(site.setTemplate(tid::IEMPHEIGHT, -40).ok());
    ASSERT_TRUE(site.setTemplate(tid::ILOGOWIDTH, -5).ok());
    ASSERT_TRUE(site.setTemplate(tid::LLOGOIMGOFF, QStringLiteral("True")).ok());
    ASSERT_TRUE(site.setTemplate(tid::GBACKIMAGE, QByteArray("this is not a picture")).ok());
    ASSERT_TRUE(site.addPhoto(QStringLiteral("1001"), 30, pngBytes(samplePhoto(Qt::red)), QStringLiteral("True")).ok());

    const CardModel card = site.cardView(QStringLiteral("1001"), 150);
    const QStringList told = site.notifier().informed;
    // Three messages are expected: the colour, the font (told once for both labels), and the
    // background.
    EXPECT_EQ(told.size(), 3) << told.join('\n').toStdString();
    EXPECT_EQ(told.count(QStringLiteral("'clNoSuchColour' is not a valid colour")), 1);
    EXPECT_EQ(told.count(QStringLiteral("The font \"Nonexistent Grotesque\" is not installed on this computer")), 1);
    EXPECT_EQ(told.count(QStringLiteral("The background picture of the template Main is not a picture")), 1);
    // The unknown font leaves the previous element's face, the unknown
    // colour the previous colour.
    EXPECT_EQ(text(card, "Label11").font.family, "MS Sans Serif");
    EXPECT_EQ(text(card, "Label11").font.pointSize, 14); // 9 at 150 %
    // The unknown colour leaves clWindowText, the colour of the element before it.
    EXPECT_EQ(text(card, "Label10").font.colour, colours::clWindowText);

    const auto image = renderCard(card, {});
    ASSERT_TRUE(image.ok());
    // The drawn size is the zoomed background size, 482 x 303.
    EXPECT_EQ(image->size(), QSize(482, 303));
}

TEST_F(ComposerTest, ZoomRoundsHalvesToEvenAndSizesTheView)
{
    const CardModel card = site.cardView(QStringLiteral("1001"), 150);
    // 321 x 1.5 = 481.5, which rounds to the even 482; 202 x 1.5 = 303 exactly.
    EXPECT_EQ(card.background.geometry.size(), QSize(482, 303));
    EXPECT_EQ(card.outlineSize, QSize(482, 303));
    // The view is 8 wider and 27 taller than the zoomed card here.
    EXPECT_EQ(cardViewSize(card), QSize(490, 330));
    // The outline stays where it is, so that the card stays inside the view.
    EXPECT_EQ(card.origin, QPoint(4, 4));
    EXPECT_EQ(card.photo.geometry, QRect(333, 0, 144, 188));     // 222, 96 x 125 (187.5 rounds to 188)
    EXPECT_EQ(text(card, "LblData2").position, QPoint(160, 74)); // (4 + 107) x 1.5 = 166.5 -> 166, less 6; 49 x 1.5 = 73.5 -> 74
    // 8 points at 150 per cent makes 12.
    EXPECT_EQ(text(card, "LblData2").font.pointSize, 12);
    // The stripe label is no created label: it stays as it was.
    EXPECT_EQ(text(card, "lblMagInfo").position, QPoint(56, 136));
    EXPECT_EQ(text(card, "lblMagInfo").font.pointSize, 8);
}

TEST_F(ComposerTest, ZoomingFromOneHundredAndFiftyToTwoHundredScalesByTheirRatio)
{
    CardModel card = site.cardView(QStringLiteral("1001"), 150);
    zoomCardView(card, 200.0 / 150.0);
    EXPECT_EQ(card.background.geometry.size(), QSize(643, 404)); // 482 x 4/3 = 642.67, 303 x 4/3 = 404
    EXPECT_EQ(text(card, "Label0").font.pointSize, 24);          // 12 at 100 %: 18, then 24
    // At 200 per cent the view keeps the same 8 by 27 margin around the 643 x 404 card.
    EXPECT_EQ(cardViewSize(card), QSize(651, 431));
}

TEST_F(ComposerTest, TheFolderComposerFillsExistingLabelsAndCreatesTheOthers)
{
    QTemporaryDir folder;
    // The folder is written from a composed print canvas for holder 1001, without stripe data.
    const CardModel printed = site.printCanvas(QStringLiteral("1001"));
    ASSERT_TRUE(writeCardToFolder(folder.path(), printed, {QStringLiteral("1001"), QStringLiteral("Ann"), QStringLiteral("Archer"), {}, false}).ok());
    // A font the folder names that this computer does not have.
    IniFile holder(folder.path() + QStringLiteral("/1001.ini"));
    // Changing only Label3's font in the holder file makes the folder name a face this computer
    // lacks.
    ASSERT_TRUE(holder.writeString(QStringLiteral("Label3"), QStringLiteral("FontName"), QStringLiteral("Nonexistent Grotesque")).ok());

    CardComposer composer(site.context(), site.issues);
    CardModel card = newCardCanvas(CanvasKind::Print);
    CardText existing;
    existing.name = QStringLiteral("lbldrwLabel0");
    existing.text = QStringLiteral("old");
    existing.position = QPoint(1, 2);
    // The card already holds lbldrwLabel0, one of the names the folder uses.
    card.texts.push_back(existing);
    ASSERT_TRUE(composer.composeFromFolder(card, folder.path(), QStringLiteral("1001")).ok());

    EXPECT_EQ(card.size, QSize(321, 202));
    EXPECT_EQ(card.photo.geometry, QRect(222, 0, 96, 125));
    // The existing label gets the folder's text but keeps its own position, (1, 2).
    EXPECT_EQ(text(card, "lbldrwLabel0").text, "Post Name");
    EXPECT_EQ(text(card, "lbldrwLabel0").position, QPoint(1, 2));
    // The uninstalled font is told once, and lbldrwLabel3 takes the face of lbldrwLabel2 before
    // it.
    EXPECT_EQ(site.notifier().informed, QStringList{"The font \"Nonexistent Grotesque\" is not installed on this computer"});
    EXPECT_EQ(text(card, "lbldrwLabel3").font.family, text(card, "lbldrwLabel2").font.family);
    // A folder that does not exist makes the compose fail.
    EXPECT_FALSE(composer.composeFromFolder(card, folder.path() + QStringLiteral("/missing"), QStringLiteral("1001")).ok());
}

} // namespace
