// The image chooser and the image editor driven on the offscreen platform.

#include "capture/photocapture.h"
#include "capture/ui/imagechooser.h"
#include "design/ui/imageeditor.h"

#include "support/loggedinsite.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Drives ImageChooser on a SQLite demo site for the card-holder with the lowest staff number.
class ImageChooserTest : public ::testing::Test, protected LoggedInSite {
protected:
    ImageChooserTest() : LoggedInSite(TestBackend::Sqlite, SiteContent::Demo) {}
    void SetUp() override
    {
        ASSERT_TRUE(ok()) << error().toStdString();
        data = std::make_unique<CardHolderData>(*context);
        staff = connection(ConnectionId::EmployeeID).scalar(SqlQuery(QStringLiteral("select min(StaffNo) from master"))).value().toString();
    }
    // Gives the card-holder `count` photographs in all, the last stored current.
    void photographs(int count)
    {
        // Only the missing photographs are added; a card-holder who already has count or more gets
        // none.
        const int existing = int(data->photographsOf(staff).value().size());
        for (int i = existing; i < count; ++i) {
            // Even i gives a 300 x 400 upright picture, odd i a 400 x 300 wide one, each a hue 60
            // degrees on, so the thumbnails differ in shape and colour.
            QImage picture(i % 2 ? 400 : 300, i % 2 ? 300 : 400, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv(i * 60, 200, 200));
            ASSERT_TRUE(storeCroppedPhoto(*data, staff, picture, picture.rect()).ok());
        }
    }
    qint64 currentKey()
    {
        const auto rows = data->photographsOf(staff);
        for (const PictureRow &row : rows.value())
            if (row.current)
                return row.key;
        // -1 when no photograph is current.
        return -1;
    }

    std::unique_ptr<CardHolderData> data;
    QString staff;
};

TEST_F(ImageChooserTest, FivePhotographsAt150WideFillARowOfFourAndOneMore)
{
    photographs(5);
    ImageChooser chooser(*context, *data, staff, {150, 200});
    chooser.show();
    EXPECT_EQ(chooser.windowTitle(), QStringLiteral("Select Employee Image"));
    EXPECT_EQ(chooser.width(), 800);
    ASSERT_EQ(chooser.thumbnailCount(), 5);
    // Thumbnails step 170 across and 250 down from (10, 10): four fill the first row from x 10 to
    // 520 and the fifth starts the next row.
    const QPoint expected[] = {{10, 10}, {180, 10}, {350, 10}, {520, 10}, {10, 260}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(chooser.thumbnail(i)->pos(), expected[i]) << i;
        // Each Select box sits 210 below its thumbnail's top, 10 below a 200-high box.
        EXPECT_EQ(chooser.selectBox(i)->geometry().topLeft(), expected[i] + QPoint(0, 210)) << i;
        EXPECT_EQ(chooser.selectBox(i)->text(), QStringLiteral("Select"));
        // Scaled into the box: the full width or the full height of it.
        const QSize shown = chooser.thumbnail(i)->pixmap().size();
        // A 300 x 400 picture scales to exactly 150 x 200; a 400 x 300 one to full width and about
        // 112 high.
        EXPECT_TRUE(QRect(0, 0, 150, 200).contains(QRect(QPoint(0, 0), shown)));
        EXPECT_TRUE(shown.width() == 150 || shown.height() == 200) << shown.width() << " x " << shown.height();
    }
    // The last stored photograph is the current one, and only its box is ticked.
    int ticked = 0;
    for (int i = 0; i < 5; ++i)
        ticked += chooser.selectBox(i)->isChecked() ? 1 : 0;
    EXPECT_EQ(ticked, 1);
}

TEST_F(ImageChooserTest, ClickingABoxMakesItsPhotographCurrentAlsoWhenItWasAlready)
{
    photographs(3);
    // An empty size gives the default box of 150 x 200.
    ImageChooser chooser(*context, *data, staff, {});
    chooser.show();
    EXPECT_EQ(chooser.thumbnailBox(), QSize(150, 200));
    ASSERT_EQ(chooser.thumbnailCount(), 3);
    int unticked = 0;
    // With one box ticked among three, the loop stops at box 0 or 1.
    while (chooser.selectBox(unticked)->isChecked())
        ++unticked;
    // Clicked at (5, 8), near the box's left edge.
    QTest::mouseClick(chooser.selectBox(unticked), Qt::LeftButton, {}, QPoint(5, 8));
    const qint64 chosen = currentKey();
    EXPECT_TRUE(chooser.selectBox(unticked)->isChecked());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(chooser.selectBox(i)->isChecked(), i == unticked) << i;

    // Again on the ticked box: still current, still ticked.
    QTest::mouseClick(chooser.selectBox(unticked), Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_EQ(currentKey(), chosen);
    EXPECT_TRUE(chooser.selectBox(unticked)->isChecked());
    EXPECT_TRUE(notifier.informed.isEmpty());
}

TEST_F(ImageChooserTest, AddImageFromFileRunsThePhotoCommandThenClosesWithOk)
{
    ImageChooser chooser(*context, *data, staff, {120, 160});
    int ran = 0;
    // The command returns false, yet the chooser still closes with Accepted; ran counts how often
    // it ran.
    chooser.setAddImageCommand([&] {
        ++ran;
        return false;
    });
    chooser.show();
    QTest::mouseClick(chooser.cmdAddImage(), Qt::LeftButton);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
}

QImage quadrants(QSize size)
{
    // Red top left, green top right, blue bottom left, yellow bottom right; odd sizes give the
    // extra row and column to the lower and right halves.
    QImage image(size, QImage::Format_RGB32);
    const int halfW = size.width() / 2;
    const int halfH = size.height() / 2;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, y < halfH ? (x < halfW ? Qt::red : Qt::green) : (x < halfW ? Qt::blue : Qt::yellow));
    return image;
}

void type(QSpinBox *box, int value)
{
    // Selecting all first makes the typed digits replace the value, and Return commits it.
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QString::number(value));
    QTest::keyClick(box, Qt::Key_Return);
}

class ImageEditorTest : public ::testing::Test, protected LoggedInSite {
protected:
    void SetUp() override { ASSERT_TRUE(ok()) << error().toStdString(); }
};

TEST_F(ImageEditorTest, TheRatioRuleAndTheEntriesAsTyped)
{
    ImageEditor editor(*context, quadrants({400, 200}));
    editor.show();
    // Made active so the typed keys reach the spin boxes.
    QApplication::setActiveWindow(&editor);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Edit Image"));
    EXPECT_EQ(editor.edtWidth()->value(), 400);
    EXPECT_EQ(editor.edtHeight()->value(), 200);
    QTest::mouseClick(editor.cbxRatio(), Qt::LeftButton, {}, QPoint(5, editor.cbxRatio()->height() / 2));
    ASSERT_TRUE(editor.cbxRatio()->isChecked());
    type(editor.edtWidth(), 150);
    // With the ratio kept, width 150 brings height 76, and the selection follows the entries from
    // the origin.
    EXPECT_EQ(editor.edtHeight()->value(), 76);
    EXPECT_EQ(editor.canvas()->selection(), QRect(0, 0, 150, 76));
}

TEST_F(ImageEditorTest, ASelectionDraggedPartlyOffSnapsBackAndCaptureCropsUnderIt)
{
    ImageEditor editor(*context, quadrants({400, 200}));
    editor.show();
    QApplication::setActiveWindow(&editor);
    type(editor.edtWidth(), 100);
    type(editor.edtHeight(), 50);
    // The press at (50, 25) lands inside the 100 x 50 selection at the origin.
    QTest::mousePress(editor.canvas(), Qt::LeftButton, {}, QPoint(50, 25));
    QTest::mouseMove(editor.canvas(), QPoint(200, 100));
    QTest::mouseMove(editor.canvas(), QPoint(420, 260));
    QTest::mouseRelease(editor.canvas(), Qt::LeftButton, {}, QPoint(420, 260));
    // The release is 370 across and 235 down, which would carry the selection past the picture; it
    // is held at 400 - 100 = 300 and 200 - 50 = 150, against the bottom-right corner.
    EXPECT_EQ(editor.canvas()->selection(), QRect(300, 150, 100, 50));

    QTest::mouseClick(editor.cmdCapture(), Qt::LeftButton);
    EXPECT_EQ(editor.editedPicture().size(), QSize(100, 50));
    // The crop lies wholly in the yellow quarter, x 200 and above and y 100 and above.
    EXPECT_EQ(editor.editedPicture().pixelColor(50, 25), QColor(Qt::yellow));
    // After a capture the selection starts again at the origin.
    EXPECT_EQ(editor.canvas()->selection().topLeft(), QPoint(0, 0));

    type(editor.edtWidth(), 40);
    type(editor.edtHeight(), 30);
    QTest::mouseClick(editor.cmdResize(), Qt::LeftButton);
    EXPECT_EQ(editor.editedPicture().size(), QSize(40, 30));

    // After a crop and a resize, Restore brings back the picture as it came.
    QTest::mouseClick(editor.cmdRestore(), Qt::LeftButton);
    // Restore brings back the picture as it came, and the entries for width, height and angle with
    // it.
    EXPECT_EQ(editor.editedPicture(), quadrants({400, 200}));
    EXPECT_EQ(editor.edtWidth()->value(), 400);
    EXPECT_EQ(editor.edtHeight()->value(), 200);
    EXPECT_EQ(editor.edtAngle()->value(), 0);
}

TEST_F(ImageEditorTest, RotateTurnsThePictureAndSaveHandsItBack)
{
    ImageEditor editor(*context, quadrants({400, 200}));
    editor.show();
    QApplication::setActiveWindow(&editor);
    type(editor.edtAngle(), 45);
    QTest::mouseClick(editor.cmdRotate(), Qt::LeftButton);
    EXPECT_EQ(editor.edtAngle()->value(), 90);
    // Turned a quarter, the picture is 200 x 400; red at (190, 10) shows the red top-left quarter
    // has moved to the top right.
    EXPECT_EQ(editor.editedPicture().size(), QSize(200, 400));
    EXPECT_EQ(editor.editedPicture().pixelColor(190, 10), QColor(Qt::red));
    EXPECT_EQ(editor.edtWidth()->value(), 200);
    QTest::mouseClick(editor.cmdSave(), Qt::LeftButton);
    EXPECT_EQ(editor.result(), QDialog::Accepted);

    // A second editor whose Cancel must leave the dialog Rejected.
    ImageEditor cancelled(*context, quadrants({40, 20}));
    cancelled.show();
    QTest::mouseClick(cancelled.cmdCancel(), Qt::LeftButton);
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
}

} // namespace
