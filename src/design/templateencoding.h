#pragma once
// How card templates store their values as text: flags, colours, font
// styles, the placement of the background picture, and what an element's
// name and caption mean. Every reader and writer of templates, the card
// folder and the composer goes through these functions.

#include "platform/result.h"

#include <QColor>
#include <QFlags>
#include <QString>
#include <QVariant>

#include <optional>

namespace qorid {

// ---------------------------------------------------------------------------
// Flags

// True when the first character is T, t, Y or y; anything else, empty and
// NULL included, is false.
bool readTemplateFlag(const QVariant &value);
// "True" / "False": what the check boxes of the template dialogs write.
QString templateFlagText(bool value);
// "T" / "F": what the barcode settings write.
QString barcodeFlagText(bool value);

// ---------------------------------------------------------------------------
// Colours

// A colour as templates store it: a 32-bit value in blue-green-red order
// (0x00BBGGRR), or a system colour (high byte 0xFF, low byte its index) that
// the user interface resolves, or one of the two markers "none" and "default".
class TemplateColour {
public:
    constexpr TemplateColour() = default;
    constexpr explicit TemplateColour(quint32 value) : m_value(value) {}

    static TemplateColour fromRgb(const QColor &colour);
    // A colour constant's name (any case), "$" and hexadecimal digits, or a
    // decimal number; an unknown name or a malformed number is an error.
    static Result<TemplateColour> fromText(const QString &text);

    quint32 value() const { return m_value; }
    bool isSystemColour() const { return (m_value & 0xFF000000u) == 0xFF000000u; }
    // The constant's name when the colour has one, else "$" and eight
    // upper-case hexadecimal digits.
    QString text() const;
    // The colour on screen and on cards. System colours resolve to fixed
    // values (the standard Windows desktop scheme, against which stored
    // templates were designed), so that a card looks the same on every
    // workstation whatever its desktop theme.
    QColor toColor() const;

    bool operator==(const TemplateColour &other) const = default;

private:
    quint32 m_value = 0;
};

// A few constants the program itself names.
namespace colours {
inline constexpr TemplateColour clBlack{0x000000};
inline constexpr TemplateColour clRed{0x0000FF};
inline constexpr TemplateColour clWhite{0xFFFFFF};
inline constexpr TemplateColour clWindow{0xFF000005};
inline constexpr TemplateColour clWindowText{0xFF000008};
inline constexpr TemplateColour clBtnFace{0xFF00000F};
} // namespace colours

// ---------------------------------------------------------------------------
// Font styles

enum class FontStyle {
    Bold = 1,
    Italic = 2,
    Underline = 4,
    StrikeOut = 8
};
Q_DECLARE_FLAGS(FontStyles, FontStyle)

// Reads the concatenated tokens "FSBOLD", "FSITALIC", "FSUNDERLINE",
// "FSSTRIKEOUT" in any case, order or repetition.
FontStyles readFontStyles(const QString &text);
// Templates: "FSBOLDFSITALIC..." in upper case, empty for no style.
QString templateFontStyleText(FontStyles styles);
// Card folders: "FSBOLD", "fsItalic", "fsUnderline", "fsStrikeOut".
QString folderFontStyleText(FontStyles styles);

// ---------------------------------------------------------------------------
// Placement of the background picture

enum class Placement {
    Normal,       // own size from the top-left corner
    Centre,       // own size, centred
    Proportional, // scaled to fit, aspect kept
    Stretch,      // stretched to the card
    Tile,         // repeated (only read, never offered)
};

// "NORMAL", "STRETCH", "CENTRE", "PROPORTIONAL", "TILE" in any case;
// nullopt for anything else (the previous placement stays in force).
std::optional<Placement> readPlacement(const QString &text);
// "Centre", "Normal", "Proportional", "Stretch", "Tile": the editors' list.
QString placementText(Placement placement);
// Card folder codes: 0 normal, 1 centre, 2 proportional, 4 stretch, 5 tile;
// any other code (3 included) leaves the placement.
std::optional<Placement> placementFromFolderCode(int code);
int folderCodeOf(Placement placement);

// ---------------------------------------------------------------------------
// Elements

enum class ElementKind {
    Static,    // any other name ("Label" + number in the editors)
    Data,      // names starting with "LBLDATA" ("LblData" + number)
    MagStripe, // "lblMagInfo": the canvas already has it; the row never moves it
};

ElementKind elementKindOf(const QString &componentName);
inline const QString kMagStripeLabelName = QStringLiteral("lblMagInfo");
// Only rows whose ATYPE is "LABEL" (any case) are placed on a card.
bool isPlacedElementType(const QString &type);
inline const QString kLabelElementType = QStringLiteral("LABEL");

// A data label's field caption: its caption without the first and the last
// character, whatever they are ("[Department]" gives "Department").
QString dataFieldCaption(const QString &caption);

// The data captions the program fills itself.
enum class SpecialCaption {
    CardNumber,
    ExpireDate,
    IssueDate,
    IssueNo
};
// Compared in upper case: "CARD NUMBER", "ID Expire Date", "ID Issue Date", "ID Issue No".
std::optional<SpecialCaption> specialCaptionOf(const QString &fieldCaption);
QString specialCaptionText(SpecialCaption caption);

} // namespace qorid

Q_DECLARE_OPERATORS_FOR_FLAGS(qorid::FontStyles)
