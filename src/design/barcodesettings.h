#pragma once
// The "Barcode Settings" of a template: whether and which code the card
// shows, what it encodes, where it goes and its text font, read from and
// written to the template row.

#include "design/cardmodel.h"
#include "design/templaterow.h"

#include <QStringList>

#include <optional>

namespace qorid {

struct BarcodeSettings {
    bool visible = false;
    QString field; // the card-holder field caption encoded
    bool qrCode = false;
    int symbology = 3; // index into linearSymbologyChoices()
    int displayText = 0;
    int textLocation = 5;
    bool checkSum = false;
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    // The text font; none when the template names no font (the "Set Font"
    // button then shows the default font).
    std::optional<CardFont> font;

    bool operator==(const BarcodeSettings &other) const = default;
};

// The "Type" list: the 23 linear symbologies, in index order.
const QStringList &linearSymbologyChoices();
// The "Display Text" list: bcoNone, bcoCode, bcoTyp, bcoBoth.
const QStringList &barcodeDisplayTextChoices();
// The "Text Location" list: TopLeft ... BottomCenter.
const QStringList &barcodeTextLocationChoices();

// The settings as the template row holds them: a type that does not parse
// reads as 3, and -1 as a QR code; the text choices default to 0 and 5.
BarcodeSettings readBarcodeSettings(const TemplateRow &row);
// Writes every setting into the row: the flags as "T"/"F", the type as -1
// for a QR code, the font (the default one when none was chosen) with its
// style tokens in the order "FSBOLD", "FSITALIC", "FSSTRIKEOUT",
// "FSUNDERLINE".
void writeBarcodeSettings(TemplateRow &row, const BarcodeSettings &settings);

// A shown code must start on the card: an error saying so otherwise.
Status checkBarcodePlace(const BarcodeSettings &settings, QSize card);

} // namespace qorid
