/*
 * Stores a card's linear barcode and QR code in the "Barcode" and "QRCode" sections of a
 * card-holder's file, and reads them back and encodes them again. Writing puts in only the codes
 * the card has. Reading takes up a section only when its "Value" key exists. Each code read is
 * passed to its encoder, and a code that fails to encode is dropped and named in the caller's
 * problem list.
 */
#include "design/cardfoldercodes.h"

#include "design/barcodes.h"
#include "design/templateencoding.h"

namespace qorid {

namespace {

const QString kBarcode = QStringLiteral("Barcode");
const QString kQrCode = QStringLiteral("QRCode");

// Every setting goes out as a plain key: the enumerations as their numbers, the colour as its text
// form and the styles through folderFontStyleText, so that readBarcode can parse each key back.
void writeBarcode(IniDocument &ini, const LinearBarcodeMark &mark)
{
    const LinearBarcodeSettings &s = mark.settings;
    ini.writeString(kBarcode, QStringLiteral("Value"), mark.value);
    ini.writeInteger(kBarcode, QStringLiteral("Symbology"), s.symbology);
    ini.writeInteger(kBarcode, QStringLiteral("ModuleWidth"), s.moduleWidth);
    ini.writeInteger(kBarcode, QStringLiteral("left"), s.position.x());
    ini.writeInteger(kBarcode, QStringLiteral("top"), s.position.y());
    ini.writeInteger(kBarcode, QStringLiteral("height"), s.height);
    ini.writeInteger(kBarcode, QStringLiteral("TextMode"), int(s.textMode));
    ini.writeInteger(kBarcode, QStringLiteral("TextPosition"), int(s.textPosition));
    ini.writeBool(kBarcode, QStringLiteral("CheckDigit"), s.checkDigit);
    ini.writeString(kBarcode, QStringLiteral("FontName"), s.font.family);
    ini.writeInteger(kBarcode, QStringLiteral("FontSize"), s.font.pointSize);
    ini.writeString(kBarcode, QStringLiteral("FontColor"), s.font.colour.text());
    ini.writeString(kBarcode, QStringLiteral("FontStyle"), folderFontStyleText(s.font.styles));
}

// Only the value and the box are kept; readQrCode builds the symbol again from the value.
void writeQrCode(IniDocument &ini, const QrMark &mark)
{
    ini.writeString(kQrCode, QStringLiteral("Value"), mark.value);
    ini.writeInteger(kQrCode, QStringLiteral("left"), mark.box.left());
    ini.writeInteger(kQrCode, QStringLiteral("top"), mark.box.top());
    ini.writeInteger(kQrCode, QStringLiteral("width"), mark.box.width());
    ini.writeInteger(kQrCode, QStringLiteral("height"), mark.box.height());
}

// Enumerations are read back only when the number names one of their values.
template <typename Enum>
Enum enumFrom(int value, Enum last, Enum fallback)
{
    // Example: a stored TextPosition of 7, or any negative number, is past BottomCentre's 5 or
    // below 0 and gives the fallback.
    return value >= 0 && value <= int(last) ? Enum(value) : fallback;
}

std::optional<LinearBarcodeMark> readBarcode(const IniFile &ini, QStringList &problems)
{
    LinearBarcodeMark mark;
    LinearBarcodeSettings &s = mark.settings;
    mark.value = ini.readString(kBarcode, QStringLiteral("Value"));
    s.symbology = ini.readInteger(kBarcode, QStringLiteral("Symbology"), s.symbology);
    // Any width other than 2 reads as 1; for example, a stored 3 or 0 becomes 1.
    s.moduleWidth = ini.readInteger(kBarcode, QStringLiteral("ModuleWidth"), s.moduleWidth) == 2 ? 2 : 1;
    s.position = QPoint(ini.readInteger(kBarcode, QStringLiteral("left"), 0), ini.readInteger(kBarcode, QStringLiteral("top"), 0));
    s.height = ini.readInteger(kBarcode, QStringLiteral("height"), 0);
    // An out-of-range TextMode falls back to None, the same value a missing key reads as.
    s.textMode = enumFrom(ini.readInteger(kBarcode, QStringLiteral("TextMode"), 0), BarcodeTextMode::Both, BarcodeTextMode::None);
    s.textPosition =
        enumFrom(ini.readInteger(kBarcode, QStringLiteral("TextPosition"), 5), BarcodeTextPosition::BottomCentre, BarcodeTextPosition::BottomCentre);
    s.checkDigit = ini.readBool(kBarcode, QStringLiteral("CheckDigit"), false);
    const QString family = ini.readString(kBarcode, QStringLiteral("FontName"));
    // An empty or missing FontName keeps the settings' default family rather than naming no font.
    if (!family.isEmpty())
        s.font.family = family;
    s.font.pointSize = ini.readInteger(kBarcode, QStringLiteral("FontSize"), s.font.pointSize);
    // A FontColor that TemplateColour::fromText cannot parse leaves the default colour in place.
    if (const auto colour = TemplateColour::fromText(ini.readString(kBarcode, QStringLiteral("FontColor"))))
        s.font.colour = *colour;
    s.font.styles = readFontStyles(ini.readString(kBarcode, QStringLiteral("FontStyle")));
    // The symbol is built from the stored symbology, value and check-digit setting. If encoding
    // fails, the whole barcode is dropped, so the card never carries a mark without a drawable
    // symbol.
    auto symbol = encodeLinearBarcode(s.symbology, mark.value, s.checkDigit);
    if (!symbol) {
        problems << QStringLiteral("The barcode %1 cannot be drawn: %2").arg(mark.value, symbol.error());
        return std::nullopt;
    }
    mark.symbol = std::move(symbol).value();
    return mark;
}

std::optional<QrMark> readQrCode(const IniFile &ini, QStringList &problems)
{
    QrMark mark;
    mark.value = ini.readString(kQrCode, QStringLiteral("Value"));
    mark.box = QRect(ini.readInteger(kQrCode, QStringLiteral("left"), 0), ini.readInteger(kQrCode, QStringLiteral("top"), 0),
                     ini.readInteger(kQrCode, QStringLiteral("width"), 0), ini.readInteger(kQrCode, QStringLiteral("height"), 0));
    auto symbol = encodeQrCode(mark.value);
    if (!symbol) {
        problems << QStringLiteral("The QR code %1 cannot be drawn: %2").arg(mark.value, symbol.error());
        return std::nullopt;
    }
    mark.symbol = std::move(symbol).value();
    return mark;
}

} // namespace

void writeFolderCodes(IniDocument &holderFile, const BackgroundCodes &codes)
{
    if (codes.barcode)
        writeBarcode(holderFile, *codes.barcode);
    if (codes.qr)
        writeQrCode(holderFile, *codes.qr);
}

// Each section counts only when its "Value" key exists. A section with other keys but no value
// yields no code, and the matching optional stays empty.
BackgroundCodes readFolderCodes(const IniFile &holderFile, QStringList &problems)
{
    BackgroundCodes codes;
    if (holderFile.valueExists(kBarcode, QStringLiteral("Value")))
        codes.barcode = readBarcode(holderFile, problems);
    if (holderFile.valueExists(kQrCode, QStringLiteral("Value")))
        codes.qr = readQrCode(holderFile, problems);
    return codes;
}

} // namespace qorid
