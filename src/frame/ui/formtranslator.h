#pragma once
// Puts a form's translated texts in place: its caption and hint, then the
// captions, hints and titles of its components and the items of its lists.

#include "frame/formtranslations.h"

class QWidget;

namespace qorid {

// `form` is named by its objectName, its components by theirs; components
// whose name contains "CHART" are left alone.
void translateForm(QWidget &form, const FormTranslations &translations);

} // namespace qorid
