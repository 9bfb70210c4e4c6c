/*
 * Reads and writes the print indent in the [Printer] section of QorID.Ini. The millimetre texts
 * are kept exactly as the operator typed them, beside their values in rounded card pixels for the
 * card print.
 */
#include "printing/printindent.h"

#include "design/cardunits.h"

#include <cmath>

namespace qorid {

namespace {
const QString kSection = QStringLiteral("Printer");
}

PrintIndentMm readPrintIndentMm(const Settings &settings)
{
    const IniFile ini = settings.qoridIni();
    // These key spellings, with a lowercase "left", are the ones writePrintIndentMm writes back.
    return {ini.readString(kSection, QStringLiteral("IndentTopMM"), QStringLiteral("0")),
            ini.readString(kSection, QStringLiteral("IndentleftMM"), QStringLiteral("0"))};
}

std::optional<double> parseIndentMm(const QString &text)
{
    bool ok = false;
    // Surrounding spaces are trimmed first, so " 2.5 " gives 2.5; a text that converts to NaN or
    // infinity counts as not a number.
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

Status writePrintIndentMm(const Settings &settings, const PrintIndentMm &indent)
{
    const auto top = parseIndentMm(indent.top);
    const auto left = parseIndentMm(indent.left);
    if (!top || !left)
        return makeError(kInvalidNumberText);
    // The card print reads the indents in card pixels (96 to the inch).
    const auto pixels = [](double mm) { return int(std::lround(CardPixels::fromMm(mm).value())); };
    // All four keys go in one edit, and only after both texts have parsed.
    return settings.qoridIni().edit([&](IniDocument &ini) {
        ini.writeInteger(kSection, QStringLiteral("IndentTop"), pixels(*top));
        ini.writeInteger(kSection, QStringLiteral("Indentleft"), pixels(*left));
        ini.writeString(kSection, QStringLiteral("IndentTopMM"), indent.top.trimmed());
        ini.writeString(kSection, QStringLiteral("IndentleftMM"), indent.left.trimmed());
    });
}

} // namespace qorid
