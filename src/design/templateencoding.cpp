/*
 * Encodes and decodes the text forms templates use for flags, colours, font styles, background
 * placement, and element names and captions. Each section pairs a reader with one or more writers
 * built on the same constant table: colours, style tokens and special captions are found by
 * scanning small arrays in order, and the first match wins. Readers compare without regard to
 * case. For unknown input they give false, an empty set, nullopt or an error.
 */
#include "design/templateencoding.h"

#include "platform/textflag.h"

#include <array>

namespace qorid {

// ---------------------------------------------------------------------------
// Flags

bool readTemplateFlag(const QVariant &value)
{
    // NULL and empty are checked first so front() is never called on an empty string.
    if (value.isNull())
        return false;
    const QString text = value.toString();
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    // Only the first character counts: "True", "Yes" and "t" read true, while "False", "1" and "
    // T" (leading space) read false.
    return first == QLatin1Char('T') || first == QLatin1Char('t') || first == QLatin1Char('Y') || first == QLatin1Char('y');
}

QString templateFlagText(bool value) { return flagText(value); }

QString barcodeFlagText(bool value) { return flagText(value, FlagSpelling::Letter); }

// ---------------------------------------------------------------------------
// Colours

namespace {

// One constant: its name, its stored value, and, for system colours, the fixed screen colour
// toColor shows.
struct NamedColour {
    const char *name;
    quint32 value;
    QRgb screen; // what a system colour looks like; unused for plain colours
};

// System colours carry this high byte, which isSystemColour tests.
constexpr quint32 kSystem = 0xFF000000u;
// Neither marker has 0xFF as its high byte, so isSystemColour is false for both.
constexpr quint32 kNone = 0x1FFFFFFFu;
constexpr quint32 kDefault = 0x20000000u;

// In writing order: a value with two names is written with the first.
constexpr std::array kNamedColours = {
    NamedColour{"clBlack", 0x000000, 0},
    NamedColour{"clMaroon", 0x000080, 0},
    NamedColour{"clGreen", 0x008000, 0},
    NamedColour{"clOlive", 0x008080, 0},
    NamedColour{"clNavy", 0x800000, 0},
    NamedColour{"clPurple", 0x800080, 0},
    NamedColour{"clTeal", 0x808000, 0},
    NamedColour{"clGray", 0x808080, 0},
    NamedColour{"clSilver", 0xC0C0C0, 0},
    NamedColour{"clRed", 0x0000FF, 0},
    NamedColour{"clLime", 0x00FF00, 0},
    NamedColour{"clYellow", 0x00FFFF, 0},
    NamedColour{"clBlue", 0xFF0000, 0},
    NamedColour{"clFuchsia", 0xFF00FF, 0},
    NamedColour{"clAqua", 0xFFFF00, 0},
    NamedColour{"clWhite", 0xFFFFFF, 0},
    NamedColour{"clMoneyGreen", 0xC0DCC0, 0},
    NamedColour{"clSkyBlue", 0xF0CAA6, 0},
    NamedColour{"clCream", 0xF0FBFF, 0},
    NamedColour{"clMedGray", 0xA4A0A0, 0},
    NamedColour{"clScrollBar", kSystem | 0, 0xC8C8C8},
    NamedColour{"clBackground", kSystem | 1, 0x000000},
    NamedColour{"clActiveCaption", kSystem | 2, 0x99B4D1},
    NamedColour{"clInactiveCaption", kSystem | 3, 0xBFCDDB},
    NamedColour{"clMenu", kSystem | 4, 0xF0F0F0},
    NamedColour{"clWindow", kSystem | 5, 0xFFFFFF},
    NamedColour{"clWindowFrame", kSystem | 6, 0x646464},
    NamedColour{"clMenuText", kSystem | 7, 0x000000},
    NamedColour{"clWindowText", kSystem | 8, 0x000000},
    NamedColour{"clCaptionText", kSystem | 9, 0x000000},
    NamedColour{"clActiveBorder", kSystem | 10, 0xB4B4B4},
    NamedColour{"clInactiveBorder", kSystem | 11, 0xF4F7FC},
    NamedColour{"clAppWorkSpace", kSystem | 12, 0xABABAB},
    NamedColour{"clHighlight", kSystem | 13, 0x0078D7},
    NamedColour{"clHighlightText", kSystem | 14, 0xFFFFFF},
    NamedColour{"clBtnFace", kSystem | 15, 0xF0F0F0},
    NamedColour{"clBtnShadow", kSystem | 16, 0xA0A0A0},
    NamedColour{"clGrayText", kSystem | 17, 0x6D6D6D},
    NamedColour{"clBtnText", kSystem | 18, 0x000000},
    NamedColour{"clInactiveCaptionText", kSystem | 19, 0x000000},
    NamedColour{"clBtnHighlight", kSystem | 20, 0xFFFFFF},
    NamedColour{"cl3DDkShadow", kSystem | 21, 0x696969},
    NamedColour{"cl3DLight", kSystem | 22, 0xE3E3E3},
    NamedColour{"clInfoText", kSystem | 23, 0x000000},
    NamedColour{"clInfoBk", kSystem | 24, 0xFFFFE1},
    NamedColour{"clHotLight", kSystem | 26, 0x0066CC},
    NamedColour{"clGradientActiveCaption", kSystem | 27, 0xB9D1EA},
    NamedColour{"clGradientInactiveCaption", kSystem | 28, 0xD7E4F2},
    NamedColour{"clMenuHighlight", kSystem | 29, 0x3399FF},
    NamedColour{"clMenuBar", kSystem | 30, 0xF0F0F0},
    NamedColour{"clNone", kNone, 0},
    NamedColour{"clDefault", kDefault, 0},
    // Second names, read but never written.
    NamedColour{"clLtGray", 0xC0C0C0, 0},
    NamedColour{"clDkGray", 0x808080, 0},
};

// Linear scan where the first entry with the value wins, so clSilver hides clLtGray and clGray
// hides clDkGray when writing.
const NamedColour *namedColourByValue(quint32 value)
{
    for (const NamedColour &named : kNamedColours) {
        if (named.value == value)
            return &named;
    }
    return nullptr;
}

// Whole-name match in any case: "CLRED" and "clred" both find clRed.
const NamedColour *namedColourByName(const QString &name)
{
    for (const NamedColour &named : kNamedColours) {
        if (name.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
            return &named;
    }
    return nullptr;
}

} // namespace

TemplateColour TemplateColour::fromRgb(const QColor &colour)
{
    // Red goes to the low byte and blue to the third: red 0x12, green 0x34, blue 0x56 gives
    // 0x563412. Alpha is dropped.
    return TemplateColour(quint32(colour.red()) | quint32(colour.green()) << 8 | quint32(colour.blue()) << 16);
}

Result<TemplateColour> TemplateColour::fromText(const QString &text)
{
    // Names are tried before any number parsing.
    const QString trimmed = text.trimmed();
    if (const NamedColour *named = namedColourByName(trimmed))
        return TemplateColour(named->value);
    bool ok = false;
    qint64 number = 0;
    // "$" and "0x" (any case) both mean hexadecimal; anything else is parsed as decimal.
    if (trimmed.startsWith(QLatin1Char('$')))
        number = trimmed.mid(1).toLongLong(&ok, 16);
    else if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        number = trimmed.mid(2).toLongLong(&ok, 16);
    else
        number = trimmed.toLongLong(&ok, 10);
    // A colour is a 32-bit value, negative numbers being the system colours
    // written as signed integers.
    if (!ok || number < -2147483648LL || number > 0xFFFFFFFFLL)
        return makeError(QStringLiteral("'%1' is not a valid colour").arg(text));
    // The cast wraps negatives into the system range: "-16777211" becomes 0xFF000005, the value of
    // clWindow, as does "$FF000005".
    return TemplateColour(quint32(number));
}

QString TemplateColour::text() const
{
    // Named values are written under their first name, e.g. 0x0000FF as "clRed".
    if (const NamedColour *named = namedColourByValue(m_value))
        return QString::fromLatin1(named->name);
    // Otherwise eight zero-padded digits: 0x563412 gives "$00563412", which fromText reads back
    // through its "$" branch.
    return QStringLiteral("$") + QStringLiteral("%1").arg(m_value, 8, 16, QLatin1Char('0')).toUpper();
}

QColor TemplateColour::toColor() const
{
    // The markers are tested first; otherwise the channel split below would turn them into an
    // ordinary colour.
    if (m_value == kNone)
        return QColor(Qt::transparent);
    if (m_value == kDefault)
        return QColor(Qt::black);
    if (isSystemColour()) {
        const NamedColour *named = namedColourByValue(m_value);
        // A system index without a row in the table, such as 25, falls back to black.
        return named ? QColor(QRgb(named->screen)) : QColor(Qt::black);
    }
    // Red is the low byte, following the blue-green-red layout.
    return QColor(int(m_value & 0xFF), int((m_value >> 8) & 0xFF), int((m_value >> 16) & 0xFF));
}

// ---------------------------------------------------------------------------
// Font styles

namespace {

// The same style under its template spelling and its card-folder spelling.
struct StyleToken {
    FontStyle style;
    const char *templateToken;
    const char *folderToken;
};

constexpr std::array kStyleTokens = {
    StyleToken{FontStyle::Bold, "FSBOLD", "FSBOLD"},
    StyleToken{FontStyle::Italic, "FSITALIC", "fsItalic"},
    StyleToken{FontStyle::Underline, "FSUNDERLINE", "fsUnderline"},
    StyleToken{FontStyle::StrikeOut, "FSSTRIKEOUT", "fsStrikeOut"},
};

} // namespace

FontStyles readFontStyles(const QString &text)
{
    // Upper-casing lets any case match the upper-case template tokens. Tokens are searched as
    // substrings, so order, repetition and text between them are ignored.
    const QString upper = text.toUpper();
    FontStyles styles;
    for (const StyleToken &token : kStyleTokens) {
        if (upper.contains(QLatin1String(token.templateToken)))
            styles |= token.style;
    }
    return styles;
}

QString templateFontStyleText(FontStyles styles)
{
    // Tokens are joined without separators in table order: Bold and Underline give
    // "FSBOLDFSUNDERLINE".
    QString text;
    for (const StyleToken &token : kStyleTokens) {
        if (styles.testFlag(token.style))
            text += QLatin1String(token.templateToken);
    }
    return text;
}

QString folderFontStyleText(FontStyles styles)
{
    // Same order as the template text, with folder spellings: Bold and Underline give
    // "FSBOLDfsUnderline".
    QString text;
    for (const StyleToken &token : kStyleTokens) {
        if (styles.testFlag(token.style))
            text += QLatin1String(token.folderToken);
    }
    return text;
}

// ---------------------------------------------------------------------------
// Placement

std::optional<Placement> readPlacement(const QString &text)
{
    // Whole-word match after trimming: " centre " reads as Centre, while "CENTER" gives nullopt.
    const QString upper = text.trimmed().toUpper();
    if (upper == QLatin1String("NORMAL"))
        return Placement::Normal;
    if (upper == QLatin1String("STRETCH"))
        return Placement::Stretch;
    if (upper == QLatin1String("CENTRE"))
        return Placement::Centre;
    if (upper == QLatin1String("PROPORTIONAL"))
        return Placement::Proportional;
    if (upper == QLatin1String("TILE"))
        return Placement::Tile;
    return std::nullopt;
}

QString placementText(Placement placement)
{
    switch (placement) {
    case Placement::Normal: return QStringLiteral("Normal");
    case Placement::Centre: return QStringLiteral("Centre");
    case Placement::Proportional: return QStringLiteral("Proportional");
    case Placement::Stretch: return QStringLiteral("Stretch");
    case Placement::Tile: return QStringLiteral("Tile");
    }
    // Reached only by a value outside the enum.
    return {};
}

std::optional<Placement> placementFromFolderCode(int code)
{
    // Code 3 has no placement and, like any other unlisted code, gives nullopt.
    switch (code) {
    case 0: return Placement::Normal;
    case 1: return Placement::Centre;
    case 2: return Placement::Proportional;
    case 4: return Placement::Stretch;
    case 5: return Placement::Tile;
    default: return std::nullopt;
    }
}

// Inverse of placementFromFolderCode, so each placement round-trips through its code.
int folderCodeOf(Placement placement)
{
    switch (placement) {
    case Placement::Normal: return 0;
    case Placement::Centre: return 1;
    case Placement::Proportional: return 2;
    case Placement::Stretch: return 4;
    case Placement::Tile: return 5;
    }
    // A value outside the enum falls back to Normal's code.
    return 0;
}

// ---------------------------------------------------------------------------
// Elements

ElementKind elementKindOf(const QString &componentName)
{
    const QString upper = componentName.toUpper();
    // Exact match in any case; "lblMagInfo2" falls through to Static.
    if (upper == QLatin1String("LBLMAGINFO"))
        return ElementKind::MagStripe;
    // Prefix match: "LblData7" and "lbldata" are both Data.
    if (upper.startsWith(QLatin1String("LBLDATA")))
        return ElementKind::Data;
    return ElementKind::Static;
}

// kLabelElementType is upper case, so comparing the upper-cased type accepts "label", "Label" and
// so on.
bool isPlacedElementType(const QString &type) { return type.toUpper() == kLabelElementType; }

QString dataFieldCaption(const QString &caption)
{
    // With two characters or fewer nothing lies between the ends: "[]" gives an empty string,
    // "[A]" gives "A".
    if (caption.size() <= 2)
        return {};
    return caption.mid(1, caption.size() - 2);
}

namespace {

struct SpecialCaptionName {
    SpecialCaption caption;
    const char *text;
};

// Display spellings; specialCaptionText returns them exactly as written here.
constexpr std::array kSpecialCaptions = {
    SpecialCaptionName{SpecialCaption::CardNumber, "CARD NUMBER"},
    SpecialCaptionName{SpecialCaption::ExpireDate, "ID Expire Date"},
    SpecialCaptionName{SpecialCaption::IssueDate, "ID Issue Date"},
    SpecialCaptionName{SpecialCaption::IssueNo, "ID Issue No"},
};

} // namespace

std::optional<SpecialCaption> specialCaptionOf(const QString &fieldCaption)
{
    // Both sides are upper-cased, so "card number" and "Id Issue No" match.
    const QString upper = fieldCaption.toUpper();
    for (const SpecialCaptionName &special : kSpecialCaptions) {
        if (upper == QString::fromLatin1(special.text).toUpper())
            return special.caption;
    }
    return std::nullopt;
}

QString specialCaptionText(SpecialCaption caption)
{
    for (const SpecialCaptionName &special : kSpecialCaptions) {
        if (special.caption == caption)
            return QString::fromLatin1(special.text);
    }
    // Reached only by a value outside the enum.
    return {};
}

} // namespace qorid
