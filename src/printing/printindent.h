#pragma once
// The print indent as the "Print Indent" dialog edits it: the operator
// types millimetres; the card print reads the indents in card pixels.

#include "frame/settings.h"
#include "platform/result.h"

#include <QString>

#include <optional>

namespace qorid {

inline const QString kInvalidNumberText = QStringLiteral("You have entered an invalid Number!");

// IndentTopMM and IndentleftMM of [Printer] in QorID.Ini, as typed ("0"
// when missing).
struct PrintIndentMm {
    QString top;
    QString left;
};
PrintIndentMm readPrintIndentMm(const Settings &settings);

// The number typed into an indent box; nothing when it is not a number.
std::optional<double> parseIndentMm(const QString &text);

// Writes IndentTop and Indentleft (the millimetres in card pixels, rounded)
// and IndentTopMM and IndentleftMM (the texts as typed). Texts that are not
// numbers are refused with kInvalidNumberText and nothing is written.
Status writePrintIndentMm(const Settings &settings, const PrintIndentMm &indent);

} // namespace qorid
