// The template details dialog driven on the offscreen platform over the
// default template of a new site.

#include "design/templatestore.h"
#include "design/templatetables.h"
#include "design/ui/imageeditor.h"
#include "design/ui/templatedetailsdialog.h"

#include "design/designtestsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Each test gets a fresh site and reads its "Main" row. The dialogs under test edit that row in
// place, and the tests check the row afterwards. Picture files go into a temporary folder that is
// removed with the fixture.
class DetailsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT in SetUp stops the test before its body runs on a site that failed to start.
        ASSERT_TRUE(site.ok()) << site.problem.toStdString();
        // value() assumes the new site already holds a template called Main.
        row = TemplateStore(*site.context).templateRow(QStringLiteral("Main")).value();
    }

    // Writes a solid dark green picture of the given size and format. EXPECT records a failed
    // save, but the path is still returned, so the caller goes on and fails later.
    QString pictureFile(const char *name, int width, int height, const char *format)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString path = files.path() + QLatin1Char('/') + QString::fromLatin1(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }

    static QByteArray bytesOf(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened gives an empty array, so a comparison with stored picture
        // bytes then fails.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    SiteContext site;
    TemplateRow row;
    QTemporaryDir files;
};

// The dialog is only constructed, never shown, so these checks read how the stored row was copied
// into the widgets.
TEST_F(DetailsDialogTest, ShowsTheRowWithEveryGroupButTheSignature)
{
    TemplateDetailsDialog dialog(*site.context, row);
    EXPECT_EQ(dialog.windowTitle(), "ID Details");
    EXPECT_EQ(dialog.edtName()->text(), "Main");
    EXPECT_EQ(dialog.edtWidth()->value(), 321);
    EXPECT_EQ(dialog.edtHeight()->value(), 202);
    EXPECT_EQ(dialog.cboPlacement()->currentText(), "Normal");
    EXPECT_EQ(dialog.measureBox(DetailsGroup::Photo, "Left")->value(), 222);
    // The row holds lower-case "true", which still ticks the box.
    EXPECT_TRUE(dialog.cbxEmpVisible()->isChecked());     // "true"
    EXPECT_TRUE(dialog.cbxEmpTransparent()->isChecked()); // "true"
    EXPECT_FALSE(dialog.cbxLogoVisible()->isChecked());
    EXPECT_EQ(dialog.shpEmpColour()->colour(), colours::clWindow);
    EXPECT_TRUE(dialog.isGroupVisible(DetailsGroup::Size));
    EXPECT_TRUE(dialog.isGroupVisible(DetailsGroup::Logo));
    // Signature is the one group hidden on the default template, while its boxes can still be set
    // (see the next test).
    EXPECT_FALSE(dialog.isGroupVisible(DetailsGroup::Signature));
    EXPECT_TRUE(dialog.edtBackFile()->text().isEmpty());
    EXPECT_TRUE(dialog.cmdEdit()->isEnabled());
}

// The OK path copies the widgets back into the row, but only fields whose value changed are
// rewritten.
TEST_F(DetailsDialogTest, OkWritesWhatWasChangedAndLeavesTheRest)
{
    TemplateDetailsDialog dialog(*site.context, row);
    dialog.show();
    dialog.edtWidth()->setValue(330);
    dialog.cbxEmpTransparent()->setChecked(false);
    dialog.cboPlacement()->setCurrentText(QStringLiteral("Stretch"));
    // The box was filled from a NULL as 0, so setting 0 is no change and the column stays NULL.
    dialog.measureBox(DetailsGroup::Signature, "Top")->setValue(0); // shown as 0, stored NULL: unchanged
    dialog.cmdOK()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(row.integer(tid::ILENGTH), 330);
    // A cleared box is written as "False", capitalised, while untouched boxes keep their original
    // text.
    EXPECT_EQ(row.text(tid::ATRANSPARENT), "False");
    EXPECT_EQ(row.text(tid::APLACEMENT), "Stretch");
    EXPECT_EQ(row.text(tid::LEMPIMGOFF), "true"); // untouched boxes keep the stored text
    EXPECT_TRUE(row.value(tid::ASIGTOP).isNull());
    EXPECT_EQ(row.text(tid::TRANCOLOUR), "clWindow");
    EXPECT_TRUE(row.value(tid::GBACKIMAGE).isNull());
    // A successful OK shows no message.
    EXPECT_TRUE(site.notifier.informed.isEmpty());
}

TEST_F(DetailsDialogTest, CancelLeavesTheRowAsItWas)
{
    TemplateDetailsDialog dialog(*site.context, row);
    dialog.show();
    dialog.edtName()->setText(QStringLiteral("Other"));
    dialog.edtHeight()->setValue(10);
    dialog.cmdCancel()->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Edits are made in the widgets, yet Cancel leaves no pending field in the row and keeps its
    // name.
    EXPECT_TRUE(row.pendingChange().fields.empty());
    EXPECT_EQ(row.idName(), "Main");
}

TEST_F(DetailsDialogTest, OkRefusesAnEmptyNameAndMissingOrUnreadablePictures)
{
    TemplateDetailsDialog dialog(*site.context, row);
    dialog.show();
    // Makes the dialog the active window so the messages shown have it as their parent window.
    QApplication::setActiveWindow(&dialog);

    dialog.edtName()->clear();
    dialog.cmdOK()->click();
    EXPECT_EQ(site.notifier.informed.back(), kNameRequired);
    EXPECT_TRUE(dialog.isVisible());

    dialog.edtName()->setText(QStringLiteral("Main"));
    // The path is padded with spaces. The check below shows OK trims them and writes the trimmed
    // path back into the box before reporting the file missing.
    dialog.edtBackFile()->setText(QStringLiteral("  ") + files.path() + QStringLiteral("/none.bmp  "));
    dialog.cmdOK()->click();
    EXPECT_EQ(site.notifier.informed.back(), kBackgroundMissing);
    EXPECT_EQ(dialog.edtBackFile()->text(), files.path() + QStringLiteral("/none.bmp"));

    // Clearing the background box moves the check on to the logo, so each refusal below is the
    // first problem found.
    dialog.edtBackFile()->clear();
    dialog.edtLogoFile()->setText(files.path() + QStringLiteral("/none.jpg"));
    dialog.cmdOK()->click();
    EXPECT_EQ(site.notifier.informed.back(), kLogoMissing);

    // The name ends in .jpg but the content is text, so the file exists but cannot be read as a
    // picture. The message names the file.
    QFile notPicture(files.path() + QStringLiteral("/letter.jpg"));
    ASSERT_TRUE(notPicture.open(QIODevice::WriteOnly));
    notPicture.write("Dear operator, this is a letter.");
    notPicture.close();
    dialog.edtLogoFile()->setText(notPicture.fileName());
    dialog.cmdOK()->click();
    EXPECT_TRUE(site.notifier.informed.back().contains(QStringLiteral("letter.jpg")));
    EXPECT_TRUE(site.notifier.informed.back().contains(QStringLiteral("not a bitmap, JPEG or PNG picture")));

    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // None of the refused attempts staged a change in the row.
    EXPECT_TRUE(row.pendingChange().fields.empty());
}

TEST_F(DetailsDialogTest, ALoadedLogoIsStoredAsTheFileAndSizesTheLogoFrame)
{
    const QString logo = pictureFile("logo.bmp", 120, 60, "BMP");
    const QString background = pictureFile("back.jpg", 321, 202, "JPG");
    TemplateDetailsDialog dialog(*site.context, row);
    // The chooser receives the box's current text, empty here, and its return fills the box.
    dialog.setFileChooser([&](const QString &current) {
        EXPECT_TRUE(current.isEmpty());
        return background;
    });
    dialog.show();
    dialog.browseButton(DetailsGroup::Background)->click();
    EXPECT_EQ(dialog.edtBackFile()->text(), background);
    dialog.edtLogoFile()->setText(logo);
    // With both edit questions answered no, the stored bytes must equal the file bytes exactly,
    // with no re-encoding.
    site.notifier.answer = false; // no to both edit questions
    dialog.cmdOK()->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // The background question comes before the logo question.
    EXPECT_EQ(site.notifier.asked, (QStringList{kEditBackgroundQuestion, kEditLogoQuestion}));
    EXPECT_EQ(row.bytes(tid::GLOGOIMAGE), bytesOf(logo));
    EXPECT_EQ(row.bytes(tid::GBACKIMAGE), bytesOf(background));
    // Without an edit, the logo frame takes the file's own size, 120 by 60.
    EXPECT_EQ(row.integer(tid::ILOGOWIDTH), 120);
    EXPECT_EQ(row.integer(tid::ILOGOHEIGHT), 60);

    // Saved, the pictures come back from the database unchanged.
    ASSERT_TRUE(TemplateStore(*site.context).save(row).ok());
    // Reading the row back after the save proves the bytes and size survive the round trip through
    // the database.
    const TemplateRow saved = TemplateStore(*site.context).templateRow(QStringLiteral("Main")).value();
    EXPECT_EQ(saved.bytes(tid::GLOGOIMAGE), bytesOf(logo));
    EXPECT_EQ(saved.integer(tid::ILOGOWIDTH), 120);
}

TEST_F(DetailsDialogTest, ThePhotoColourBoxSavesItsColourAndTheLogoColourStays)
{
    TemplateDetailsDialog dialog(*site.context, row);
    int asked = 0;
    // The chooser receives the box's colour as shown on screen, white for clWindow, and returns
    // pure red.
    dialog.setColourChooser([&](const QColor &current) {
        ++asked;
        EXPECT_EQ(current, QColor(Qt::white)); // clWindow on screen
        return std::optional<QColor>(QColor(255, 0, 0));
    });
    dialog.show();
    QTest::mouseClick(dialog.shpEmpColour(), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    dialog.cmdOK()->click();
    // The chosen colour is stored by name, so red becomes clRed. The logo's colour, never clicked,
    // keeps clWindow.
    EXPECT_EQ(row.text(tid::TRANCOLOUR), "clRed");
    EXPECT_EQ(row.text(tid::ALOGOTRANCOLOUR), "clWindow");
}

TEST_F(DetailsDialogTest, AColourBoxIsUsableOnlyWhileItsTransparentBoxIsTicked)
{
    TemplateDetailsDialog dialog(*site.context, row);
    int asked = 0;
    // An empty optional stands for a cancelled colour picker.
    dialog.setColourChooser([&](const QColor &) {
        ++asked;
        return std::optional<QColor>();
    });
    dialog.show();
    EXPECT_TRUE(dialog.shpEmpColour()->isEnabled());
    dialog.cbxEmpTransparent()->setChecked(false);
    // Unticking transparent disables the colour box, so the click below never reaches the chooser.
    EXPECT_FALSE(dialog.shpEmpColour()->isEnabled());
    QTest::mouseClick(dialog.shpEmpColour(), Qt::LeftButton);
    EXPECT_EQ(asked, 0);
    dialog.cbxEmpTransparent()->setChecked(true);
    QTest::mouseClick(dialog.shpEmpColour(), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    // Re-ticking enables the box, and the chooser is asked once. Its cancel leaves clWindow.
    EXPECT_EQ(dialog.shpEmpColour()->colour(), colours::clWindow); // cancelled: unchanged
}

TEST_F(DetailsDialogTest, AnUnreadableColourLeavesTheBoxAsItIs)
{
    // A name that maps to no colour is shown as clWhite. OK then writes clWhite back, although the
    // box was never touched.
    row.setText(tid::TRANCOLOUR, QStringLiteral("Sunset orange"));
    TemplateDetailsDialog dialog(*site.context, row);
    EXPECT_EQ(dialog.shpEmpColour()->colour(), colours::clWhite);
    dialog.cmdOK()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(row.text(tid::TRANCOLOUR), "clWhite");
}

TEST_F(DetailsDialogTest, ChangeSizeWritesThePixelsTheSizeDialogHandsBack)
{
    TemplateDetailsDialog dialog(*site.context, row);
    // Fixes the pixel-to-inch rate. The 321-pixel width becomes 321 / 96 = 3.34375 inches, and
    // typing 4 gives back 4 * 96 = 384 pixels.
    dialog.setPixelsPerInch(96);
    dialog.show();
    // The click below blocks in the size dialog's own event loop, so the script must answer it
    // from a timer. The card-size dialog hides its Left box.
    ModalScript script({[](QWidget *modal) {
        auto *size = qobject_cast<SizeDialog *>(modal);
        ASSERT_NE(size, nullptr);
        EXPECT_TRUE(size->edtLeft()->isHidden());
        EXPECT_EQ(size->edtWidth()->text(), "3.34375");
        size->edtWidth()->setText(QStringLiteral("4"));
        size->cmdOK()->click();
    }});
    dialog.sizeButton(DetailsGroup::Size)->click();
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(dialog.edtWidth()->value(), 384);
    // Only the width was changed, so the height keeps 202.
    EXPECT_EQ(dialog.edtHeight()->value(), 202);

    // The photo group's size dialog shows Left. Its typed Top of 1 inch is thrown away on Cancel.
    ModalScript cancelled({[](QWidget *modal) {
        auto *size = qobject_cast<SizeDialog *>(modal);
        ASSERT_NE(size, nullptr);
        EXPECT_FALSE(size->edtLeft()->isHidden());
        size->edtTop()->setText(QStringLiteral("1"));
        size->cmdCancel()->click();
    }});
    dialog.sizeButton(DetailsGroup::Photo)->click();
    EXPECT_EQ(dialog.measureBox(DetailsGroup::Photo, "Top")->value(), 0);

    dialog.cmdOK()->click();
    // The row gets the new width only when the details dialog's own OK is pressed.
    EXPECT_EQ(row.integer(tid::ILENGTH), 384);
}

// The image editor's answers: nothing for the background (cancelled), the
// left half for the logo.
std::optional<QImage> editLogoOnly(const QImage &picture, QList<QSize> &seen)
{
    // Every size the editor receives is recorded. In these tests a 321 by 202 picture is the
    // background, which is answered as cancelled. Any other picture is cut to its left half, so
    // 120 by 60 becomes 60 by 60.
    seen << picture.size();
    if (picture.size() == QSize(321, 202))
        return std::nullopt;
    return picture.copy(0, 0, picture.width() / 2, picture.height());
}

// The notifier's default answer is kept here, so both edit questions are answered yes and each
// picture goes through the editor.
TEST_F(DetailsDialogTest, YesToTheEditQuestionsStoresWhatTheEditorHandsBack)
{
    const QString logo = pictureFile("logo.bmp", 120, 60, "BMP");
    const QString background = pictureFile("back.jpg", 321, 202, "JPG");
    TemplateDetailsDialog dialog(*site.context, row);
    QList<QSize> seen;
    dialog.setPictureEditor([&](const QImage &picture) { return editLogoOnly(picture, seen); });
    dialog.show();
    dialog.edtBackFile()->setText(background);
    dialog.edtLogoFile()->setText(logo);
    dialog.cmdOK()->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(site.notifier.asked, (QStringList{kEditBackgroundQuestion, kEditLogoQuestion}));
    // The editor sees the pictures in the order the questions were asked.
    EXPECT_EQ(seen, (QList<QSize>{QSize(321, 202), QSize(120, 60)}));
    // A cancelled editor keeps the file as it was stored.
    EXPECT_EQ(row.bytes(tid::GBACKIMAGE), bytesOf(background));
    // The edited logo is stored as a bitmap and sizes the logo frame.
    const QImage storedLogo = QImage::fromData(row.bytes(tid::GLOGOIMAGE), "BMP");
    // Half of the 120 by 60 logo is 60 by 60, and the frame follows the edited picture.
    EXPECT_EQ(storedLogo.size(), QSize(60, 60));
    EXPECT_EQ(row.integer(tid::ILOGOWIDTH), 60);
    EXPECT_EQ(row.integer(tid::ILOGOHEIGHT), 60);
}

TEST_F(DetailsDialogTest, UnderMsSqlTheEditedLogoIsANewFileAndTheFrameKeepsTheLoadedSize)
{
    const QString logo = pictureFile("logo.png", 120, 60, "PNG");
    TemplateDetailsDialog dialog(*site.context, row);
    // This store keeps pictures as numbered files in a folder under the temporary one. The row
    // then holds a file name instead of bytes.
    const TemplatePictureStore store(BackendKind::MsSql, files.path() + QStringLiteral("/global/"));
    dialog.setPictureStore(store);
    QList<QSize> seen;
    dialog.setPictureEditor([&](const QImage &picture) { return editLogoOnly(picture, seen); });
    dialog.show();
    dialog.edtLogoFile()->setText(logo);
    dialog.cmdOK()->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(row.text(tid::GLOGOIMAGE), QStringLiteral("1.bmp"));
    // The loaded file is kept as 0.bmp and the edited one as 1.bmp, which the row names. The frame
    // keeps the 120 width of the loaded file, not the edited 60, unlike the bytes store above.
    EXPECT_EQ(QImage(store.pictureFolder() + QStringLiteral("0.bmp")).size(), QSize(120, 60));
    EXPECT_EQ(QImage(store.pictureFolder() + QStringLiteral("1.bmp")).size(), QSize(60, 60));
    EXPECT_EQ(row.integer(tid::ILOGOWIDTH), 120);
}

TEST_F(DetailsDialogTest, TheEditQuestionOpensTheImageEditor)
{
    const QString logo = pictureFile("logo.bmp", 120, 60, "BMP");
    TemplateDetailsDialog dialog(*site.context, row);
    dialog.show();
    dialog.edtLogoFile()->setText(logo);
    // Only a logo is set, so the script answers one modal, the real image editor. A 90-degree
    // rotation turns 120 by 60 into 60 by 120, which then sizes the frame.
    ModalScript script({[](QWidget *modal) {
        auto *editor = qobject_cast<ImageEditor *>(modal);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("Edit Image"));
        editor->edtAngle()->setValue(90);
        QTest::mouseClick(editor->cmdRotate(), Qt::LeftButton);
        QTest::mouseClick(editor->cmdSave(), Qt::LeftButton);
    }});
    dialog.cmdOK()->click();
    // finished() shows the editor was actually opened and answered.
    EXPECT_TRUE(script.finished());
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(row.integer(tid::ILOGOWIDTH), 60);
    EXPECT_EQ(row.integer(tid::ILOGOHEIGHT), 120);
}

TEST_F(DetailsDialogTest, EditTakesTheStoredBackgroundOrElseTheStoredLogo)
{
    QList<QSize> seen;
    {
        TemplateDetailsDialog dialog(*site.context, row);
        dialog.setPictureEditor([&](const QImage &picture) { return editLogoOnly(picture, seen); });
        dialog.show();
        QTest::mouseClick(dialog.cmdEdit(), Qt::LeftButton);
        EXPECT_EQ(site.notifier.informed.value(0), kNothingToEdit);
    }
    QImage stored(80, 40, QImage::Format_RGB32);
    stored.fill(Qt::magenta);
    // Gives the row a stored 80 by 40 logo and no background, so Edit falls back to the logo. The
    // editor halves it to 40 by 40, and the frame follows.
    row.setValue(tid::GLOGOIMAGE, bitmapBytes(stored));
    TemplateDetailsDialog dialog(*site.context, row);
    dialog.setPictureEditor([&](const QImage &picture) { return editLogoOnly(picture, seen); });
    dialog.show();
    QTest::mouseClick(dialog.cmdEdit(), Qt::LeftButton);
    EXPECT_EQ(seen, QList<QSize>{QSize(80, 40)});
    // No format is named, so Qt detects the stored format from the bytes.
    EXPECT_EQ(QImage::fromData(row.bytes(tid::GLOGOIMAGE)).size(), QSize(40, 40));
    EXPECT_EQ(row.integer(tid::ILOGOWIDTH), 40);
    EXPECT_EQ(row.integer(tid::ILOGOHEIGHT), 40);
}

// A logo frame the operator sized keeps its size through the editor: the
// logo is drawn fitted into it, and a crop to another shape must not grow
// the frame over the labels.
TEST_F(DetailsDialogTest, ATypedLogoFrameKeepsItsSizeWhateverTheEditorHandsBack)
{
    const QString logo = pictureFile("logo.bmp", 300, 150, "BMP");
    TemplateDetailsDialog dialog(*site.context, row);
    // The editor always returns a 130 by 130 crop, whatever it is given, so the stored picture's
    // shape differs from both the file and the typed frame.
    dialog.setPictureEditor([](const QImage &picture) { return std::optional<QImage>(picture.copy(0, 0, 130, 130)); });
    dialog.show();
    QSpinBox *width = dialog.measureBox(DetailsGroup::Logo, QStringLiteral("Width"));
    QSpinBox *height = dialog.measureBox(DetailsGroup::Logo, QStringLiteral("Height"));
    ASSERT_NE(width, nullptr);
    ASSERT_NE(height, nullptr);
    // Typed before OK, so the frame counts as sized by the operator.
    width->setValue(80);
    height->setValue(40);
    dialog.edtLogoFile()->setText(logo);
    dialog.cmdOK()->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(QImage::fromData(row.bytes(tid::GLOGOIMAGE), "BMP").size(), QSize(130, 130));
    EXPECT_EQ(row.integer(tid::ILOGOWIDTH), 80);
    EXPECT_EQ(row.integer(tid::ILOGOHEIGHT), 40);
}

// "Edit" pressed after choosing a file and before OK works on that file.
TEST_F(DetailsDialogTest, EditBeforeOkWorksOnTheChosenFile)
{
    // Two runs: the editor either crops to 150 by 150 or cancels, in which case the 300 by 150
    // file is stored as loaded.
    struct Case {
        bool edited;
        QSize stored;
    };
    for (const Case &c : {Case{true, QSize(150, 150)}, Case{false, QSize(300, 150)}}) {
        SCOPED_TRACE(c.edited);
        // The notifier is shared by both runs, so its messages are cleared and each run checks
        // only its own.
        site.notifier.informed.clear();
        // A fresh row per run keeps the first run's stored logo out of the second. The picture
        // file is rewritten under the same name.
        TemplateRow fresh = TemplateStore(*site.context).templateRow(QStringLiteral("Main")).value();
        const QString logo = pictureFile("chosen.bmp", 300, 150, "BMP");
        TemplateDetailsDialog dialog(*site.context, fresh);
        QList<QSize> seen;
        dialog.setPictureEditor([&](const QImage &picture) {
            seen << picture.size();
            return c.edited ? std::optional<QImage>(picture.copy(0, 0, 150, 150)) : std::nullopt;
        });
        dialog.show();
        dialog.edtLogoFile()->setText(logo);
        // Edit reads the file named in the box, not the row's stored logo, and stores the result
        // at once.
        QTest::mouseClick(dialog.cmdEdit(), Qt::LeftButton);
        EXPECT_TRUE(site.notifier.informed.isEmpty()) << site.notifier.informed.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(seen, QList<QSize>{QSize(300, 150)});
        EXPECT_EQ(QImage::fromData(fresh.bytes(tid::GLOGOIMAGE)).size(), c.stored);
        // OK does not load the file again over what Edit stored.
        EXPECT_TRUE(dialog.edtLogoFile()->text().isEmpty());
        // The edit question is declined on OK. The answer is set back to yes afterwards for the
        // next run.
        site.notifier.answer = false;
        dialog.cmdOK()->click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(QImage::fromData(fresh.bytes(tid::GLOGOIMAGE)).size(), c.stored);
        site.notifier.answer = true;
    }
}

} // namespace
