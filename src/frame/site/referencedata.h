#pragma once
// The data a new site is delivered with: numbered messages, field captions,
// paper sizes, the label-sheet catalogue, counters and the default template.

#include "frame/site/catalogue.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace qorid {

struct SeedRows {
    SiteDatabase database;
    QString table;
    QStringList columns;
    std::vector<QVariantList> rows; // one value per column, in column order
};

const std::vector<SeedRows> &referenceData();

// The default template "Main": its `tid` row and its 13 element rows of
// `tidLabels`, in the order they are inserted. Site creation delivers these
// (they are part of referenceData()) and the default-template routine
// inserts them again when the templates are restored.
const SeedRows &defaultTemplateRow();
const SeedRows &defaultTemplateElementRows();

} // namespace qorid
