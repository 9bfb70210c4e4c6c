#pragma once
// Which card-holder fields are offered as data labels, and their captions:
// the field-selection window of the administrators.

#include "design/captiontable.h"
#include "frame/appcontext.h"

#include <vector>

namespace qorid {

struct SelectableField {
    FieldCaption caption;
    bool offered = true; // wIDFie.ini [Fields] <AFIELD>, default true
};

class FieldSelection {
public:
    explicit FieldSelection(AppContext &context);

    // The card-holder fields in caption order, with their ticks.
    Result<std::vector<SelectableField>> fields() const;
    // Renames a caption: every template's data labels showing the old one
    // follow, and the caption row is saved through the logged save.
    Status changeCaption(int field, const QString &oldCaption, const QString &newCaption);
    // Writes every tick; the data labels of fields no longer offered are
    // removed from all templates.
    Status save(const std::vector<SelectableField> &fields);

private:
    AppContext &m_context;
};

} // namespace qorid
