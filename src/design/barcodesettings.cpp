/*
 * Reads and writes a template row's barcode settings, and checks where a shown code lies. Numeric
 * choices are stored as text and read back through indexIn and withinList. A value that does not
 * parse, or that falls outside its choice list, takes that list's default instead of failing, and
 * the three choice lists set the range each index may take. writeBarcodeSettings stores every
 * field back, so a read followed by a write keeps the type, display text and location in range.
 */
#include "design/barcodesettings.h"

#include "design/templatedesign.h"
#include "design/templatetables.h"

namespace qorid {

namespace {

// Index 3 of linearSymbologyChoices(), "Code39"; it is also the symbology kept when the row asks
// for a QR code.
constexpr int kDefaultSymbology = 3;
// Index 5 of barcodeTextLocationChoices(), "BottomCenter".
constexpr int kDefaultTextLocation = 5;

// A decimal index read from a text column; `fallback` when it does not parse.
int indexIn(const TemplateRow &row, const QString &column, int fallback)
{
    bool isNumber = false;
    // The text is trimmed first, so " 12 " reads as 12; an empty or non-numeric text such as "x"
    // gives the fallback.
    const int value = row.text(column).trimmed().toInt(&isNumber);
    return isNumber ? value : fallback;
}

// An index that parses but lies outside the list also falls back: with the 23 symbologies, 30 or
// -2 both become the fallback.
int withinList(int index, const QStringList &list, int fallback) { return index >= 0 && index < list.size() ? index : fallback; }

} // namespace

const QStringList &linearSymbologyChoices()
{
    static const QStringList choices{QStringLiteral("Code_2_5_interleaved"),
                                     QStringLiteral("Code_2_5_industrial"),
                                     QStringLiteral("Code_2_5_matrix"),
                                     QStringLiteral("Code39"),
                                     QStringLiteral("Code39Extended"),
                                     QStringLiteral("Code128A"),
                                     QStringLiteral("Code128B"),
                                     QStringLiteral("Code128C"),
                                     QStringLiteral("Code93"),
                                     QStringLiteral("Code93Extended"),
                                     QStringLiteral("CodeMSI"),
                                     QStringLiteral("CodePostNet"),
                                     QStringLiteral("CodeCodabar"),
                                     QStringLiteral("CodeEAN8"),
                                     QStringLiteral("CodeEAN13"),
                                     QStringLiteral("CodeUPC_A"),
                                     QStringLiteral("CodeUPC_E0"),
                                     QStringLiteral("CodeUPC_E1"),
                                     QStringLiteral("CodeUPC_Supp2"),
                                     QStringLiteral("CodeUPC_Supp5"),
                                     QStringLiteral("CodeEAN128A"),
                                     QStringLiteral("CodeEAN128B"),
                                     QStringLiteral("CodeEAN128C")};
    return choices;
}

const QStringList &barcodeDisplayTextChoices()
{
    static const QStringList choices{QStringLiteral("bcoNone"), QStringLiteral("bcoCode"), QStringLiteral("bcoTyp"), QStringLiteral("bcoBoth")};
    return choices;
}

const QStringList &barcodeTextLocationChoices()
{
    static const QStringList choices{QStringLiteral("TopLeft"),    QStringLiteral("TopRight"),    QStringLiteral("TopCenter"),
                                     QStringLiteral("BottomLeft"), QStringLiteral("BottomRight"), QStringLiteral("BottomCenter")};
    return choices;
}

BarcodeSettings readBarcodeSettings(const TemplateRow &row)
{
    BarcodeSettings settings;
    settings.visible = row.flag(tid::LBARVIS);
    settings.field = row.text(tid::ABARFIELD);
    const int type = indexIn(row, tid::ABARTYPE, kDefaultSymbology);
    // -1 is the only marker for a QR code. It is tested before the range check, which would
    // otherwise turn it into the default symbology.
    settings.qrCode = type == -1;
    settings.symbology = settings.qrCode ? kDefaultSymbology : withinList(type, linearSymbologyChoices(), kDefaultSymbology);
    settings.displayText = withinList(indexIn(row, tid::ABARSHOWLABEL, 0), barcodeDisplayTextChoices(), 0);
    settings.textLocation = withinList(indexIn(row, tid::ABARSHOWLABELLOC, kDefaultTextLocation), barcodeTextLocationChoices(), kDefaultTextLocation);
    settings.checkSum = row.flag(tid::LBARCHECKSUM);
    settings.width = row.integer(tid::IBARWIDTH);
    settings.height = row.integer(tid::IBARHEIGHT);
    settings.left = row.integer(tid::IBARLEFT);
    settings.top = row.integer(tid::IBARTOP);
    const QString family = row.text(tid::ABARFONTTYPE);
    // When no family is named, font stays empty and the size, colour and style columns are not
    // read at all.
    if (!family.isEmpty()) {
        CardFont font;
        font.family = family;
        // CardFont's own point size is passed as the default for a column that holds no integer.
        font.pointSize = row.integer(tid::IBARFONTSIZE, font.pointSize);
        if (const auto colour = row.colour(tid::ABARFONTCOLOUR))
            font.colour = *colour;
        font.styles = readFontStyles(row.text(tid::ABARFONTSTYLE));
        settings.font = font;
    }
    return settings;
}

void writeBarcodeSettings(TemplateRow &row, const BarcodeSettings &settings)
{
    row.setText(tid::LBARVIS, barcodeFlagText(settings.visible));
    row.setText(tid::ABARFIELD, settings.field);
    // Mirrors readBarcodeSettings: a QR code is written as -1, and its symbology is not stored.
    row.setText(tid::ABARTYPE, QString::number(settings.qrCode ? -1 : settings.symbology));
    row.setText(tid::ABARSHOWLABEL, QString::number(settings.displayText));
    row.setText(tid::ABARSHOWLABELLOC, QString::number(settings.textLocation));
    row.setText(tid::LBARCHECKSUM, barcodeFlagText(settings.checkSum));
    row.setInteger(tid::IBARWIDTH, settings.width);
    row.setInteger(tid::IBARHEIGHT, settings.height);
    row.setInteger(tid::IBARLEFT, settings.left);
    row.setInteger(tid::IBARTOP, settings.top);
    // A missing font is written as a default CardFont, so every font column is overwritten on each
    // write.
    const CardFont font = settings.font.value_or(CardFont{});
    row.setText(tid::ABARFONTTYPE, font.family);
    row.setInteger(tid::IBARFONTSIZE, font.pointSize);
    row.setText(tid::ABARFONTCOLOUR, font.colour.text());
    row.setText(tid::ABARFONTSTYLE, editorFontStyleText(font.styles));
}

Status checkBarcodePlace(const BarcodeSettings &settings, QSize card)
{
    // A hidden code is never checked, wherever it is placed.
    if (!settings.visible)
        return Status::success();
    // Only the top-left corner is checked, and the code's size is ignored: on a 1012 by 638 card,
    // Left may run from 0 to 1011 and Top from 0 to 637.
    if (settings.left < 0 || settings.top < 0 || settings.left >= card.width() || settings.top >= card.height())
        return makeError(QStringLiteral("The barcode would lie outside the card: its Left must be from 0 to %1 and its Top from 0 to %2.")
                             .arg(card.width() - 1)
                             .arg(card.height() - 1));
    return Status::success();
}

} // namespace qorid
