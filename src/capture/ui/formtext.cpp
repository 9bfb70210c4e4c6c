/*
 * Loads the translations for the form's objectName in the message language from the GlobalIDHR
 * connection and applies them to the form; if loading fails, numbered message 10 reports the error
 * and the texts stay as they are.
 */
#include "capture/ui/formtext.h"

#include "frame/appcontext.h"
#include "frame/formtranslations.h"
#include "frame/ui/formtranslator.h"

#include <QWidget>

namespace qorid {

void translateCaptureForm(QWidget &form, AppContext &context)
{
    const auto translations =
        FormTranslations::load(context.global().connection(ConnectionId::GlobalIDHR), form.objectName(), context.messageLanguage());
    if (!translations) {
        context.notifier().inform(context.messages().errorText(10, translations.error()));
        return;
    }
    translateForm(form, *translations);
}

} // namespace qorid
