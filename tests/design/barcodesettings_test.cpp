// The barcode settings as the template row holds them, the field lists the
// editor offers, and the barcode settings dialog.

#include "design/barcodesettings.h"
#include "design/captiontable.h"
#include "design/fieldchoices.h"
#include "design/templatestore.h"
#include "design/templatetables.h"
#include "design/ui/barcodesettingsdialog.h"

#include "design/designtestsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <algorithm>

using namespace qorid;
using namespace qorid::test;

namespace {

TEST(BarcodeSettings, ReadsWithTheDefaultsOfTheDialog)
{
    // A type of "-1" means a QR code, with symbology 3 kept as the linear default. Empty,
    // non-numeric and out-of-range values such as "99" also fall back to 3, while "7" is taken as
    // it is.
    const struct {
        const char *type;
        bool qr;
        int symbology;
    } types[] = {{"-1", true, 3}, {"7", false, 7}, {"", false, 3}, {"Code39", false, 3}, {"99", false, 3}};
    for (const auto &c : types) {
        TemplateRow row;
        row.setText(tid::ABARTYPE, QString::fromLatin1(c.type));
        const BarcodeSettings settings = readBarcodeSettings(row);
        EXPECT_EQ(settings.qrCode, c.qr) << c.type;
        EXPECT_EQ(settings.symbology, c.symbology) << c.type;
        EXPECT_EQ(settings.displayText, 0);
        EXPECT_EQ(settings.textLocation, 5);
        EXPECT_FALSE(settings.font.has_value());
    }
    // The choice lists are in index order: 23 symbology names, four display-text names, and
    // location 5 is "BottomCenter", the default read above.
    EXPECT_EQ(linearSymbologyChoices().size(), 23);
    EXPECT_EQ(linearSymbologyChoices().front(), "Code_2_5_interleaved");
    EXPECT_EQ(linearSymbologyChoices().back(), "CodeEAN128C");
    EXPECT_EQ(barcodeDisplayTextChoices(), QStringList({"bcoNone", "bcoCode", "bcoTyp", "bcoBoth"}));
    EXPECT_EQ(barcodeTextLocationChoices().at(5), "BottomCenter");
}

TEST(BarcodeSettings, WriteEveryColumnAndReadBack)
{
    BarcodeSettings settings;
    settings.visible = true;
    settings.field = QStringLiteral("Employee Number");
    settings.symbology = 5;
    settings.displayText = 3;
    settings.textLocation = 1;
    settings.checkSum = true;
    settings.width = 1;
    settings.height = 40;
    settings.left = 12;
    settings.top = 150;
    CardFont font;
    font.family = QStringLiteral("Courier New");
    font.pointSize = 7;
    font.colour = colours::clRed;
    font.styles = FontStyle::Underline | FontStyle::Bold;
    settings.font = font;
    TemplateRow row;
    writeBarcodeSettings(row, settings);
    // Booleans are stored as "T" or "F", and the symbology and label settings as their index
    // numbers written as text.
    EXPECT_EQ(row.text(tid::LBARVIS), "T");
    EXPECT_EQ(row.text(tid::LBARCHECKSUM), "T");
    EXPECT_EQ(row.text(tid::ABARTYPE), "5");
    EXPECT_EQ(row.text(tid::ABARSHOWLABEL), "3");
    EXPECT_EQ(row.text(tid::ABARSHOWLABELLOC), "1");
    // The styles are written in upper case with bold before underline, whatever order the flags
    // were set in, and the colour is written by its name.
    EXPECT_EQ(row.text(tid::ABARFONTSTYLE), "FSBOLDFSUNDERLINE");
    EXPECT_EQ(row.text(tid::ABARFONTCOLOUR), "clRed");
    // Reading the row back gives settings equal to those written, the font included.
    EXPECT_EQ(readBarcodeSettings(row), settings);

    settings.qrCode = true;
    settings.visible = false;
    settings.font.reset(); // the button's default font is written
    writeBarcodeSettings(row, settings);
    // A QR code writes "-1" whatever symbology is set.
    EXPECT_EQ(row.text(tid::ABARTYPE), "-1");
    EXPECT_EQ(row.text(tid::LBARVIS), "F");
    // With no font, the button's default is written: MS Sans Serif, size 8, no styles.
    EXPECT_EQ(row.text(tid::ABARFONTTYPE), "MS Sans Serif");
    EXPECT_EQ(row.integer(tid::IBARFONTSIZE), 8);
    EXPECT_EQ(row.text(tid::ABARFONTSTYLE), "");
}

TEST(BarcodeSettings, AShownCodeMustStartOnTheCard)
{
    BarcodeSettings settings;
    settings.visible = true;
    // On a 321 by 202 card a shown code may start at left 0 to 320 and top 0 to 201. Only the
    // start point is checked, not the code's size.
    const QSize card(321, 202);
    const struct {
        int left, top;
        bool ok;
    } places[] = {{0, 0, true}, {320, 201, true}, {321, 10, false}, {10, 202, false}, {-1, 10, false}, {10, -5, false}};
    for (const auto &c : places) {
        settings.left = c.left;
        settings.top = c.top;
        EXPECT_EQ(checkBarcodePlace(settings, card).ok(), c.ok) << c.left << "," << c.top;
    }
    // A hidden code is not checked at all, so left 5000 passes.
    settings.visible = false;
    settings.left = 5000;
    EXPECT_TRUE(checkBarcodePlace(settings, card).ok());
}

class EditorFieldsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(site.ok()) << site.problem.toStdString(); }

    // Looks up the field number for a caption, and fails the test through value() if the caption
    // is missing.
    int fieldNumber(const QString &caption) { return CaptionTable::load(site.system()).value().findByCaption(caption).value().field; }

    SiteContext site;
};

TEST_F(EditorFieldsTest, TheChooserLeavesOutSwitchedOffFieldsAndAddsTheProgramsOwn)
{
    const IniFile fields = site.context->settings().globalFile(QStringLiteral("wIDFie.ini"));
    // Department is switched off by writing false under "Fields" in wIDFie.ini, keyed by its field
    // number.
    ASSERT_TRUE(fields.writeBool(QStringLiteral("Fields"), QString::number(fieldNumber(QStringLiteral("Department"))), false).ok());
    // A field whose caption is one of the program's own, in another case.
    ASSERT_TRUE(site.system()
                    .execute(SqlQuery(QStringLiteral("insert into label (AFIELD, CAPTION, TABLENAME, FIELDNAME) values (?, ?, ?, ?)"),
                                      {9001, QStringLiteral("card number"), QStringLiteral("master"), QStringLiteral("StaffNo")}))
                    .ok());

    const QStringList choices = dataLabelChoices(*site.context).value();
    EXPECT_FALSE(choices.contains(QStringLiteral("Department")));
    EXPECT_TRUE(choices.contains(QStringLiteral("Division")));
    EXPECT_TRUE(choices.contains(QStringLiteral("ID Expire Date")));
    EXPECT_TRUE(choices.contains(QStringLiteral("ID Issue No")));
    // The label "card number" differs from the program's own "Card Number" only in case, yet
    // exactly one entry appears, so entries are matched without regard to case.
    EXPECT_EQ(std::count_if(choices.begin(), choices.end(),
                            [](const QString &choice) { return choice.compare(QStringLiteral("Card Number"), Qt::CaseInsensitive) == 0; }),
              1);
    QStringList sorted = choices;
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // The list must already be sorted without regard to case.
    EXPECT_EQ(choices, sorted);

    // The barcode may encode any field.
    EXPECT_TRUE(cardHolderFieldCaptions(*site.context).value().contains(QStringLiteral("Department")));
}

TEST_F(EditorFieldsTest, TheDialogShowsAndWritesTheSettings)
{
    TemplateRow row = TemplateStore(*site.context).templateRow(QStringLiteral("Main")).value();
    // A caption that the caption table does not have, which the dialog must keep.
    row.setText(tid::ABARFIELD, QStringLiteral("Renamed Field"));
    row.setText(tid::ABARTYPE, QStringLiteral("-1"));
    row.setText(tid::ABARFONTTYPE, QStringLiteral("Courier New"));
    row.setInteger(tid::IBARFONTSIZE, 9);
    row.setText(tid::ABARFONTSTYLE, QStringLiteral("fsBold"));
    const QStringList fields = cardHolderFieldCaptions(*site.context).value();
    BarcodeSettingsDialog dialog(readBarcodeSettings(row), fields, QSize(321, 202), site.notifier);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Barcode Settings");
    EXPECT_TRUE(dialog.cbxQrCode()->isChecked());
    // While QR is checked the symbology box is disabled, since a QR code has no linear type.
    EXPECT_FALSE(dialog.cboType()->isEnabled());
    // A field the caption table no longer has is kept, not emptied.
    EXPECT_EQ(dialog.cboField()->currentText(), "Renamed Field");
    EXPECT_EQ(dialog.buttonFont().family, "Courier New");
    EXPECT_TRUE(dialog.buttonFont().styles.testFlag(FontStyle::Bold));

    // A font without bold after one with bold stores no "FSBOLD".
    CardFont plain = dialog.buttonFont();
    plain.styles = FontStyle::Italic;
    CardFont offered;
    // A fake chooser records the font it is offered and returns the italic font without opening a
    // font dialog.
    dialog.setFontChooser([&](const CardFont &preset) {
        offered = preset;
        return std::optional<CardFont>(plain);
    });
    dialog.cmdSetFont()->click();
    EXPECT_TRUE(offered.styles.testFlag(FontStyle::Bold)); // preset with the button's font
    dialog.cbxQrCode()->setChecked(false);
    dialog.cboType()->setCurrentIndex(7);
    dialog.cbxVisible()->setChecked(true);
    // Left 400 is past the last start column, 320, of the 321-wide card.
    dialog.measureBox(QStringLiteral("Left"))->setValue(400); // off the card
    dialog.cmdOK()->click();
    // OK is refused. The dialog stays open and the notifier gets the message.
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_FALSE(site.notifier.informed.isEmpty());
    EXPECT_TRUE(site.notifier.informed.back().contains("outside the card"));
    dialog.measureBox(QStringLiteral("Left"))->setValue(20);
    dialog.cmdOK()->click();
    // With left 20 inside the card, OK accepts the dialog.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    writeBarcodeSettings(row, dialog.settings());
    // Only the chosen italic is stored, and the bold read from the row is not kept.
    EXPECT_EQ(row.text(tid::ABARFONTSTYLE), "FSITALIC");
    // After QR is unchecked, the index picked in the box, 7, is written as the type.
    EXPECT_EQ(row.text(tid::ABARTYPE), "7");
    EXPECT_EQ(row.text(tid::LBARVIS), "T");
    EXPECT_EQ(row.integer(tid::IBARLEFT), 20);
}

} // namespace
