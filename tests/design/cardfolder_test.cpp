// The portable card folder: a composed card written and read back, and a
// folder written by hand with keys and files missing.

#include "design/cardfolder.h"
#include "design/templatepictures.h"
#include "platform/inifile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qorid;

namespace {

// Builds a solid RGB32 picture of the given size, so that a picture read back from the folder can
// be checked by its size and by the exact colour of any one pixel.
QImage filled(int width, int height, Qt::GlobalColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Every frame gets its own size and fill colour, so pictures cannot be swapped unnoticed in the
// round trip. Of the three texts only lblMagInfo has both of its flags false, and it is the one
// the read-back test expects to be dropped.
CardModel sampleCard()
{
    CardModel card;
    card.size = QSize(321, 202);
    // Frame fields go in this order: geometry, visible, transparent, see-through colour, picture.
    // The background is visible but not transparent.
    card.background = {QRect(0, 0, 321, 202), true, false, colours::clWhite, filled(321, 202, Qt::yellow)};
    card.backgroundPlacement = Placement::Stretch;
    card.photo = {QRect(222, 0, 96, 125), true, true, colours::clWindow, filled(96, 125, Qt::gray)};
    // The logo's see-through colour is a plain number rather than a named colour, so the round
    // trip is also checked for a colour that has no name.
    card.logo = {QRect(0, 0, 85, 82), true, true, TemplateColour(0x00563412), filled(85, 82, Qt::blue)};
    card.signature = {QRect(10, 150, 100, 40), true, true, colours::clWhite, filled(100, 40, Qt::black)};
    CardFont bold{QStringLiteral("MS Sans Serif"), 8, colours::clWindowText, FontStyle::Bold};
    card.texts.push_back({QStringLiteral("Label4"), QStringLiteral("Post Name"), QPoint(7, 103), bold, true, true});
    card.texts.push_back({QStringLiteral("lblMagInfo"), QStringLiteral("hidden"), QPoint(56, 136), CardFont{}, false, false});
    CardFont italic{QStringLiteral("Tahoma"), 12, colours::clRed, FontStyle::Italic | FontStyle::Underline};
    card.texts.push_back({QStringLiteral("LblData3"), QStringLiteral("Manager"), QPoint(100, 103), italic, true, true});
    return card;
}

// The staff number names the holder's file, here 000123.ini, and its leading zeros must survive.
// The surname's apostrophe and the stripe data are compared unchanged after reading.
const CardFolderHolder kHolder{QStringLiteral("000123"), QStringLiteral("Ann"), QStringLiteral("O'Neill"), QStringLiteral("%B000123^O'NEILL/ANN?"),
                               true};

TEST(CardFolder, AComposedCardComesBackAsItWasWritten)
{
    QTemporaryDir dir;
    const CardModel card = sampleCard();
    ASSERT_TRUE(writeCardToFolder(dir.path(), card, kHolder).ok());

    // The result carries the rebuilt card, the holder's values and a list of problems met while
    // reading. An empty list means nothing fell back to a default.
    const auto read = readCardFromFolder(dir.path(), kHolder.staffNumber);
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    EXPECT_TRUE(read->problems.isEmpty()) << read->problems.join('\n').toStdString();
    const CardModel &back = read->card;
    EXPECT_EQ(back.size, card.size);
    EXPECT_EQ(back.backgroundPlacement, Placement::Stretch);
    EXPECT_EQ(back.photo.geometry, card.photo.geometry);
    EXPECT_TRUE(back.photo.visible);
    EXPECT_TRUE(back.photo.transparent);
    EXPECT_EQ(back.photo.transparentColour, colours::clWindow);
    EXPECT_EQ(back.logo.geometry, card.logo.geometry);
    EXPECT_EQ(back.logo.transparentColour, TemplateColour(0x00563412));
    EXPECT_EQ(back.signature.geometry, card.signature.geometry);
    EXPECT_TRUE(back.signature.visible);
    EXPECT_EQ(back.photo.picture.size(), QSize(96, 125));
    EXPECT_EQ(back.photo.picture.pixelColor(5, 5), QColor(Qt::gray));
    EXPECT_EQ(back.logo.picture.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(back.signature.picture.size(), QSize(100, 40));
    EXPECT_EQ(back.background.picture.size(), QSize(321, 202));

    // Only the shown texts, numbered in component order.
    ASSERT_EQ(back.texts.size(), 2u);
    // Read-back texts are named lbldrw followed by their number among the written texts. Label4
    // becomes lbldrwLabel0 and LblData3 becomes lbldrwLabel1, because the hidden lblMagInfo
    // between them is not written.
    EXPECT_EQ(back.texts[0].name, "lbldrwLabel0");
    EXPECT_EQ(back.texts[0].text, "Post Name");
    EXPECT_EQ(back.texts[0].position, QPoint(7, 103));
    EXPECT_EQ(back.texts[0].font.styles, FontStyle::Bold);
    EXPECT_EQ(back.texts[1].name, "lbldrwLabel1");
    EXPECT_EQ(back.texts[1].font.family, "Tahoma");
    EXPECT_EQ(back.texts[1].font.pointSize, 12);
    EXPECT_EQ(back.texts[1].font.colour, colours::clRed);
    EXPECT_EQ(back.texts[1].font.styles, FontStyle::Italic | FontStyle::Underline);

    EXPECT_EQ(read->holder.forename, "Ann");
    EXPECT_EQ(read->holder.surname, "O'Neill");
    EXPECT_EQ(read->holder.magStripeData, kHolder.magStripeData);
    EXPECT_TRUE(read->holder.magStripePrint);

    // The files as other programs read them.
    const IniFile holderFile(dir.path() + "/000123.ini");
    // In the holder file the sections drop the lbldrw prefix. Font styles are the style names run
    // together with no separator, and colours are written by name where one exists, as
    // clWindowText here.
    EXPECT_EQ(holderFile.readString("Label1", "FontStyle"), "fsItalicfsUnderline");
    EXPECT_EQ(holderFile.readString("Label0", "FontColor"), "clWindowText");
    // The layout shared by all holders lives in wImages.ini. The Stretch placement is expected
    // there as type 4 and a transparent logo as 1.
    EXPECT_EQ(IniFile(dir.path() + "/wImages.ini").readString("Background", "type"), "4");
    EXPECT_EQ(IniFile(dir.path() + "/wImages.ini").readString("logo", "Transparent"), "1");
}

TEST(CardFolder, TheFolderPicturesComeFromTheFirstCardAndHiddenFramesAreAbsent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeCardToFolder(dir.path(), sampleCard(), kHolder).ok());
    // The second card differs in its logo colour, hides the photo and signature, and keeps only
    // the first text, so each difference can be seen after the second write.
    CardModel second = sampleCard();
    second.logo.picture = filled(85, 82, Qt::red);
    second.photo.visible = false;
    second.signature.visible = false;
    second.texts.resize(1);
    const CardFolderHolder other{QStringLiteral("000124"), QStringLiteral("Bo"), QStringLiteral("Li"), QString(), false};
    ASSERT_TRUE(writeCardToFolder(dir.path(), second, other).ok());

    const auto read = readCardFromFolder(dir.path(), other.staffNumber);
    ASSERT_TRUE(read.ok());
    // The second export's red logo did not replace the blue one already in the folder, so the
    // shared pictures are those of the first export.
    EXPECT_EQ(read->card.logo.picture.pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_FALSE(read->card.photo.visible);
    EXPECT_FALSE(read->card.signature.visible);
    // A hidden photo leaves no empImg key in the holder's images section, and reading without that
    // key gives a hidden frame.
    EXPECT_FALSE(IniFile(dir.path() + "/000124.ini").valueExists("images", "empImg"));
    EXPECT_EQ(read->card.texts.size(), 1u);

    // Writing a card again replaces its file: no label of the earlier export stays.
    ASSERT_TRUE(writeCardToFolder(dir.path(), second, kHolder).ok());
    // The first holder, written again with the one-text card, now reads back one text: the earlier
    // file with two labels was replaced, not merged.
    EXPECT_EQ(readCardFromFolder(dir.path(), kHolder.staffNumber)->card.texts.size(), 1u);

    // Each written holder gives one entry; here 000123 comes first and the second entry carries
    // the second holder's forename.
    const auto cards = listFolderCards(dir.path());
    ASSERT_TRUE(cards.ok());
    ASSERT_EQ(cards->size(), 2u);
    EXPECT_EQ(cards->at(0).staffNumber, "000123");
    EXPECT_EQ(cards->at(1).forename, "Bo");
}

TEST(CardFolder, MissingKeysAndFilesGiveTheDefaults)
{
    QTemporaryDir dir;
    {
        // The layout file is named in capitals and its keys are in mixed case (WIDTH, Type,
        // empimg), so the reader must find both regardless of letter case.
        QFile layout(dir.path() + "/WIMAGES.INI");
        ASSERT_TRUE(layout.open(QIODevice::WriteOnly));
        // Only the width is given, so the height reads as 0. The photo has only left=5, giving
        // QRect(5, 0, 0, 0), and its tcolour is not a colour, leaving clWhite. Type=3 is expected
        // to read as Placement::Normal.
        layout.write("[form]\nWIDTH=300\n[Emp]\nleft=5\ntcolour=notacolour\n[Background]\nType=3\n");
        QFile holder(dir.path() + "/77.ini");
        ASSERT_TRUE(holder.open(QIODevice::WriteOnly));
        // empimg=1 shows the photo, but 77.bmp holds text and so reads as a null picture. Label0
        // has no font size and a colour that is not one, giving 8 points and clWindowText.
        // MyLabel, with only left=12, becomes lbldrwMyLabel at (12, 0).
        holder.write("[images]\nempimg=1\n[Label0]\nText=Hello\nFontColor=bright\n[MyLabel]\nleft=12\n");
        QFile junk(dir.path() + "/77.bmp");
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("this is not a picture");
    }
    const auto read = readCardFromFolder(dir.path(), QStringLiteral("77"));
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    const CardModel &card = read->card;
    EXPECT_EQ(card.size, QSize(300, 0));
    EXPECT_EQ(card.photo.geometry, QRect(5, 0, 0, 0));
    EXPECT_TRUE(card.photo.visible);
    EXPECT_FALSE(card.photo.transparent);
    EXPECT_EQ(card.photo.transparentColour, colours::clWhite);
    EXPECT_TRUE(card.photo.picture.isNull());
    EXPECT_FALSE(card.logo.visible);
    EXPECT_EQ(card.logo.transparentColour, colours::clWhite);
    EXPECT_FALSE(card.signature.visible);
    EXPECT_EQ(card.backgroundPlacement, Placement::Normal);
    ASSERT_EQ(card.texts.size(), 2u);
    EXPECT_EQ(card.texts[0].font.pointSize, 8);
    EXPECT_EQ(card.texts[0].font.colour, colours::clWindowText);
    EXPECT_EQ(card.texts[1].name, "lbldrwMyLabel");
    EXPECT_EQ(card.texts[1].position, QPoint(12, 0));
    // Three problems are expected, one for each bad input above: the tcolour value, the picture
    // file and the FontColor value.
    EXPECT_EQ(read->problems.size(), 3) << read->problems.join('\n').toStdString();

    // A card-holder without a file of its own: nothing shown, no texts.
    const auto unknown = readCardFromFolder(dir.path(), QStringLiteral("99"));
    // A staff number with no file of its own still reads successfully, from the shared layout
    // alone.
    ASSERT_TRUE(unknown.ok());
    EXPECT_TRUE(unknown->card.texts.empty());
    EXPECT_FALSE(unknown->card.photo.visible);
}

TEST(CardFolder, StaffNumbersThatNameOtherPlacesAreRefused)
{
    QTemporaryDir dir;
    CardFolderHolder holder = kHolder;
    // Each name would leave the folder, split into a path, or name nothing. Both writing and
    // reading must refuse it.
    for (const char *staffNumber : {"../outside", "a/b", "..", "", "x\\y"}) {
        holder.staffNumber = QString::fromLatin1(staffNumber);
        // The write goes to a cards subfolder, so accepting ../outside would create outside.ini in
        // the temporary folder, which the check after the loop rules out.
        EXPECT_FALSE(writeCardToFolder(dir.path() + "/cards", sampleCard(), holder).ok()) << staffNumber;
        EXPECT_FALSE(readCardFromFolder(dir.path(), holder.staffNumber).ok()) << staffNumber;
    }
    EXPECT_FALSE(QFile::exists(dir.path() + "/outside.ini"));
    // A folder that does not exist is an error, unlike a missing holder file inside an existing
    // folder.
    EXPECT_FALSE(readCardFromFolder(dir.path() + "/missing", QStringLiteral("1")).ok());
}

TEST(TemplatePictures, BitmapJpegAndPngLoadAndOtherFilesAreRefused)
{
    QTemporaryDir dir;
    const QImage picture = filled(120, 60, Qt::green);
    for (const char *format : {"BMP", "JPG", "PNG"}) {
        // The content decides, not the file name.
        const QString path = dir.path() + "/picture-" + QString::fromLatin1(format) + ".dat";
        ASSERT_TRUE(picture.save(path, format));
        const auto loaded = loadPictureFile(path);
        ASSERT_TRUE(loaded.ok()) << format;
        EXPECT_EQ(loaded->size(), QSize(120, 60));
    }
    QFile text(dir.path() + "/notes.bmp");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain text, not a picture");
    text.close();
    // A .bmp name on a text file must still be refused. The error names the file and the accepted
    // formats.
    const auto refused = loadPictureFile(text.fileName());
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().contains("notes.bmp"));
    EXPECT_TRUE(refused.error().contains("not a bitmap, JPEG or PNG picture"));
}

TEST(TemplatePictures, ColumnsHoldTheFileBytesOrNumberedFilesUnderTheMsSqlDriver)
{
    QTemporaryDir dir;
    const QImage picture = filled(40, 30, Qt::red);
    const QString file = dir.path() + "/back.png";
    ASSERT_TRUE(picture.save(file, "PNG"));

    // Under the standard backend a picture column holds the picture's bytes.
    const TemplatePictureStore local(BackendKind::Standard, dir.path() + "/");
    // storeHeld returns the column value, here the bytes of a bitmap, which begin with BM.
    const QByteArray bitmap = local.storeHeld(picture).value().toByteArray();
    EXPECT_TRUE(bitmap.startsWith("BM"));
    EXPECT_EQ(local.read(bitmap, QStringLiteral("The logo")).value().size(), QSize(40, 30));
    // An empty column reads as a null picture, not as an error. Bytes that are no picture give an
    // error headed by the given description.
    EXPECT_TRUE(local.read(QVariant(), QStringLiteral("The logo")).value().isNull());
    EXPECT_EQ(local.read(QByteArray("no picture"), QStringLiteral("The logo")).error(), "The logo is not a picture");

    // Every store writes the next free number; the column names the file.
    const TemplatePictureStore msSql(BackendKind::MsSql, dir.path() + "/");
    EXPECT_EQ(msSql.storeLoadedFile(file, picture).value().toString(), "0.bmp");
    EXPECT_EQ(msSql.storeHeld(picture).value().toString(), "1.bmp");
    EXPECT_TRUE(QFile::exists(dir.path() + "/qorid/0.bmp"));
    EXPECT_TRUE(QFile::exists(dir.path() + "/qorid/1.bmp"));
    EXPECT_EQ(msSql.read(QStringLiteral("1.bmp"), QStringLiteral("The logo")).value().pixelColor(0, 0), QColor(Qt::red));
    // A numbered file that is not there reads as a null picture, like an empty column.
    EXPECT_TRUE(msSql.read(QStringLiteral("7.bmp"), QStringLiteral("The logo")).value().isNull());
    QFile::remove(dir.path() + "/qorid/0.bmp");
    // After 0.bmp is removed, the next store takes 0 again, so the number chosen is the lowest one
    // free, not one past the highest.
    EXPECT_EQ(msSql.storeHeld(picture).value().toString(), "0.bmp");
}

TEST(TemplatePictures, LoadedFilesAreStoredAsBitmapOrJpegBytes)
{
    // The other programs that read the template table take bitmaps and JPEG
    // pictures only: a PNG file is stored as a bitmap, the others as they are.
    QTemporaryDir dir;
    // The blue corner pixel shows whether a converted bitmap keeps every pixel where it was.
    QImage picture = filled(40, 30, Qt::red);
    picture.setPixelColor(0, 0, Qt::blue);
    const TemplatePictureStore local(BackendKind::Standard, dir.path() + "/");
    const struct {
        const char *format;
        const char *storedFormat;
        bool unchanged;
    } cases[] = {{"PNG", "BMP", false}, {"JPEG", "JPEG", true}, {"BMP", "BMP", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        const QString file = dir.path() + "/picture." + QString::fromLatin1(c.format).toLower();
        ASSERT_TRUE(picture.save(file, c.format));
        QFile source(file);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();

        // The store is given both the file and the decoded picture. For JPEG and BMP the stored
        // bytes must equal the file's bytes.
        const auto stored = local.storeLoadedFile(file, picture);
        ASSERT_TRUE(stored.ok()) << stored.error().toStdString();
        const QByteArray storedBytes = stored->toByteArray();
        if (c.unchanged) {
            EXPECT_EQ(storedBytes, bytes);
        }
        QBuffer buffer;
        buffer.setData(storedBytes);
        // QImageReader names the format from the stored bytes themselves, which confirms that the
        // PNG was turned into a bitmap.
        QImageReader reader(&buffer);
        EXPECT_EQ(reader.format().toUpper(), QByteArray(c.storedFormat));
        const QImage back = reader.read();
        EXPECT_EQ(back.size(), QSize(40, 30));
        // Pixel colours are checked only for bitmaps, since JPEG compression can shift colours.
        if (QByteArray(c.storedFormat) == "BMP") {
            EXPECT_EQ(back.pixelColor(0, 0), QColor(Qt::blue));
            EXPECT_EQ(back.pixelColor(39, 29), QColor(Qt::red));
        }
    }
}

TEST(TemplatePictures, UnderTheMsSqlDriverANameLeavingThePictureFolderIsRefused)
{
    QTemporaryDir dir;
    // One picture sits inside the qorid folder and one beside it, at different sizes, so that a
    // read shows which file it opened.
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/qorid/logos"));
    ASSERT_TRUE(filled(10, 10, Qt::red).save(dir.path() + "/outside.bmp", "BMP"));
    ASSERT_TRUE(filled(12, 12, Qt::green).save(dir.path() + "/qorid/logos/inside.bmp", "BMP"));
    const TemplatePictureStore msSql(BackendKind::MsSql, dir.path() + "/");

    const QString what = QStringLiteral("The logo of the template Main");
    // Both separators are accepted, and a .. that stays inside the folder is allowed. Each of
    // these names must reach the 12 x 12 picture.
    for (const char *name : {"logos/inside.bmp", "logos\\inside.bmp", "logos/../logos/inside.bmp"})
        EXPECT_EQ(msSql.read(QString::fromLatin1(name), what).value().size(), QSize(12, 12)) << name;
    // Each of these names resolves to outside.bmp, one level above the qorid folder, and must be
    // refused with an error naming the file.
    for (const char *name : {"../outside.bmp", "..\\outside.bmp", "logos/../../outside.bmp"}) {
        const auto refused = msSql.read(QString::fromLatin1(name), what);
        ASSERT_FALSE(refused.ok()) << name;
        EXPECT_TRUE(refused.error().startsWith(what + QStringLiteral(" names the file "))) << refused.error().toStdString();
    }
}

} // namespace
