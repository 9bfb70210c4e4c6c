#include "design/barcodes.h"

#include <zint.h>

#include <algorithm>
#include <memory>

namespace qorid {

namespace {

// zint's symbol, deleted with zint's own function.
struct ZintSymbolDeleter {
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};
using ZintSymbol = std::unique_ptr<zint_symbol, ZintSymbolDeleter>;

// How a value is prepared for zint before encoding.
enum class ValueForm {
    AsIs,
    Codabar,      // start and stop characters A and B added unless present
    Ean8,         // up to 7 digits padded, 8 digits carry their check digit
    Ean13,        // up to 12 digits padded, 13 digits carry their check digit
    UpcA,         // up to 11 digits padded, 12 digits carry their check digit
    UpcE0,        // number system 0
    UpcE1,        // number system 1
    Supplement2,  // the two-digit add-on on its own
    Supplement5,  // the five-digit add-on on its own
    Gs1OrCode128, // GS1 data in brackets as GS1-128, anything else as Code 128
};

struct SymbologyEntry {
    int index;
    const char *name;
    int zint;
    const char *zintName;
    CheckDigitRule checkDigit;
    ValueForm form;
};

// One entry per index of the card designer's list. Where zint has no exact
// counterpart the nearest symbology is used (see the notes of each entry).
constexpr SymbologyEntry kSymbologies[] = {
    {0, "Code 2 of 5 Interleaved", BARCODE_C25INTER, "BARCODE_C25INTER", CheckDigitRule::Optional, ValueForm::AsIs},
    {1, "Code 2 of 5 Industrial", BARCODE_C25IND, "BARCODE_C25IND", CheckDigitRule::Optional, ValueForm::AsIs},
    {2, "Code 2 of 5 Matrix", BARCODE_C25STANDARD, "BARCODE_C25STANDARD", CheckDigitRule::Optional, ValueForm::AsIs},
    {3, "Code 39", BARCODE_CODE39, "BARCODE_CODE39", CheckDigitRule::Optional, ValueForm::AsIs},
    {4, "Code 39 Extended", BARCODE_EXCODE39, "BARCODE_EXCODE39", CheckDigitRule::Optional, ValueForm::AsIs},
    // zint chooses the code sets of Code 128 itself; only set B can be forced.
    {5, "Code 128A", BARCODE_CODE128, "BARCODE_CODE128", CheckDigitRule::Always, ValueForm::AsIs},
    {6, "Code 128B", BARCODE_CODE128B, "BARCODE_CODE128B", CheckDigitRule::Always, ValueForm::AsIs},
    {7, "Code 128C", BARCODE_CODE128, "BARCODE_CODE128", CheckDigitRule::Always, ValueForm::AsIs},
    // zint's Code 93 encodes the full ASCII set, so both entries share it.
    {8, "Code 93", BARCODE_CODE93, "BARCODE_CODE93", CheckDigitRule::Always, ValueForm::AsIs},
    {9, "Code 93 Extended", BARCODE_CODE93, "BARCODE_CODE93", CheckDigitRule::Always, ValueForm::AsIs},
    {10, "MSI", BARCODE_MSI_PLESSEY, "BARCODE_MSI_PLESSEY", CheckDigitRule::Optional, ValueForm::AsIs},
    {11, "PostNet", BARCODE_POSTNET, "BARCODE_POSTNET", CheckDigitRule::Always, ValueForm::AsIs},
    {12, "Codabar", BARCODE_CODABAR, "BARCODE_CODABAR", CheckDigitRule::Optional, ValueForm::Codabar},
    {13, "EAN-8", BARCODE_EANX, "BARCODE_EANX", CheckDigitRule::Always, ValueForm::Ean8},
    {14, "EAN-13", BARCODE_EANX, "BARCODE_EANX", CheckDigitRule::Always, ValueForm::Ean13},
    {15, "UPC-A", BARCODE_UPCA, "BARCODE_UPCA", CheckDigitRule::Always, ValueForm::UpcA},
    {16, "UPC-E0", BARCODE_UPCE, "BARCODE_UPCE", CheckDigitRule::Always, ValueForm::UpcE0},
    {17, "UPC-E1", BARCODE_UPCE, "BARCODE_UPCE", CheckDigitRule::Always, ValueForm::UpcE1},
    {18, "UPC Supplement 2", BARCODE_EANX, "BARCODE_EANX", CheckDigitRule::None, ValueForm::Supplement2},
    {19, "UPC Supplement 5", BARCODE_EANX, "BARCODE_EANX", CheckDigitRule::None, ValueForm::Supplement5},
    // GS1-128 needs its data as application identifiers in brackets; other
    // values are drawn as Code 128, the same bars without the leading FNC1.
    {20, "EAN-128A", BARCODE_GS1_128, "BARCODE_GS1_128", CheckDigitRule::Always, ValueForm::Gs1OrCode128},
    {21, "EAN-128B", BARCODE_GS1_128, "BARCODE_GS1_128", CheckDigitRule::Always, ValueForm::Gs1OrCode128},
    {22, "EAN-128C", BARCODE_GS1_128, "BARCODE_GS1_128", CheckDigitRule::Always, ValueForm::Gs1OrCode128},
};

const SymbologyEntry *findEntry(int index)
{
    for (const SymbologyEntry &entry : kSymbologies) {
        if (entry.index == index)
            return &entry;
    }
    return nullptr;
}

// What zint is given: its symbology, its input and options.
struct ZintInput {
    int symbology = 0;
    QString data;
    int inputMode = UNICODE_MODE;
    int option2 = 0;
};

QString padded(const QString &value, int width) { return value.rightJustified(width, QLatin1Char('0')); }

bool isCodabarGuard(QChar c)
{
    const QChar upper = c.toUpper();
    return upper == QLatin1Char('A') || upper == QLatin1Char('B') || upper == QLatin1Char('C') || upper == QLatin1Char('D');
}

// The value in the form zint expects for the entry; an error for lengths
// that zint would read as another symbology.
Result<ZintInput> prepare(const SymbologyEntry &entry, const QString &value, bool checkDigit)
{
    ZintInput input;
    input.symbology = entry.zint;
    input.data = value;
    if (entry.checkDigit == CheckDigitRule::Optional && checkDigit)
        input.option2 = 1;
    const auto tooLong = [&](int digits) {
        return makeError(QStringLiteral("%1 takes at most %2 digits").arg(QString::fromLatin1(entry.name)).arg(digits));
    };
    switch (entry.form) {
    case ValueForm::AsIs: break;
    case ValueForm::Codabar:
        if (value.size() < 2 || !isCodabarGuard(value.front()) || !isCodabarGuard(value.back()))
            input.data = QStringLiteral("A") + value + QStringLiteral("B");
        break;
    case ValueForm::Ean8:
        if (value.size() > 8)
            return tooLong(8);
        if (value.size() == 8)
            input.symbology = BARCODE_EANX_CHK;
        else
            input.data = padded(value, 7); // fewer digits would make an add-on
        break;
    case ValueForm::Ean13:
        if (value.size() >= 13)
            input.symbology = BARCODE_EANX_CHK;
        else
            input.data = padded(value, 12);
        break;
    case ValueForm::UpcA:
        if (value.size() >= 12)
            input.symbology = BARCODE_UPCA_CHK;
        break;
    case ValueForm::UpcE0:
    case ValueForm::UpcE1:
        if (value.size() <= 6)
            input.data = (entry.form == ValueForm::UpcE0 ? QStringLiteral("0") : QStringLiteral("1")) + padded(value, 6);
        else if (value.size() >= 8)
            input.symbology = BARCODE_UPCE_CHK;
        break;
    case ValueForm::Supplement2:
        if (value.size() > 2)
            return tooLong(2);
        input.data = padded(value, 2);
        break;
    case ValueForm::Supplement5:
        if (value.size() > 5)
            return tooLong(5);
        input.data = padded(value, 5);
        break;
    case ValueForm::Gs1OrCode128:
        if (value.startsWith(QLatin1Char('['))) {
            input.inputMode = GS1_MODE;
        } else {
            input.symbology = entry.index == 21 ? BARCODE_CODE128B : BARCODE_CODE128;
        }
        break;
    }
    return input;
}

// Runs zint on the input and returns the vector output in module units.
Result<EncodedSymbol> runZint(const ZintInput &input, int option1 = 0, int outputOptions = BARCODE_NO_QUIET_ZONES)
{
    ZintSymbol symbol(ZBarcode_Create());
    if (!symbol)
        return makeError(QStringLiteral("The barcode library could not start"));
    symbol->symbology = input.symbology;
    symbol->input_mode = input.inputMode;
    symbol->option_1 = option1;
    symbol->option_2 = input.option2;
    symbol->show_hrt = 0; // the card draws its own text
    symbol->output_options = outputOptions;
    const QByteArray data = input.data.toUtf8();
    if (data.isEmpty())
        return makeError(QStringLiteral("There is nothing to encode"));
    const int encoded = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()));
    if (encoded >= ZINT_ERROR)
        return makeError(QString::fromLatin1(symbol->errtxt));
    const int drawn = ZBarcode_Buffer_Vector(symbol.get(), 0);
    if (drawn >= ZINT_ERROR || !symbol->vector || symbol->width <= 0)
        return makeError(QString::fromLatin1(symbol->errtxt));

    // zint's vector units per module.
    const double unit = double(symbol->vector->width) / double(symbol->width);
    EncodedSymbol result;
    for (const zint_vector_rect *rect = symbol->vector->rectangles; rect; rect = rect->next)
        result.bars.emplace_back(rect->x / unit, rect->y / unit, rect->width / unit, rect->height / unit);
    result.size = QSizeF(symbol->vector->width / unit, symbol->vector->height / unit);
    result.text = QString::fromUtf8(reinterpret_cast<const char *>(symbol->text));
    return result;
}

} // namespace

const std::vector<LinearSymbology> &linearSymbologies()
{
    static const std::vector<LinearSymbology> table = [] {
        std::vector<LinearSymbology> entries;
        for (const SymbologyEntry &entry : kSymbologies)
            entries.push_back({entry.index, QString::fromLatin1(entry.name), QString::fromLatin1(entry.zintName), entry.checkDigit});
        return entries;
    }();
    return table;
}

const LinearSymbology *linearSymbology(int index)
{
    for (const LinearSymbology &entry : linearSymbologies()) {
        if (entry.index == index)
            return &entry;
    }
    return nullptr;
}

Result<EncodedSymbol> encodeLinearBarcode(int index, const QString &value, bool checkDigit)
{
    const SymbologyEntry *entry = findEntry(index);
    if (!entry)
        return makeError(QStringLiteral("There is no barcode symbology number %1").arg(index));
    const auto input = prepare(*entry, value, checkDigit);
    if (!input)
        return makeError(input.error());
    auto symbol = runZint(*input);
    if (!symbol)
        return symbol;
    // Codes whose text zint leaves empty (PostNet) show the value.
    if (symbol->text.isEmpty())
        symbol->text = value;
    return symbol;
}

Result<EncodedSymbol> encodeQrCode(const QString &value)
{
    ZintInput input;
    input.symbology = BARCODE_QRCODE;
    input.data = value;
    constexpr int kErrorCorrectionM = 2;
    auto symbol = runZint(input, kErrorCorrectionM, BARCODE_NO_QUIET_ZONES);
    if (!symbol)
        return symbol;
    const double side = std::max(symbol->size.width(), symbol->size.height());
    symbol->size = QSizeF(side, side);
    symbol->text.clear();
    return symbol;
}

} // namespace qorid
