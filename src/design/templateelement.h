#pragma once
// One text element of a template: a row of `tidLabels`.

#include "design/templateencoding.h"
#include "frame/cachedupdates.h"

#include <QSqlRecord>
#include <QString>

namespace qorid {

// Texts that are NULL in the table are null QStrings here and are written
// back as NULL.
struct TemplateElement {
    QString idName;
    qint64 key = 0;        // IKEY, from the "iUnique" counter
    QString componentName; // ACOMNAME, unique within the template
    QString caption;       // ACAPTION
    int top = 0;
    int left = 0;
    QString transparent; // ATRANSPARENT, flag text
    QString fontColour;  // AFONTCOLOUR, colour text
    QString fontStyle;   // AFONTSTYLE, style tokens
    QString tranColour;  // ATRANCOLOUR, kept, not used
    QString type;        // ATYPE; only "LABEL" rows are placed
    QString fontType;    // AFONTTYPE; empty keeps the previous element's font
    int fontSize = 0;    // IFONTSIZE, points
    QString fieldNo;     // AFIELDNO, kept, not used

    static TemplateElement fromRecord(const QSqlRecord &record);

    ElementKind kind() const { return elementKindOf(componentName); }
    bool isPlaced() const { return isPlacedElementType(type); }
    bool isTransparent() const { return readTemplateFlag(transparent); }
    FontStyles fontStyles() const { return readFontStyles(fontStyle); }
    Result<TemplateColour> colour() const { return TemplateColour::fromText(fontColour); }

    // The insert of this element, every column in table order.
    RowChange insertChange() const;
    // The deletion of this element's row, found by its name and key.
    RowChange deleteChange() const;

    bool operator==(const TemplateElement &other) const = default;
};

} // namespace qorid
