// The size dialog driven as the operator drives it.

#include "design/ui/sizedialog.h"

#include "support/recordingnotifier.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Returns the width box's text first, then the height box's.
QStringList boxTexts(const SizeDialog &dialog) { return {dialog.edtWidth()->text(), dialog.edtHeight()->text()}; }

TEST(SizeDialog, OpensInInchesAndConvertsThroughMillimetresBackToPixels)
{
    RecordingNotifier notifier;
    SizeDialog dialog(notifier, 96);
    EXPECT_EQ(dialog.windowTitle(), "Change Size");
    // The measures are given as height, width, left and top: 202 is the height and 321 the width,
    // as the texts checked below show. SizeOnly hides the position boxes.
    dialog.showPixels({202, 321, 0, 0}, SizeBoxes::SizeOnly);
    EXPECT_TRUE(dialog.edtTop()->isHidden());
    EXPECT_TRUE(dialog.edtLeft()->isHidden());
    EXPECT_EQ(dialog.cboUnits()->currentText(), "Inches");
    // The dialog opens in inches: 321/96 = 3.34375 and 202/96 is shown to 15 significant digits.
    EXPECT_EQ(boxTexts(dialog), (QStringList{"3.34375", "2.10416666666667"}));

    dialog.cboUnits()->setCurrentText(QStringLiteral("mm"));
    // Changing the unit converts the texts now in the boxes: 84.93125 mm rounds to 85 and 53.4458
    // mm to 53.
    EXPECT_EQ(boxTexts(dialog), (QStringList{"85", "53"}));
    dialog.cboUnits()->setCurrentText(QStringLiteral("Pixels"));
    // Converting the rounded 53 mm back gives 200 pixels, not the 202 the dialog started with.
    EXPECT_EQ(boxTexts(dialog), (QStringList{"321", "200"}));
    EXPECT_TRUE(notifier.informed.isEmpty());
}

TEST(SizeDialog, OkHandsBackWholePixelsOfEveryVisibleBox)
{
    RecordingNotifier notifier;
    SizeDialog dialog(notifier, 96);
    dialog.showPixels({125, 96, 222, 10}, SizeBoxes::SizeAndPosition);
    EXPECT_FALSE(dialog.edtTop()->isHidden());
    // The left edge, 222/96, comes to 2.3125 inches.
    EXPECT_EQ(dialog.edtLeft()->text(), "2.3125");
    dialog.show();
    dialog.edtWidth()->setText(QStringLiteral("1.5"));
    // Enter in a box is OK.
    QTest::keyClick(dialog.edtWidth(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const PixelMeasures pixels = dialog.pixels();
    // 1.5 inches times 96 gives 144; the untouched height, 125/96 written to 15 significant
    // digits, comes back rounded to 125, and left and top come back as given.
    EXPECT_EQ(pixels.width, 144);
    EXPECT_EQ(pixels.height, 125);
    EXPECT_EQ(pixels.left, 222);
    EXPECT_EQ(pixels.top, 10);
    // Accepting switches the unit list to Pixels, since the boxes have been converted to whole
    // pixels.
    EXPECT_EQ(dialog.cboUnits()->currentText(), "Pixels");
}

TEST(SizeDialog, ANumberThatCannotBeReadStopsTheConversionAndKeepsTheDialogOpen)
{
    RecordingNotifier notifier;
    SizeDialog dialog(notifier, 96);
    dialog.showPixels({202, 321, 0, 0}, SizeBoxes::SizeOnly);
    dialog.edtHeight()->setText(QStringLiteral("two"));
    // Switching to millimetres with "two" in the height box fails for both boxes: the width is not
    // converted either.
    dialog.cboUnits()->setCurrentText(QStringLiteral("mm"));
    ASSERT_EQ(notifier.informed.size(), 1);
    EXPECT_TRUE(notifier.informed.front().startsWith(kConversionError));
    // Nothing converted, the list back on the unit the boxes are in.
    EXPECT_EQ(dialog.edtWidth()->text(), "3.34375");
    EXPECT_EQ(dialog.cboUnits()->currentText(), "Inches");
    // The unit the dialog remembers stays Inches, the unit the boxes' texts are still in.
    EXPECT_EQ(dialog.rememberedUnit(), SizeUnit::Inches);

    // OK with text that cannot be read leaves the dialog open and reports a second time.
    dialog.cmdOK()->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(notifier.informed.size(), 2);

    // Leaving a box with such a text says so.
    emit dialog.edtHeight()->editingFinished();
    EXPECT_EQ(notifier.informed.back(), kInvalidNumber);
}

} // namespace
