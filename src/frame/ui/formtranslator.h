#pragma once
// Puts a form's translated texts in place: its caption and hint, then the
// captions, hints and titles of its components and the items of its lists.

#include "frame/formtranslations.h"

class QWidget;

namespace qorid {

class AppContext;

// What a form shows when its translations cannot be read.
enum class UntranslatedForm {
    Tell,      // the texts it was built with, and message 10 tells why
    KeepTexts, // the texts it was built with (they are complete English)
};

// Reads the translations of `form` (lang, by its objectName) in the message
// language and puts them in place.
void translateForm(QWidget &form, AppContext &context, UntranslatedForm failure);

// `form` is named by its objectName, its components by theirs; components
// whose name contains "CHART" are left alone.
void translateForm(QWidget &form, const FormTranslations &translations);

} // namespace qorid
