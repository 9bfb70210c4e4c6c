#pragma once
// Barcodes and QR codes, encoded by zint.
//
// Templates name a linear symbology by its index in the list the card
// designer offers (0 "Code 2 of 5 Interleaved" ... 22 "EAN-128C"); one table
// maps each index to zint's symbology and says how its check digit and its
// value are handled. Encoding gives the code's bars as rectangles, which the
// card painter draws as vectors so that codes stay sharp on paper and in PDF.
// When zint refuses a value, its own error text is the error.

#include "platform/result.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

namespace qorid {

// Whether the template's check-digit flag decides anything.
enum class CheckDigitRule {
    Optional, // the flag adds one
    Always,   // the symbology always carries one (or two); the flag is ignored
    None,     // the symbology has none; the flag is ignored
};

struct LinearSymbology {
    int index;        // the template's ABARTYPE
    QString name;     // what the barcode shows as its symbology name
    QString zintName; // zint's symbology, for the record
    CheckDigitRule checkDigit;
};

// Every linear symbology the card designer offers, by index.
const std::vector<LinearSymbology> &linearSymbologies();
// The entry of `index`; nullptr when the index names none.
const LinearSymbology *linearSymbology(int index);

// An encoded code: filled rectangles in module units. For a linear code the
// vertical unit is zint's row height; the painter stretches the code to the
// height the template gives.
struct EncodedSymbol {
    std::vector<QRectF> bars;
    QSizeF size;  // the whole symbol, in the same units
    QString text; // the human-readable text, check digits included
};

// Encodes `value` with the linear symbology of `index`.
Result<EncodedSymbol> encodeLinearBarcode(int index, const QString &value, bool checkDigit);

// Encodes `value` as a QR code at error-correction level M: its modules
// only, so that they can fill the box they are drawn in (the card around
// the box gives the quiet zone); `size` is square. A value too long for
// any QR code is an error in zint's words.
Result<EncodedSymbol> encodeQrCode(const QString &value);

} // namespace qorid
