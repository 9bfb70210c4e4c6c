#include "design/cardfonts.h"

#include "design/cardunits.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <algorithm>
#include <array>

namespace qorid {

namespace {

struct StandIn {
    const char *family;
    const char *standIn;
};

// Windows faces that fontconfig does not map to a
// look-alike. Liberation Sans keeps their width close enough for labels
// placed by pixel to keep their places.
constexpr std::array kStandIns = {
    StandIn{"MS Sans Serif", "Liberation Sans"}, StandIn{"Microsoft Sans Serif", "Liberation Sans"},
    StandIn{"Tahoma", "Liberation Sans"},        StandIn{"Verdana", "DejaVu Sans"},
    StandIn{"MS Serif", "Liberation Serif"},
};

const StandIn *standInOf(const QString &family)
{
    for (const StandIn &entry : kStandIns) {
        if (family.compare(QLatin1String(entry.family), Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

// The face fontconfig draws a family in.
QString drawnFamily(const QString &family)
{
    QFont font(family);
    font.setPixelSize(11);
    return QFontInfo(font).family();
}

constexpr int kDefaultPoints = 8;
constexpr int kLargestPixels = 2000;

} // namespace

bool isFontFamilyAvailable(const QString &family)
{
    if (standInOf(family) || QFontDatabase::hasFamily(family))
        return true;
    // fontconfig answers every name; a name it knows maps to a face other
    // than the one it gives a name it has never heard of.
    const QString kUnknownName = QStringLiteral("QorID no such font 7f3a");
    return drawnFamily(family).compare(drawnFamily(kUnknownName), Qt::CaseInsensitive) != 0;
}

QString fontUnavailableText(const QString &family) { return QStringLiteral("The font \"%1\" is not installed on this computer").arg(family); }

QFont qtFontOf(const CardFont &font, DotsPerInch density)
{
    QFont qt;
    const StandIn *standIn = standInOf(font.family);
    qt.setFamilies({standIn ? QString::fromLatin1(standIn->standIn) : font.family});
    const int points = font.pointSize > 0 ? font.pointSize : kDefaultPoints;
    qt.setPixelSize(std::clamp(fontPixelHeight(points, density), 1, kLargestPixels));
    qt.setBold(font.styles.testFlag(FontStyle::Bold));
    qt.setItalic(font.styles.testFlag(FontStyle::Italic));
    qt.setUnderline(font.styles.testFlag(FontStyle::Underline));
    qt.setStrikeOut(font.styles.testFlag(FontStyle::StrikeOut));
    // Cards are laid out by pixel: no kerning or hinting differences between
    // the screen and paper shift the labels.
    qt.setHintingPreference(QFont::PreferNoHinting);
    qt.setKerning(false);
    return qt;
}

} // namespace qorid
